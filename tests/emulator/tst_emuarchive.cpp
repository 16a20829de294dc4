// The emulated driver's archive reading, kept per control instance and
// written by FNSaveArchive; notifications confirmed by number and CRC in any
// order; the classic model's FFD version field in table 10.

#include "EmuTestSupport.h"
#include "NotificationTestSupport.h"
#include "untCRC.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Every test function gets a fresh fixture from init, so device state does not carry over from one
// test to the next.
class TstEmuArchive : public QObject {
    Q_OBJECT

private slots:
    void init();
    void readingPerInstance();
    void saveRefusals_data();
    void saveRefusals();
    void confirmAnyHeld_data();
    void confirmAnyHeld();
    void ffdVersionOneValue();

private:
    std::unique_ptr<TEmuFixture> F;
};

void TstEmuArchive::init()
{
    F = std::make_unique<TEmuFixture>();
    // The preset supplies documents to read: numbers 2, 3 and 5 read successfully here, while 99
    // answers 8.
    F->device->ApplyPreset(TEmuPreset::FsRegisteredWithDocuments);
}

// Each instance saves what it read itself; FNBeginReadArchive empties its
// list; a missing document answers 8 and adds nothing.
void TstEmuArchive::readingPerInstance()
{
    QTemporaryDir dir;
    auto other = F->NewInstance();
    QCOMPARE(F->ecr.FNBeginReadArchive(), 0);
    QCOMPARE(other->FNBeginReadArchive(), 0);
    for (int n : {2, 3}) {
        F->ecr.setDocumentNumber(n);
        QCOMPARE(F->ecr.FNReadArchiveItem(), 0);
    }
    other->setDocumentNumber(5);
    QCOMPARE(other->FNReadArchiveItem(), 0);
    other->setDocumentNumber(99);
    QCOMPARE(other->FNReadArchiveItem(), 8);
    // Archive type 0 is used for every save in this test; only the file name changes.
    const auto save = [&dir](TZentor &ecr, const char *name) {
        ecr.setFileName(dir.filePath(QLatin1String(name)));
        ecr.setFNArchiveType(0);
        return ecr.FNSaveArchive();
    };
    QCOMPARE(save(F->ecr, "a"), 0);
    QCOMPARE(save(*other, "b"), 0);
    QFile a(dir.filePath(QStringLiteral("a"))), b(dir.filePath(QStringLiteral("b")));
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray fa = a.readAll(), fb = b.readAll();
    // From byte 22 each file holds three 32-bit little-endian numbers: 2, 3, 2 for a and 5, 5, 1
    // for b. These match the lowest and highest numbers that instance read and how many it read,
    // so the failed read of 99 added nothing.
    QCOMPARE(fa.mid(22, 12).toHex(), QByteArray("02000000" "03000000" "02000000"));
    QCOMPARE(fb.mid(22, 12).toHex(), QByteArray("05000000" "05000000" "01000000"));
    // Begun again: nothing read, nothing to save.
    QCOMPARE(F->ecr.FNBeginReadArchive(), 0);
    // Nothing has been read since FNBeginReadArchive, so the save answers 8 and creates no file.
    QCOMPARE(save(F->ecr, "c"), 8);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("c"))));
}

void TstEmuArchive::saveRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("code");
    QTest::newRow("no file name") << QString() << 0 << -3;
    QTest::newRow("missing folder") << QStringLiteral("none/x") << 1 << -3;
    // An empty name and a missing folder both answer -3, while type 2 answers 51.
    QTest::newRow("unknown type") << QStringLiteral("x") << 2 << 51;
}

// A refused save leaves an existing file as it was.
void TstEmuArchive::saveRefusals()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(int, code);
    QTemporaryDir dir;
    // x is written with known content first. The unknown-type row saves onto this same file, which
    // shows that a refusal does not overwrite it.
    QFile old(dir.filePath(QStringLiteral("x")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QCOMPARE(F->ecr.FNBeginReadArchive(), 0);
    F->ecr.setDocumentNumber(1);
    QCOMPARE(F->ecr.FNReadArchiveItem(), 0);
    F->ecr.setFileName(name.isEmpty() ? QString() : dir.filePath(name));
    F->ecr.setFNArchiveType(type);
    QCOMPARE(F->ecr.FNSaveArchive(), code);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    // Only x is left in the folder, so a refused save creates no file of its own.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("x")});
}

void TstEmuArchive::confirmAnyHeld_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("rightCrc");
    QTest::addColumn<int>("code");
    QTest::addColumn<QList<int>>("left");
    QTest::newRow("oldest") << 3 << true << 0 << QList<int>{4, 5, 6, 7};
    QTest::newRow("in the middle") << 5 << true << 0 << QList<int>{3, 4, 6, 7};
    QTest::newRow("newest") << 7 << true << 0 << QList<int>{3, 4, 5, 6};
    QTest::newRow("wrong CRC") << 5 << false << 9 << QList<int>{3, 4, 5, 6, 7};
    // Notifications 3 to 7 are queued; confirming any held one removes only that one. A wrong CRC
    // or a number that is not held answers 9 and removes nothing.
    QTest::newRow("not held") << 8 << true << 9 << QList<int>{3, 4, 5, 6, 7};
}

void TstEmuArchive::confirmAnyHeld()
{
    QFETCH(int, number);
    QFETCH(bool, rightCrc);
    QFETCH(int, code);
    QFETCH(QList<int>, left);
    QueueNotifications(*F->device, 3, 5);
    // The bytes are rebuilt with the same body size formula that QueueNotifications uses, so the
    // CRC matches the stored notification for numbers 3 to 7.
    const QByteArray data = NotificationBytes(NotificationBody(number, 20 + (number % 4) * 50));
    F->ecr.setNotificationNumber(number);
    // XOR with 1 flips the low bit to give a wrong CRC.
    F->ecr.setCheckSum(NotificationCRC(data) ^ (rightCrc ? 0 : 1));
    QCOMPARE(F->ecr.FNConfirmNotificationRead(), code);
    QList<int> held;
    for (const TEmuNotification &n : F->device->FiscalStorage().notifications)
        held.append(n.number);
    QCOMPARE(held, left);
}

// Table 10 field 29 of the classic model and table 17 field 17 are one value.
void TstEmuArchive::ffdVersionOneValue()
{
    const auto read = [this](int table, int field) {
        F->ecr.setTableNumber(table);
        F->ecr.setRowNumber(1);
        F->ecr.setFieldNumber(field);
        // A failed read yields -1 instead of the value of an earlier read.
        return F->ecr.ReadTable() == 0 ? F->ecr.ValueOfFieldInteger() : -1;
    };
    QCOMPARE(read(10, 29), read(17, 17));
    F->ecr.setTableNumber(17);
    F->ecr.setRowNumber(1);
    F->ecr.setFieldNumber(17);
    // A value written through table 17 must show up in table 10 and in the device's own cell, so
    // both fields are one stored value.
    F->ecr.setValueOfFieldInteger(2);
    QCOMPARE(F->ecr.WriteTable(), 0);
    QCOMPARE(read(10, 29), 2);
    QCOMPARE(F->device->Cell(10, 1, 29).toInt(), 2);
}

QTEST_GUILESS_MAIN(TstEmuArchive)
#include "tst_emuarchive.moc"
