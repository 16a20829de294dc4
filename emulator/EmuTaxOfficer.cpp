// The tax inspector's functions of the model with a fiscal memory: the
// fiscalizations (at most 12) and one record per shift closed while
// fiscalized, the fiscal reports over a range of dates or shifts, the
// electronic control tape activated with each fiscalization, and the
// inspector's password with its lock. Models with a fiscal storage have none
// of it: they answer "not supported".

#include "EmuDispatch.h"
#include "EmuReceipts.h"
#include "EmuRegisters.h"
#include "EmuResultCodes.h"
#include "EmuSchema.h"
#include "EmuServiceState.h"
#include "FiscalNumbers.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QRegularExpression>
#include <cmath>

using namespace emu;

namespace {

QString T(const char *text) { return QCoreApplication::translate("Emulator", text); }

constexpr int kMaxFiscalizations = 12;
constexpr int kMaxTaxPassword = 99999999;
// Model parameters: the inspector's default password and the password lock.
constexpr int kParamDefaultTaxPassword = 36;
constexpr int kParamTaxPasswordLock = 40;

QDate DateOf(const TDateTime &value)
{
    // value.days counts days from the TDateTime epoch, and its fraction is the time of day.
    // std::floor drops that fraction, so 45000.75 and 45000.0 give the same date. For negative
    // values it moves to the earlier day instead of toward zero.
    return QDate(1899, 12, 30).addDays(qint64(std::floor(value.days)));
}

TDateTime DayValue(qint64 msecs)
{
    // Cuts a stored millisecond timestamp down to the start of its local day before converting it,
    // so every date this file answers carries a zero time part.
    return ToTDateTime(QDateTime::fromMSecsSinceEpoch(msecs).date().startOfDay());
}

QDate DayOf(qint64 msecs) { return QDateTime::fromMSecsSinceEpoch(msecs).date(); }

bool ParamOn(TEmuCall &call, int number)
{
    // A model without this parameter counts it as off, so a missing lock parameter never blocks
    // anything.
    const TEmuModelParam *p = call.Model().Param(number);
    return p && p->value.toBool();
}

int CurrentTaxPassword(TEmuCall &call)
{
    const TEmuFiscalMemory &fm = call.State().fm;
    // The password set by the most recent fiscalization overrides the model default. With no
    // fiscalization and no parameter, the password is 0.
    if (!fm.fiscalizations.isEmpty())
        return fm.fiscalizations.last().taxPassword;
    const TEmuModelParam *p = call.Model().Param(kParamDefaultTaxPassword);
    return p ? p->value.toInt() : 0;
}

// Every inspector command: only a model with a fiscal memory knows it, and
// the command carries the inspector's password. A wrong one locks the fiscal
// commands of a model with the lock until the right one comes.
int EnterTaxPassword(TEmuCall &call)
{
    // Models with a fiscal storage are turned away before the password is checked, so they can
    // never set the lock.
    if (call.Model().hasFiscalStorage)
        return ResNotSupported;
    const int password = call.Int(Prop::Password);
    TEmuServiceState &service = call.State().service;
    if (password != CurrentTaxPassword(call)) {
        // A wrong password sets the lock only on models whose lock parameter is on. On other
        // models it just fails this one command.
        if (ParamOn(call, kParamTaxPasswordLock))
            service.taxPasswordBlocked = true;
        return ResWrongPassword;
    }
    // The right password always lifts the lock, whichever inspector command carried it.
    service.taxPasswordBlocked = false;
    call.Set(Prop::EnteredTaxPassword, password);
    return ResOk;
}

QString TapeNumber(const TEmuState &s, int fiscalization)
{
    const QString serial = LogicalCell(s, kFsTable, 1, kFsSerialField).toString();
    // Keeps the last 8 characters of the serial, pads a shorter one with zeros on the left, then
    // appends the 2-digit fiscalization number. For example, serial "123" and fiscalization 3 give
    // "0000012303".
    return serial.right(8).rightJustified(8, QLatin1Char('0'))
           + QString::number(fiscalization).rightJustified(2, QLatin1Char('0'));
}

void SetFiscalizationResult(TEmuCall &call, int number)
{
    // number is 1-based and must lie within the stored fiscalizations; both callers check that
    // first.
    const TEmuFmFiscalization &f = call.State().fm.fiscalizations[number - 1];
    call.Set(Prop::RegistrationNumber, number);
    // Fiscalizations still left: with 3 recorded this answers 12 - 3 = 9.
    call.Set(Prop::FreeRegistration, kMaxFiscalizations - int(call.State().fm.fiscalizations.size()));
    call.Set(Prop::NewPasswordTI, f.taxPassword);
    call.Set(Prop::RNM, f.rnm);
    call.Set(Prop::INN, f.inn);
    call.Set(Prop::SessionNumber, f.sessionBefore);
    call.Set(Prop::Date, QVariant::fromValue(DayValue(f.time)));
}

// Every input is checked before anything is written.
int Fiscalization(TEmuCall &call)
{
    if (const int code = EnterTaxPassword(call))
        return code;
    TEmuState &s = call.State();
    // Fiscalization is allowed only with the shift closed and while fewer than 12 records exist.
    // The thirteenth attempt gets a wrong-mode answer.
    if (EmuCurrentMode(call) != ModeShiftClosed || s.fm.fiscalizations.size() >= kMaxFiscalizations)
        return ResWrongMode;
    static const QRegularExpression rnmDigits(QStringLiteral("^[0-9]{1,16}$"));
    const int password = call.Int(Prop::NewPasswordTI);
    const QString rnm = call.Str(Prop::RNM).trimmed();
    const QString inn = call.Str(Prop::INN).trimmed();
    // RNM must be 1 to 16 digits and not all zeros. Sixteen decimal digits always fit in an
    // unsigned long long, so toULongLong() == 0 only when every digit is zero. The new password
    // must lie between 0 and 99999999.
    if (password < 0 || password > kMaxTaxPassword || !rnmDigits.match(rnm).hasMatch()
        || rnm.toULongLong() == 0 || !IsValidINN(inn))
        return ResBadParameter;
    TEmuFmFiscalization f;
    f.rnm = rnm;
    f.inn = inn;
    f.taxPassword = password;
    // The record keeps the number of the last closed shift. The mode check above guarantees no
    // shift is open here.
    f.sessionBefore = s.sessionNumber;
    f.time = call.DeviceNow().toMSecsSinceEpoch();
    // Computed with size + 1 before the append, so the tape number carries the number this record
    // is about to get.
    f.tapeNumber = TapeNumber(s, int(s.fm.fiscalizations.size()) + 1);
    s.fm.fiscalizations.append(f);
    s.registered = true;
    // The RNM and INN also go to the table cells, where FmApplyPreset later reads them back when
    // it rebuilds a record.
    SetLogicalCell(s, kFsTable, 1, kFsInnField, inn);
    SetLogicalCell(s, kFsTable, 1, kFsRnmField, rnm);
    ++s.documentNumber;
    const int number = int(s.fm.fiscalizations.size());
    PrintLines(call, PrintHeading(call, T("ФИСКАЛИЗАЦИЯ"))
                         << PrintPair(call, T("ФИСКАЛИЗАЦИЯ"), QStringLiteral("%1/%2").arg(number).arg(kMaxFiscalizations))
                         << PrintPair(call, T("РНМ"), rnm) << PrintPair(call, T("ИНН"), inn)
                         << PrintPair(call, T("СМЕНА"), QString::number(f.sessionBefore))
                         << PrintPair(call, T("ЭКЛЗ"), f.tapeNumber));
    // number equals the new size, so the answer describes the record just appended.
    SetFiscalizationResult(call, number);
    return ResOk;
}

// Only the low byte of the registration number is sent. That covers the 1 to 12 range the handlers
// accept.
QByteArray NumberRequest(TEmuCall &call) { return QByteArray(1, char(call.Int(Prop::RegistrationNumber) & 0xFF)); }

int GetFiscalizationParameters(TEmuCall &call)
{
    if (const int code = EnterTaxPassword(call))
        return code;
    const int number = call.Int(Prop::RegistrationNumber);
    // With no fiscalization stored, every number fails this check.
    if (number < 1 || number > call.State().fm.fiscalizations.size())
        return ResBadParameter;
    SetFiscalizationResult(call, number);
    return ResOk;
}

void SetRange(TEmuCall &call, const TEmuFmShift &first, const TEmuFmShift &last)
{
    call.Set(Prop::FirstSessionNumber, first.number);
    call.Set(Prop::LastSessionNumber, last.number);
    call.Set(Prop::FirstSessionDate, QVariant::fromValue(DayValue(first.time)));
    call.Set(Prop::LastSessionDate, QVariant::fromValue(DayValue(last.time)));
}

int GetRangeDatesAndSessions(TEmuCall &call)
{
    if (const int code = EnterTaxPassword(call))
        return code;
    // Shifts are appended in closing order, so the first and last entries bound the whole stored
    // range.
    const QList<TEmuFmShift> &shifts = call.State().fm.shifts;
    if (shifts.isEmpty())
        return ResWrongMode;
    SetRange(call, shifts.first(), shifts.last());
    return ResOk;
}

// The shift records a range covers, by dates or by shift numbers: a range
// whose first end lies after its last, or that covers no record, is refused.
int SelectShifts(TEmuCall &call, bool byDates, QList<TEmuFmShift> &selected)
{
    selected.clear();
    if (byDates) {
        const QDate first = DateOf(call.Get(Prop::FirstSessionDate).value<TDateTime>());
        const QDate last = DateOf(call.Get(Prop::LastSessionDate).value<TDateTime>());
        // Both bounds are inclusive, and dates compare by calendar day only, so a first date equal
        // to the last date selects one day.
        if (first > last)
            return ResBadParameter;
        for (const TEmuFmShift &shift : call.State().fm.shifts)
            if (DayOf(shift.time) >= first && DayOf(shift.time) <= last)
                selected.append(shift);
    } else {
        const int first = call.Int(Prop::FirstSessionNumber);
        const int last = call.Int(Prop::LastSessionNumber);
        if (first > last)
            return ResBadParameter;
        for (const TEmuFmShift &shift : call.State().fm.shifts)
            if (shift.number >= first && shift.number <= last)
                selected.append(shift);
    }
    // The answer reports the first and last records actually found, which can be narrower than the
    // request. Asking for shifts 1 to 100 when only 3 to 7 are stored answers 3 and 7.
    if (selected.isEmpty())
        return ResBadParameter;
    SetRange(call, selected.first(), selected.last());
    return ResOk;
}

std::array<qint64, 4> SumOf(const QList<TEmuFmShift> &shifts)
{
    // Zero-initialised, so an empty list sums to four zeros. Index i adds up totals[i] of every
    // shift.
    std::array<qint64, 4> sums{};
    for (const TEmuFmShift &shift : shifts)
        for (std::size_t i = 0; i < sums.size(); ++i)
            sums[i] += shift.totals[i];
    return sums;
}

QStringList TotalLines(TEmuCall &call, const std::array<qint64, 4> &sums)
{
    // Printed in the index order of the totals: sales, purchases, sale returns, purchase returns,
    // as FmRecordShift fills them.
    return {PrintPair(call, T("ПРОДАЖА"), AmountText(sums[0])), PrintPair(call, T("ПОКУПКА"), AmountText(sums[1])),
            PrintPair(call, T("ВОЗВРАТ ПРОДАЖ"), AmountText(sums[2])),
            PrintPair(call, T("ВОЗВРАТ ПОКУПОК"), AmountText(sums[3]))};
}

int FiscalReport(TEmuCall &call, bool byDates)
{
    if (const int code = EnterTaxPassword(call))
        return code;
    TEmuState &s = call.State();
    // A fiscal report needs at least one fiscalization and no open document. Paper is checked
    // before the range is selected.
    if (s.fm.fiscalizations.isEmpty() || s.mode == ModeDocumentOpen)
        return ResWrongMode;
    if (!s.receiptPaper)
        return ResNoPaper;
    QList<TEmuFmShift> shifts;
    if (const int code = SelectShifts(call, byDates, shifts))
        return code;
    const bool full = call.Bool(Prop::ReportType);
    // The document number moves only after every check and the range selection have passed, so a
    // refused report uses no number.
    ++s.documentNumber;
    // The header shows the RNM and INN of the latest fiscalization, even when the range covers
    // shifts from earlier ones.
    const TEmuFmFiscalization &f = s.fm.fiscalizations.last();
    QStringList lines = PrintHeading(call, full ? T("ПОЛНЫЙ ФИСКАЛЬНЫЙ ОТЧЕТ") : T("СОКРАЩЕННЫЙ ФИСКАЛЬНЫЙ ОТЧЕТ"));
    lines << PrintPair(call, T("РНМ"), f.rnm) << PrintPair(call, T("ИНН"), f.inn)
          << PrintPair(call, T("СМЕНЫ"), QStringLiteral("%1-%2").arg(shifts.first().number).arg(shifts.last().number))
          << PrintPair(call, T("ПЕРИОД"),
                       DayOf(shifts.first().time).toString(QStringLiteral("dd.MM.yy")) + QLatin1Char('-')
                           + DayOf(shifts.last().time).toString(QStringLiteral("dd.MM.yy")));
    // A full report adds one line per shift, carrying only its sales total (index 0). Both kinds
    // end with the four sums over the range.
    if (full)
        for (const TEmuFmShift &shift : shifts)
            lines << PrintPair(call,
                               T("СМЕНА %1 %2").arg(shift.number).arg(DayOf(shift.time).toString(QStringLiteral("dd.MM.yy"))),
                               AmountText(shift.totals[0]));
    lines << TotalLines(call, SumOf(shifts));
    PrintLines(call, lines);
    return ResOk;
}

QByteArray DateRangeRequest(TEmuCall &call)
{
    QByteArray data;
    for (Prop p : {Prop::FirstSessionDate, Prop::LastSessionDate}) {
        const QDate d = DateOf(call.Get(p).value<TDateTime>());
        // Three bytes per date (day, month, year % 100), so the request is six bytes. Years a
        // century apart give the same byte.
        data += char(d.day()) + QByteArray(1, char(d.month())) + QByteArray(1, char(d.year() % 100));
    }
    return data;
}

QByteArray SessionRangeRequest(TEmuCall &call)
{
    QByteArray data;
    for (Prop p : {Prop::FirstSessionNumber, Prop::LastSessionNumber}) {
        const int n = call.Int(p);
        // Each shift number goes as two little-endian bytes, four bytes in all. Shift 300 becomes
        // 2Ch 01h, and anything above 65535 loses its high bits.
        data += char(n & 0xFF) + QByteArray(1, char((n >> 8) & 0xFF));
    }
    return data;
}

int FiscalReportForDatesRange(TEmuCall &call) { return FiscalReport(call, true); }
int FiscalReportForSessionRange(TEmuCall &call) { return FiscalReport(call, false); }

// Reports print at once: a full report is never running to interrupt.
int InterruptFullReport(TEmuCall &call)
{
    // The password is still checked first, so a wrong one here can set the lock like any other
    // inspector command.
    if (const int code = EnterTaxPassword(call))
        return code;
    return ResWrongMode;
}

// The running shift's registers, as the inspector sees them.
int PrintOperationalTaxReport(TEmuCall &call)
{
    if (const int code = EnterTaxPassword(call))
        return code;
    TEmuState &s = call.State();
    if (s.mode == ModeDocumentOpen)
        return ResWrongMode;
    if (!s.receiptPaper)
        return ResNoPaper;
    qint64 sales = 0;
    // Adds the department cash registers kCashDepartmentFirst to kCashDepartmentFirst +
    // kDepartmentCount - 1 into one sales figure.
    for (int d = 0; d < kDepartmentCount; ++d)
        sales += s.cashRegisters.value(kCashDepartmentFirst + d);
    ++s.documentNumber;
    PrintLines(call, PrintHeading(call, T("ОПЕРАТИВНЫЙ ОТЧЕТ НИ"))
                         << PrintPair(call, T("СМЕНА"), QString::number(s.sessionNumber + 1))
                         << PrintPair(call, T("ПРОДАЖА"), AmountText(sales))
                         << PrintPair(call, T("НАЛИЧНОСТЬ В КАССЕ"), AmountText(s.cashRegisters.value(kCashInDrawer))));
    return ResOk;
}

// The control tape's short report: the four totals over the range.
int ShortReport(TEmuCall &call, bool byDates)
{
    if (const int code = EnterTaxPassword(call))
        return code;
    // Unlike FiscalReport, this neither checks the document mode or paper nor takes a document
    // number. It only fills the answer properties.
    if (call.State().fm.fiscalizations.isEmpty())
        return ResWrongMode;
    QList<TEmuFmShift> shifts;
    if (const int code = SelectShifts(call, byDates, shifts))
        return code;
    const std::array<qint64, 4> sums = SumOf(shifts);
    const Prop props[] = {Prop::Summ1, Prop::Summ2, Prop::Summ3, Prop::Summ4};
    for (std::size_t i = 0; i < sums.size(); ++i)
        call.Set(props[i], QVariant::fromValue(Currency::FromRaw(sums[i])));
    return ResOk;
}

int GetShortReportInDatesRange(TEmuCall &call) { return ShortReport(call, true); }
int GetShortReportInSessionRange(TEmuCall &call) { return ShortReport(call, false); }

int ReadEKLZActivizationParams(TEmuCall &call)
{
    if (const int code = EnterTaxPassword(call))
        return code;
    const int number = call.Int(Prop::RegistrationNumber);
    const QList<TEmuFmFiscalization> &all = call.State().fm.fiscalizations;
    // Same 1-based range rule as GetFiscalizationParameters, and it reads the same record.
    if (number < 1 || number > all.size())
        return ResBadParameter;
    const TEmuFmFiscalization &f = all[number - 1];
    call.Set(Prop::Date, QVariant::fromValue(DayValue(f.time)));
    call.Set(Prop::SessionNumber, f.sessionBefore);
    call.Set(Prop::EKLZNumber, f.tapeNumber);
    return ResOk;
}

// Each entry ties a method to its command code, the inspector's access level and its handler.
// Where present, the last function builds the command's data bytes from the call's properties.
const TEmuMethodDef kMethods[] = {
    {Method::GetRangeDatesAndSessions, 0x64, TEmuAccess::TaxOfficer, GetRangeDatesAndSessions},
    {Method::Fiscalization, 0x65, TEmuAccess::TaxOfficer, Fiscalization},
    {Method::FiscalReportForDatesRange, 0x66, TEmuAccess::TaxOfficer, FiscalReportForDatesRange, DateRangeRequest},
    {Method::FiscalReportForSessionRange, 0x67, TEmuAccess::TaxOfficer, FiscalReportForSessionRange,
     SessionRangeRequest},
    {Method::InterruptFullReport, 0x68, TEmuAccess::TaxOfficer, InterruptFullReport},
    {Method::GetFiscalizationParameters, 0x69, TEmuAccess::TaxOfficer, GetFiscalizationParameters, NumberRequest},
    {Method::PrintOperationalTaxReport, 0x6A, TEmuAccess::TaxOfficer, PrintOperationalTaxReport},
    {Method::GetShortReportInDatesRange, 0xA2, TEmuAccess::TaxOfficer, GetShortReportInDatesRange, DateRangeRequest},
    {Method::GetShortReportInSessionRange, 0xA3, TEmuAccess::TaxOfficer, GetShortReportInSessionRange,
     SessionRangeRequest},
    {Method::ReadEKLZActivizationParams, 0xA4, TEmuAccess::TaxOfficer, ReadEKLZActivizationParams, NumberRequest},
};

// What a wrong inspector password locks: the documents that reach the
// fiscal memory and the cash registers.
bool LockedByTaxPassword(Method method)
{
    // Inspector commands are not in this list, so the right password can still be entered while
    // the lock is on.
    switch (method) {
    case Method::OpenSession:
    case Method::PrintReportWithCleaning:
    case Method::PrintReportWithoutCleaning:
    case Method::PrintZReportInBuffer:
    case Method::OpenCheck:
    case Method::FNOperation:
    case Method::FNCloseCheckEx:
    case Method::CashIncome:
    case Method::CashOutcome:
    case Method::Sale:
    case Method::Buy:
    case Method::ReturnSale:
    case Method::ReturnBuy:
    case Method::SaleEx:
    case Method::CloseCheck:
    case Method::CloseCheckEx:
    case Method::CloseCheckWithKPK:
        return true;
    default:
        return false;
    }
}

QJsonArray Totals(const std::array<qint64, 4> &totals)
{
    QJsonArray a;
    // Each 64-bit total is written as a string because JSON numbers are doubles and lose
    // whole-number precision above 2^53.
    for (qint64 total : totals)
        a.append(QString::number(total));
    return a;
}

} // namespace

std::span<const TEmuMethodDef> EmuTaxOfficerMethods() { return kMethods; }

bool EmuRefusedByTaxPasswordLock(TEmuCall &call, Method method)
{
    // A command is refused only while the lock is set and the method is one of those listed in
    // LockedByTaxPassword.
    return call.State().service.taxPasswordBlocked && LockedByTaxPassword(method);
}

namespace emu {

void FmRecordShift(TEmuCall &call)
{
    TEmuState &s = call.State();
    // Shifts are recorded only on models with a fiscal memory that have been fiscalized. Shifts
    // closed before the first fiscalization leave no record.
    if (call.Model().hasFiscalStorage || s.fm.fiscalizations.isEmpty())
        return;
    TEmuFmShift shift;
    shift.number = s.sessionNumber + 1;
    shift.time = call.DeviceNow().toMSecsSinceEpoch();
    // Sales, purchases, sale returns, purchase returns from the receipt types
    // (sale, sale return, purchase, purchase return).
    const std::size_t order[] = {0, 2, 1, 3};
    for (std::size_t i = 0; i < 4; ++i)
        shift.totals[i] = s.nonClearable[order[i]] - s.service.totalsAtShift[order[i]];
    // The snapshot moves forward after the difference is taken, so the next record counts only its
    // own shift.
    s.service.totalsAtShift = s.nonClearable;
    s.fm.shifts.append(shift);
}

void FmApplyPreset(TEmuState &s, const QDateTime &now)
{
    // Builds a fiscalization record for a state that is marked registered. It uses the RNM and INN
    // from the table cells and the model's default password, numbered 1 for the tape.
    if (ModelDef(s.model).hasFiscalStorage || !s.registered)
        return;
    TEmuFmFiscalization f;
    f.rnm = LogicalCell(s, kFsTable, 1, kFsRnmField).toString();
    f.inn = LogicalCell(s, kFsTable, 1, kFsInnField).toString();
    const TEmuModelParam *p = ModelDef(s.model).Param(kParamDefaultTaxPassword);
    f.taxPassword = p ? p->value.toInt() : 0;
    f.sessionBefore = s.sessionNumber;
    f.time = now.toMSecsSinceEpoch();
    f.tapeNumber = TapeNumber(s, 1);
    s.fm.fiscalizations.append(f);
}

QJsonObject FiscalMemoryToJson(const TEmuFiscalMemory &fm)
{
    QJsonArray fiscalizations;
    for (const TEmuFmFiscalization &f : fm.fiscalizations) {
        QJsonObject o;
        o.insert(QStringLiteral("rnm"), f.rnm);
        o.insert(QStringLiteral("inn"), f.inn);
        o.insert(QStringLiteral("taxPassword"), f.taxPassword);
        o.insert(QStringLiteral("sessionBefore"), f.sessionBefore);
        // Times go out as strings for the same precision reason as the totals.
        o.insert(QStringLiteral("time"), QString::number(f.time));
        o.insert(QStringLiteral("tapeNumber"), f.tapeNumber);
        fiscalizations.append(o);
    }
    QJsonArray shifts;
    for (const TEmuFmShift &shift : fm.shifts) {
        QJsonObject o;
        o.insert(QStringLiteral("number"), shift.number);
        o.insert(QStringLiteral("time"), QString::number(shift.time));
        o.insert(QStringLiteral("totals"), Totals(shift.totals));
        shifts.append(o);
    }
    QJsonObject o;
    o.insert(QStringLiteral("fiscalizations"), fiscalizations);
    o.insert(QStringLiteral("shifts"), shifts);
    return o;
}

void FiscalMemoryFromJson(const QJsonObject &o, TEmuFiscalMemory &fm)
{
    // The target is reset first, so fields missing from the JSON come back at their defaults
    // rather than keeping old data.
    fm = TEmuFiscalMemory();
    for (const QJsonValue &value : o.value(QStringLiteral("fiscalizations")).toArray()) {
        const QJsonObject r = value.toObject();
        TEmuFmFiscalization f;
        f.rnm = r.value(QStringLiteral("rnm")).toString();
        f.inn = r.value(QStringLiteral("inn")).toString();
        f.taxPassword = r.value(QStringLiteral("taxPassword")).toInt();
        f.sessionBefore = r.value(QStringLiteral("sessionBefore")).toInt();
        // An absent or malformed time string parses to 0 instead of failing the load.
        f.time = r.value(QStringLiteral("time")).toString().toLongLong();
        f.tapeNumber = r.value(QStringLiteral("tapeNumber")).toString();
        fm.fiscalizations.append(f);
    }
    for (const QJsonValue &value : o.value(QStringLiteral("shifts")).toArray()) {
        const QJsonObject r = value.toObject();
        TEmuFmShift shift;
        shift.number = r.value(QStringLiteral("number")).toInt();
        shift.time = r.value(QStringLiteral("time")).toString().toLongLong();
        const QJsonArray totals = r.value(QStringLiteral("totals")).toArray();
        // Extra totals beyond four are ignored. A shorter array leaves the remaining totals at
        // their defaults.
        for (int i = 0; i < 4 && i < totals.size(); ++i)
            shift.totals[std::size_t(i)] = totals[i].toString().toLongLong();
        fm.shifts.append(shift);
    }
}

} // namespace emu
