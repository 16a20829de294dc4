// The user font: LoadFont takes a font file into the device as font 9,
// ReadFontHash gives the SHA-256 of the file loaded, ResetFont removes it.

#include "EmuFonts.h"

#include "EmuBytes.h"
#include "EmuDispatch.h"
#include "EmuResultCodes.h"
#include "untCRC.h"

#include <QCryptographicHash>
#include <QFile>

namespace {

// Ten header bytes: the four-byte magic, the version, width, height and first character (one byte
// each), then the two-byte character count; the two CRC bytes follow the glyphs.
constexpr int kHeaderSize = 10;
const QByteArray kMagic("ZSPF");

// Bytes per glyph row, rounded up to whole bytes: a width of 12 dots gives (12 + 7) / 8 = 2.
int RowBytes(int width) { return (width + 7) / 8; }

// The file is read by the driver: one it cannot read is a file error, one
// that is not a font file the device refuses; either way nothing changes.
int LoadFont(TEmuCall &call)
{
    QFile file(call.Str(Prop::FileName));
    if (call.Str(Prop::FileName).isEmpty() || !file.open(QIODevice::ReadOnly))
        return emu::ResFileError;
    // The size is checked before readAll, so an oversized file is refused without being read into
    // memory.
    if (file.size() > emu::kFontFileMaxSize)
        return emu::ResBadParameter;
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return emu::ResFileError;
    const std::optional<TEmuFontFile> font = emu::DecodeFontFile(data);
    if (!font)
        return emu::ResBadParameter;
    // The user font is replaced only after decoding succeeds, so a failed load keeps the previous
    // font; the whole file is kept, which is what ReadFontHash hashes.
    call.State().userFont = {font->charWidth, font->charHeight, data};
    return emu::ResOk;
}

int ReadFontHash(TEmuCall &call)
{
    const TEmuUserFont &font = call.State().userFont;
    if (!font.Loaded())
        return emu::ResBadParameter;
    const QByteArray hash = QCryptographicHash::hash(font.data, QCryptographicHash::Sha256);
    // The same 32-byte digest is given twice: as uppercase hex in the property and as the raw
    // answer bytes.
    call.Set(Prop::FontHashHex, QString::fromLatin1(hash.toHex().toUpper()));
    call.Answer(hash);
    return emu::ResOk;
}

int ResetFont(TEmuCall &call)
{
    // Succeeds whether or not a font was loaded.
    call.State().userFont = TEmuUserFont();
    return emu::ResOk;
}

const TEmuMethodDef kMethods[] = {
    {Method::LoadFont, 0xFE81, TEmuAccess::SysAdmin, LoadFont},
    {Method::ReadFontHash, 0xFE82, TEmuAccess::SysAdmin, ReadFontHash},
    {Method::ResetFont, 0xFE83, TEmuAccess::SysAdmin, ResetFont},
};

} // namespace

std::span<const TEmuMethodDef> EmuFontMethods() { return kMethods; }

namespace emu {

QByteArray EncodeFontFile(const TEmuFontFile &font)
{
    QByteArray data = kMagic;
    data.append(char(1));
    data.append(char(font.charWidth));
    data.append(char(font.charHeight));
    data.append(char(font.firstChar));
    // Byte fields are cut to their low 8 bits by char(); the count is written as two little-endian
    // bytes.
    data.append(LittleEndian(quint64(font.charCount), 2));
    data.append(font.glyphs);
    // The CRC covers every byte appended so far, magic included.
    data.append(LittleEndian(CRCCITT16(data), 2));
    return data;
}

std::optional<TEmuFontFile> DecodeFontFile(const QByteArray &data)
{
    // Twelve bytes is a header plus CRC with no glyphs; this check comes before data[4] to data[9]
    // are read.
    if (data.size() < kHeaderSize + 2 || data.size() > kFontFileMaxSize || !data.startsWith(kMagic) || data[4] != 1)
        return std::nullopt;
    TEmuFontFile font;
    font.charWidth = quint8(data[5]);
    font.charHeight = quint8(data[6]);
    font.firstChar = quint8(data[7]);
    font.charCount = int(FromLittleEndian(data, 8, 2));
    // First character 32 with 224 characters reaches 256 and passes; 225 characters is refused.
    if (font.charWidth < 1 || font.charWidth > 64 || font.charHeight < 1 || font.charHeight > 64
        || font.charCount < 1 || font.firstChar + font.charCount > 256)
        return std::nullopt;
    // For 96 characters of 12 by 24 dots: 96 * 24 * 2 = 4608 glyph bytes, so the file must be 4620
    // bytes.
    const qsizetype glyphBytes = qsizetype(font.charCount) * font.charHeight * RowBytes(font.charWidth);
    if (data.size() != kHeaderSize + glyphBytes + 2)
        return std::nullopt;
    if (FromLittleEndian(data, int(data.size()) - 2, 2) != CRCCITT16(data.left(data.size() - 2)))
        return std::nullopt;
    font.glyphs = data.mid(kHeaderSize, glyphBytes);
    return font;
}

std::optional<TEmuFont> DeviceFont(TEmuCall &call, int number)
{
    if (number == kUserFontNumber) {
        const TEmuUserFont &user = call.State().userFont;
        if (!user.Loaded())
            return std::nullopt;
        // Characters per line come from the model's print width: 384 dots with 12-dot characters
        // gives 32.
        return TEmuFont{user.charWidth, user.charHeight, call.Model().printWidth / user.charWidth};
    }
    if (const TEmuFont *font = call.Model().Font(number))
        return *font;
    return std::nullopt;
}

} // namespace emu
