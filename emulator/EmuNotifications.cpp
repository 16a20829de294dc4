// Notifications on sold marked goods. An accepted check result waits in the
// storage until the next item of a receipt takes it as its marking tag; the
// closed receipt forms a notification of its marked items. The notifications
// queue up until the marking system's ticket is confirmed: they are read
// block by block from the oldest one and confirmed by number and CRC.
//
// A notification: its size (2 bytes), the CRC-16 of the other bytes (2
// bytes), then the TLV of the storage number, the receipt's number, time
// and type, and one structure per marked item (code, planned status, check
// result). Integers least significant byte first.

#include "EmuNotifications.h"

#include "BinUtils.h"
#include "EmuBytes.h"
#include "EmuDispatch.h"
#include "EmuFiscalStorage.h"
#include "EmuResultCodes.h"
#include "EmuTlv.h"
#include "untCRC.h"

#include <QJsonArray>
#include <QJsonObject>

namespace emu {

namespace {

enum : int {
    kTagMarkedItem = 2007,      // STLV: one marked item of the receipt
    kTagMarkingCode = 2000,
    kTagPlannedStatus = 2003,
    kTagCheckResult = 2106,
    kTagFsSerial = 1041,
    kTagDocumentNumber = 1040,
    kTagDocumentTime = 1012,
    kTagOperationType = 1054,
};

// The exchange state (MessageState): no exchange, reading begun, waiting
// for the ticket.
enum : int { ExchangeIdle = 0, ExchangeReading = 1, ExchangeWaitingTicket = 2 };

TEmuTag Tag(int number, int type, const QVariant &value) { return TEmuTag{number, type, value, false, {}}; }

const TEmuNotification *FindNotification(const TEmuFsState &fs, int number)
{
    for (const TEmuNotification &n : fs.notifications)
        if (n.number == number)
            return &n;
    return nullptr;
}

// The notification with the smallest number above Number.
const TEmuNotification *NextNotification(const TEmuFsState &fs, int number)
{
    for (const TEmuNotification &n : fs.notifications)
        if (n.number > number)
            return &n;
    return nullptr;
}

int Prepare(TEmuCall &call)
{
    if (!call.Model().hasFiscalStorage)
        return ResNotSupported;
    const TEmuFsPhase phase = FsCallState(call).fs.phase;
    return phase == TEmuFsPhase::NotRegistered ? int(FsWrongState) : int(ResOk);
}

int FNBeginReadNotifications(TEmuCall &call)
{
    if (const int code = Prepare(call))
        return code;
    TEmuState &s = call.State();
    const QList<TEmuNotification> &queue = s.fs.notifications;
    call.Set(Prop::NotificationCount, int(queue.size()));
    call.Set(Prop::NotificationNumber, queue.isEmpty() ? 0 : queue.first().number);
    call.Set(Prop::NotificationSize, queue.isEmpty() ? 0 : int(queue.first().data.size()));
    s.marking.readNumber = queue.isEmpty() ? 0 : queue.first().number;
    s.marking.readOffset = 0;
    return ResOk;
}

int FNReadNotificationBlock(TEmuCall &call)
{
    if (const int code = Prepare(call))
        return code;
    TEmuState &s = call.State();
    TEmuMarkingState &m = s.marking;
    if (m.readNumber == 0)
        return FsNoData;
    const TEmuNotification *n = FindNotification(s.fs, m.readNumber);
    if (!n || m.readOffset >= n->data.size()) {
        // The notification was read to its end (or confirmed): the next one.
        n = NextNotification(s.fs, m.readNumber);
        if (!n)
            return FsNoData;
        m.readNumber = n->number;
        m.readOffset = 0;
    }
    const QByteArray block = n->data.mid(m.readOffset, kNotificationBlockSize);
    call.Set(Prop::NotificationNumber, n->number);
    call.Set(Prop::DataOffset, m.readOffset);
    call.Set(Prop::NotificationSize, int(n->data.size()));
    call.Set(Prop::DataBlock, BytesToString(block));
    m.readOffset += int(block.size());
    return ResOk;
}

// Any notification held is confirmed by its number and CRC; the others
// keep their order.
int FNConfirmNotificationRead(TEmuCall &call)
{
    if (const int code = Prepare(call))
        return code;
    TEmuFsState &fs = call.State().fs;
    if (fs.notifications.isEmpty())
        return FsNoData;
    const int number = call.Int(Prop::NotificationNumber);
    for (qsizetype i = 0; i < fs.notifications.size(); ++i) {
        if (fs.notifications[i].number != number)
            continue;
        if (call.Int(Prop::CheckSum) != int(NotificationCRC(fs.notifications[i].data)))
            return FsBadParameter;
        fs.notifications.removeAt(i);
        return ResOk;
    }
    return FsBadParameter;
}

int FNGetKMServerExchangeStatus(TEmuCall &call)
{
    if (const int code = Prepare(call))
        return code;
    const TEmuState &s = call.State();
    const QList<TEmuNotification> &queue = s.fs.notifications;
    int state = ExchangeIdle;
    if (const TEmuNotification *n = FindNotification(s.fs, s.marking.readNumber))
        state = s.marking.readOffset >= n->data.size() ? ExchangeWaitingTicket : ExchangeReading;
    call.Set(Prop::MessageState, state);
    call.Set(Prop::MessageCount, int(queue.size()));
    call.Set(Prop::MessageNumber, queue.isEmpty() ? 0 : queue.first().number);
    if (queue.isEmpty()) {
        call.Set(Prop::Date, QVariant::fromValue(TDateTime{}));
        call.Set(Prop::Time, QVariant::fromValue(TDateTime{}));
    } else {
        SetDateTimeProps(call, Prop::Date, Prop::Time, QDateTime::fromMSecsSinceEpoch(queue.first().time));
    }
    call.Set(Prop::FreeMemorySize, int(queue.size()) * 100 / kNotificationCapacity);
    return ResOk;
}

const TEmuMethodDef kMethods[] = {
    {Method::FNBeginReadNotifications, 0, TEmuAccess::Operator, FNBeginReadNotifications},
    {Method::FNReadNotificationBlock, 0, TEmuAccess::Operator, FNReadNotificationBlock},
    {Method::FNConfirmNotificationRead, 0, TEmuAccess::Operator, FNConfirmNotificationRead},
    {Method::FNGetKMServerExchangeStatus, 0, TEmuAccess::Operator, FNGetKMServerExchangeStatus},
};

} // namespace

void BindAcceptedCode(TEmuCall &call)
{
    TEmuState &s = call.State();
    if (s.marking.saved.isEmpty())
        return;
    const TEmuMarkingResult result = s.marking.saved.takeFirst();
    TEmuTag item = Tag(kTagMarkedItem, TagSTLV, QVariant());
    item.operation = true;
    item.children = {Tag(kTagMarkingCode, TagString, BytesToString(result.code)),
                     Tag(kTagPlannedStatus, TagByte, qulonglong(result.itemStatus)),
                     Tag(kTagCheckResult, TagByte, qulonglong(result.checkingStatus))};
    s.documentTags.append(item);
}

int BoundCodeCount(const TEmuState &s)
{
    int count = 0;
    for (const TEmuTag &tag : s.documentTags)
        count += tag.number == kTagMarkedItem ? 1 : 0;
    return count;
}

void FormNotification(TEmuCall &call, const TEmuFsDocument &receipt)
{
    QList<TEmuTag> items;
    for (const TEmuTag &tag : receipt.tags)
        if (tag.number == kTagMarkedItem)
            items.append(tag);
    if (items.isEmpty())
        return;
    TEmuState &s = call.State();
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(receipt.time);
    QList<TEmuTag> body = {
        Tag(kTagFsSerial, TagString, FsSerial(s)),
        Tag(kTagDocumentNumber, TagUInt32, qulonglong(receipt.number)),
        Tag(kTagDocumentTime, TagTime, QVariant::fromValue(ToTDateTime(time))),
        Tag(kTagOperationType, TagByte, qulonglong(receipt.data.value(QStringLiteral("OperationType")).toInt())),
    };
    body += items;
    const QByteArray tlv = EncodeTags(body);
    QByteArray data = LittleEndian(quint64(tlv.size() + 4), 2) + QByteArray(2, '\0') + tlv;
    const quint16 crc = NotificationCRC(data);
    data[2] = char(crc & 0xFF);
    data[3] = char(crc >> 8);
    s.fs.notifications.append(TEmuNotification{++s.fs.lastNotification, receipt.time, data});
}

int NotificationFillClass(const TEmuFsState &fs)
{
    const int percent = int(fs.notifications.size()) * 100 / kNotificationCapacity;
    return percent < 50 ? 0 : percent < 80 ? 1 : percent <= 90 ? 2 : 3;
}

QJsonObject NotificationsToJson(const TEmuFsState &fs)
{
    QJsonArray queue;
    for (const TEmuNotification &n : fs.notifications) {
        QJsonObject o;
        o.insert(QStringLiteral("number"), n.number);
        o.insert(QStringLiteral("time"), QString::number(n.time));
        o.insert(QStringLiteral("data"), QString::fromLatin1(n.data.toHex()));
        queue.append(o);
    }
    return QJsonObject{{QStringLiteral("last"), fs.lastNotification}, {QStringLiteral("queue"), queue}};
}

void NotificationsFromJson(const QJsonObject &o, TEmuFsState &fs)
{
    fs.notifications.clear();
    fs.lastNotification = o.value(QStringLiteral("last")).toInt();
    for (const QJsonValue &value : o.value(QStringLiteral("queue")).toArray()) {
        const QJsonObject item = value.toObject();
        TEmuNotification n;
        n.number = item.value(QStringLiteral("number")).toInt();
        n.time = item.value(QStringLiteral("time")).toString().toLongLong();
        n.data = QByteArray::fromHex(item.value(QStringLiteral("data")).toString().toLatin1());
        fs.notifications.append(n);
        fs.lastNotification = qMax(fs.lastNotification, n.number);
    }
}

} // namespace emu

std::span<const TEmuMethodDef> EmuNotificationMethods() { return emu::kMethods; }
