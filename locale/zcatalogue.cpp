// Keeps the English catalogue of TravonTst in step with its sources.
//
//   zcatalogue <source folder> <catalogue .ts>            regenerates the catalogue
//   zcatalogue <source folder> <catalogue .ts> --check    lists every text without a finished entry
//
// Every string literal of TravonTst's sources (bench/ and common/) that holds
// Russian words is an interface text: texts are passed through helpers
// (labels, list items, button tables) long before they reach GetRes, where no
// translation call is visible. So the sources are copied into a scratch
// folder with each such literal (or run of adjacent literals) wrapped in a
// translation marker of the context "TravonTst", the context GetRes looks up,
// and lupdate extracts them from there, merging them with the catalogue's
// existing translations. Line numbers stay as in the real files.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstdio>

namespace {

const QStringList kFolders = {QStringLiteral("bench"), QStringLiteral("common")};
const QString kContext = QStringLiteral("TravonTst");
const QString kMarker = QStringLiteral("QT_TRANSLATE_NOOP(\"TravonTst\", ");

bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// Two Russian letters in a row make a text; a driver name with one Cyrillic
// letter in it (there are such) does not.
bool HoldsRussian(const QString &literal)
{
    static const QRegularExpression words(QStringLiteral("[А-Яа-яЁё]{2,}"));
    return words.match(literal).hasMatch();
}

// The end of the quoted literal that starts at Start (the opening quote).
qsizetype LiteralEnd(const QString &s, qsizetype start)
{
    qsizetype k = start + 1;
    while (k < s.size() && s[k] != QLatin1Char('"') && s[k] != QLatin1Char('\n')) {
        if (s[k] == QLatin1Char('\\'))
            ++k;
        ++k;
    }
    return qMin(k + 1, s.size());
}

QString MarkTexts(QString s)
{
    // Texts already marked are marked once.
    s.replace(kMarker, QStringLiteral("("));
    QString out;
    out.reserve(s.size() + s.size() / 4);
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s[i];
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        qsizetype end = -1;
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            end = s.indexOf(QLatin1Char('\n'), i);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            end = s.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('\'') && (i == 0 || !IsIdentChar(s[i - 1]))) {
            end = i + 1;
            while (end < n && s[end] != QLatin1Char('\'') && s[end] != QLatin1Char('\n')) {
                if (s[end] == QLatin1Char('\\'))
                    ++end;
                ++end;
            }
            end = qMin(end + 1, n);
        } else if (c == QLatin1Char('R') && next == QLatin1Char('"') && (i == 0 || !IsIdentChar(s[i - 1]))) {
            const qsizetype open = s.indexOf(QLatin1Char('('), i + 2);
            const QString close = QLatin1Char(')') + s.mid(i + 2, open - i - 2) + QLatin1Char('"');
            end = open < 0 ? n : s.indexOf(close, open);
            end = end < 0 ? n : end + close.size();
        } else if (c == QLatin1Char('"')) {
            // A run of adjacent literals is one text.
            qsizetype last = LiteralEnd(s, i);
            for (;;) {
                qsizetype w = last;
                while (w < n && s[w].isSpace())
                    ++w;
                if (w >= n || s[w] != QLatin1Char('"'))
                    break;
                last = LiteralEnd(s, w);
            }
            const QString run = s.mid(i, last - i);
            out += HoldsRussian(run) ? kMarker + run + QLatin1Char(')') : run;
            i = last;
            continue;
        }
        if (end < 0) {
            out += c;
            ++i;
        } else {
            end = end < 0 ? n : end;
            out += s.mid(i, end - i);
            i = end;
        }
    }
    return out;
}

bool CopyMarked(const QDir &root, const QDir &scratch, QString &error)
{
    for (const QString &folder : kFolders) {
        QDirIterator it(root.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile in(path);
            if (!in.open(QIODevice::ReadOnly)) {
                error = QStringLiteral("cannot read ") + path;
                return false;
            }
            const QString target = scratch.filePath(root.relativeFilePath(path));
            QDir().mkpath(QFileInfo(target).path());
            QFile out(target);
            if (!out.open(QIODevice::WriteOnly)) {
                error = QStringLiteral("cannot write ") + target;
                return false;
            }
            out.write(MarkTexts(QString::fromUtf8(in.readAll())).toUtf8());
        }
    }
    return true;
}

bool RunLupdate(const QString &workDir, const QString &ts, bool absoluteLocations, QString &error)
{
    QStringList args = {QStringLiteral("-silent"), QStringLiteral("-no-obsolete"), QStringLiteral("-locations"),
                        absoluteLocations ? QStringLiteral("absolute") : QStringLiteral("none"),
                        QStringLiteral("-source-language"), QStringLiteral("ru_RU"),
                        QStringLiteral("-target-language"), QStringLiteral("en_US")};
    for (const QString &folder : kFolders)
        if (QFileInfo(QDir(workDir).filePath(folder)).isDir())
            args << folder;
    args << QStringLiteral("-ts") << ts;
    QProcess lupdate;
    lupdate.setWorkingDirectory(workDir);
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(LUPDATE_PATH), args);
    if (!lupdate.waitForFinished(300000) || lupdate.exitStatus() != QProcess::NormalExit
        || lupdate.exitCode() != 0) {
        error = QStringLiteral("lupdate failed: ") + lupdate.errorString() + QLatin1Char('\n')
            + QString::fromLocal8Bit(lupdate.readAll());
        return false;
    }
    return true;
}

// Every text of the catalogue without a finished translation, as
// "file:line: text" lines.
QStringList Unfinished(const QString &ts, const QDir &tsDir)
{
    QFile file(ts);
    QStringList found;
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot read ") + ts};
    QXmlStreamReader xml(&file);
    QString context, source, translation, where;
    bool unfinished = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (name == QLatin1String("message")) {
                source.clear();
                translation.clear();
                where.clear();
                unfinished = false;
            } else if (name == QLatin1String("location") && where.isEmpty()) {
                const QString path = QDir::cleanPath(tsDir.filePath(xml.attributes().value(QLatin1String("filename")).toString()));
                where = QDir(tsDir.filePath(QStringLiteral(".."))).relativeFilePath(path) + QLatin1Char(':')
                    + xml.attributes().value(QLatin1String("line")).toString();
            } else if (name == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (name == QLatin1String("translation")) {
                const QString type = xml.attributes().value(QLatin1String("type")).toString();
                unfinished = type == QLatin1String("unfinished");
                translation = xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            if (context != kContext)
                found << where + QStringLiteral(": in the context \"") + context + QStringLiteral("\", not \"")
                             + kContext + QStringLiteral("\": \"") + source + QLatin1Char('"');
            else if (unfinished || translation.trimmed().isEmpty())
                found << where + QStringLiteral(": no finished English text for \"") + source + QLatin1Char('"');
        }
    }
    if (xml.hasError())
        found << ts + QStringLiteral(": ") + xml.errorString();
    return found;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool check = args.contains(QStringLiteral("--check"));
    const QStringList positional = args.mid(1).filter(QRegularExpression(QStringLiteral("^[^-]")));
    if (positional.size() != 2) {
        std::fprintf(stderr, "usage: zcatalogue <source folder> <catalogue .ts> [--check]\n");
        return 2;
    }
    const QDir root(QFileInfo(positional[0]).absoluteFilePath());
    const QString ts = QFileInfo(positional[1]).absoluteFilePath();
    QTemporaryDir scratch;
    QString error;
    if (!scratch.isValid() || !CopyMarked(root, QDir(scratch.path()), error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error.isEmpty() ? scratch.errorString() : error));
        return 1;
    }
    // The catalogue sits in the scratch folder where it sits in the sources.
    const QString scratchTs = QDir(scratch.path()).filePath(root.relativeFilePath(ts));
    QDir().mkpath(QFileInfo(scratchTs).path());
    if (QFile::exists(ts) && !QFile::copy(ts, scratchTs)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(ts));
        return 1;
    }
    if (!RunLupdate(scratch.path(), scratchTs, check, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (check) {
        const QStringList missing = Unfinished(scratchTs, QFileInfo(scratchTs).dir());
        for (const QString &line : missing)
            std::printf("%s\n", qPrintable(line));
        if (!missing.isEmpty())
            std::printf("%lld text(s) without an English entry: run `cmake --build <build> --target "
                        "update_translations`, then fill in their translations in %s\n",
                        qlonglong(missing.size()), qPrintable(root.relativeFilePath(ts)));
        return missing.isEmpty() ? 0 : 1;
    }
    QFile::remove(ts);
    if (!QFile::copy(scratchTs, ts)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(ts));
        return 1;
    }
    return 0;
}
