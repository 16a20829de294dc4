#pragma once
// Conversions of typed text that raise the standard conversion error.

#include <QString>

// A decimal integer; anything else raises EConvertError
// ""<text>" не является целым числом".
int StrToInt(const QString &text);
