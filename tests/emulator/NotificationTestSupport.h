#pragma once
// Notifications on sold marked goods queued straight into an emulated
// fiscal storage: numbered from First, each with its size and correct CRC
// in its first four bytes and a body of its own, so that every byte tells
// the notifications apart.

#include "EmuDevice.h"
#include "untCRC.h"

#include <QByteArray>

// A notification as the storage forms it: size, CRC-16, then Body.
inline QByteArray NotificationBytes(const QByteArray &body)
{
    const int size = int(body.size()) + 4;
    QByteArray data;
    data.append(char(size & 0xFF)).append(char((size >> 8) & 0xFF)).append(2, '\0').append(body);
    const quint16 crc = NotificationCRC(data);
    data[2] = char(crc & 0xFF);
    data[3] = char(crc >> 8);
    return data;
}

// Body of notification Number: Size bytes that run from the number on.
inline QByteArray NotificationBody(int number, int size)
{
    QByteArray body(size, '\0');
    for (int i = 0; i < size; ++i)
        body[i] = char((number * 31 + i) & 0xFF);
    return body;
}

// Queues Count notifications numbered First, First + 1, ... (the storage
// held none before); notification BadCrc, when given, keeps a wrong CRC.
// Sizes vary from one to a few blocks.
inline void QueueNotifications(TEmuDevice &device, int first, int count, int badCrc = 0)
{
    device.Modify([=](TEmuState &s) {
        s.fs.notifications.clear();
        for (int number = first; number < first + count; ++number) {
            QByteArray data = NotificationBytes(NotificationBody(number, 20 + (number % 4) * 50));
            if (number == badCrc)
                data[2] = char(data[2] ^ 0x5A);
            s.fs.notifications.append(TEmuNotification{number, 0, data});
        }
        s.fs.lastNotification = first + count - 1;
    });
}
