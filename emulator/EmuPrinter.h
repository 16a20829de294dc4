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
// Delayed lines of the print buffer go first.
void PrintTextLine(TEmuCall &call, int font, const QString &text);
// The same for a line already in the device's bytes.
void PrintDeviceLine(TEmuCall &call, int font, const QByteArray &bytes);
// Blank lines of font 1 fed without printing.
void FeedLines(TEmuCall &call, int count);
// A cut of the paper (the caller checks that the model has a cutter); it
// ends the document, so the printed lines leave the print buffer.
void CutPaper(TEmuCall &call, TEmuCutKind kind);
bool HasCutter(TEmuCall &call);
// The QR code of the data, centred on the line; false when the data does
// not fit a symbol as wide as the paper.
bool PrintQrCode(TEmuCall &call, const QByteArray &data);

// The bytes the driver sends for a text to print: the text in the device's
// code page, with each "&#N;" (N 0..255) sent as byte N; any other
// reference stays text.
QByteArray PrintBytes(const QString &text);
// Whether the printer takes a print command now: 0; 115 during a test run;
// 88 while it waits for ContinuePrint; 107 without paper (see PaperRanOut).
int PrinterReady(TEmuCall &call);
// A print command found no paper: inside a document (lines in the print
// buffer) the paper ran out while printing, and the printer waits for
// ContinuePrint once paper is back; before a document it stays idle.
// Returns 107.
int PaperRanOut(TEmuCall &call);
// Prints the lines waiting in the print buffer; returns how many.
int PrintDelayed(TEmuCall &call);
// A two-dimensional code held back by DelayedPrint waits in the print buffer
// as a line of font 0 whose bytes are its print command's (type, length,
// start block, parameters, alignment) and its data. BufferSymbol keeps one
// (0, or 75 when the buffer is full); PrintBufferedSymbol prints one
// (false when its bytes no longer make a symbol).
constexpr int kSymbolLineFont = 0;
int BufferSymbol(TEmuCall &call, const QByteArray &bytes);
bool PrintBufferedSymbol(TEmuCall &call, const QByteArray &bytes);
// The test run prints the blocks that fell due since the device was last
// called (the backend calls it before each command).
void CatchUpTestRun(TEmuCall &call);

} // namespace emu
