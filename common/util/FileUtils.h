#pragma once

#include <QByteArray>
#include <QString>

// The whole file as a byte string; a file that cannot be opened or read
// raises EFileError.
QByteArray ReadFileData(const QString &fileName);

// FileName with Extension (such as ".txt") added when the file's own name has
// no extension; a full stop in a folder's name does not count.
QString WithDefaultExtension(const QString &fileName, const QString &extension);
