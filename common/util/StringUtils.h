#pragma once
// Text helpers. StrToHex and HexToStr are those of BinUtils.

#include "BinUtils.h"

#include <QString>

// S cut to its first Count characters when longer, otherwise preceded by as
// many "0" as make it Count characters long.
QString AddLeadingZeros(const QString &s, int count);
