#pragma once
// One whole notification on sold marked goods read block by block, as "КТ 2"
// shows it and the notification export of "Архив ФН" collects them.

#include <QByteArray>

class TDriver;

struct TNotificationBlocks {
    int number = 0;          // NotificationNumber of the blocks read
    QByteArray data;         // the blocks joined
    bool noMoreData = false; // the reading ended at result 8
    // A whole notification was read: data, and not ended by result 8.
    bool Complete() const { return !noMoreData && !data.isEmpty(); }
};

// FNReadNotificationBlock until the data reach (or pass) the size
// announced, an empty block comes, or result 8 (no more data) ends it; a
// first block that does not start at offset 0 ends it without data. Any
// other failing result goes to Check (the silent abort). The caller holds
// the driver operation.
TNotificationBlocks ReadNotificationBlocks(TDriver &driver);
