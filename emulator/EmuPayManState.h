#pragma once
// The payment service the driver reaches through the cash register: the
// register's static link and the payments made through it (EmuPayMan.cpp).

#include <QJsonObject>
#include <QList>
#include <QString>

// What the simulated processing does with a payment made while it is set:
// the customer pays it, the processing declines it, or it never ends.
enum class TEmuPayOutcome { Paid = 0, Declined = 1, Pending = 2 };

struct TEmuPayRefund {
    qint64 amount = 0;           // raw, 4 decimals
    qint64 time = 0;             // device time asked, ms since epoch
    friend bool operator==(const TEmuPayRefund &, const TEmuPayRefund &) = default;
};

struct TEmuPayment {
    QString serverId;            // the processing's payment id (a UUID)
    QString clientId;            // the register's own id of it (a UUID)
    qint64 amount = 0;           // raw, 4 decimals, above 0
    qint64 created = 0;          // device time, ms since epoch
    bool byCode = false;         // paid through the register's static link
    TEmuPayOutcome outcome = TEmuPayOutcome::Paid;
    qint64 cancelled = 0;        // device time of the cancel; 0: not cancelled
    QList<TEmuPayRefund> refunds;
    friend bool operator==(const TEmuPayment &, const TEmuPayment &) = default;
};

struct TEmuPayManState {
    // The register's static link (empty: none made yet); one per register.
    QString cashRegisterCode;
    // The payments, oldest first; the newest kMaxPayments are kept.
    QList<TEmuPayment> payments;
    // Transient test settings: what the processing does with new payments;
    // the payment server does not answer.
    TEmuPayOutcome outcome = TEmuPayOutcome::Paid;
    bool unreachable = false;
    friend bool operator==(const TEmuPayManState &, const TEmuPayManState &) = default;
};

namespace emu {
// Saved under "payMan" (absent: no link, no payments); reading checks the
// ids, amounts and times as the service makes them.
QJsonObject PayManToJson(const TEmuPayManState &p);
bool PayManFromJson(const QJsonObject &o, TEmuPayManState &p, QString &error);
} // namespace emu
