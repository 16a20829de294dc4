#pragma once
// Conversions of typed text that raise the standard conversion error.

#include <QString>

// A decimal integer; anything else raises EConvertError
// ""<text>" не является целым числом".
int StrToInt(const QString &text);
// A decimal 64-bit integer; the same error otherwise.
qint64 StrToInt64(const QString &text);
// A floating-point number in the user's regional format; anything else raises
// EConvertError ""<text>" не является числом с плавающей точкой".
double StrToFloat(const QString &text);
