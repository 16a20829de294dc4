// Registers: money and operation registers with their names.

#include "EmuRegisters.h"

#include "EmuBytes.h"
#include "EmuDispatch.h"
#include "EmuResultCodes.h"

#include <QCoreApplication>

namespace emu {

namespace {

QString T(const char *text) { return QCoreApplication::translate("Emulator", text); }

bool IsDepartment(int number) { return number >= 0 && number < kDepartmentCount; }
bool InRange(int number, int first, int count) { return number >= first && number < first + count; }
bool IsShiftBreakdown(int number)
{
    return InRange(number, kCashShiftTaxFirst, kTaxCount) || InRange(number, kCashCashierFirst, kCashierCount)
           || InRange(number, kCashHourFirst, 24);
}

} // namespace

QString CashRegisterName(int number)
{
    if (IsDepartment(number))
        return T("Приход в отдел %1 за смену").arg(number + 1);
    if (InRange(number, kCashShiftTaxFirst, kTaxCount))
        return T("Приход по налогу %1 за смену").arg(number - kCashShiftTaxFirst);
    if (InRange(number, kCashReceiptTaxFirst, kTaxCount))
        return T("Приход по налогу %1 в чеке").arg(number - kCashReceiptTaxFirst);
    if (InRange(number, kCashCashierFirst, kCashierCount))
        return T("Приход кассира %1 за смену").arg(number - kCashCashierFirst + 1);
    if (InRange(number, kCashHourFirst, 24))
        return T("Приход за час %1 за смену").arg(number - kCashHourFirst, 2, 10, QLatin1Char('0'));
    switch (number) {
    case kCashInDrawer: return T("Накопление наличности в кассе");
    case kCashIncomeShift: return T("Внесения за смену");
    case kCashOutcomeShift: return T("Выплаты за смену");
    case kCashGrandTotal: return T("Необнуляемая сумма прихода");
    default: return T("Денежный регистр %1").arg(number);
    }
}

QString OperationRegisterName(int number)
{
    if (IsDepartment(number))
        return T("Количество приходов в отдел %1 за смену").arg(number + 1);
    switch (number) {
    case kOpReceiptCount: return T("Количество чеков прихода за смену");
    case kOpIncomeCount: return T("Количество внесений за смену");
    case kOpOutcomeCount: return T("Количество выплат за смену");
    case kOpXReportCount: return T("Количество отчетов без гашения");
    case kOpDepartmentReportCount: return T("Количество отчетов по отделам");
    default: return T("Операционный регистр %1").arg(number);
    }
}

bool IsShiftCashRegister(int number)
{
    return IsDepartment(number) || IsShiftBreakdown(number) || number == kCashIncomeShift
           || number == kCashOutcomeShift;
}

bool IsShiftOperationRegister(int number)
{
    return IsDepartment(number) || number == kOpReceiptCount || number == kOpIncomeCount
           || number == kOpOutcomeCount;
}

} // namespace emu

namespace {

QByteArray RegisterRequest(TEmuCall &call) { return QByteArray(1, char(call.Int(Prop::RegisterNumber) & 0xFF)); }

bool ValidRegister(int number) { return number >= 0 && number < emu::kRegisterCount; }

int GetCashReg(TEmuCall &call)
{
    const int number = call.Int(Prop::RegisterNumber);
    if (!ValidRegister(number))
        return emu::ResBadParameter;
    const qint64 raw = call.State().cashRegisters.value(number);
    call.Set(Prop::ContentsOfCashRegister, QVariant::fromValue(Currency::FromRaw(raw)));
    call.Set(Prop::NameCashReg, emu::CashRegisterName(number));
    // The device keeps kopecks in six bytes.
    call.Answer(QByteArray(1, char(call.operatorNumber)) + emu::LittleEndian(quint64(raw / 100), 6));
    return emu::ResOk;
}

int GetOperationReg(TEmuCall &call)
{
    const int number = call.Int(Prop::RegisterNumber);
    if (!ValidRegister(number))
        return emu::ResBadParameter;
    const qint64 count = call.State().operationRegisters.value(number);
    call.Set(Prop::ContentsOfOperationRegister, int(count));
    call.Set(Prop::NameOperationReg, emu::OperationRegisterName(number));
    call.Answer(QByteArray(1, char(call.operatorNumber)) + emu::LittleEndian(quint64(count), 2));
    return emu::ResOk;
}

const TEmuMethodDef kMethods[] = {
    {Method::GetCashReg, 0x1A, TEmuAccess::Operator, GetCashReg, RegisterRequest},
    {Method::GetOperationReg, 0x1B, TEmuAccess::Operator, GetOperationReg, RegisterRequest},
};

} // namespace

std::span<const TEmuMethodDef> EmuRegisterMethods() { return kMethods; }
