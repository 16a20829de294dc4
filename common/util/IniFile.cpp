/*
 * Reads and writes single key values of an INI-style text file stored as UTF-8. Both functions
 * read every line through ReadLines and match section and key names without letter case. The
 * reader returns the first match. The writer replaces the first matching key line it meets in a
 * matching section; otherwise it inserts the key after that section's last non-empty line or
 * appends a new section. It then saves the whole file.
 */
#include "IniFile.h"

#include "Errors.h"
#include "LangUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QSaveFile>
#include <QStringList>

namespace {

QStringList ReadLines(const QString &fileName)
{
    QFile file(fileName);
    // A missing or unreadable file reads as no lines, so reading gives the default and writing
    // starts a new file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    // Drops the empty piece after a final line break, so each rewrite does not add another blank
    // line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The section name of a "[Section]" line; null when the line is no header.
QString SectionOf(const QString &line)
{
    const QString s = line.trimmed();
    if (s.size() >= 2 && s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']')))
        return s.mid(1, s.size() - 2).trimmed();
    return {};
}

bool SameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Whether the line sets Key; Value receives its value.
bool IsKeyLine(const QString &line, const QString &key, QString *value = nullptr)
{
    // The key is the trimmed text before the first '='. Lines without '=' never match, so blank
    // lines and lines without a key are passed over.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0 || !SameName(line.left(eq).trimmed(), key))
        return false;
    if (value) {
        QString v = line.mid(eq + 1).trimmed();
        // A value inside a matching pair of quotes of one kind loses them: key = "a b" gives a b.
        // A lone quote stays.
        if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\''))
            && v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        *value = v;
    }
    return true;
}

} // namespace

QString ReadIniString(const QString &fileName, const QString &section, const QString &key,
                      const QString &defaultValue)
{
    bool inSection = false;
    for (const QString &line : ReadLines(fileName)) {
        const QString name = SectionOf(line);
        if (!name.isNull()) {
            inSection = SameName(name, section);
            continue;
        }
        QString value;
        if (inSection && IsKeyLine(line, key, &value))
            return value;
    }
    return defaultValue;
}

void WriteIniString(const QString &fileName, const QString &section, const QString &key,
                    const QString &value)
{
    QStringList lines = ReadLines(fileName);
    const QString keyLine = key + QLatin1Char('=') + value;
    qsizetype insertAt = -1;  // after the last non-empty line of the section
    bool inSection = false;
    bool done = false;
    for (qsizetype i = 0; i < lines.size() && !done; ++i) {
        const QString name = SectionOf(lines[i]);
        if (!name.isNull()) {
            inSection = SameName(name, section);
            // A header of the section moves the insertion point to right after it, so an empty
            // section gets the key as its first line.
            if (inSection)
                insertAt = i + 1;
        } else if (inSection && IsKeyLine(lines[i], key)) {
            lines[i] = keyLine;
            done = true;
        } else if (inSection && !lines[i].trimmed().isEmpty()) {
            insertAt = i + 1;
        }
    }
    if (!done) {
        if (insertAt < 0) {
            // When the section is missing, a new header is appended and the key goes right after
            // it.
            lines << QLatin1Char('[') + section + QLatin1Char(']');
            insertAt = lines.size();
        }
        lines.insert(insertAt, keyLine);
    }

    QDir().mkpath(QFileInfo(fileName).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0
        || !file.commit())
        throw EFileError(GetRes("Ошибка записи файла \"%1\". %2").arg(fileName, file.errorString()));
}
