#pragma once
// Notifications on sold marked goods: the accepted check results go with the
// items of a receipt, the closed receipt forms a notification, and the
// notifications are read block by block and confirmed by number and CRC.

#include "EmuDevice.h"

#include <QByteArray>
#include <QJsonObject>

class TEmuCall;

namespace emu {

// The storage holds this many notifications; the fill it reports is their
// share of it.
constexpr int kNotificationCapacity = 100;
// Bytes of a notification handed out by one block read.
constexpr int kNotificationBlockSize = 64;

// An item just added to the open receipt takes the oldest accepted check
// result as its marking tag (nothing when none is waiting).
void BindAcceptedCode(TEmuCall &call);
// The marking tags of the open receipt.
int BoundCodeCount(const TEmuState &s);
// A receipt just archived: when its items carry marking tags, a
// notification is formed from them.
void FormNotification(TEmuCall &call, const TEmuFsDocument &receipt);
// The fill of the notification storage: 0 below 50%, 1 to 80%, 2 to 90%,
// 3 above.
int NotificationFillClass(const TEmuFsState &fs);

// Saving of the notification queue (a missing object: none formed yet).
QJsonObject NotificationsToJson(const TEmuFsState &fs);
void NotificationsFromJson(const QJsonObject &o, TEmuFsState &fs);

} // namespace emu
