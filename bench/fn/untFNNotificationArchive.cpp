/*
 * Builds and writes the notification archive file. Add checks each notification and puts it in
 * FNotifications in the order given. FileData writes the fixed 375-byte header, appends the
 * records, and fills in the CRC last. SaveToFile refuses an empty archive and writes the result
 * through QSaveFile.
 */
#include "untFNNotificationArchive.h"

#include "CodePages.h"
#include "Errors.h"
#include "LangUtils.h"

#include <QSaveFile>

#include <memory>

#include <zlib.h>

namespace {

const char kTitle[] = "Отчет о реализации маркированного товара";

// Byte widths of the four text fields of the header.
enum : int { kTitleSize = 66, kProgNameSize = 256, kRNMSize = 20, kSerialSize = 16 };

quint32 Crc32(quint32 crc, const QByteArray &data, qsizetype from, qsizetype count)
{
    // Continues a zlib CRC-32 from crc over count bytes of data starting at from.
    return quint32(crc32(uLong(crc), reinterpret_cast<const Bytef *>(data.constData() + from), uInt(count)));
}

} // namespace

QString AddFinalSpaces(const QString &text, int count)
{
    // Cuts first and then pads: "ab" with count 4 becomes "ab" followed by two blanks, and
    // "abcdef" becomes "abcd".
    return text.left(count).leftJustified(count, QLatin1Char(' '));
}

QByteArray Int2ValueTLV(qint64 value, int len)
{
    if (len > 8 || len <= 0)
        throw Exception(QStringLiteral("to large data"));
    QByteArray bytes;
    for (int i = 0; i < len; ++i)
        bytes.append(char((quint64(value) >> (8 * i)) & 0xFF));
    return bytes;
}

TFNNotificationArchive::TFNNotificationArchive(const QString &progName, const QString &rnm, const QString &fnSerial,
                                               quint32 ffdVersion)
    : FProgName(progName), FRNM(rnm), FFNSerial(fnSerial), FFFDVersion(ffdVersion)
{
}

void TFNNotificationArchive::Add(int number, const QByteArray &data)
{
    auto item = std::make_unique<TNotification>();
    item->SetNumber(number);
    item->SetData(data);
    quint16 stored = 0;
    // The stored checksum is compared before the length, so a bad CRC is reported first.
    if (!item->StoredCRC(stored) || stored != item->GetCRC())
        throw Exception(QStringLiteral("Notification %1: Invalid CRC").arg(number));
    if (data.size() > TNotification::MaxDataSize)
        throw Exception(QStringLiteral("Notification %1: data too long (%2 bytes)").arg(number).arg(data.size()));
    // A rejected notification is freed by the unique_ptr; only after both checks is the pointer
    // released and handed to FNotifications through SetOwner.
    item.release()->SetOwner(&FNotifications);
}

QByteArray TFNNotificationArchive::FileData() const
{
    const int count = FNotifications.Count();
    QByteArray file;
    file += StringToCp866(AddFinalSpaces(QString::fromUtf8(kTitle), kTitleSize));
    file += StringToCp866(AddFinalSpaces(FProgName, kProgNameSize));
    file += StringToCp1251(AddFinalSpaces(FRNM, kRNMSize));
    file += StringToCp1251(AddFinalSpaces(FFNSerial, kSerialSize));
    file += Int2ValueTLV(FFFDVersion & 0xFF, 1);
    // First and last numbers come from the first and last notifications added, in the order added;
    // an empty archive writes 0.
    file += Int2ValueTLV(count ? quint32(FNotifications.Items(0)->Number()) : 0, 4);
    file += Int2ValueTLV(count ? quint32(FNotifications.Items(count - 1)->Number()) : 0, 4);
    file += Int2ValueTLV(count, 4);
    // Zero placeholder for the CRC, replaced once the records are in place.
    file += Int2ValueTLV(0, 4);
    Q_ASSERT(file.size() == HeaderSize);
    for (int i = 0; i < count; ++i)
        file += FNotifications.Items(i)->GetData();
    // The CRC covers bytes 0 to 370, then everything from 375 on, so the CRC field itself is
    // skipped.
    quint32 crc = Crc32(0, file, 0, CRCOffset);
    crc = Crc32(crc, file, HeaderSize, file.size() - HeaderSize);
    file.replace(CRCOffset, 4, Int2ValueTLV(crc, 4));
    return file;
}

void TFNNotificationArchive::SaveToFile(const QString &fileName) const
{
    // Checked before FileData, so an empty archive never touches the file.
    if (FNotifications.Count() == 0)
        throw Exception(GetRes("Нет ни одного уведомления"));
    const QByteArray data = FileData();
    QSaveFile file(fileName);
    // A failed open, a short write or a failed commit raise the same error with the file's error
    // text.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw EFileError(GetRes("Не удается сохранить файл \"%1\": %2").arg(fileName, file.errorString()));
}
