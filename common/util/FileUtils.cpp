/*
 * Reads whole files, turning failures into EFileError carrying the file name and the system's
 * error text, and adds a default extension to file names that have none.
 */
#include "FileUtils.h"

#include "Errors.h"
#include "LangUtils.h"

#include <QFile>
#include <QFileInfo>

QByteArray ReadFileData(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(GetRes("Не удается открыть файл \"%1\". %2").arg(fileName, file.errorString()));
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFileError(GetRes("Ошибка чтения файла \"%1\". %2").arg(fileName, file.errorString()));
    return data;
}

QString WithDefaultExtension(const QString &fileName, const QString &extension)
{
    // Only the last path part is checked: "dir.v1/report" gets the extension, while "report.old"
    // does not.
    if (QFileInfo(fileName).fileName().contains(QLatin1Char('.')))
        return fileName;
    return fileName + extension;
}
