#pragma once
// Plain INI files: "[Section]" lines and "Key=Value" lines below them.
// Section and key names are compared without regard to letter case; a value in
// matching quotation marks loses them. Files are UTF-8.

#include <QString>

// The value, or Default when the file, the section or the key is missing.
QString ReadIniString(const QString &fileName, const QString &section, const QString &key,
                      const QString &defaultValue);
// Sets the value, keeping every other line; raises EFileError when the file
// cannot be written.
void WriteIniString(const QString &fileName, const QString &section, const QString &key,
                    const QString &value);
