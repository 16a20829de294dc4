// Printer and paper: text lines in the device's fonts, font metrics, cutting,
// feeding and waiting for the printer.

#include "EmuPrinter.h"

#include "EmuBytes.h"
#include "EmuDispatch.h"
#include "EmuFonts.h"
#include "EmuResultCodes.h"
#include "EmuSymbols.h"

namespace {

// Dots a module of the QR code takes, and the white modules around it.
constexpr int kQrModule = 4;
constexpr int kQrQuietModules = 2;

int CanPrint(TEmuCall &call)
{
    return call.State().receiptPaper ? emu::ResOk : emu::ResNoPaper;
}

// Prints one line; the device drops what does not fit the font's line.
void PrintLine(TEmuCall &call, int font, const QString &text)
{
    emu::PrintTextLine(call, font, text);
}

QByteArray TextRequest(TEmuCall &call)
{
    return emu::ToDeviceText(call.Str(Prop::StringForPrinting));
}

QByteArray FontTextRequest(TEmuCall &call)
{
    return QByteArray(1, char(call.Int(Prop::FontType) & 0xFF)) + TextRequest(call);
}

int PrintString(TEmuCall &call)
{
    if (const int code = CanPrint(call))
        return code;
    PrintLine(call, 1, call.Str(Prop::StringForPrinting));
    return emu::ResOk;
}

int PrintStringWithFont(TEmuCall &call)
{
    const int font = call.Int(Prop::FontType);
    if (!emu::DeviceFont(call, font))
        return emu::ResBadParameter;
    if (const int code = CanPrint(call))
        return code;
    PrintLine(call, font, call.Str(Prop::StringForPrinting));
    return emu::ResOk;
}

// The driver cuts the text into lines of font 1 and prints each.
int PrintStringWithWrap(TEmuCall &call)
{
    if (const int code = CanPrint(call))
        return code;
    const int width = call.Model().Font(1)->lineChars;
    const QStringList lines = call.Str(Prop::StringForPrinting).split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        do {
            PrintLine(call, 1, line.left(width));
            line.remove(0, width);
        } while (!line.isEmpty());
    }
    return emu::ResOk;
}

QByteArray FontRequest(TEmuCall &call) { return QByteArray(1, char(call.Int(Prop::FontType) & 0xFF)); }

int GetFontMetrics(TEmuCall &call)
{
    const TEmuModelDef &model = call.Model();
    const std::optional<TEmuFont> font = emu::DeviceFont(call, call.Int(Prop::FontType));
    if (!font)
        return emu::ResBadParameter;
    call.Set(Prop::PrintWidth, model.printWidth);
    call.Set(Prop::CharWidth, font->charWidth);
    call.Set(Prop::CharHeight, font->charHeight);
    call.Set(Prop::FontCount, int(model.fonts.size()));
    call.Answer(emu::LittleEndian(quint64(model.printWidth), 2) + QByteArray(1, char(font->charWidth))
                + QByteArray(1, char(font->charHeight)) + QByteArray(1, char(model.fonts.size())));
    return emu::ResOk;
}

QByteArray CutRequest(TEmuCall &call) { return QByteArray(1, char(call.Int(Prop::CutType) & 0xFF)); }

// Cut types: 0 full, 1 partial.
int CutCheck(TEmuCall &call)
{
    if (!emu::HasCutter(call))
        return emu::ResNotSupported;
    const int type = call.Int(Prop::CutType);
    if (type != 0 && type != 1)
        return emu::ResBadParameter;
    if (const int code = CanPrint(call))
        return code;
    emu::CutPaper(call, type == 0 ? TEmuCutKind::Full : TEmuCutKind::Partial);
    return emu::ResOk;
}

QByteArray FeedRequest(TEmuCall &call) { return QByteArray(1, char(call.Int(Prop::StringQuantity) & 0xFF)); }

int FeedDocument(TEmuCall &call)
{
    const int count = call.Int(Prop::StringQuantity);
    if (count < 1 || count > 255)
        return emu::ResBadParameter;
    if (const int code = CanPrint(call))
        return code;
    emu::FeedLines(call, count);
    return emu::ResOk;
}

// Printing is done when the command returns, so the wait ends at once unless
// the printer has stopped for want of paper.
int WaitForPrinting(TEmuCall &call)
{
    return CanPrint(call);
}

const TEmuMethodDef kMethods[] = {
    {Method::PrintString, 0x50, TEmuAccess::Operator, PrintString, TextRequest},
    {Method::PrintStringWithFont, 0x51, TEmuAccess::Operator, PrintStringWithFont, FontTextRequest},
    {Method::PrintStringWithWrap, 0x50, TEmuAccess::Operator, PrintStringWithWrap, TextRequest},
    {Method::GetFontMetrics, 0x53, TEmuAccess::SysAdmin, GetFontMetrics, FontRequest},
    {Method::CutCheck, 0x54, TEmuAccess::Operator, CutCheck, CutRequest},
    {Method::FeedDocument, 0x55, TEmuAccess::Operator, FeedDocument, FeedRequest},
    {Method::WaitForPrinting, 0x20, TEmuAccess::Operator, WaitForPrinting},
};

} // namespace

std::span<const TEmuMethodDef> EmuPrinterMethods() { return kMethods; }

void emu::PrintTextLine(TEmuCall &call, int font, const QString &text)
{
    std::optional<TEmuFont> def = emu::DeviceFont(call, font);
    if (!def) {
        font = 1;
        def = emu::DeviceFont(call, 1);
    }
    call.Paper().Add(TEmuPaperItem::Text(font, def->charWidth, def->charHeight,
                                         AsDevicePrints(text.left(def->lineChars))));
}

void emu::FeedLines(TEmuCall &call, int count)
{
    const int height = call.Model().Font(1)->charHeight;
    for (int i = 0; i < count; ++i)
        call.Paper().Add(TEmuPaperItem::Feed(height));
}

void emu::CutPaper(TEmuCall &call, TEmuCutKind kind)
{
    call.Paper().Add(TEmuPaperItem::Cut(kind));
}

bool emu::HasCutter(TEmuCall &call)
{
    const TEmuModelParam *cutter = call.Model().Param(35);
    return cutter && cutter->value.toBool();
}

bool emu::PrintQrCode(TEmuCall &call, const QByteArray &data)
{
    TEmuSymbolRequest request;
    request.symbology = SymQrCode;
    request.data = data;
    request.moduleSize = kQrModule;
    request.quietModules = kQrQuietModules;
    const int width = call.Model().printWidth;
    TEmuSymbolResult symbol = EmuDrawSymbol(request);
    // A symbol wider than the paper is drawn with smaller modules, down to one dot.
    while (symbol.ok && symbol.picture.width > width && request.moduleSize > 1) {
        --request.moduleSize;
        symbol = EmuDrawSymbol(request);
    }
    if (!symbol.ok || symbol.picture.width > width)
        return false;
    call.Paper().Add(TEmuPaperItem::Symbol(symbol.picture, (width - symbol.picture.width) / 2, request.symbology,
                                           data, data));
    return true;
}
