#pragma once
// How what the device prints reaches its paper: the other areas print
// through these (under the device lock of the call).

#include "EmuPaper.h"

#include <QByteArray>
#include <QString>

class TEmuCall;

namespace emu {

// One line in a font of the model (font 1 when it has no such font): the
// text through the device's code page, cut to what the font's line holds.
void PrintTextLine(TEmuCall &call, int font, const QString &text);
// Blank lines of font 1 fed without printing.
void FeedLines(TEmuCall &call, int count);
// A cut of the paper (the caller checks that the model has a cutter).
void CutPaper(TEmuCall &call, TEmuCutKind kind);
bool HasCutter(TEmuCall &call);
// The QR code of the data, centred on the line; false when the data does
// not fit a symbol as wide as the paper.
bool PrintQrCode(TEmuCall &call, const QByteArray &data);

} // namespace emu
