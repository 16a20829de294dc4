#pragma once
// The notification archive file: the notifications on sold marked goods
// read out of the fiscal storage, with who wrote the file, the register's
// registration number, the storage's serial number and the FFD version.
//
// Layout (integers least significant byte first):
//   0   66  title, blanks after it, code page 866
//   66  256 creator, cut or padded with blanks, code page 866
//   322 20  registration number, cut or padded with blanks, code page 1251
//   342 16  storage serial number, cut or padded with blanks, code page 1251
//   358 1   FFD version
//   359 4   number of the first notification
//   363 4   number of the last notification
//   367 4   number of notifications
//   371 4   CRC-32 (zlib) of every other byte of the file, in order
//   375 ... one record a notification (TNotification::GetData)

#include "Notifications.h"

#include <QByteArray>
#include <QString>

// The text cut to Count characters, or padded with blanks up to them.
QString AddFinalSpaces(const QString &text, int count);
// The Len least significant bytes of Value, least significant first;
// raises "to large data" unless Len is 1 to 8.
QByteArray Int2ValueTLV(qint64 value, int len);

class TFNNotificationArchive {
public:
    static constexpr int HeaderSize = 375;
    static constexpr int CRCOffset = 371;

    TFNNotificationArchive(const QString &progName, const QString &rnm, const QString &fnSerial,
                           quint32 ffdVersion);

    // Appends a notification; raises "Notification <n>: Invalid CRC" when
    // its stored checksum does not match (or it is too short to hold one),
    // and refuses one too long for its record.
    void Add(int number, const QByteArray &data);

    const TNotifications &Notifications() const { return FNotifications; }
    int Count() const { return FNotifications.Count(); }

    // The whole file as it is written.
    QByteArray FileData() const;
    // Writes the file at once (an existing one is replaced only when the
    // new one is complete). Raises "Нет ни одного уведомления" for an empty
    // archive before the file is touched, EFileError when it cannot be written.
    void SaveToFile(const QString &fileName) const;

private:
    QString FProgName;
    QString FRNM;
    QString FFNSerial;
    quint32 FFFDVersion;
    TNotifications FNotifications;
};
