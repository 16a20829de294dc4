#pragma once
// The driver's payment manager, served by the cash register's payment
// service: payments by QR code (PayManCreatePayData), the register's static
// link (PayManCreateCashRegisterCode) and payments by it
// (PayManCreatePayDataByCode), the status of a payment (PayManGetPayStatus),
// its cancel (PayManCancel) and refunds (PayManRefund); SaveParams keeps the
// instance's payment settings for the next control instance.
//
// A payment moves on the device clock: made (1 "новый" by the static link,
// 2 "создан в процессинге" by a link of its own), in process (3) from
// kPayScanMs, paid (4) or declined (5) from kPayDoneMs. A refund is in
// process (9) for kRefundMs, then the payment is partly (7) or fully (8)
// refunded; a cancelled payment is 6.

#include "EmuPayManState.h"

#include <QString>

class TEmuDevice;

namespace emu {

constexpr qint64 kPayScanMs = 3000;
constexpr qint64 kPayDoneMs = 6000;
constexpr qint64 kRefundMs = 3000;
// The payments the service keeps (the oldest are forgotten).
constexpr int kMaxPayments = 100;
// The host of the links the service makes: a reserved name that reaches
// nothing.
inline const char *const kPayManHost = "payman.invalid";

// A payment's status at a device time, and whether it is final.
int PayStatus(const TEmuPayment &payment, qint64 now);
bool PayStatusFinal(int status);

// Test hooks: what the processing does with the payments made from now on;
// the payment server stops (false) or starts (true) answering.
void SetPayOutcome(TEmuDevice &device, TEmuPayOutcome outcome);
void SetPayServerReachable(TEmuDevice &device, bool reachable);

} // namespace emu
