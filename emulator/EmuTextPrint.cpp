// Text documents of the printer: the nonfiscal document, document titles,
// cliche and advertising text, attributes, the print buffer, continuing after
// the paper ran out, and the test run.

#include "EmuBytes.h"
#include "EmuDispatch.h"
#include "EmuPrinter.h"
#include "EmuResultCodes.h"
#include "EmuSchema.h"

#include "CodePages.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <iterator>

namespace {

// The attributes the device prints: number and name.
struct TAttribute {
    int number;
    const char *name;
};
const TAttribute kAttributes[] = {
    {1, "КАССИР"},
    {2, "ИНН КАССИРА"},
    {3, "АДРЕС РАСЧЕТОВ"},
    {4, "МЕСТО РАСЧЕТОВ"},
    {5, "ПОКУПАТЕЛЬ"},
    {6, "ИНН ПОКУПАТЕЛЯ"},
    {7, "ТЕЛ. ПОКУПАТЕЛЯ"},
    {8, "ЭЛ. АДР. ПОКУПАТЕЛЯ"},
    {9, "САЙТ ФНС"},
};
constexpr int kMaxAttributeValue = 256;
constexpr int kMaxDocumentNumber = 9999;
constexpr int kMaxRunningPeriod = 99;
// A test run prints at most this many overdue blocks at once; older ones are
// skipped (a clock moved far ahead would otherwise print a whole roll).
constexpr int kMaxCatchUpBlocks = 20;
// Lines of the buffer kept in a saved state.
constexpr int kMaxSavedLines = 1000;
// The longest symbol line: the print command of a two-dimensional code (10
// bytes) and every data block.
constexpr qsizetype kMaxSymbolLine = 10 + 256 * 64;

bool ReceiptOpen(const TEmuState &s) { return s.receiptType != 0 || s.mode == ModeDocumentOpen; }

QByteArray Text(const QString &text) { return emu::ToDeviceText(text); }

void PrintTableRows(TEmuCall &call, int first, int count)
{
    const int table = emu::PhysicalTable(call.Model(), emu::kDocumentTextTable);
    for (int row = first; row < first + count; ++row)
        emu::PrintDeviceLine(call, 1, Text(emu::CellOf(call.State(), table, row, 1).toString()));
}

void PrintCliche(TEmuCall &call) { PrintTableRows(call, 1, emu::kClicheRows); }
void PrintTrailer(TEmuCall &call) { PrintTableRows(call, emu::kClicheRows + 1, emu::kTrailerRows); }

// The end of a document: the advertising text when asked, the cliche of the
// next document, the cut (on models with a cutter).
void FinishDocument(TEmuCall &call, bool trailer)
{
    if (trailer)
        PrintTrailer(call);
    PrintCliche(call);
    if (emu::HasCutter(call))
        emu::CutPaper(call, TEmuCutKind::Partial);
}

int OpenNonfiscalDocument(TEmuCall &call)
{
    TEmuState &s = call.State();
    if (s.print.testRunning || s.print.nonfiscalOpen || ReceiptOpen(s))
        return emu::ResWrongMode;
    s.print.nonfiscalOpen = true;
    return emu::ResOk;
}

// Closing ends the document as the device's settings say: table 1, field 4
// adds the advertising text.
int CloseNonFiscalDocument(TEmuCall &call)
{
    TEmuState &s = call.State();
    if (!s.print.nonfiscalOpen)
        return emu::ResWrongMode;
    if (const int code = emu::PrinterReady(call))
        return code;
    s.print.nonfiscalOpen = false;
    const int table = emu::PhysicalTable(call.Model(), emu::kTypeTable);
    FinishDocument(call, emu::CellOf(s, table, 1, emu::kTrailerField).toLongLong() != 0);
    return emu::ResOk;
}

QByteArray TitleRequest(TEmuCall &call)
{
    return Text(call.Str(Prop::DocumentName)).left(30)
           + emu::LittleEndian(quint64(call.Int(Prop::DocumentNumber) & 0xFFFF), 2);
}

// "<name>  №<number>" on one line; the title starts a document, which takes
// the next through number.
int PrintDocumentTitle(TEmuCall &call)
{
    const int number = call.Int(Prop::DocumentNumber);
    const QString name = call.Str(Prop::DocumentName);
    if (number < 0 || number > kMaxDocumentNumber || Text(name).size() > 30)
        return emu::ResBadParameter;
    if (const int code = emu::PrinterReady(call))
        return code;
    TEmuState &s = call.State();
    const QString line = QStringLiteral("%1  №%2").arg(name).arg(number, 4, 10, QLatin1Char('0'));
    emu::PrintDeviceLine(call, 1, Text(line.trimmed()));
    s.documentNumber += 1;
    call.Set(Prop::OpenDocumentNumber, s.documentNumber);
    call.Answer(emu::LittleEndian(quint64(s.documentNumber & 0xFFFF), 2));
    return emu::ResOk;
}

int PrintClicheCommand(TEmuCall &call)
{
    if (const int code = emu::PrinterReady(call))
        return code;
    PrintCliche(call);
    return emu::ResOk;
}

int PrintTrailerCommand(TEmuCall &call)
{
    if (const int code = emu::PrinterReady(call))
        return code;
    PrintTrailer(call);
    return emu::ResOk;
}

QByteArray FinishRequest(TEmuCall &call) { return QByteArray(1, char(call.Int(Prop::FinishDocumentMode) & 0xFF)); }

// Mode 0: cliche and cut; mode 1: the advertising text first.
int FinishDocumentCommand(TEmuCall &call)
{
    const int mode = call.Int(Prop::FinishDocumentMode);
    if (mode != 0 && mode != 1)
        return emu::ResBadParameter;
    if (const int code = emu::PrinterReady(call))
        return code;
    FinishDocument(call, mode == 1);
    return emu::ResOk;
}

QByteArray AttributeRequest(TEmuCall &call)
{
    return QByteArray(1, char(call.Int(Prop::AttributeNumber) & 0xFF)) + Text(call.Str(Prop::AttributeValue));
}

// "<NAME>: <value>", wrapped over as many lines of font 1 as it takes.
int PrintAttribute(TEmuCall &call)
{
    const int number = call.Int(Prop::AttributeNumber);
    const auto attribute = std::find_if(std::begin(kAttributes), std::end(kAttributes),
                                        [number](const TAttribute &a) { return a.number == number; });
    const QString value = call.Str(Prop::AttributeValue);
    if (attribute == std::end(kAttributes) || Text(value).size() > kMaxAttributeValue)
        return emu::ResBadParameter;
    if (const int code = emu::PrinterReady(call))
        return code;
    const QByteArray line = Text(QString::fromUtf8(attribute->name) + QStringLiteral(": ") + value.simplified());
    const int width = call.Model().Font(1)->lineChars;
    for (qsizetype from = 0; from < line.size(); from += width)
        emu::PrintDeviceLine(call, 1, line.mid(from, width));
    return emu::ResOk;
}

int ClearPrintBuffer(TEmuCall &call)
{
    call.State().print.buffer.clear();
    return emu::ResOk;
}

int ReadPrintBufferLineNumber(TEmuCall &call)
{
    const QList<TEmuBufferLine> &buffer = call.State().print.buffer;
    const int printed = int(std::count_if(buffer.begin(), buffer.end(), [](const TEmuBufferLine &l) { return l.printed; }));
    call.Set(Prop::PrintBufferLineNumber, int(buffer.size()));
    call.Set(Prop::LineNumber, printed);
    call.Answer(emu::LittleEndian(quint64(buffer.size()), 2) + emu::LittleEndian(quint64(printed), 2));
    return emu::ResOk;
}

QByteArray LineRequest(TEmuCall &call) { return emu::LittleEndian(quint64(call.Int(Prop::LineNumber) & 0xFFFF), 2); }

// A line of the buffer as the driver hands it over. Formats: 0 the bytes as
// they are, one character a byte (the transfer form); 1 only the text, in
// the device's code page without its control bytes (below 20h); 2 every
// byte, the control bytes as "<NN>" (two hexadecimal digits) and the rest as
// text.
QString FormatLine(const QByteArray &bytes, int format)
{
    if (format == 0)
        return QString::fromLatin1(bytes);
    QString out;
    for (const char c : bytes) {
        const auto byte = quint8(c);
        if (byte >= 0x20)
            out += Cp1251ToString(QByteArray(1, c));
        else if (format == 2)
            out += QStringLiteral("<%1>").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

int ReadPrintBufferLine(TEmuCall &call)
{
    const QList<TEmuBufferLine> &buffer = call.State().print.buffer;
    const int index = call.Int(Prop::LineNumber);
    const int format = call.Int(Prop::PrintBufferFormat);
    if (index < 0 || index >= buffer.size() || format < 0 || format > 2)
        return emu::ResBadParameter;
    const TEmuBufferLine &line = buffer[index];
    call.Set(Prop::StringForPrinting, FormatLine(line.bytes, format));
    call.Set(Prop::FontType, line.font);
    call.Answer(QByteArray(1, char(line.font)) + line.bytes);
    return emu::ResOk;
}

// Ends the wait after the paper ran out while printing and prints what
// waited; without such a wait it prints the delayed lines. With neither, the
// command is out of place.
int ContinuePrint(TEmuCall &call)
{
    TEmuState &s = call.State();
    const bool waiting = s.advancedMode == AdvAfterNoPaper;
    const bool delayed = std::any_of(s.print.buffer.begin(), s.print.buffer.end(),
                                     [](const TEmuBufferLine &l) { return !l.printed; });
    if (s.print.testRunning || (!waiting && !delayed))
        return emu::ResWrongMode;
    if (!s.receiptPaper)
        return emu::ResNoPaper;
    s.advancedMode = AdvPaperPresent;
    emu::PrintDelayed(call);
    return emu::ResOk;
}

void PrintTestBlock(TEmuCall &call, int number)
{
    const TEmuFont *font = call.Model().Font(1);
    emu::PrintDeviceLine(call, 1, QByteArray(font->lineChars, '-'));
    emu::PrintDeviceLine(call, 1, Text(QStringLiteral("ТЕСТОВЫЙ ПРОГОН %1").arg(number)));
    emu::PrintDeviceLine(call, 1, Text(call.DeviceNow().toString(QStringLiteral("dd.MM.yyyy hh:mm"))));
    QByteArray ruler;
    for (int i = 0; i < font->lineChars; ++i)
        ruler += char('0' + i % 10);
    emu::PrintDeviceLine(call, 1, ruler);
}

QByteArray PeriodRequest(TEmuCall &call) { return QByteArray(1, char(call.Int(Prop::RunningPeriod) & 0xFF)); }

// Period 0 prints one test block; a period of N minutes starts a run that
// prints a block every N minutes of the device's clock until InterruptTest.
int Test(TEmuCall &call)
{
    const int period = call.Int(Prop::RunningPeriod);
    if (period < 0 || period > kMaxRunningPeriod)
        return emu::ResBadParameter;
    TEmuState &s = call.State();
    if (s.print.testRunning || s.print.nonfiscalOpen || ReceiptOpen(s))
        return emu::ResWrongMode;
    if (const int code = emu::PrinterReady(call))
        return code;
    if (period == 0) {
        PrintTestBlock(call, 1);
        return emu::ResOk;
    }
    s.print.testRunning = true;
    s.print.testPeriod = period;
    s.print.testStart = call.DeviceNow().toMSecsSinceEpoch();
    s.print.testBlocks = 0;
    return emu::ResOk;
}

int InterruptTest(TEmuCall &call)
{
    TEmuPrintState &print = call.State().print;
    if (!print.testRunning)
        return emu::ResWrongMode;
    print.testRunning = false;
    return emu::ResOk;
}

// The emulated models have no control tape (model parameter 22 false), so
// the control tape's operations are not supported.
int JournalOperation(TEmuCall &) { return emu::ResNotSupported; }

const TEmuMethodDef kMethods[] = {
    {Method::OpenNonfiscalDocument, 0xE2, TEmuAccess::Operator, OpenNonfiscalDocument},
    {Method::CloseNonFiscalDocument, 0xE3, TEmuAccess::Operator, CloseNonFiscalDocument},
    {Method::PrintDocumentTitle, 0x1D, TEmuAccess::Operator, PrintDocumentTitle, TitleRequest},
    {Method::PrintCliche, 0x52, TEmuAccess::Operator, PrintClicheCommand},
    {Method::PrintTrailer, 0x56, TEmuAccess::Operator, PrintTrailerCommand},
    {Method::FinishDocument, 0x57, TEmuAccess::Operator, FinishDocumentCommand, FinishRequest},
    {Method::PrintAttribute, 0x58, TEmuAccess::Operator, PrintAttribute, AttributeRequest},
    {Method::ClearPrintBuffer, 0x59, TEmuAccess::Operator, ClearPrintBuffer},
    {Method::ReadPrintBufferLineNumber, 0x5A, TEmuAccess::Operator, ReadPrintBufferLineNumber},
    {Method::ReadPrintBufferLine, 0x5B, TEmuAccess::Operator, ReadPrintBufferLine, LineRequest},
    {Method::ContinuePrint, 0xB0, TEmuAccess::Operator, ContinuePrint},
    {Method::Test, 0x19, TEmuAccess::Operator, Test, PeriodRequest},
    {Method::InterruptTest, 0x1E, TEmuAccess::Operator, InterruptTest},
    {Method::JournalOperation, 0, TEmuAccess::Operator, JournalOperation},
};

} // namespace

std::span<const TEmuMethodDef> EmuTextPrintMethods() { return kMethods; }

void emu::CatchUpTestRun(TEmuCall &call)
{
    TEmuState &s = call.State();
    if (!s.print.testRunning || s.print.testPeriod <= 0 || !s.receiptPaper)
        return;
    const qint64 elapsed = call.DeviceNow().toMSecsSinceEpoch() - s.print.testStart;
    const qint64 due = elapsed / (qint64(s.print.testPeriod) * 60000);
    if (due <= s.print.testBlocks)
        return;
    if (due - s.print.testBlocks > kMaxCatchUpBlocks)
        s.print.testBlocks = int(due - kMaxCatchUpBlocks);
    while (s.print.testBlocks < due)
        PrintTestBlock(call, ++s.print.testBlocks);
}

QJsonObject emu::PrintStateToJson(const TEmuPrintState &print)
{
    QJsonObject o;
    QJsonArray lines;
    for (const TEmuBufferLine &line : print.buffer)
        lines.append(QJsonObject{{QStringLiteral("font"), line.font},
                                 {QStringLiteral("bytes"), QString::fromLatin1(line.bytes.toHex())},
                                 {QStringLiteral("printed"), line.printed}});
    o.insert(QStringLiteral("buffer"), lines);
    o.insert(QStringLiteral("nonfiscalOpen"), print.nonfiscalOpen);
    if (print.testRunning)
        o.insert(QStringLiteral("test"), QJsonObject{{QStringLiteral("period"), print.testPeriod},
                                                     {QStringLiteral("start"), QString::number(print.testStart)},
                                                     {QStringLiteral("blocks"), print.testBlocks}});
    return o;
}

bool emu::PrintStateFromJson(const QJsonObject &o, TEmuPrintState &print, QString &error)
{
    const auto fail = [&error](const char *what) {
        if (error.isEmpty())
            error = QString::fromLatin1(what);
        return false;
    };
    print = TEmuPrintState();
    const QJsonArray lines = o.value(QStringLiteral("buffer")).toArray();
    if (lines.size() > kMaxSavedLines)
        return fail("print buffer too long");
    for (const QJsonValue &value : lines) {
        const QJsonObject line = value.toObject();
        const int font = line.value(QStringLiteral("font")).toInt(-1);
        const QString hex = line.value(QStringLiteral("bytes")).toString();
        const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
        // Font 0: a two-dimensional code waiting (its command and data).
        const qsizetype longest = font == emu::kSymbolLineFont ? kMaxSymbolLine : 255;
        if (font < 0 || font > 255 || hex.size() != bytes.size() * 2 || bytes.size() > longest)
            return fail("print buffer line out of range");
        print.buffer.append({font, bytes, line.value(QStringLiteral("printed")).toBool()});
    }
    print.nonfiscalOpen = o.value(QStringLiteral("nonfiscalOpen")).toBool();
    if (o.contains(QStringLiteral("test"))) {
        const QJsonObject test = o.value(QStringLiteral("test")).toObject();
        bool ok = false;
        print.testPeriod = test.value(QStringLiteral("period")).toInt(-1);
        print.testStart = test.value(QStringLiteral("start")).toString().toLongLong(&ok);
        print.testBlocks = test.value(QStringLiteral("blocks")).toInt(-1);
        if (!ok || print.testPeriod < 1 || print.testPeriod > kMaxRunningPeriod || print.testBlocks < 0
            || qAbs(print.testStart) > 253402300800000LL)
            return fail("test run out of range");
        print.testRunning = true;
    }
    return true;
}
