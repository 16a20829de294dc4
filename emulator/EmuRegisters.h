#pragma once
// The device's registers: 256 money registers (amounts) and 256 operation
// registers (counts), each with its name; the shift registers are cleared by
// the Z report.

#include <QString>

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

QString CashRegisterName(int number);
QString OperationRegisterName(int number);
// Whether the Z report clears the register.
bool IsShiftCashRegister(int number);
bool IsShiftOperationRegister(int number);

} // namespace emu
