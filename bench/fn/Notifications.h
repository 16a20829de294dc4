#pragma once
// The notifications on sold marked goods read out of the fiscal storage:
// one notification (its number and bytes, its checksum, its file record)
// and the ordered list that owns them.

#include <QByteArray>
#include <QtGlobal>
#include <vector>

class TNotifications;

class TNotification {
public:
    // A notification, appended to Owner's list when one is given.
    explicit TNotification(TNotifications *owner = nullptr);
    // Leaves its list.
    ~TNotification();
    TNotification(const TNotification &) = delete;
    TNotification &operator=(const TNotification &) = delete;

    // Leaves the current list (if any) and is appended to Owner's (if
    // given); nothing when Owner is the current list.
    void SetOwner(TNotifications *owner);
    TNotifications *Owner() const { return FOwner; }

    int Number() const { return FNumber; }
    void SetNumber(int number) { FNumber = number; }
    const QByteArray &Data() const { return FData; }
    void SetData(const QByteArray &data) { FData = data; }

    // CRC-16/CCITT-FALSE over the bytes without the third and fourth.
    quint16 GetCRC() const;
    // The checksum kept in the third and fourth bytes (least significant
    // first); none when there are fewer than four bytes.
    bool StoredCRC(quint16 &crc) const;
    // The file record: tag 201 and the length (2 bytes each, least
    // significant first), then the bytes unchanged. Raises when the bytes
    // do not fit the 16-bit length.
    QByteArray GetData() const;

    // The longest notification a record can hold.
    static constexpr int MaxDataSize = 0xFFFF;

private:
    TNotifications *FOwner = nullptr;
    int FNumber = 0;
    QByteArray FData;
};

// Owns its notifications, in order: Clear and the destructor free them.
class TNotifications {
public:
    TNotifications() = default;
    ~TNotifications();
    TNotifications(const TNotifications &) = delete;
    TNotifications &operator=(const TNotifications &) = delete;

    void Clear();
    int Count() const { return int(FList.size()); }
    TNotification *Items(int index) const { return FList.at(std::size_t(index)); }

private:
    friend class TNotification;
    std::vector<TNotification *> FList;
};
