#pragma once
// The status blocks that the requests page and the full status page share.

#include "untMemoLines.h"

class TDriver;

// Separator; Label: ECRFlags as "%.4Xh, %d"; separator; the device flags.
// Not FN lines only when Fn is false.
void AddDeviceFlags(TMemoLines &lines, TDriver &driver, bool fn, const QString &label);
// Empty line, separator, Title, separator.
void BeginBlock(TMemoLines &lines, const QString &title);
// The software lines of the long status: the device's, and the fiscal
// memory's when Fn is false.
void AddSoftwareLines(TMemoLines &lines, TDriver &driver, bool fn);
// Sub-mode, mode status, logical number and document number.
void AddModeLines(TMemoLines &lines, TDriver &driver);
// The seven fiscal memory flags.
void AddFMFlags(TMemoLines &lines, TDriver &driver);
// " %d, %s" of a mode and its text, and the sub-mode line "%d, %s".
QString ModeText(int mode, const QString &description);
// The device metrics block; CodePageText adds ", " and UCodePageText.
void AddDeviceMetricsLines(TMemoLines &lines, TDriver &driver, bool codePageText);
// Value as upper-case hexadecimal digits, zero-padded to Digits (as "%.*X").
QString HexNumber(int value, int digits);
