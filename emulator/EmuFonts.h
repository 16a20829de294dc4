#pragma once
// The user font: the font file format of the emulator, and the fonts a
// device prints with (its model's, and font 9 once loaded).
//
// Font file (".spf"), little-endian:
//   0  4  "ZSPF"
//   4  1  format version, 1
//   5  1  character width in dots, 1..64
//   6  1  character height in dots, 1..64
//   7  1  code of the first character
//   8  2  number of characters, 1..256, the last code at most 255
//  10  n  glyphs: for each character, height rows of ceil(width / 8)
//         bytes, the leftmost dot in the high bit of a row's first byte
//  10+n 2 CRC-16/CCITT-FALSE of every byte before it

#include "EmuModels.h"

#include <QByteArray>
#include <optional>

class TEmuCall;

struct TEmuFontFile {
    int charWidth = 0;
    int charHeight = 0;
    int firstChar = 0;
    int charCount = 0;
    QByteArray glyphs;
};

namespace emu {

constexpr int kUserFontNumber = 9;
constexpr int kFontFileMaxSize = 10 + 256 * 64 * 8 + 2;

// The bytes of a font file, and back (nothing when they are not a valid
// font file: wrong header, metrics out of range, wrong size or CRC).
QByteArray EncodeFontFile(const TEmuFontFile &font);
std::optional<TEmuFontFile> DecodeFontFile(const QByteArray &data);

// The font the device prints with under a number: the model's, or the
// loaded user font under 9; nothing when it has none.
std::optional<TEmuFont> DeviceFont(TEmuCall &call, int number);

} // namespace emu
