// Printer and paper: text lines in the device's fonts under the print flags,
// font metrics, cutting, feeding and waiting for the printer.
//
// Print flags: the emulated models have neither a control tape nor a slip
// station (model parameters 20 and 22 are false), so only UseReceiptRibbon
// prints; a command for the control tape or the slip document alone prints
// nothing and succeeds, as the driver sends it to stations that are absent;
// one for no station at all is refused (51).
// CarryStrings wraps a line longer than the font's line instead of cutting
// it; DelayedPrint keeps the lines in the print buffer, unprinted, until the
// next line printed without delay or ContinuePrint.

#include "EmuPrinter.h"
#include "EmuPeripherals.h"

#include "CodePages.h"
#include "EmuBytes.h"
#include "EmuDispatch.h"
#include "EmuFonts.h"
#include "EmuResultCodes.h"
#include "EmuSymbols.h"

#include <algorithm>

namespace {

// Dots a module of the QR code takes, and the white modules around it.
constexpr int kQrModule = 4;
constexpr int kQrQuietModules = 2;
// Lines the print buffer holds; printed lines make room for new ones, lines
// waiting to print do not.
constexpr int kPrintBufferLines = 200;
// The device's double-width font.
constexpr int kWideFont = 2;

int CanPrint(TEmuCall &call)
{
    return call.State().receiptPaper ? emu::ResOk : emu::ResNoPaper;
}

int Delayed(const TEmuPrintState &print)
{
    int count = 0;
    for (const TEmuBufferLine &line : print.buffer)
        count += line.printed ? 0 : 1;
    return count;
}

// Keeps a line in the buffer, dropping the oldest printed line when full;
// false when the buffer is full of lines waiting to print.
bool AddToBuffer(TEmuPrintState &print, const TEmuBufferLine &line)
{
    if (print.buffer.size() >= kPrintBufferLines) {
        const auto printed = std::find_if(print.buffer.begin(), print.buffer.end(),
                                          [](const TEmuBufferLine &l) { return l.printed; });
        if (printed == print.buffer.end())
            return false;
        print.buffer.erase(printed);
    }
    print.buffer.append(line);
    return true;
}

void PutOnPaper(TEmuCall &call, int font, const QByteArray &bytes)
{
    std::optional<TEmuFont> def = emu::DeviceFont(call, font);
    if (!def) {
        font = 1;
        def = emu::DeviceFont(call, 1);
    }
    call.Paper().Add(TEmuPaperItem::Text(font, def->charWidth, def->charHeight,
                                         Cp1251ToString(bytes.left(def->lineChars))));
}

// The lines a text makes in a font: cut to the line, or wrapped.
QList<QByteArray> LinesOf(const QByteArray &bytes, int lineChars, bool wrap)
{
    if (!wrap || bytes.size() <= lineChars)
        return {bytes.left(lineChars)};
    QList<QByteArray> lines;
    for (qsizetype from = 0; from < bytes.size(); from += lineChars)
        lines.append(bytes.mid(from, lineChars));
    return lines;
}

// A print command under the print flags: the lines go to the paper, or wait
// in the buffer when delayed; without paper inside a document they wait too.
int PrintFlagged(TEmuCall &call, int font, const QList<QByteArray> &lines)
{
    // A line for no station at all is a wrong parameter; the control tape and
    // the slip, which the models lack, are stations all the same.
    if (!call.Bool(Prop::UseReceiptRibbon) && !call.Bool(Prop::UseJournalRibbon)
        && !call.Bool(Prop::UseSlipDocument))
        return emu::ResBadParameter;
    if (const int code = emu::PrinterReady(call); code != emu::ResOk && code != emu::ResNoPaper)
        return code;
    // Only the receipt tape exists on the emulated models.
    if (!call.Bool(Prop::UseReceiptRibbon))
        return emu::ResOk;
    TEmuPrintState &print = call.State().print;
    if (call.Bool(Prop::DelayedPrint)) {
        if (Delayed(print) + lines.size() > kPrintBufferLines)
            return emu::ResPrintBufferFull;
        for (const QByteArray &line : lines)
            AddToBuffer(print, {font, line, false});
        return emu::ResOk;
    }
    if (!call.State().receiptPaper) {
        const bool inDocument = !print.buffer.isEmpty();
        const int code = emu::PaperRanOut(call);
        if (inDocument && Delayed(print) + lines.size() <= kPrintBufferLines)
            for (const QByteArray &line : lines)
                AddToBuffer(print, {font, line, false});
        return code;
    }
    for (const QByteArray &line : lines)
        emu::PrintDeviceLine(call, font, line);
    return emu::ResOk;
}

int PrintInFont(TEmuCall &call, int font)
{
    const std::optional<TEmuFont> def = emu::DeviceFont(call, font);
    if (!def)
        return emu::ResBadParameter;
    const QByteArray bytes = emu::PrintBytes(call.Str(Prop::StringForPrinting));
    return PrintFlagged(call, font, LinesOf(bytes, def->lineChars, call.Bool(Prop::CarryStrings)));
}

QByteArray TextRequest(TEmuCall &call)
{
    return emu::PrintBytes(call.Str(Prop::StringForPrinting));
}

QByteArray FontTextRequest(TEmuCall &call)
{
    return QByteArray(1, char(call.Int(Prop::FontType) & 0xFF)) + TextRequest(call);
}

int PrintString(TEmuCall &call) { return PrintInFont(call, 1); }

int PrintWideString(TEmuCall &call) { return PrintInFont(call, kWideFont); }

int PrintStringWithFont(TEmuCall &call) { return PrintInFont(call, call.Int(Prop::FontType)); }

// The driver cuts the text at its line breaks and into lines of font 1.
int PrintStringWithWrap(TEmuCall &call)
{
    const int width = call.Model().Font(1)->lineChars;
    QList<QByteArray> lines;
    for (QString line : call.Str(Prop::StringForPrinting).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        lines.append(LinesOf(emu::PrintBytes(line), width, true));
    }
    return PrintFlagged(call, 1, lines);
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
    if (const int code = emu::PrinterReady(call))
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
    if (const int code = emu::PrinterReady(call))
        return code;
    emu::FeedLines(call, count);
    return emu::ResOk;
}

// Printing is done when the command returns, so the wait ends at once unless
// the printer has stopped for want of paper or waits to continue.
int WaitForPrinting(TEmuCall &call)
{
    if (const int code = CanPrint(call))
        return code;
    return call.State().advancedMode == AdvAfterNoPaper ? emu::ResWaitContinue : emu::ResOk;
}

const TEmuMethodDef kMethods[] = {
    {Method::PrintString, 0x17, TEmuAccess::Operator, PrintString, TextRequest},
    {Method::PrintStringWithFont, 0x18, TEmuAccess::Operator, PrintStringWithFont, FontTextRequest},
    {Method::PrintStringWithWrap, 0x17, TEmuAccess::Operator, PrintStringWithWrap, TextRequest},
    {Method::PrintWideString, 0x12, TEmuAccess::Operator, PrintWideString, TextRequest},
    {Method::GetFontMetrics, 0x53, TEmuAccess::SysAdmin, GetFontMetrics, FontRequest},
    {Method::CutCheck, 0x54, TEmuAccess::Operator, CutCheck, CutRequest},
    {Method::FeedDocument, 0x55, TEmuAccess::Operator, FeedDocument, FeedRequest},
    {Method::WaitForPrinting, 0x20, TEmuAccess::Operator, WaitForPrinting},
};

// Typed text as the device prints it: control characters (line breaks too)
// print as '?' and never break the line; a device byte sent as "&#N;"
// prints as that byte.
QByteArray PrintableText(const QString &text)
{
    return emu::ToDeviceText(emu::AsDevicePrints(text));
}

} // namespace

std::span<const TEmuMethodDef> EmuPrinterMethods() { return kMethods; }

void emu::PrintTextLine(TEmuCall &call, int font, const QString &text)
{
    PrintDeviceLine(call, font, PrintableText(text));
}

void emu::PrintDeviceLine(TEmuCall &call, int font, const QByteArray &bytes)
{
    PrintDelayed(call);
    if (!emu::DeviceFont(call, font))
        font = 1;
    PutOnPaper(call, font, bytes);
    AddToBuffer(call.State().print, {font, bytes.left(emu::DeviceFont(call, font)->lineChars), true});
}

int emu::PrintDelayed(TEmuCall &call)
{
    int count = 0;
    for (TEmuBufferLine &line : call.State().print.buffer) {
        if (line.printed)
            continue;
        if (line.font == kSymbolLineFont)
            PrintBufferedSymbol(call, line.bytes);
        else
            PutOnPaper(call, line.font, line.bytes);
        line.printed = true;
        ++count;
    }
    return count;
}

int emu::BufferSymbol(TEmuCall &call, const QByteArray &bytes)
{
    TEmuPrintState &print = call.State().print;
    if (Delayed(print) + 1 > kPrintBufferLines || !AddToBuffer(print, {kSymbolLineFont, bytes, false}))
        return ResPrintBufferFull;
    return ResOk;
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
    emu::PresenterTakesCut(call);
    QList<TEmuBufferLine> &buffer = call.State().print.buffer;
    buffer.removeIf([](const TEmuBufferLine &line) { return line.printed; });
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

QByteArray emu::PrintBytes(const QString &text)
{
    QByteArray out;
    qsizetype done = 0;
    for (qsizetype at = text.indexOf(QLatin1String("&#")); at >= 0; at = text.indexOf(QLatin1String("&#"), at + 1)) {
        const qsizetype end = text.indexOf(QLatin1Char(';'), at + 2);
        if (end < 0)
            break;
        const QStringView digits = QStringView(text).mid(at + 2, end - at - 2);
        bool ok = !digits.isEmpty() && digits.size() <= 3
                  && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
        const int value = ok ? digits.toInt(&ok) : -1;
        if (!ok || value > 255)
            continue;
        out += PrintableText(text.mid(done, at - done));
        out += char(value);
        done = end + 1;
        at = end;
    }
    out += PrintableText(text.mid(done));
    return out;
}

int emu::PrinterReady(TEmuCall &call)
{
    const TEmuState &s = call.State();
    if (s.print.testRunning)
        return ResWrongMode;
    if (!s.receiptPaper)
        return ResNoPaper;
    if (s.advancedMode == AdvAfterNoPaper)
        return ResWaitContinue;
    return ResOk;
}

int emu::PaperRanOut(TEmuCall &call)
{
    TEmuState &s = call.State();
    if (!s.print.buffer.isEmpty())
        s.advancedMode = AdvAfterNoPaper;
    return ResNoPaper;
}
