// Barcodes: two-dimensional codes printed from data loaded in blocks.
//
// The data of a two-dimensional code is loaded into the data blocks of the
// graphics memory (block type 0, 256 blocks of 64 bytes) and printed from a
// start block and a length. Types: 0 PDF417, 1 Data Matrix, 2 Aztec, 3 QR
// code, 131 the QR code of the alcohol accounting system; five parameters
// whose meaning depends on the type, and the alignment on the line. The
// symbol is centred, or put against the left or the right edge; one wider
// than the paper is refused, and so is a value the symbol library cannot
// honour. Nothing is printed then.

#include "BinUtils.h"
#include "CodePages.h"
#include "EmuBackend.h"
#include "EmuBytes.h"
#include "EmuDispatch.h"
#include "EmuPrinter.h"
#include "EmuResultCodes.h"
#include "EmuSymbols.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int kLoadBlockCommand = 0xDD;
constexpr int kPrint2DCommand = 0xDE;
// The most data a code takes: every block.
constexpr int kMaxData = TEmuGraphics::kDataBlocks * TEmuGraphics::kBlockBytes;
// The white modules a two-dimensional symbol keeps around it.
constexpr int k2DQuietModules = 2;

// Two-dimensional types.
enum T2DType { Type2DPdf417 = 0, Type2DDataMatrix = 1, Type2DAztec = 2, Type2DQr = 3, Type2DEgais = 131 };

// Alignment on the line: 0 centre, 1 left, 2 right.
std::optional<int> AlignedOffset(int alignment, int width, int paperWidth)
{
    switch (alignment) {
    case 0: return (paperWidth - width) / 2;
    case 1: return 0;
    case 2: return paperWidth - width;
    default: return std::nullopt;
    }
}

// A picture turned by quarter turns clockwise.
TEmuBitmap Turned(const TEmuBitmap &picture, int quarters)
{
    TEmuBitmap out = picture;
    for (int q = 0; q < quarters % 4; ++q) {
        TEmuBitmap next = TEmuBitmap::Blank(out.height, out.width);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                if (out.Dot(x, y))
                    next.SetDot(out.height - 1 - y, x, true);
        out = next;
    }
    return out;
}

// The bytes of BarCode: one character a byte; a text beyond Latin-1 (typed
// Cyrillic, say) goes through the device's code page.
QByteArray BarcodeBytes(TEmuCall &call)
{
    const QString text = call.Str(Prop::BarCode);
    const bool latin1 = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
    return latin1 ? text.toLatin1() : StringToCp1251(text);
}

struct T2DParams {
    int type = 0;
    int p[5] = {0, 0, 0, 0, 0};
    int alignment = 0;

    static T2DParams From(TEmuCall &call)
    {
        T2DParams params;
        params.type = call.Int(Prop::BarcodeType);
        const Prop props[5] = {Prop::BarcodeParameter1, Prop::BarcodeParameter2, Prop::BarcodeParameter3,
                               Prop::BarcodeParameter4, Prop::BarcodeParameter5};
        for (int i = 0; i < 5; ++i)
            params.p[i] = call.Int(props[i]);
        params.alignment = call.Int(Prop::BarcodeAlignment);
        return params;
    }
};

bool In(int value, int low, int high) { return value >= low && value <= high; }

// The symbol of a two-dimensional code, or nothing when the type, a
// parameter or the data is refused. Parameters by type:
//  PDF417: columns 0 (automatic) to 30; rows 0 (automatic) or 3 to 90;
//          module width 1 to 8 dots; row height 0 (three modules) or 1 to
//          8 modules; error correction level 0 to 8.
//  Data Matrix: encoding scheme 0 (automatic); rotation 0 to 3 quarter
//          turns; dot size 1 to 8; symbol size 0 (automatic) or the
//          library's size 1 to 48; the fifth unused.
//  Aztec: encoding scheme 0 (automatic); the second unused; dot size 1 to
//          8; symbol size 0 (automatic) or 1 to 36; error correction 0
//          (automatic) or 1 to 4.
//  QR code (and 131): version 0 (automatic) to 40; mask 0 (automatic) or
//          1 to 8 (masks 0 to 7); dot size 3 to 8; the fourth unused;
//          error correction 0 to 3 (L, M, Q, H).
std::optional<TEmuSymbolResult> Draw2D(const T2DParams &params, const QByteArray &data, TEmuSymbolRequest &request)
{
    const int *p = params.p;
    request = TEmuSymbolRequest();
    request.data = data;
    request.quietModules = k2DQuietModules;
    int turns = 0;
    switch (params.type) {
    case Type2DPdf417:
        if (!In(p[0], 0, 30) || !(p[1] == 0 || In(p[1], 3, 90)) || !In(p[2], 1, 8) || !In(p[3], 0, 8)
            || !In(p[4], 0, 8))
            return std::nullopt;
        request.symbology = SymPdf417;
        request.option1 = p[4];
        request.option2 = p[0];
        request.option3 = p[1];
        request.moduleSize = p[2];
        request.rowHeight = (p[3] == 0 ? 3 : p[3]) * p[2];
        break;
    case Type2DDataMatrix:
        if (p[0] != 0 || !In(p[1], 0, 3) || !In(p[2], 1, 8) || !In(p[3], 0, 48))
            return std::nullopt;
        request.symbology = SymDataMatrix;
        request.option2 = p[3];
        request.moduleSize = p[2];
        turns = p[1];
        break;
    case Type2DAztec:
        if (p[0] != 0 || !In(p[2], 1, 8) || !In(p[3], 0, 36) || !In(p[4], 0, 4))
            return std::nullopt;
        request.symbology = SymAztec;
        request.option1 = p[4] == 0 ? -1 : p[4];
        request.option2 = p[3];
        request.moduleSize = p[2];
        break;
    case Type2DQr:
    case Type2DEgais:
        if (!In(p[0], 0, 40) || !In(p[1], 0, 8) || !In(p[2], 3, 8) || !In(p[4], 0, 3))
            return std::nullopt;
        request.symbology = SymQrCode;
        request.option1 = p[4] + 1;
        request.option2 = p[0];
        request.option3 = p[1] << 8;
        request.moduleSize = p[2];
        break;
    default:
        return std::nullopt;
    }
    TEmuSymbolResult symbol = EmuDrawSymbol(request);
    if (!symbol.ok)
        return std::nullopt;
    symbol.picture = Turned(symbol.picture, turns);
    return symbol;
}

// Draws and prints a two-dimensional code: 0, or the code of the refusal
// (nothing printed).
int Print2D(TEmuCall &call, const T2DParams &params, const QByteArray &data)
{
    TEmuSymbolRequest request;
    const std::optional<TEmuSymbolResult> symbol = Draw2D(params, data, request);
    const int paperWidth = call.Model().printWidth;
    if (!symbol || symbol->picture.width > paperWidth)
        return emu::ResBadParameter;
    const std::optional<int> offset = AlignedOffset(params.alignment, symbol->picture.width, paperWidth);
    if (!offset)
        return emu::ResBadParameter;
    if (const int code = emu::PrinterReady(call))
        return code;
    emu::PrintDelayed(call);
    call.Paper().Add(TEmuPaperItem::Symbol(symbol->picture, *offset, request.symbology, data, data));
    return emu::ResOk;
}

// LoadBlockData: block type 0 (the only one), block 0 to 255, 1 to 64
// bytes of BlockDataHex.
bool BlockBytes(TEmuCall &call, QByteArray &bytes)
{
    return TryHexToStr(call.Str(Prop::BlockDataHex), bytes);
}

QByteArray LoadBlockRequest(TEmuCall &call)
{
    QByteArray bytes;
    BlockBytes(call, bytes);
    bytes = bytes.left(TEmuGraphics::kBlockBytes);
    bytes.append(QByteArray(TEmuGraphics::kBlockBytes - bytes.size(), '\0'));
    return QByteArray(1, char(call.Int(Prop::BlockType) & 0xFF)) + QByteArray(1, char(call.Int(Prop::BlockNumber) & 0xFF))
           + bytes;
}

int LoadBlockData(TEmuCall &call)
{
    QByteArray bytes;
    if (!BlockBytes(call, bytes))
        return emu::ResBadProperty;
    const int number = call.Int(Prop::BlockNumber);
    if (call.Int(Prop::BlockType) != 0 || !In(number, 0, TEmuGraphics::kDataBlocks - 1) || bytes.isEmpty()
        || bytes.size() > TEmuGraphics::kBlockBytes)
        return emu::ResBadParameter;
    call.Graphics().SetBlock(number, bytes);
    return emu::ResOk;
}

// The loaded data from a start block: length bytes, every one of them
// loaded; false when any lies beyond what was loaded.
bool LoadedData(TEmuCall &call, int start, int length, QByteArray &data)
{
    data.clear();
    if (!In(start, 0, TEmuGraphics::kDataBlocks - 1) || length < 1
        || qint64(start) * TEmuGraphics::kBlockBytes + length > kMaxData)
        return false;
    for (int block = start; data.size() < length; ++block) {
        const QByteArray bytes = call.Graphics().Block(block);
        const qsizetype wanted = std::min<qsizetype>(TEmuGraphics::kBlockBytes, length - data.size());
        if (bytes.size() < wanted)
            return false;
        data += bytes.left(wanted);
    }
    return true;
}

QByteArray Print2DRequest(TEmuCall &call)
{
    const T2DParams params = T2DParams::From(call);
    QByteArray out(1, char(params.type & 0xFF));
    out += emu::LittleEndian(quint64(call.Int(Prop::BarcodeDataLength) & 0xFFFF), 2);
    out += char(call.Int(Prop::BarcodeStartBlockNumber) & 0xFF);
    for (const int value : params.p)
        out += char(value & 0xFF);
    out += char(params.alignment & 0xFF);
    return out;
}

int Print2DBarcode(TEmuCall &call)
{
    QByteArray data;
    if (!LoadedData(call, call.Int(Prop::BarcodeStartBlockNumber), call.Int(Prop::BarcodeDataLength), data))
        return emu::ResBadParameter;
    return Print2D(call, T2DParams::From(call), data);
}

// LoadAndPrint2DBarcode, the driver's: the data of BarCode or of
// BlockDataHex, whichever was set last, loaded in blocks from
// BarcodeStartBlockNumber by LoadBlockData commands and printed by
// Print2DBarcode; the frames shown are the print command's. Data that does
// not fit the blocks, or a symbol refused, loads nothing.
int LoadAndPrint2DBarcode(TEmuCall &call)
{
    QByteArray data;
    if (call.Props().SetOrder(Prop::BlockDataHex) > call.Props().SetOrder(Prop::BarCode)) {
        if (!BlockBytes(call, data))
            return emu::ResBadProperty;
    } else {
        data = BarcodeBytes(call);
    }
    const int start = call.Int(Prop::BarcodeStartBlockNumber);
    if (data.isEmpty() || !In(start, 0, TEmuGraphics::kDataBlocks - 1)
        || qint64(start) * TEmuGraphics::kBlockBytes + data.size() > kMaxData)
        return emu::ResBadParameter;
    const T2DParams params = T2DParams::From(call);
    TEmuSymbolRequest request;
    if (!Draw2D(params, data, request))
        return emu::ResBadParameter;
    for (qsizetype from = 0; from < data.size(); from += TEmuGraphics::kBlockBytes)
        call.Graphics().SetBlock(start + int(from / TEmuGraphics::kBlockBytes), data.mid(from, TEmuGraphics::kBlockBytes));
    QByteArray frame(1, char(params.type & 0xFF));
    frame += emu::LittleEndian(quint64(data.size()), 2);
    frame += char(start);
    for (const int value : params.p)
        frame += char(value & 0xFF);
    frame += char(params.alignment & 0xFF);
    const int code = Print2D(call, params, data);
    call.SetFrames(emu::RequestFrame(kPrint2DCommand, true, frame),
                   emu::AnswerFrame(kPrint2DCommand, code, QByteArray()));
    return code;
}

const TEmuMethodDef kMethods[] = {
    {Method::LoadBlockData, kLoadBlockCommand, TEmuAccess::Operator, LoadBlockData, LoadBlockRequest},
    {Method::Print2DBarcode, kPrint2DCommand, TEmuAccess::Operator, Print2DBarcode, Print2DRequest},
    // Sent by the driver as LoadBlockData and Print2DBarcode commands.
    {Method::LoadAndPrint2DBarcode, 0, TEmuAccess::Operator, LoadAndPrint2DBarcode},
};

} // namespace

std::span<const TEmuMethodDef> EmuBarcodeMethods() { return kMethods; }
