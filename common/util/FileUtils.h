#pragma once

#include <QByteArray>
#include <QString>

// The whole file as a byte string; a file that cannot be opened or read
// raises EFileError.
QByteArray ReadFileData(const QString &fileName);
