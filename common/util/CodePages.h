#pragma once
// Code pages 866 (the DOS Cyrillic one, used by the devices) and 1251 (the
// Windows Cyrillic one, the "ANSI" code page of these programs), with tables
// of our own. A character that a code page lacks becomes "?".

#include <QByteArray>
#include <QString>

QString Cp866ToString(const QByteArray &data);
QByteArray StringToCp866(QStringView text);
QString Cp1251ToString(const QByteArray &data);
QByteArray StringToCp1251(QStringView text);
