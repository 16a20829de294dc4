/*
 * Keeps operator settings as small XML files. The folder comes from a registry value, with a
 * per-user default. ListTemplates finds the files, and LoadTemplate and SaveTemplate convert one
 * file to and from TOFDTemplate. Both directions walk the same element table, so the names
 * SaveTemplate writes are exactly the ones LoadTemplate looks for. Failures in either direction
 * surface as EFileError.
 */
#include "untOFDTemplates.h"

#include "Errors.h"
#include "untRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <array>
#include <utility>

namespace {

const QString kSettingsKey = QStringLiteral("\\SOFTWARE\\QZ\\Tests\\Regenta");
const QString kFolderValue = QStringLiteral("TemplateFolder");
const QString kRootElement = QStringLiteral("OFDParams");

// The elements of a template, in file order, with the value each one holds.
std::array<std::pair<QString, QString TOFDTemplate::*>, 9> Elements()
{
    // Element names pair with member pointers. A new value needs one entry here and a larger array
    // size; after that, both loading and saving pick it up.
    return {{{QStringLiteral("OFDServer"), &TOFDTemplate::OFDServer},
             {QStringLiteral("OFDPort"), &TOFDTemplate::OFDPort},
             {QStringLiteral("OFDName"), &TOFDTemplate::OFDName},
             {QStringLiteral("OFDUrl"), &TOFDTemplate::OFDUrl},
             {QStringLiteral("INNOFD"), &TOFDTemplate::INNOFD},
             {QStringLiteral("TaxOfficeURL"), &TOFDTemplate::TaxOfficeURL},
             {QStringLiteral("ServerKM"), &TOFDTemplate::ServerKM},
             {QStringLiteral("PortKM"), &TOFDTemplate::PortKM},
             {QStringLiteral("SenderEmail"), &TOFDTemplate::SenderEmail}}};
}

} // namespace

QString TemplateFolder()
{
    QString folder;
    TRegistry registry;
    // The stored setting wins only when the key opens, the value exists and it is not empty;
    // otherwise the per-user default applies.
    if (registry.OpenKeyReadOnly(kSettingsKey) && registry.ValueExists(kFolderValue))
        folder = registry.ReadString(kFolderValue);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                 + QStringLiteral("/TestZentor/Regenta/Templates");
    QDir().mkpath(folder);
    return QDir::cleanPath(folder);
}

void SetTemplateFolder(const QString &folder)
{
    TRegistry registry;
    registry.OpenKey(kSettingsKey, true);
    if (folder.isEmpty())
        registry.DeleteValue(kFolderValue);
    else
        registry.WriteString(kFolderValue, folder);
    registry.CloseKey();
}

QStringList ListTemplates(const QString &folder)
{
    QStringList files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
        files.append(dir.filePath(name));
    // Only the first matching file moves to the front, and the rest keep their name order: [a, b,
    // c] with b matching becomes [b, a, c].
    for (qsizetype i = 0; i < files.size(); ++i)
        if (QFileInfo(files.at(i)).fileName().contains(QStringLiteral("ЯРУС (ОФД-Я)"))) {
            files.move(i, 0);
            break;
        }
    return files;
}

TOFDTemplate LoadTemplate(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("Не удалось открыть файл \"%1\": %2").arg(fileName, file.errorString()));
    TOFDTemplate values;
    QXmlStreamReader reader(&file);
    // depth counts open elements: 1 is the root, whatever its name, and 2 is its direct children,
    // which carry the values.
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        // raiseError makes atEnd true, so the loop stops and the error is thrown below, with the
        // position where the reader stopped.
        case QXmlStreamReader::DTD:
            reader.raiseError(QStringLiteral("Объявление типа документа не допускается"));
            break;
        case QXmlStreamReader::StartElement:
            if (++depth == 2) {
                const QString name = reader.name().toString();
                // readElementText consumes the child up to its end element, nested text included.
                // No EndElement for it reaches the switch, so depth is lowered here instead.
                const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;
                // Unknown names are skipped, and when an element repeats, the last one wins.
                for (const auto &[element, field] : Elements())
                    if (element == name)
                        values.*field = text;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        throw EFileError(QStringLiteral("%1\r\nСтрока %2, позиция %3")
                             .arg(reader.errorString())
                             .arg(reader.lineNumber())
                             .arg(reader.columnNumber()));
    return values;
}

void SaveTemplate(const QString &fileName, const TOFDTemplate &values)
{
    // QSaveFile writes to a temporary file and replaces fileName only on commit, so a failed save
    // leaves an existing template unchanged.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EFileError(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(fileName, file.errorString()));
    QXmlStreamWriter writer(&file);
    writer.setAutoFormatting(true);
    writer.writeStartDocument(QStringLiteral("1.0"));
    writer.writeStartElement(kRootElement);
    for (const auto &[element, field] : Elements())
        writer.writeTextElement(element, values.*field);
    writer.writeEndElement();
    writer.writeEndDocument();
    // Writer errors are checked before commit; an uncommitted temporary file is discarded.
    if (writer.hasError() || !file.commit())
        throw EFileError(QStringLiteral("Не удалось записать файл \"%1\": %2").arg(fileName, file.errorString()));
}
