// The notification archive: the checksum a notification carries, the list
// that owns its notifications, and the file (a golden file, its fields cut
// and padded, its zlib CRC-32, nothing written when it cannot be).

#include "Errors.h"
#include "Notifications.h"
#include "untFNNotificationArchive.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <zlib.h>

namespace {

// Turns a hex literal into raw bytes through QByteArray::fromHex.
QByteArray Bytes(const char *hex) { return QByteArray::fromHex(hex); }

const QString kCreator = QStringLiteral("NORVEX: Travon 1.0.0.1");
const QString kRNM = QStringLiteral("0000000001012345");
const QString kSerial = QStringLiteral("9999078900001234");

// Runs action and returns the message of any Exception it throws, or an empty string when nothing
// is thrown; other exception types are not caught.
QString ErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

QByteArray ReadAll(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the four bytes at CRCOffset as a little-endian value, e.g. 78 56 34 12 gives 0x12345678;
// the file must hold at least CRCOffset + 4 bytes.
quint32 StoredCrc32(const QByteArray &file)
{
    const auto *p = reinterpret_cast<const uchar *>(file.constData() + TFNNotificationArchive::CRCOffset);
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

// Drops the four stored CRC bytes and runs zlib's crc32, starting from 0, over everything else.
quint32 ComputedCrc32(const QByteArray &file)
{
    QByteArray rest = file;
    rest.remove(TFNNotificationArchive::CRCOffset, 4);
    return quint32(crc32(0, reinterpret_cast<const Bytef *>(rest.constData()), uInt(rest.size())));
}

} // namespace

class TstNotificationArchive : public QObject {
    Q_OBJECT

private slots:
    void checksum_data();
    void checksum();
    void listOwnsItems();
    void goldenFile();
    void fieldsCutAndPadded_data();
    void fieldsCutAndPadded();
    void crc32CoversEveryOtherByte();
    void nothingWritten_data();
    void nothingWritten();
    void int2ValueTLV();
};

// A notification passes Add only with its own checksum in bytes 3 and 4.
void TstNotificationArchive::checksum_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("error");
    // The checksum sits little-endian at indexes 2 and 3: 6b cd reads 0xCD6B, so the swapped row
    // cd 6b fails.
    QTest::newRow("stored CD6Bh") << Bytes("01026bcd05") << QString();
    QTest::newRow("zeros in its place") << Bytes("0102000005") << QStringLiteral("Notification 7: Invalid CRC");
    QTest::newRow("bytes swapped") << Bytes("0102cd6b05") << QStringLiteral("Notification 7: Invalid CRC");
    // With fewer than four bytes there is no checksum, and Add throws the same message naming
    // notification 7.
    QTest::newRow("too short for a checksum") << Bytes("010203") << QStringLiteral("Notification 7: Invalid CRC");
    QTest::newRow("empty") << QByteArray() << QStringLiteral("Notification 7: Invalid CRC");
}

void TstNotificationArchive::checksum()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, error);
    TFNNotificationArchive archive(kCreator, kRNM, kSerial, 4);
    // Add throws on a bad checksum; on success the archive's first item reports the stored value.
    QCOMPARE(ErrorOf([&] { archive.Add(7, data); }), error);
    if (error.isEmpty())
        QCOMPARE(archive.Notifications().Items(0)->GetCRC(), quint16(0xCD6B));
}

void TstNotificationArchive::listOwnsItems()
{
    TNotifications a, b;
    // Built with a list, a notification joins it; SetOwner moves it, deleting it removes it, and
    // Clear empties the list.
    auto *first = new TNotification(&a);
    auto *second = new TNotification(&a);
    first->SetNumber(1);
    second->SetNumber(2);
    first->SetOwner(&b);
    QCOMPARE(a.Count(), 1);
    QCOMPARE(a.Items(0), second);
    QCOMPARE(b.Items(0), first);
    first->SetOwner(&b);   // already there: nothing
    QCOMPARE(b.Count(), 1);
    delete second;
    QCOMPARE(a.Count(), 0);
    b.Clear();
    QCOMPARE(b.Count(), 0);
    // Built without a list, it joins one only through SetOwner.
    auto *loose = new TNotification;
    loose->SetOwner(&a);
    QCOMPARE(a.Items(0), loose);
}

// One notification, number 7: the 375-byte header and its 9-byte record.
void TstNotificationArchive::goldenFile()
{
    TFNNotificationArchive archive(kCreator, kRNM, kSerial, 0x104);
    archive.Add(7, Bytes("01026bcd05"));
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("7.crpt2"));
    archive.SaveToFile(name);
    const QByteArray file = ReadAll(name);
    // 375 header bytes plus a 4-byte record prefix plus 5 data bytes make 384; the prefix ends in
    // 05 00, the data length little-endian.
    QCOMPARE(file.size(), 384);
    QCOMPARE(file.mid(375).toHex(), QByteArray("c9000500" "01026bcd05"));
    // Compared as hex so a failure shows the differing bytes against the golden file.
    QCOMPARE(file.toHex(), ReadAll(QFINDTESTDATA("golden/notification7.crpt2")).toHex());
}

void TstNotificationArchive::fieldsCutAndPadded_data()
{
    QTest::addColumn<QString>("creator");
    QTest::addColumn<QString>("rnm");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("field");
    // 259 characters, of which only the first 256 are written, ending in "g".
    const QString longCreator = QString(250, QLatin1Char('a')) + QStringLiteral("bcdefghij");
    QTest::newRow("creator cut at 256") << longCreator << kRNM << kSerial << 66
                                        << (QByteArray(250, 'a') + "bcdefg");
    // Non-ASCII text is written in code page 866, here 4 bytes, then padded with blanks up to 256.
    QTest::newRow("creator in code page 866") << QStringLiteral("Тест") << kRNM << kSerial << 66
                                              << (Bytes("92a5e1e2") + QByteArray(252, ' '));
    // The RNM field is 20 bytes at 322 and the serial 16 bytes at 342, both padded with spaces or
    // cut, which leaves the next field at 358.
    QTest::newRow("16-digit RNM and 4 blanks") << kCreator << kRNM << kSerial << 322 << QByteArray("0000000001012345    ");
    QTest::newRow("RNM cut at 20") << kCreator << QStringLiteral("123456789012345678901234") << kSerial << 322
                                   << QByteArray("12345678901234567890");
    QTest::newRow("serial padded to 16") << kCreator << kRNM << QStringLiteral("12345") << 342
                                         << QByteArray("12345           ");
    // The title spans 40 bytes, given in hex, and 26 blanks pad it to 66, where the creator field
    // starts.
    QTest::newRow("title and its blanks") << kCreator << kRNM << kSerial << 0
                                          << (Bytes("8ee2e7a5e220ae20e0a5a0aba8a7a0e6a8a820ac"
                                                    "a0e0aaa8e0aea2a0adadaea3ae20e2aea2a0e0a0")
                                              + QByteArray(26, ' '));
}

void TstNotificationArchive::fieldsCutAndPadded()
{
    QFETCH(QString, creator);
    QFETCH(QString, rnm);
    QFETCH(QString, serial);
    QFETCH(int, offset);
    QFETCH(QByteArray, field);
    TFNNotificationArchive archive(creator, rnm, serial, 2);
    // Numbers 3 and 9 make first, last and count three different values.
    archive.Add(3, Bytes("01026bcd05"));
    archive.Add(9, Bytes("01026bcd05"));
    const QByteArray file = archive.FileData();
    QCOMPARE(file.mid(offset, field.size()).toHex(), field.toHex());
    // FFD version, first, last and count.
    QCOMPARE(file.mid(358, 13).toHex(), QByteArray("02" "03000000" "09000000" "02000000"));
}

// The CRC-32 is zlib's over the file without its own four bytes: any
// other byte changed changes it, the field itself does not enter it.
void TstNotificationArchive::crc32CoversEveryOtherByte()
{
    TFNNotificationArchive archive(kCreator, kRNM, kSerial, 4);
    archive.Add(7, Bytes("01026bcd05"));
    const QByteArray file = archive.FileData();
    const quint32 stored = StoredCrc32(file);
    QCOMPARE(stored, ComputedCrc32(file));
    // One bit flipped in each byte in turn: bytes in [CRCOffset, HeaderSize) must leave the sum as
    // it was, any other must change it, and the index is printed on failure.
    for (int i = 0; i < file.size(); ++i) {
        QByteArray changed = file;
        changed[i] = char(changed[i] ^ 0x01);
        if (i >= TFNNotificationArchive::CRCOffset && i < TFNNotificationArchive::HeaderSize)
            QCOMPARE(ComputedCrc32(changed), stored);
        else
            QVERIFY2(ComputedCrc32(changed) != stored, qPrintable(QString::number(i)));
    }
}

// An empty archive, a notification too long for its record, a folder that
// does not exist: an error, and an existing file stays as it was.
void TstNotificationArchive::nothingWritten_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("missingFolder");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty archive") << QByteArray() << false << QStringLiteral("Нет ни одного уведомления");
    // Builds a notification over 65535 bytes that still passes the checksum: the checksum bytes
    // are zeroed, TNotification computes the CRC of that data, and it is stored little-endian at
    // indexes 2 and 3, so only the length can make it fail.
    QByteArray big(70000, 'x');
    big[0] = 0;
    big[1] = 0;
    const quint16 crc = [&] {
        TNotification n;
        n.SetData(big);
        return n.GetCRC();
    }();
    big[2] = char(crc & 0xFF);
    big[3] = char(crc >> 8);
    QTest::newRow("over 65535 bytes") << big << false << QStringLiteral("Notification 7: data too long (70000 bytes)");
    // No fixed text here; the message only has to name the file.
    QTest::newRow("missing folder") << Bytes("01026bcd05") << true << QString();
}

void TstNotificationArchive::nothingWritten()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, missingFolder);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString name = missingFolder ? dir.filePath(QStringLiteral("none/x.crpt2")) : dir.filePath(QStringLiteral("x.crpt2"));
    // An existing file holding "old" shows that a failed save leaves it untouched.
    if (!missingFolder) {
        QFile old(name);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    TFNNotificationArchive archive(kCreator, kRNM, kSerial, 4);
    const QString message = ErrorOf([&] {
        // The empty-archive row adds nothing, so SaveToFile meets zero notifications.
        if (!data.isEmpty())
            archive.Add(7, data);
        archive.SaveToFile(name);
    });
    if (error.isEmpty())
        QVERIFY(message.contains(name));
    else
        QCOMPARE(message, error);
    // With the folder missing, no file appears, so ReadAll gives an empty array.
    QCOMPARE(ReadAll(name), missingFolder ? QByteArray() : QByteArray("old"));
}

void TstNotificationArchive::int2ValueTLV()
{
    // Int2ValueTLV writes the value little-endian in the given number of bytes: 0x0102 in 2 bytes
    // gives 02 01, -1 in 8 bytes gives all ff, and sizes 0 and 9 throw.
    QCOMPARE(Int2ValueTLV(0x0102, 2).toHex(), QByteArray("0201"));
    QCOMPARE(Int2ValueTLV(-1, 8).toHex(), QByteArray("ffffffffffffffff"));
    QCOMPARE(ErrorOf([] { Int2ValueTLV(1, 9); }), QStringLiteral("to large data"));
    QCOMPARE(ErrorOf([] { Int2ValueTLV(1, 0); }), QStringLiteral("to large data"));
}

QTEST_GUILESS_MAIN(TstNotificationArchive)
#include "tst_notificationarchive.moc"
