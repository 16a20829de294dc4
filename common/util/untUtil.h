#pragma once
// Helpers of the pages: hexadecimal text, empty-field texts, code page 866,
// TCP port codes, bits, Unix time and amounts typed by the user.

#include "BinUtils.h"
#include "ValueTypes.h"

#include <QByteArray>
#include <QString>

// Each byte as two upper-case hexadecimal digits, each followed by a space
// when AddSpace is true (the text then ends with a space).
QString StrToHex(const QByteArray &data, bool addSpace);

// S, or "не задан" / "не введен" (translated) when S is empty.
QString GetINN(const QString &s);
QString GetRNM(const QString &s);
QString GetSerialNumber(const QString &s);

// Raises EConvertError "Некорректное значение в поле "<FieldName>"" when S is
// longer than 1024 characters.
void CheckIntStr(const QString &s, const QString &fieldName);

// Code page 866 bytes as code page 1251 bytes; pseudo-graphics and the
// characters 1251 lacks become "?".
char Char866To1251(char c);
QByteArray Str866To1251(const QByteArray &s);

// The TCP port coded in one byte of a device table, and back.
int DecodeTCPPort(int code);
int EncodeTCPPort(int port);

// "[да]" or "[нет]" for bit Bit of Value.
QString GetBitStr(int value, int bit);

// Seconds since 1970-01-01 00:00:00 (rounded), and back.
qint64 DateTimeToUnix(TDateTime d);
TDateTime UnixToDateTime(qint64 u);

// The largest amount a field takes, in units of currency.
constexpr double MaxSumm = 10995116277.0;

// An amount typed by the user: an optional sign, digits with "." or "," as
// the one decimal separator, an optional exponent; spaces are ignored. The
// value is rounded to 0.01. Anything else, or an absolute value above
// MaxSumm, raises EConvertError "Некорректное значение в поле" CR LF
// "<FieldName>" in double quotation marks.
Currency GetSumm(const QString &text, const QString &fieldName);
