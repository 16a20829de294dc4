/*
 * Keeps each notification in at most one owning list. SetOwner moves the pointer between lists,
 * the destructor takes it out, and Clear deletes items from the back until the list is empty.
 * GetData wraps the bytes in a four-byte header for the file.
 */
#include "Notifications.h"

#include "BinUtils.h"
#include "Errors.h"
#include "untCRC.h"

#include <algorithm>

namespace {

constexpr int kRecordTag = 201;

} // namespace

TNotification::TNotification(TNotifications *owner)
{
    SetOwner(owner);
}

TNotification::~TNotification()
{
    SetOwner(nullptr);
}

void TNotification::SetOwner(TNotifications *owner)
{
    // Returning early keeps a second SetOwner call with the same list from appending the pointer
    // twice.
    if (owner == FOwner)
        return;
    if (FOwner) {
        auto &list = FOwner->FList;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    FOwner = owner;
    if (FOwner)
        FOwner->FList.push_back(this);
}

quint16 TNotification::GetCRC() const
{
    return NotificationCRC(FData);
}

bool TNotification::StoredCRC(quint16 &crc) const
{
    if (FData.size() < 4)
        return false;
    crc = quint16(BinToInt(FData, 3, 2));
    return true;
}

QByteArray TNotification::GetData() const
{
    if (FData.size() > MaxDataSize)
        throw Exception(QStringLiteral("Notification %1: data too long (%2 bytes)").arg(FNumber).arg(FData.size()));
    QByteArray record;
    record.reserve(4 + FData.size());
    record.append(char(kRecordTag & 0xFF)).append(char(kRecordTag >> 8));
    // Example: 300 bytes of data give the length bytes 0x2C, 0x01.
    record.append(char(FData.size() & 0xFF)).append(char((FData.size() >> 8) & 0xFF));
    record.append(FData);
    return record;
}

TNotifications::~TNotifications()
{
    Clear();
}

void TNotifications::Clear()
{
    // Each item leaves the list as it is freed.
    while (!FList.empty())
        delete FList.back();
}
