#pragma once
// The device's registers: 256 money registers (amounts) and the operation
// registers (16-bit counts; 256 on the classic model, fewer on the others),
// each with its name; the shift registers are cleared by the Z report.
// Beside them the extended money registers 4096..4522, which mirror the
// fiscal storage's counters, and the non-resettable totals by receipt type
// and payment type.

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <array>

class TEmuCall;
struct TEmuState;
struct TEmuCounterState;
enum class TEmuModel;

namespace emu {

constexpr int kRegisterCount = 256;
// Money registers: departments 1 to 16 at 0 to 15, then the day's cash flow.
constexpr int kCashDepartmentFirst = 0;
constexpr int kDepartmentCount = 16;
constexpr int kCashInDrawer = 241;
constexpr int kCashIncomeShift = 242;
constexpr int kCashOutcomeShift = 243;
constexpr int kCashGrandTotal = 244;
// Sales of the shift by tax (Tax1 of the item, 0 to 10), the sales of the
// open receipt by tax (cleared when it closes or is cancelled), the shift's
// sales by cashier (rows 1 to 30 of the cashiers table) and by hour of day.
constexpr int kTaxCount = 11;
constexpr int kCashShiftTaxFirst = 100;
constexpr int kCashReceiptTaxFirst = 112;
constexpr int kCashierCount = 30;
constexpr int kCashCashierFirst = 130;
constexpr int kCashHourFirst = 200;
// Operation registers: sales per department at 0 to 15, then the day's counts.
constexpr int kOpSalesFirst = 0;
constexpr int kOpReceiptCount = 144;
constexpr int kOpIncomeCount = 145;
constexpr int kOpOutcomeCount = 146;
constexpr int kOpXReportCount = 152;
constexpr int kOpDepartmentReportCount = 153;

// Extended money registers.
constexpr int kExtRegisterFirst = 4096;
constexpr int kExtRegisterLast = 4522;
constexpr int kPaymentTypes = 16;

QString CashRegisterName(int number);
QString OperationRegisterName(int number);
// Whether the Z report clears the register.
bool IsShiftCashRegister(int number);
bool IsShiftOperationRegister(int number);

// The operation registers a model has, and its three 32-bit counters, each
// kept in two registers (low 16 bits, high 16 bits).
int OperationRegisterCount(TEmuModel model);
std::array<int, 3> OperationRegisterPairs(TEmuModel model);

// Name of an extended money register, and whether it holds a count.
QString ExtRegisterName(int number);
bool IsCountExtRegister(int number);
// The extended registers that mirror the storage's counters, by number.
QMap<int, qint64> MirroredRegistersOf(const TEmuCounterState &counters);

// A receipt closed (FNCloseCheckEx, a correction built in one call, ...):
// the storage counts it by type, payment type and tax, the extended
// registers and the non-resettable totals grow, the goods of the receipt
// move to their shift registers, and the counters of the operation
// registers advance. The payments are those of the closing call.
void CountClosedReceipt(TEmuCall &call, int type, bool correction, qint64 total);
// The open receipt is dropped: the goods registers of the receipt clear.
void ReceiptCancelled(TEmuState &s);
// The shift is closed (Z report): the storage's shift counters, the
// extended shift registers and the goods' shift registers clear.
void ShiftClosedRegisters(TEmuState &s);
// An item of the open receipt sold with a goods code (type 1..4 as the
// receipt's): added to the code's registers of the receipt.
void AddWareSale(TEmuState &s, int wareCode, int type, qint64 amount);

// Saving: the "counters", "wares" and "userFont" entries of the state. A
// state without "counters" keeps its non-resettable totals as cash.
void RegisterStateToJson(const TEmuState &s, QJsonObject &o);
bool RegisterStateFromJson(const QJsonObject &o, TEmuState &s, QString &error);

} // namespace emu
