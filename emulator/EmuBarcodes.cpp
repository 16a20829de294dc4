// Barcodes: one table of the symbologies the device and its driver know,
// and the ways they reach the paper.
//
// - PrintBarCode: the device's own EAN-13 command.
// - PrintBarcodeLine, PrintBarcodeGraph: the driver draws the symbol of a
//   BarcodeType of the bench's list and sends it as a raster line printed
//   LineNumber times, or as lines of graphics buffer 0 from FirstLineNumber
//   then printed.
// - PrintBarcodeUsingPrinter: the printer draws a symbol of its own list,
//   with the human-readable text (HRI) above, below or both.
// - Two-dimensional codes: the data is loaded into the data blocks of the
//   graphics memory (block type 0, 256 blocks of 64 bytes) and printed from
//   a start block and a length. Types: 0 PDF417, 1 Data Matrix, 2 Aztec,
//   3 QR code, 131 the QR code of the alcohol accounting system; five
//   parameters whose meaning depends on the type, and the alignment.
//
// Data a symbology refuses, a value the symbol library cannot honour and a
// symbol wider than the paper answer 51, and nothing is printed.

#include "BinUtils.h"
#include "CodePages.h"
#include "EmuBackend.h"
#include "EmuBytes.h"
#include "EmuDispatch.h"
#include "EmuFonts.h"
#include "EmuGraphics.h"
#include "EmuPrinter.h"
#include "EmuResultCodes.h"
#include "EmuSymbols.h"

#include <zint.h>

#include <algorithm>
#include <optional>

namespace {

constexpr int kPrintBarcodeCommand = 0xC2;
constexpr int kLoadBlockCommand = 0xDD;
constexpr int kPrint2DCommand = 0xDE;
constexpr int kPrinterBarcodeCommand = 0xFEB8;
// Commands the driver sends for the barcodes it draws.
constexpr int kPrintLineCommand = 0xC5;
constexpr int kDrawExCommand = 0xC3;
// The most data a two-dimensional code takes: every block.
constexpr int kMaxData = TEmuGraphics::kDataBlocks * TEmuGraphics::kBlockBytes;
// The white modules a two-dimensional symbol keeps around it.
constexpr int k2DQuietModules = 2;
// The device's EAN-13: modules of 2 dots, 80 dots high.
constexpr int kEan13Module = 2;
constexpr int kEan13Height = 80;

bool In(int value, int low, int high) { return value >= low && value <= high; }

// ---------------------------------------------------------------------------
// The symbologies.

enum class TSym {
    Code128A, Code128B, Code128C, Code128, Code39, Code93, Itf14, UpcA, UpcE, Ean13, Ean8, Itf, Codabar,
    Pdf417, Qr, Aztec, DataBarOmni, DataBarTruncated, DataBarLimited, DataBarExpanded, DataBarStacked,
    DataBarStackedOmni, DataBarExpandedStacked, Code32,
};

// What goes into the symbol library: the data (check digits dropped where
// the library adds them, application identifiers added where the device
// adds them) and whether it is GS1 data.
struct TPrepared {
    QByteArray data;
    bool gs1 = false;
};

bool AllDigits(const QByteArray &data)
{
    return !data.isEmpty() && std::all_of(data.begin(), data.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The GS1 check digit of the digits (weights 3 and 1 from the right).
char CheckDigit(const QByteArray &digits)
{
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += (digits[digits.size() - 1 - i] - '0') * (i % 2 == 0 ? 3 : 1);
    return char('0' + (10 - sum % 10) % 10);
}

// A number of `length` digits, or one more with its right check digit: the
// digits without the check digit.
std::optional<QByteArray> WithOptionalCheck(const QByteArray &data, int length)
{
    if (!AllDigits(data))
        return std::nullopt;
    if (data.size() == length)
        return data;
    if (data.size() == length + 1 && CheckDigit(data.left(length)) == data.back())
        return data.left(length);
    return std::nullopt;
}

std::optional<TPrepared> Prepare(TSym sym, const QByteArray &data)
{
    if (data.isEmpty())
        return std::nullopt;
    const auto plain = [&data] { return TPrepared{data, false}; };
    // A number of Length digits, its check digit optional.
    const auto checked = [&data](int length) -> std::optional<TPrepared> {
        if (const auto digits = WithOptionalCheck(data, length))
            return TPrepared{*digits, false};
        return std::nullopt;
    };
    const auto within = [&data](char low, char high) {
        return std::all_of(data.begin(), data.end(), [low, high](char c) { return c >= low && quint8(c) <= quint8(high); });
    };
    switch (sym) {
    case TSym::Code128A:
        // Set A: upper case, digits, signs and control characters.
        if (!within('\0', '\x5F'))
            return std::nullopt;
        return plain();
    case TSym::Code128B:
        if (!within(' ', '\x7F'))
            return std::nullopt;
        return plain();
    case TSym::Code128C:
        if (!AllDigits(data) || data.size() % 2 != 0)
            return std::nullopt;
        return plain();
    case TSym::Itf14:
        return checked(13);
    case TSym::UpcA:
        return checked(11);
    case TSym::UpcE:
        // 6 to 8 digits as the symbology takes them; a UPC-A number (11 or
        // 12 digits) gives its number system digit and the next six.
        if (!AllDigits(data))
            return std::nullopt;
        if (data.size() >= 6 && data.size() <= 8)
            return plain();
        if (data.size() == 11 || data.size() == 12)
            return TPrepared{data.left(7), false};
        return std::nullopt;
    case TSym::Ean13:
        return checked(12);
    case TSym::Ean8:
        return checked(7);
    case TSym::Itf:
    case TSym::Code32:
        if (!AllDigits(data))
            return std::nullopt;
        return plain();
    case TSym::DataBarOmni:
    case TSym::DataBarTruncated:
    case TSym::DataBarLimited:
    case TSym::DataBarStacked:
    case TSym::DataBarStackedOmni:
        // A GTIN of up to 13 digits, or 14 with its check digit.
        if (AllDigits(data) && data.size() <= 13)
            return plain();
        return checked(13);
    case TSym::DataBarExpanded:
    case TSym::DataBarExpandedStacked:
        // GS1 data with its application identifiers in brackets; digits
        // alone are a GTIN (AI 01) with its check digit.
        if (data.startsWith('['))
            return TPrepared{data, true};
        if (AllDigits(data) && data.size() <= 13) {
            const QByteArray gtin = QByteArray(13 - data.size(), '0') + data;
            return TPrepared{"[01]" + gtin + CheckDigit(gtin), true};
        }
        if (WithOptionalCheck(data, 13))
            return TPrepared{"[01]" + data, true};
        return std::nullopt;
    default:
        return plain();
    }
}

struct TSymDef {
    TSym sym;
    int library;      // the symbol library's symbology
    bool stacked;     // more than one row: never drawn as a line
};

constexpr TSymDef kSymbologies[] = {
    {TSym::Code128A, BARCODE_CODE128, false},
    {TSym::Code128B, BARCODE_CODE128B, false},
    {TSym::Code128C, BARCODE_CODE128, false},
    {TSym::Code128, BARCODE_CODE128, false},
    {TSym::Code39, BARCODE_CODE39, false},
    {TSym::Code93, BARCODE_CODE93, false},
    {TSym::Itf14, BARCODE_ITF14, false},
    {TSym::UpcA, BARCODE_UPCA, false},
    {TSym::UpcE, BARCODE_UPCE, false},
    {TSym::Ean13, BARCODE_EANX, false},
    {TSym::Ean8, BARCODE_EANX, false},
    {TSym::Itf, BARCODE_C25INTER, false},
    {TSym::Codabar, BARCODE_CODABAR, false},
    {TSym::Pdf417, BARCODE_PDF417, true},
    {TSym::Qr, BARCODE_QRCODE, true},
    {TSym::Aztec, BARCODE_AZTEC, true},
    {TSym::DataBarOmni, BARCODE_DBAR_OMN, false},
    {TSym::DataBarTruncated, BARCODE_DBAR_OMN, false},
    {TSym::DataBarLimited, BARCODE_DBAR_LTD, false},
    {TSym::DataBarExpanded, BARCODE_DBAR_EXP, false},
    {TSym::DataBarStacked, BARCODE_DBAR_STK, true},
    {TSym::DataBarStackedOmni, BARCODE_DBAR_OMNSTK, true},
    {TSym::DataBarExpandedStacked, BARCODE_DBAR_EXPSTK, true},
    {TSym::Code32, BARCODE_CODE32, false},
};

const TSymDef &SymDef(TSym sym)
{
    return *std::find_if(std::begin(kSymbologies), std::end(kSymbologies), [sym](const TSymDef &d) { return d.sym == sym; });
}

// BarcodeType of the driver's drawing (PrintBarcodeLine, PrintBarcodeGraph):
// the symbology and whether it prints only as lines or only as graphics.
struct TBenchType {
    int code;
    TSym sym;
    bool linesOnly;
    bool graphicsOnly;
};

constexpr TBenchType kBenchTypes[] = {
    {0, TSym::Code128A, true, false},  {1, TSym::Code128B, true, false}, {2, TSym::Code128C, true, false},
    {3, TSym::Qr, false, true},        {4, TSym::Code128, false, false}, {5, TSym::Code39, false, false},
    {6, TSym::Code93, false, false},   {7, TSym::Itf14, false, false},   {8, TSym::UpcA, false, false},
    {9, TSym::UpcE, false, false},     {10, TSym::Pdf417, false, true},  {11, TSym::Aztec, false, true},
    {12, TSym::Itf, false, false},
};

// BarcodeType of the printer's own drawing (PrintBarcodeUsingPrinter).
constexpr std::pair<int, TSym> kPrinterTypes[] = {
    {0, TSym::UpcA},          {1, TSym::UpcE},
    {2, TSym::Ean13},         {3, TSym::Ean8},
    {4, TSym::Code39},        {5, TSym::Itf},
    {6, TSym::Codabar},       {7, TSym::Code93},
    {8, TSym::Code128},       {10, TSym::Pdf417},
    {11, TSym::DataBarOmni},  {12, TSym::DataBarTruncated},
    {13, TSym::DataBarLimited}, {14, TSym::DataBarExpanded},
    {15, TSym::DataBarStacked}, {16, TSym::DataBarStackedOmni},
    {17, TSym::DataBarExpandedStacked}, {20, TSym::Code32},
};

const TBenchType *BenchType(int code)
{
    const auto it = std::find_if(std::begin(kBenchTypes), std::end(kBenchTypes),
                                 [code](const TBenchType &t) { return t.code == code; });
    return it == std::end(kBenchTypes) ? nullptr : it;
}

std::optional<TSym> PrinterType(int code)
{
    for (const auto &[c, sym] : kPrinterTypes)
        if (c == code)
            return sym;
    return std::nullopt;
}

// A symbol drawn: its picture, the library's symbology, the data sent and
// encoded, and its human-readable text.
struct TDrawn {
    TEmuBitmap picture;
    int library = 0;
    QByteArray sent;
    QByteArray encoded;
    QString text;
};

// Draws a symbology with modules of `module` dots, a linear symbol `height`
// dots high (0: the library's height); nothing when refused.
std::optional<TDrawn> DrawSym(TSym sym, const QByteArray &data, int module, int height)
{
    const std::optional<TPrepared> prepared = Prepare(sym, data);
    if (!prepared)
        return std::nullopt;
    const TSymDef &def = SymDef(sym);
    TEmuSymbolRequest request;
    request.symbology = def.library;
    request.data = prepared->data;
    request.gs1 = prepared->gs1;
    request.moduleSize = module;
    request.height = height;
    if (sym == TSym::DataBarTruncated)
        request.height = 13 * module;   // truncated: 13 modules high
    if (sym == TSym::Pdf417)
        request.rowHeight = 3 * module;
    const TEmuSymbolResult symbol = EmuDrawSymbol(request);
    if (!symbol.ok)
        return std::nullopt;
    return TDrawn{symbol.picture, def.library, data, prepared->data, symbol.text};
}

// Alignment on a line: 0 centre, 1 left, 2 right.
std::optional<int> AlignedOffset(int alignment, int width, int lineWidth)
{
    switch (alignment) {
    case 0: return (lineWidth - width) / 2;
    case 1: return 0;
    case 2: return lineWidth - width;
    default: return std::nullopt;
    }
}

// The bytes of BarCode: one character a byte; a text beyond Latin-1 (typed
// Cyrillic, say) goes through the device's code page.
QByteArray BarcodeBytes(TEmuCall &call)
{
    const QString text = call.Str(Prop::BarCode);
    const bool latin1 = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
    return latin1 ? text.toLatin1() : StringToCp1251(text);
}

// A line of text in a font centred under a symbol at offset dots, wide
// dots; kept on the line.
void PrintTextUnder(TEmuCall &call, int font, const QString &text, int offset, int width)
{
    std::optional<TEmuFont> def = emu::DeviceFont(call, font);
    if (!def) {
        font = 1;
        def = emu::DeviceFont(call, 1);
    }
    const QByteArray bytes = emu::ToDeviceText(emu::AsDevicePrints(text)).left(def->lineChars);
    const int cell = def->charWidth > 0 ? def->charWidth : def->charHeight / 2;
    const int centre = (offset + width / 2) / std::max(1, cell);
    const int start = std::clamp(centre - int(bytes.size()) / 2, 0, def->lineChars - int(bytes.size()));
    emu::PrintDeviceLine(call, font, QByteArray(start, ' ') + bytes);
}

// Where PrintBarcodeText puts the data: 0 nowhere, 1 under, 2 over, 3 both.
bool TextOver(int where) { return where == 2 || where == 3; }
bool TextUnder(int where) { return where == 1 || where == 3; }

QByteArray Word(int value) { return emu::LittleEndian(quint64(value & 0xFFFF), 2); }

bool PrintFlagsCount(TEmuCall &call) { return EmuModelParam(call, 54).toBool(); }

QByteArray FlagsByte(TEmuCall &call)
{
    int flags = 0;
    if (call.Bool(Prop::UseJournalRibbon)) flags |= 1;
    if (call.Bool(Prop::UseReceiptRibbon)) flags |= 2;
    if (call.Bool(Prop::UseSlipDocument)) flags |= 4;
    if (call.Bool(Prop::UseSlipCheck)) flags |= 8;
    if (call.Bool(Prop::DelayedPrint)) flags |= 16;
    return QByteArray(1, char(flags));
}

// A row of a picture as line bytes (bit i of byte K is dot 8K + i), shifted
// right by offset dots, `bytes` long.
QByteArray RowBytes(const TEmuBitmap &picture, int y, int offset, int bytes)
{
    QByteArray row(bytes, '\0');
    for (int x = 0; x < picture.width; ++x) {
        const int dot = x + offset;
        if (picture.Dot(x, y) && dot >= 0 && dot < bytes * 8)
            row[dot / 8] = char(quint8(row[dot / 8]) | (1u << (dot % 8)));
    }
    return row;
}

// ---------------------------------------------------------------------------
// PrintBarCode: EAN-13 of BarCode (12 digits, or 13 with the right check
// digit), centred, the 13 digits under it in font 1.

QByteArray Ean13Request(TEmuCall &call)
{
    const QByteArray digits = BarcodeBytes(call).left(12);
    return emu::LittleEndian(AllDigits(digits) ? digits.toULongLong() : 0, 5);
}

int PrintBarCode(TEmuCall &call)
{
    const std::optional<TDrawn> drawn = DrawSym(TSym::Ean13, BarcodeBytes(call), kEan13Module, kEan13Height);
    const int paperWidth = call.Model().printWidth;
    if (!drawn || drawn->picture.width > paperWidth)
        return emu::ResBadParameter;
    if (const int code = emu::PrinterReady(call))
        return code;
    emu::PrintDelayed(call);
    const int offset = (paperWidth - drawn->picture.width) / 2;
    call.Paper().Add(TEmuPaperItem::Symbol(drawn->picture, offset, drawn->library, drawn->sent, drawn->encoded));
    const QByteArray digits = drawn->encoded + CheckDigit(drawn->encoded);
    PrintTextUnder(call, 1, QString::fromLatin1(digits), offset, drawn->picture.width);
    return emu::ResOk;
}

// ---------------------------------------------------------------------------
// The driver's drawing: the symbol of a bench type with modules of BarWidth
// dots, aligned by BarcodeAlignment, the data printed by PrintBarcodeText.

struct TDriverDrawing {
    TDrawn drawn;
    int alignment = 0;
    int textWhere = 0;
};

// Checks the common properties and draws; 0, or the refusal.
int DriverDraw(TEmuCall &call, bool asLines, int height, TDriverDrawing &out)
{
    const TBenchType *type = BenchType(call.Int(Prop::BarcodeType));
    const int module = call.Int(Prop::BarWidth);
    out.alignment = call.Int(Prop::BarcodeAlignment);
    out.textWhere = call.Int(Prop::PrintBarcodeText);
    if (!type || (asLines ? type->graphicsOnly : type->linesOnly) || !In(module, 1, 8) || !In(out.alignment, 0, 2)
        || !In(out.textWhere, 0, 3))
        return emu::ResBadParameter;
    const std::optional<TDrawn> drawn = DrawSym(type->sym, BarcodeBytes(call), module, height);
    if (!drawn)
        return emu::ResBadParameter;
    out.drawn = *drawn;
    return emu::ResOk;
}

// PrintBarcodeLine (the driver's): one row of a linear symbol sent as the
// raster line of a PrintLine command, printed LineNumber times (1..65535);
// with LineSwapBytes the driver sends each byte with its bits reversed, as
// the printer then reads them, so the symbol prints the same.
int PrintBarcodeLine(TEmuCall &call)
{
    const int height = call.Int(Prop::LineNumber);
    if (!In(height, 1, 0xFFFF))
        return emu::ResBadParameter;
    TDriverDrawing drawing;
    if (const int code = DriverDraw(call, true, 1, drawing))
        return code;
    const TEmuBitmap &picture = drawing.drawn.picture;
    const int paperWidth = call.Model().printWidth;
    if (picture.width > paperWidth)
        return emu::ResBadParameter;
    const int offset = *AlignedOffset(drawing.alignment, picture.width, paperWidth);
    const QByteArray line = RowBytes(picture, 0, offset, (offset + picture.width + 7) / 8);
    const QByteArray sent = call.Bool(Prop::LineSwapBytes) ? emu::SwapBitOrder(line) : line;
    if (const int code = emu::PrinterReady(call))
        return code;
    call.SetFrames(emu::RequestFrame(kPrintLineCommand, true, Word(height) + FlagsByte(call) + sent),
                   emu::AnswerFrame(kPrintLineCommand, emu::ResOk, QByteArray()));
    if (PrintFlagsCount(call) && !call.Bool(Prop::UseReceiptRibbon))
        return emu::ResOk;
    const QString text = QString::fromLatin1(drawing.drawn.sent);
    if (TextOver(drawing.textWhere))
        PrintTextUnder(call, 1, text, offset, picture.width);
    emu::PrintDelayed(call);
    call.Paper().Add(TEmuPaperItem::Raster(line, 0, height));
    if (TextUnder(drawing.textWhere))
        PrintTextUnder(call, 1, text, offset, picture.width);
    return emu::ResOk;
}

// PrintBarcodeGraph (the driver's): the symbol, aligned in the 320 dots of
// a line of graphics buffer 0, loaded into the buffer from FirstLineNumber
// (LoadLineDataEx commands) and printed from there (DrawEx), so that the
// image commands print it again. A linear symbol is LineNumber lines high
// (1..1200), a two-dimensional one as high as it is; one that does not fit
// the buffer's line or its lines: 51.
int PrintBarcodeGraph(TEmuCall &call)
{
    const int height = call.Int(Prop::LineNumber);
    const TBenchType *type = BenchType(call.Int(Prop::BarcodeType));
    const bool twoD = type && SymDef(type->sym).stacked;
    if (!twoD && !In(height, 1, TEmuGraphics::kLines))
        return emu::ResBadParameter;
    TDriverDrawing drawing;
    if (const int code = DriverDraw(call, false, twoD ? 0 : height, drawing))
        return code;
    const TEmuBitmap &picture = drawing.drawn.picture;
    constexpr int lineDots = TEmuGraphics::kPlainBytes * 8;
    const int first = call.Int(Prop::FirstLineNumber);
    const int index = first - emu::GraphicsFirstLine(call);
    if (picture.width > lineDots || index < 0 || index + picture.height > TEmuGraphics::kLines)
        return emu::ResBadParameter;
    if (const int code = emu::PrinterReady(call))
        return code;
    const int offset = *AlignedOffset(drawing.alignment, picture.width, lineDots);
    for (int y = 0; y < picture.height; ++y)
        call.Graphics().SetLine(0, index + y, RowBytes(picture, y, offset, TEmuGraphics::kPlainBytes));
    const int last = first + picture.height - 1;
    call.SetFrames(emu::RequestFrame(kDrawExCommand, true, Word(first) + Word(last) + FlagsByte(call)),
                   emu::AnswerFrame(kDrawExCommand, emu::ResOk, QByteArray()));
    if (PrintFlagsCount(call) && !call.Bool(Prop::UseReceiptRibbon))
        return emu::ResOk;
    const QString text = QString::fromLatin1(drawing.drawn.sent);
    if (TextOver(drawing.textWhere))
        PrintTextUnder(call, 1, text, offset, picture.width);
    emu::PrintDelayed(call);
    emu::PrintGraphicsLines(call, 0, index, index + picture.height - 1, 1, 1);
    if (TextUnder(drawing.textWhere))
        PrintTextUnder(call, 1, text, offset, picture.width);
    return emu::ResOk;
}

// ---------------------------------------------------------------------------
// PrintBarcodeUsingPrinter: the printer's symbologies, modules of BarWidth
// dots (1..6), LineNumber dots high (1..255; a truncated DataBar is 13
// modules high, stacked symbols share the height), centred; the
// human-readable text by HRIPosition (0 none, 1 above, 2 below, 3 both) in
// the HRI font FontType (0 the device's font 1, 1 its narrowest font).

int HriFont(TEmuCall &call, int hriFont)
{
    if (hriFont == 0)
        return 1;
    const QList<TEmuFont> &fonts = call.Model().fonts;
    int best = 1;
    for (int i = 0; i < fonts.size(); ++i)
        if (fonts[i].charWidth > 0 && fonts[i].charWidth < fonts[best - 1].charWidth)
            best = i + 1;
    return best;
}

QByteArray PrinterRequest(TEmuCall &call)
{
    QByteArray out(1, char(call.Int(Prop::BarcodeType) & 0xFF));
    out += char(call.Int(Prop::LineNumber) & 0xFF);
    out += char(call.Int(Prop::BarWidth) & 0xFF);
    out += char(call.Int(Prop::HRIPosition) & 0xFF);
    out += char(call.Int(Prop::FontType) & 0xFF);
    out += BarcodeBytes(call);
    return out;
}

int PrintBarcodeUsingPrinter(TEmuCall &call)
{
    const std::optional<TSym> sym = PrinterType(call.Int(Prop::BarcodeType));
    const int height = call.Int(Prop::LineNumber);
    const int module = call.Int(Prop::BarWidth);
    const int hri = call.Int(Prop::HRIPosition);
    const int hriFont = call.Int(Prop::FontType);
    if (!sym || !In(height, 1, 255) || !In(module, 1, 6) || !In(hri, 0, 3) || !In(hriFont, 0, 1))
        return emu::ResBadParameter;
    const std::optional<TDrawn> drawn = DrawSym(*sym, BarcodeBytes(call), module, height);
    const int paperWidth = call.Model().printWidth;
    if (!drawn || drawn->picture.width > paperWidth)
        return emu::ResBadParameter;
    if (const int code = emu::PrinterReady(call))
        return code;
    const int offset = (paperWidth - drawn->picture.width) / 2;
    const QString text = drawn->text.isEmpty() ? QString::fromLatin1(drawn->encoded) : drawn->text;
    const int font = HriFont(call, hriFont);
    if (hri == 1 || hri == 3)
        PrintTextUnder(call, font, text, offset, drawn->picture.width);
    emu::PrintDelayed(call);
    call.Paper().Add(TEmuPaperItem::Symbol(drawn->picture, offset, drawn->library, drawn->sent, drawn->encoded));
    if (hri == 2 || hri == 3)
        PrintTextUnder(call, font, text, offset, drawn->picture.width);
    return emu::ResOk;
}

// ---------------------------------------------------------------------------
// Two-dimensional codes.

enum T2DType { Type2DPdf417 = 0, Type2DDataMatrix = 1, Type2DAztec = 2, Type2DQr = 3, Type2DEgais = 131 };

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
    // The bytes of the print command: type, length, start block, the five
    // parameters, alignment.
    QByteArray Frame(int length, int start) const
    {
        QByteArray out(1, char(type & 0xFF));
        out += Word(length);
        out += char(start & 0xFF);
        for (const int value : p)
            out += char(value & 0xFF);
        out += char(alignment & 0xFF);
        return out;
    }
    static std::optional<T2DParams> FromFrame(const QByteArray &frame)
    {
        if (frame.size() < 10)
            return std::nullopt;
        T2DParams params;
        params.type = quint8(frame[0]);
        for (int i = 0; i < 5; ++i)
            params.p[i] = quint8(frame[4 + i]);
        params.alignment = quint8(frame[9]);
        return params;
    }
};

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

// The symbol of a code placed on the paper, or the refusal.
int Place2D(TEmuCall &call, const T2DParams &params, const QByteArray &data, TEmuPaperItem &item)
{
    TEmuSymbolRequest request;
    const std::optional<TEmuSymbolResult> symbol = Draw2D(params, data, request);
    const int paperWidth = call.Model().printWidth;
    if (!symbol || symbol->picture.width > paperWidth)
        return emu::ResBadParameter;
    const std::optional<int> offset = AlignedOffset(params.alignment, symbol->picture.width, paperWidth);
    if (!offset)
        return emu::ResBadParameter;
    item = TEmuPaperItem::Symbol(symbol->picture, *offset, request.symbology, data, data);
    return emu::ResOk;
}

// Prints a two-dimensional code, or keeps it in the print buffer with
// DelayedPrint; 0, or the refusal (nothing printed or kept).
int Print2D(TEmuCall &call, const T2DParams &params, const QByteArray &data)
{
    TEmuPaperItem item;
    if (const int code = Place2D(call, params, data, item))
        return code;
    if (const int code = emu::PrinterReady(call))
        return code;
    if (call.Bool(Prop::DelayedPrint))
        return emu::BufferSymbol(call, params.Frame(int(data.size()), 0) + data);
    emu::PrintDelayed(call);
    call.Paper().Add(item);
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
    return T2DParams::From(call).Frame(call.Int(Prop::BarcodeDataLength), call.Int(Prop::BarcodeStartBlockNumber))
           + FlagsByte(call);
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
    TEmuPaperItem item;
    if (const int code = Place2D(call, params, data, item))
        return code;
    for (qsizetype from = 0; from < data.size(); from += TEmuGraphics::kBlockBytes)
        call.Graphics().SetBlock(start + int(from / TEmuGraphics::kBlockBytes), data.mid(from, TEmuGraphics::kBlockBytes));
    const int code = Print2D(call, params, data);
    call.SetFrames(emu::RequestFrame(kPrint2DCommand, true, params.Frame(int(data.size()), start) + FlagsByte(call)),
                   emu::AnswerFrame(kPrint2DCommand, code, QByteArray()));
    return code;
}

const TEmuMethodDef kMethods[] = {
    {Method::PrintBarCode, kPrintBarcodeCommand, TEmuAccess::Operator, PrintBarCode, Ean13Request},
    {Method::PrintBarcodeUsingPrinter, kPrinterBarcodeCommand, TEmuAccess::Operator, PrintBarcodeUsingPrinter,
     PrinterRequest},
    {Method::LoadBlockData, kLoadBlockCommand, TEmuAccess::Operator, LoadBlockData, LoadBlockRequest},
    {Method::Print2DBarcode, kPrint2DCommand, TEmuAccess::Operator, Print2DBarcode, Print2DRequest},
    // The driver's: sent as PrintLine, as LoadLineDataEx and DrawEx, as
    // LoadBlockData and Print2DBarcode commands.
    {Method::PrintBarcodeLine, 0, TEmuAccess::Operator, PrintBarcodeLine},
    {Method::PrintBarcodeGraph, 0, TEmuAccess::Operator, PrintBarcodeGraph},
    {Method::LoadAndPrint2DBarcode, 0, TEmuAccess::Operator, LoadAndPrint2DBarcode},
};

} // namespace

std::span<const TEmuMethodDef> EmuBarcodeMethods() { return kMethods; }

bool emu::PrintBufferedSymbol(TEmuCall &call, const QByteArray &bytes)
{
    const std::optional<T2DParams> params = T2DParams::FromFrame(bytes);
    TEmuPaperItem item;
    if (!params || Place2D(call, *params, bytes.mid(10), item) != ResOk)
        return false;
    call.Paper().Add(item);
    return true;
}
