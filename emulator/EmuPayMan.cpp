// The payment service of the cash register and the driver's payment manager
// methods (see EmuPayMan.h).

#include "EmuPayMan.h"

#include "EmuBytes.h"
#include "EmuDevice.h"
#include "EmuDispatch.h"
#include "EmuResultCodes.h"
#include "EmuWorld.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace emu {

namespace {

// What a stored payment may hold: amounts below 2^53 raw, times within the
// years 1..9999.
constexpr qint64 kMaxAmount = 9007199254740991LL;
// These bounds, with kMaxAmount, limit the numbers PayManFromJson accepts.
constexpr qint64 kMaxTimeMs = 253402300799999LL;
constexpr qint64 kMinTimeMs = -62135596800000LL;

// A UUID in its 36-character form without braces.
QString NewId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The length check accepts only the 36-character form without braces.
bool IdValid(const QString &id) { return !QUuid::fromString(id).isNull() && id.size() == 36; }

// The raw amount is divided by 100 to give kopecks, then split into whole units and two kopeck
// digits. For example, raw 123400 gives 1234 kopecks and "12.34". Any part below a kopeck is
// dropped.
QString AmountText(qint64 raw)
{
    const qint64 kopecks = raw / 100;
    return QStringLiteral("%1.%2").arg(kopecks / 100).arg(kopecks % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

// The status depends on the time passed since creation and on refunds. A cancelled payment is 6.
// Before kPayScanMs it is 1 by code and 2 otherwise. Before kPayDoneMs, or while the outcome is
// pending, it is 3. A declined one is 5. Any refund younger than kRefundMs makes it 9. Otherwise
// it is 4 with no refunds, 8 when refunds reach the amount and 7 when they are below it.
int PayStatus(const TEmuPayment &payment, qint64 now)
{
    if (payment.cancelled != 0)
        return 6;
    const qint64 age = now - payment.created;
    if (age < kPayScanMs)
        return payment.byCode ? 1 : 2;
    if (age < kPayDoneMs || payment.outcome == TEmuPayOutcome::Pending)
        return 3;
    if (payment.outcome == TEmuPayOutcome::Declined)
        return 5;
    qint64 refunded = 0;
    bool inProcess = false;
    for (const TEmuPayRefund &refund : payment.refunds) {
        refunded += refund.amount;
        inProcess = inProcess || now - refund.time < kRefundMs;
    }
    if (inProcess)
        return 9;
    if (refunded == 0)
        return 4;
    return refunded >= payment.amount ? 8 : 7;
}

// Statuses 4 to 8 are final; 1 to 3 and the refund in process (9) are not.
bool PayStatusFinal(int status) { return status >= 4 && status <= 8; }

void SetPayOutcome(TEmuDevice &device, TEmuPayOutcome outcome)
{
    // Only payments created afterwards see the new outcome, because CreatePayment copies it into
    // each payment.
    device.Modify([outcome](TEmuState &s) { s.payMan.outcome = outcome; });
}

void SetPayServerReachable(TEmuDevice &device, bool reachable)
{
    // Stored negated, so the default state of the service is reachable.
    device.Modify([reachable](TEmuState &s) { s.payMan.unreachable = !reachable; });
}

QJsonObject PayManToJson(const TEmuPayManState &p)
{
    QJsonObject o;
    o.insert(QStringLiteral("cashRegisterCode"), p.cashRegisterCode);
    QJsonArray payments;
    for (const TEmuPayment &payment : p.payments) {
        QJsonObject j;
        j.insert(QStringLiteral("serverId"), payment.serverId);
        j.insert(QStringLiteral("clientId"), payment.clientId);
        // Amounts and times are written as decimal strings and read back with toLongLong in
        // PayManFromJson.
        j.insert(QStringLiteral("amount"), QString::number(payment.amount));
        j.insert(QStringLiteral("created"), QString::number(payment.created));
        j.insert(QStringLiteral("byCode"), payment.byCode);
        j.insert(QStringLiteral("outcome"), int(payment.outcome));
        j.insert(QStringLiteral("cancelled"), QString::number(payment.cancelled));
        QJsonArray refunds;
        for (const TEmuPayRefund &refund : payment.refunds)
            refunds.append(QJsonArray{QString::number(refund.amount), QString::number(refund.time)});
        j.insert(QStringLiteral("refunds"), refunds);
        payments.append(j);
    }
    o.insert(QStringLiteral("payments"), payments);
    return o;
}

bool PayManFromJson(const QJsonObject &o, TEmuPayManState &p, QString &error)
{
    // The state is reset first and filled payment by payment, so on failure it holds the payments
    // read before the bad one.
    p = TEmuPayManState();
    const auto fail = [&error](const QString &what) {
        // Only the first error text is kept.
        if (error.isEmpty())
            error = what;
        return false;
    };
    // The value must be a string holding an integer within [min, max]; a missing value or a JSON
    // number fails.
    const auto number = [](const QJsonValue &v, qint64 min, qint64 max, qint64 &out) {
        bool ok = false;
        out = v.toString().toLongLong(&ok);
        return ok && out >= min && out <= max;
    };
    p.cashRegisterCode = o.value(QStringLiteral("cashRegisterCode")).toString();
    const QJsonArray payments = o.value(QStringLiteral("payments")).toArray();
    // More payments than kMaxPayments fail the whole load.
    if (payments.size() > kMaxPayments)
        return fail(QStringLiteral("more payments than the service keeps"));
    for (const QJsonValue &value : payments) {
        const QJsonObject j = value.toObject();
        TEmuPayment payment;
        payment.serverId = j.value(QStringLiteral("serverId")).toString();
        payment.clientId = j.value(QStringLiteral("clientId")).toString();
        payment.byCode = j.value(QStringLiteral("byCode")).toBool();
        // A missing outcome reads as -1 and fails the range check.
        const int outcome = j.value(QStringLiteral("outcome")).toInt(-1);
        if (!IdValid(payment.serverId) || !IdValid(payment.clientId))
            return fail(QStringLiteral("payment id is not a UUID"));
        if (outcome < 0 || outcome > 2)
            return fail(QStringLiteral("payment outcome out of range"));
        payment.outcome = TEmuPayOutcome(outcome);
        // An amount must be at least 1. A cancellation time of 0 lies within the range, and
        // PayStatus reads 0 as not cancelled.
        if (!number(j.value(QStringLiteral("amount")), 1, kMaxAmount, payment.amount)
            || !number(j.value(QStringLiteral("created")), kMinTimeMs, kMaxTimeMs, payment.created)
            || !number(j.value(QStringLiteral("cancelled")), kMinTimeMs, kMaxTimeMs, payment.cancelled))
            return fail(QStringLiteral("payment amount or time out of range"));
        qint64 refunded = 0;
        for (const QJsonValue &r : j.value(QStringLiteral("refunds")).toArray()) {
            const QJsonArray pair = r.toArray();
            TEmuPayRefund refund;
            if (pair.size() != 2 || !number(pair.at(0), 1, kMaxAmount, refund.amount)
                || !number(pair.at(1), kMinTimeMs, kMaxTimeMs, refund.time))
                return fail(QStringLiteral("refund out of range"));
            refunded += refund.amount;
            // The running sum of refunds may not pass the payment's amount.
            if (refunded > payment.amount)
                return fail(QStringLiteral("refunds beyond the payment"));
            payment.refunds.append(refund);
        }
        p.payments.append(payment);
    }
    return true;
}

namespace {

qint64 Now(TEmuCall &call) { return call.DeviceNow().toMSecsSinceEpoch(); }

qint64 RawAmount(TEmuCall &call) { return call.Get(Prop::Summ1).value<Currency>().raw; }

// The amount in kopecks (5 bytes) and the payment id (16 bytes) as the
// frames carry them.
QByteArray AmountBytes(TEmuCall &call) { return LittleEndian(quint64(qMax<qint64>(0, RawAmount(call) / 100)), 5); }
// An id that does not parse gives a null UUID; resize keeps the field at 16 bytes.
QByteArray IdBytes(TEmuCall &call)
{
    QByteArray id = QUuid::fromString(call.Str(Prop::PayManServerPaymentID)).toRfc4122();
    id.resize(16, '\0');
    return id;
}
QByteArray AmountRequest(TEmuCall &call) { return AmountBytes(call); }
QByteArray IdRequest(TEmuCall &call) { return IdBytes(call); }
// A refund frame is the 16-byte id followed by the 5-byte amount.
QByteArray RefundRequest(TEmuCall &call) { return IdBytes(call) + AmountBytes(call); }

void Respond(TEmuCall &call, QJsonObject response)
{
    call.Set(Prop::PayManProcessingResponse,
             QString::fromUtf8(QJsonDocument(response).toJson(QJsonDocument::Compact)));
}

// The service refused: its answer carries the code and its text.
int Refuse(TEmuCall &call, const QString &operation, int code)
{
    // Returning the code lets callers write return Refuse(...).
    Respond(call, QJsonObject{{QStringLiteral("operation"), operation},
                              {QStringLiteral("error"), code},
                              {QStringLiteral("message"), ResultText(code)}});
    return code;
}

// Every call of the service: nothing answers while its server is down (no
// response at all).
bool ServerDown(TEmuCall &call)
{
    // The response is cleared first, so when the server is down the call ends with an empty
    // response. The server also counts as down when the network link is down.
    call.Set(Prop::PayManProcessingResponse, QString());
    const TEmuState &s = call.State();
    return s.payMan.unreachable || !s.net.linkUp;
}

QJsonObject PaymentJson(const TEmuPayment &payment, const QString &operation, int status)
{
    qint64 refunded = 0;
    for (const TEmuPayRefund &refund : payment.refunds)
        refunded += refund.amount;
    return QJsonObject{{QStringLiteral("operation"), operation},
                       {QStringLiteral("paymentId"), payment.serverId},
                       {QStringLiteral("clientPaymentId"), payment.clientId},
                       {QStringLiteral("amount"), AmountText(payment.amount)},
                       {QStringLiteral("refunded"), AmountText(refunded)},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("final"), PayStatusFinal(status)}};
}

void ShowStatus(TEmuCall &call, const TEmuPayment &payment, const QString &operation, QJsonObject extra = {})
{
    // The status is taken at the device's current time. It is set as both properties, sent as a
    // one-byte answer and put into the JSON response; keys in extra replace the same keys from
    // PaymentJson.
    const int status = PayStatus(payment, Now(call));
    call.Set(Prop::PayManPayStatus, status);
    call.Set(Prop::PayManIsStatusFinal, PayStatusFinal(status));
    call.Answer(QByteArray(1, char(status)));
    QJsonObject response = PaymentJson(payment, operation, status);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        response.insert(it.key(), it.value());
    Respond(call, response);
}

// A new payment of Summ1 (in whole kopecks, above 0).
int CreatePayment(TEmuCall &call, const QString &operation, bool byCode)
{
    // Both ids are cleared before any check, so a failed call leaves them empty.
    call.Set(Prop::PayManServerPaymentID, QString());
    call.Set(Prop::PayManClientPaymentID, QString());
    if (ServerDown(call))
        return ResPayServerDown;
    TEmuPayManState &p = call.State().payMan;
    // Payment by code needs a registered code and an instance code equal to it after trimming.
    if (byCode && (p.cashRegisterCode.isEmpty() || call.Str(Prop::PayManCashRegisterCode).trimmed() != p.cashRegisterCode))
        return Refuse(call, operation, ResBadParameter);
    const qint64 amount = RawAmount(call);
    // Only whole kopecks pass: raw 15000 is 1.50, while raw 150 is part of a kopeck and is
    // refused.
    if (amount <= 0 || amount % 100 != 0 || amount > kMaxAmount)
        return Refuse(call, operation, ResBadParameter);
    TEmuPayment payment;
    payment.serverId = NewId();
    payment.clientId = NewId();
    payment.amount = amount;
    payment.created = Now(call);
    payment.byCode = byCode;
    // The outcome set for the service now decides how this payment ends.
    payment.outcome = p.outcome;
    p.payments.append(payment);
    // Past kMaxPayments the oldest payments are dropped.
    while (p.payments.size() > kMaxPayments)
        p.payments.removeFirst();
    call.Set(Prop::PayManServerPaymentID, payment.serverId);
    call.Set(Prop::PayManClientPaymentID, payment.clientId);
    QJsonObject extra;
    if (byCode) {
        extra.insert(QStringLiteral("link"), p.cashRegisterCode);
    } else {
        // The link for payment by link is also placed in BarCode.
        const QString link = QStringLiteral("https://%1/pay/%2?sum=%3")
                                 .arg(QLatin1String(kPayManHost), payment.serverId, AmountText(amount));
        call.Set(Prop::BarCode, link);
        extra.insert(QStringLiteral("link"), link);
    }
    ShowStatus(call, payment, operation, extra);
    return ResOk;
}

// The payment of the instance's PayManServerPaymentID.
TEmuPayment *FindPayment(TEmuCall &call)
{
    // The id is trimmed and compared without case; an empty id matches nothing.
    const QString id = call.Str(Prop::PayManServerPaymentID).trimmed();
    for (TEmuPayment &payment : call.State().payMan.payments)
        if (!id.isEmpty() && payment.serverId.compare(id, Qt::CaseInsensitive) == 0)
            return &payment;
    return nullptr;
}

// The payment of the instance, asked of the server for Operation; null with
// Code set to the refusal when the server does not answer or knows none.
TEmuPayment *ReachPayment(TEmuCall &call, const QString &operation, int &code)
{
    // When the server is down no refusal is written; when it answers but the id is unknown, the
    // response carries the not-found refusal.
    if (ServerDown(call)) {
        code = ResPayServerDown;
        return nullptr;
    }
    TEmuPayment *payment = FindPayment(call);
    if (!payment)
        code = Refuse(call, operation, ResPaymentNotFound);
    return payment;
}

int PayManCreatePayData(TEmuCall &call) { return CreatePayment(call, QStringLiteral("createPayData"), false); }

int PayManCreatePayDataByCode(TEmuCall &call)
{
    return CreatePayment(call, QStringLiteral("createPayDataByCode"), true);
}

int PayManCreateCashRegisterCode(TEmuCall &call)
{
    if (ServerDown(call))
        return ResPayServerDown;
    TEmuPayManState &p = call.State().payMan;
    // The code is made once; later calls return the same code.
    if (p.cashRegisterCode.isEmpty())
        p.cashRegisterCode = QStringLiteral("https://%1/reg/%2").arg(QLatin1String(kPayManHost), NewId());
    call.Set(Prop::PayManCashRegisterCode, p.cashRegisterCode);
    Respond(call, QJsonObject{{QStringLiteral("operation"), QStringLiteral("createCashRegisterCode")},
                              {QStringLiteral("link"), p.cashRegisterCode}});
    return ResOk;
}

int PayManGetPayStatus(TEmuCall &call)
{
    const QString operation = QStringLiteral("getPayStatus");
    int code = ResOk;
    const TEmuPayment *payment = ReachPayment(call, operation, code);
    if (!payment)
        return code;
    ShowStatus(call, *payment, operation);
    return ResOk;
}

// Only a payment not paid yet can be cancelled.
int PayManCancel(TEmuCall &call)
{
    const QString operation = QStringLiteral("cancel");
    int code = ResOk;
    TEmuPayment *payment = ReachPayment(call, operation, code);
    if (!payment)
        return code;
    const qint64 now = Now(call);
    // Statuses above 3, already cancelled (6) among them, refuse the cancellation.
    if (PayStatus(*payment, now) > 3)
        return Refuse(call, operation, ResWrongMode);
    payment->cancelled = now;
    ShowStatus(call, *payment, operation);
    return ResOk;
}

// A refund of Summ1 from a paid payment, up to what is not refunded yet.
int PayManRefund(TEmuCall &call)
{
    const QString operation = QStringLiteral("refund");
    int code = ResOk;
    TEmuPayment *payment = ReachPayment(call, operation, code);
    if (!payment)
        return code;
    const qint64 now = Now(call);
    const int status = PayStatus(*payment, now);
    // A refund is taken when the payment is paid (4), partly refunded (7) or has a refund in
    // process (9).
    if (status != 4 && status != 7 && status != 9)
        return Refuse(call, operation, ResWrongMode);
    qint64 rest = payment->amount;
    for (const TEmuPayRefund &refund : payment->refunds)
        rest -= refund.amount;
    const qint64 amount = RawAmount(call);
    // For example, with an amount of raw 10000 and a refund of 4000 already made, the rest is
    // 6000, so a request for 7000 is refused.
    if (amount <= 0 || amount % 100 != 0 || amount > rest)
        return Refuse(call, operation, ResBadParameter);
    // The refund time is now, so the status stays 9 until kRefundMs has passed.
    payment->refunds.append(TEmuPayRefund{amount, now});
    ShowStatus(call, *payment, operation, QJsonObject{{QStringLiteral("refundAmount"), AmountText(amount)}});
    return ResOk;
}

// The driver's own: the instance's payment settings are kept for the next
// control instance.
int SaveParams(TEmuCall &call)
{
    const QString code = call.Str(Prop::PayManCashRegisterCode);
    // The code goes into the world's driver settings, not into the device state.
    call.World().ModifyDriverSettings([&code](TEmuDriverSettings &s) { s.payManCashRegisterCode = code; });
    return ResOk;
}

// Each entry ties a driver method to its command code, access level, handler and request builder.
// SaveParams has code 0, no access level and no request builder.
const TEmuMethodDef kMethods[] = {
    {Method::PayManCreatePayData, 0xFED0, TEmuAccess::Operator, PayManCreatePayData, AmountRequest},
    {Method::PayManCreateCashRegisterCode, 0xFED1, TEmuAccess::Operator, PayManCreateCashRegisterCode},
    {Method::PayManCreatePayDataByCode, 0xFED2, TEmuAccess::Operator, PayManCreatePayDataByCode, AmountRequest},
    {Method::PayManGetPayStatus, 0xFED3, TEmuAccess::Operator, PayManGetPayStatus, IdRequest},
    {Method::PayManCancel, 0xFED4, TEmuAccess::Operator, PayManCancel, IdRequest},
    {Method::PayManRefund, 0xFED5, TEmuAccess::Operator, PayManRefund, RefundRequest},
    {Method::SaveParams, 0, TEmuAccess::None, SaveParams, nullptr, false},
};

} // namespace

} // namespace emu

// Hands the table out as a span over the static array.
std::span<const TEmuMethodDef> EmuPayManMethods() { return emu::kMethods; }
