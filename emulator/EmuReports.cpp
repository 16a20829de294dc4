// The shift and the day reports: opening the shift, the X and Z reports (the
// Z report also into and from the device buffer), the reports by department,
// tax, cashier, hour and goods and the operation registers printout. Every
// report prints onto the paper.

#include "EmuDispatch.h"
#include "EmuReceipts.h"
#include "EmuFiscalStorage.h"
#include "EmuPrinter.h"
#include "EmuRegisters.h"
#include "EmuResultCodes.h"
#include "EmuSchema.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// Translates a text in the "Emulator" context at the moment of printing, which is how the strings
// only marked with QT_TRANSLATE_NOOP below get translated.
QString T(const char *text) { return QCoreApplication::translate("Emulator", text); }

// An expired shift still counts as open here, so a Z report can still close it.
bool ShiftOpen(TEmuCall &call)
{
    const int mode = EmuCurrentMode(call);
    return mode == ModeShiftOpen || mode == ModeShiftExpired;
}

// The device answers a report only with paper and outside a document.
int CanReport(TEmuCall &call)
{
    // The open document is checked before the paper, so when both apply the result is
    // ResWrongMode.
    if (call.State().mode == ModeDocumentOpen)
        return emu::ResWrongMode;
    return call.State().receiptPaper ? emu::ResOk : emu::ResNoPaper;
}

// Writes a raw four-decimal amount as whole units and two decimals, dropping the last two digits:
// 1234567 gives 1234567 / 10000 = 123 and 4567 / 100 = 45, so "123.45".
QString Amount(qint64 raw)
{
    return QString::number(raw / 10000) + QLatin1Char('.')
           + QString::number(qAbs(raw % 10000) / 100).rightJustified(2, QLatin1Char('0'));
}

// A report line: the name at the left, the value at the right of font 1.
QString Pair(TEmuCall &call, const QString &name, const QString &value)
{
    // Pads so that the value ends at the last column of font 1: with 32 columns, a 6-character
    // name and a 6-character value get 20 spaces between them. A pair too long for the line still
    // gets one space and runs past the width.
    const int width = call.Model().Font(1)->lineChars;
    const int gap = qMax(1, width - int(name.size()) - int(value.size()));
    return name + QString(gap, QLatin1Char(' ')) + value;
}

// Numbers the document: a registered fiscal storage archives the shift
// documents (FsType) and numbers them, its other reports carry no number of
// their own; a device without fiscal storage numbers every document.
void NextDocument(TEmuCall &call, int fsType = 0)
{
    // Without fiscal storage every call raises documentNumber. With one, only a shift document
    // (fsType other than 0) on a registered storage goes to FsAddDocument, and any other call
    // leaves the numbering as it was.
    TEmuState &s = call.State();
    if (!call.Model().hasFiscalStorage)
        ++s.documentNumber;
    else if (fsType != 0 && s.fs.phase == TEmuFsPhase::Registered)
        emu::FsAddDocument(s, fsType, call.DeviceNow(), {});
}

// The heading every document starts with.
QStringList Heading(TEmuCall &call, const QString &title)
{
    // The number is read here, so each report calls NextDocument before building its heading to
    // print its own number. The date and time come from the device's clock.
    const QDateTime now = call.DeviceNow();
    return {Pair(call, now.toString(QStringLiteral("dd.MM.yy HH:mm")),
                 T("ДОК. %1").arg(call.State().documentNumber)),
            title};
}

// Prints the lines with font 1 and the QR code, if any, cutting the paper
// after them when the model has a cutter.
void Print(TEmuCall &call, const QStringList &lines, const QByteArray &qrCode = {})
{
    // Every line is printed in font 1, the font whose width Pair pads to.
    for (const QString &line : lines)
        emu::PrintTextLine(call, 1, line);
    if (!qrCode.isEmpty())
        emu::PrintQrCode(call, qrCode);
    // The cut follows the QR code, so it never falls inside the document.
    if (emu::HasCutter(call))
        emu::CutPaper(call, TEmuCutKind::Full);
}

// The shift totals shared by the X and Z reports.
QStringList ShiftTotals(TEmuCall &call)
{
    const TEmuState &s = call.State();
    // Sales are the sum of the 16 department registers. QMap::value gives 0 for a register that
    // was never written, so an untouched shift shows 0.00.
    qint64 sales = 0;
    for (int d = 0; d < emu::kDepartmentCount; ++d)
        sales += s.cashRegisters.value(emu::kCashDepartmentFirst + d);
    // sessionNumber counts the closed shifts (CloseShift raises it), so the shift in progress is
    // sessionNumber + 1: after four Z reports the line reads 5.
    return {Pair(call, T("СМЕНА"), QString::number(s.sessionNumber + 1)),
            Pair(call, T("ЧЕКОВ ПРИХОДА"), QString::number(s.operationRegisters.value(emu::kOpReceiptCount))),
            Pair(call, T("ПРИХОД"), Amount(sales)),
            Pair(call, T("ВНЕСЕНИЯ"), Amount(s.cashRegisters.value(emu::kCashIncomeShift))),
            Pair(call, T("ВЫПЛАТЫ"), Amount(s.cashRegisters.value(emu::kCashOutcomeShift))),
            Pair(call, T("НАЛИЧНОСТЬ В КАССЕ"), Amount(s.cashRegisters.value(emu::kCashInDrawer))),
            Pair(call, T("НЕОБНУЛ. СУММА"), Amount(s.cashRegisters.value(emu::kCashGrandTotal)))};
}

// The shift documents need a storage in fiscal mode (or not registered yet)
// with no document of its own open.
int CanMakeShiftDocument(TEmuCall &call)
{
    // A device without fiscal storage has no storage state that could block a shift document.
    if (!call.Model().hasFiscalStorage)
        return emu::ResOk;
    const TEmuState &s = emu::FsCallState(call);
    // A closed fiscal mode refuses any shift document. A storage document open outside a receipt
    // (receiptType 0) refuses it as well.
    if (emu::FsFiscalModeClosed(s) || (s.receiptType == 0 && emu::FsDocumentOpen(s)))
        return emu::FsWrongState;
    return emu::ResOk;
}

int OpenSession(TEmuCall &call)
{
    // The storage is checked before the paper and the mode, so its error wins when several apply.
    if (const int code = CanMakeShiftDocument(call))
        return code;
    if (const int code = CanReport(call))
        return code;
    // Only a closed shift can be opened; an open or expired one gives ResWrongMode.
    if (call.State().mode != ModeShiftClosed)
        return emu::ResWrongMode;
    TEmuState &s = call.State();
    // The document is numbered before the heading is built so that it prints its number. The mode
    // changes only after the printout.
    NextDocument(call, emu::FsDocShiftOpen);
    Print(call, Heading(call, T("ОТЧЕТ ОБ ОТКРЫТИИ СМЕНЫ"))
                    << Pair(call, T("СМЕНА"), QString::number(s.sessionNumber + 1)));
    s.mode = ModeShiftOpen;
    // Kept as milliseconds of the device clock since the epoch; CloseShift sets it back to 0.
    s.shiftOpenedAt = call.DeviceNow().toMSecsSinceEpoch();
    return emu::ResOk;
}

int PrintReportWithoutCleaning(TEmuCall &call)
{
    // An X report needs no open shift: it reads the registers as they stand and clears none of
    // them.
    if (const int code = CanReport(call))
        return code;
    NextDocument(call);
    Print(call, Heading(call, T("ОТЧЕТ БЕЗ ГАШЕНИЯ")) + ShiftTotals(call));
    // Counted only after the checks have passed and the report has printed.
    ++call.State().operationRegisters[emu::kOpXReportCount];
    return emu::ResOk;
}

// Closes the shift and returns the lines of its Z report (nothing printed).
QStringList CloseShift(TEmuCall &call)
{
    TEmuState &s = call.State();
    // The order matters. The lines are built before the storage records the shift, before
    // sessionNumber rises and before any register clears, so the report shows the closing shift's
    // totals and its own number.
    NextDocument(call, emu::FsDocShiftClose);
    const QStringList lines = Heading(call, T("ОТЧЕТ О ЗАКРЫТИИ СМЕНЫ")) + ShiftTotals(call);
    emu::FmRecordShift(call);
    ++s.sessionNumber;
    // erase returns the following entry, so the iterator moves on by itself when a shift register
    // is removed. Registers the Z report does not clear keep their values.
    for (auto it = s.cashRegisters.begin(); it != s.cashRegisters.end();)
        it = emu::IsShiftCashRegister(it.key()) ? s.cashRegisters.erase(it) : std::next(it);
    for (auto it = s.operationRegisters.begin(); it != s.operationRegisters.end();)
        it = emu::IsShiftOperationRegister(it.key()) ? s.operationRegisters.erase(it) : std::next(it);
    emu::ShiftClosedRegisters(s);
    // The mode changes last, after every counter of the shift has been cleared.
    s.mode = ModeShiftClosed;
    s.shiftOpenedAt = 0;
    return lines;
}

int PrintReportWithCleaning(TEmuCall &call)
{
    // Storage state first, then the document and the paper, then the shift, the same order as
    // OpenSession.
    if (const int code = CanMakeShiftDocument(call))
        return code;
    if (const int code = CanReport(call))
        return code;
    if (!ShiftOpen(call))
        return emu::ResWrongMode;
    // CloseShift changes the whole state before the first line is printed.
    Print(call, CloseShift(call));
    return emu::ResOk;
}

// The buffer holds one report: a second one waits until the first is printed.
int PrintZReportInBuffer(TEmuCall &call)
{
    if (const int code = CanMakeShiftDocument(call))
        return code;
    // There is no CanReport here, so the open document is tested directly and no paper is needed,
    // because nothing prints yet. While a report waits in the buffer, another one is refused.
    if (call.State().mode == ModeDocumentOpen || !ShiftOpen(call) || !call.State().bufferedZReport.isEmpty())
        return emu::ResWrongMode;
    // The shift closes now, with its number and its storage record; only the printing is put off.
    call.State().bufferedZReport = CloseShift(call);
    return emu::ResOk;
}

int PrintZReportFromBuffer(TEmuCall &call)
{
    // The buffered lines are printed exactly as they were built, so their heading carries the time
    // and number of the closing, and no new document number is taken.
    if (const int code = CanReport(call))
        return code;
    if (call.State().bufferedZReport.isEmpty())
        return emu::ResWrongMode;
    Print(call, call.State().bufferedZReport);
    // Cleared only after printing, which makes room for the next PrintZReportInBuffer.
    call.State().bufferedZReport.clear();
    return emu::ResOk;
}

int PrintDepartmentReport(TEmuCall &call)
{
    if (const int code = CanReport(call))
        return code;
    const TEmuState &s = call.State();
    NextDocument(call);
    QStringList lines = Heading(call, T("ОТЧЕТ ПО ОТДЕЛАМ"));
    // Department d + 1 reads register d, so department 1 is register 0 and department 16 is
    // register 15.
    for (int d = 0; d < emu::kDepartmentCount; ++d)
        lines << Pair(call, T("ОТДЕЛ %1").arg(d + 1), Amount(s.cashRegisters.value(emu::kCashDepartmentFirst + d)));
    Print(call, lines);
    // Counted only after the report has printed.
    ++call.State().operationRegisters[emu::kOpDepartmentReportCount];
    return emu::ResOk;
}

int PrintTaxReport(TEmuCall &call)
{
    if (const int code = CanReport(call))
        return code;
    NextDocument(call);
    QStringList lines = Heading(call, T("ОТЧЕТ ПО НАЛОГАМ"));
    // The shift's sales by the tax of their items (Tax1 1 to 10).
    static const char *const rates[] = {
        QT_TRANSLATE_NOOP("Emulator", "НДС 22%"), QT_TRANSLATE_NOOP("Emulator", "НДС 10%"),
        QT_TRANSLATE_NOOP("Emulator", "НДС 0%"), QT_TRANSLATE_NOOP("Emulator", "БЕЗ НДС"),
        QT_TRANSLATE_NOOP("Emulator", "НДС 22/122"), QT_TRANSLATE_NOOP("Emulator", "НДС 10/110"),
        QT_TRANSLATE_NOOP("Emulator", "НДС 5%"), QT_TRANSLATE_NOOP("Emulator", "НДС 7%"),
        QT_TRANSLATE_NOOP("Emulator", "НДС 5/105"), QT_TRANSLATE_NOOP("Emulator", "НДС 7/107")};
    // Tax 0 (none) is left out: the loop starts at 1 and rates[tax - 1] names taxes 1 to 10. For
    // example, tax 3 prints register kCashShiftTaxFirst + 3 under the third name.
    for (int tax = 1; tax < emu::kTaxCount; ++tax)
        lines << Pair(call, T(rates[tax - 1]), Amount(call.State().cashRegisters.value(emu::kCashShiftTaxFirst + tax)));
    Print(call, lines);
    return emu::ResOk;
}

int PrintCashierReport(TEmuCall &call)
{
    if (const int code = CanReport(call))
        return code;
    NextDocument(call);
    QStringList lines = Heading(call, T("ОТЧЕТ ПО КАССИРАМ"));
    // The logical cashiers table goes through PhysicalTable to this model's number before its
    // cells are read.
    const int table = emu::PhysicalTable(call.Model(), emu::kCashiersTable);
    // For row r the name comes from field 2 and the amount from register kCashCashierFirst + r -
    // 1, so row 1 reads register 130.
    for (int row = 1; row <= emu::kSysAdminRow; ++row)
        lines << Pair(call, emu::CellOf(call.State(), table, row, 2).toString(),
                      Amount(call.State().cashRegisters.value(emu::kCashCashierFirst + row - 1)));
    Print(call, lines);
    return emu::ResOk;
}

int PrintHourlyReport(TEmuCall &call)
{
    if (const int code = CanReport(call))
        return code;
    NextDocument(call);
    QStringList lines = Heading(call, T("ПОЧАСОВОЙ ОТЧЕТ"));
    // Prints 24 lines, from "00:00-01:00" to "23:00-24:00". Hour h reads register kCashHourFirst +
    // h.
    for (int hour = 0; hour < 24; ++hour)
        lines << Pair(call, QStringLiteral("%1:00-%2:00").arg(hour, 2, 10, QLatin1Char('0')).arg(hour + 1, 2, 10, QLatin1Char('0')),
                      Amount(call.State().cashRegisters.value(emu::kCashHourFirst + hour)));
    Print(call, lines);
    return emu::ResOk;
}

int PrintWareReport(TEmuCall &call)
{
    if (const int code = CanReport(call))
        return code;
    NextDocument(call);
    // The goods with registers of the shift: the code and name, then each
    // kind of operation that has an amount.
    QStringList lines = Heading(call, T("ОТЧЕТ ПО ТОВАРАМ"));
    const TEmuWareState &base = call.State().wares;
    static const char *const kinds[] = {QT_TRANSLATE_NOOP("Emulator", "ПРОДАЖИ"), QT_TRANSLATE_NOOP("Emulator", "ПОКУПКИ"),
                                        QT_TRANSLATE_NOOP("Emulator", "ВОЗВРАТ ПРОДАЖ"),
                                        QT_TRANSLATE_NOOP("Emulator", "ВОЗВРАТ ПОКУПОК")};
    bool any = false;
    // QMap walks the codes in ascending order. Only slots 4..7 (the shift) are read; the open
    // receipt's slots 0..3 are not printed.
    for (auto it = base.registers.cbegin(); it != base.registers.cend(); ++it) {
        QStringList ware;
        for (std::size_t i = 0; i < 4; ++i)
            if (const qint64 amount = it.value()[4 + i])
                ware << Pair(call, T(kinds[i]), Amount(amount));
        if (ware.isEmpty())
            continue;
        any = true;
        // A code that has registers but no entry in the base gets the empty name of a default
        // TEmuWare, so only its code is printed.
        lines << QStringLiteral("%1 %2").arg(it.key()).arg(base.wares.value(it.key()).name) << ware;
    }
    // With no shift amount on any code, a single line says there were no sales.
    if (!any)
        lines << T("НЕТ ПРОДАЖ ТОВАРОВ");
    Print(call, lines);
    return emu::ResOk;
}

int PrintOperationReg(TEmuCall &call)
{
    if (const int code = CanReport(call))
        return code;
    NextDocument(call);
    QStringList lines = Heading(call, T("ОПЕРАЦИОННЫЕ РЕГИСТРЫ"));
    const TEmuState &s = call.State();
    // In ascending register number, nonzero registers only, each printed as a plain number.
    for (auto it = s.operationRegisters.cbegin(); it != s.operationRegisters.cend(); ++it)
        if (it.value() != 0)
            lines << Pair(call, QString::number(it.key()), QString::number(it.value()));
    Print(call, lines);
    return emu::ResOk;
}

// Each entry pairs a method with its device command code, the access level it needs and its
// handler. Every report here needs the operator level.
const TEmuMethodDef kMethods[] = {
    {Method::OpenSession, 0xE0, TEmuAccess::Operator, OpenSession},
    {Method::PrintReportWithoutCleaning, 0x60, TEmuAccess::Operator, PrintReportWithoutCleaning},
    {Method::PrintReportWithCleaning, 0x61, TEmuAccess::Operator, PrintReportWithCleaning},
    {Method::PrintZReportInBuffer, 0xC6, TEmuAccess::Operator, PrintZReportInBuffer},
    {Method::PrintZReportFromBuffer, 0xC7, TEmuAccess::Operator, PrintZReportFromBuffer},
    {Method::PrintDepartmentReport, 0x62, TEmuAccess::Operator, PrintDepartmentReport},
    {Method::PrintTaxReport, 0x63, TEmuAccess::Operator, PrintTaxReport},
    {Method::PrintCashierReport, 0xCE, TEmuAccess::Operator, PrintCashierReport},
    {Method::PrintHourlyReport, 0xCF, TEmuAccess::Operator, PrintHourlyReport},
    {Method::PrintWareReport, 0xD0, TEmuAccess::Operator, PrintWareReport},
    {Method::PrintOperationReg, 0x2E, TEmuAccess::Operator, PrintOperationReg},
};

} // namespace

// These wrappers let other files print in the same layout, with the same heading, line pairs,
// amounts and cutting.
std::span<const TEmuMethodDef> EmuReportMethods() { return kMethods; }

// Opening a shift from elsewhere goes through the same checks and numbering as the command.
int emu::OpenShift(TEmuCall &call) { return OpenSession(call); }
void emu::PrintLines(TEmuCall &call, const QStringList &lines) { Print(call, lines); }
void emu::PrintLines(TEmuCall &call, const QStringList &lines, const QByteArray &qrCode)
{
    Print(call, lines, qrCode);
}
QString emu::PrintPair(TEmuCall &call, const QString &name, const QString &value) { return Pair(call, name, value); }
QStringList emu::PrintHeading(TEmuCall &call, const QString &title) { return Heading(call, title); }
QString emu::AmountText(qint64 raw) { return Amount(raw); }
