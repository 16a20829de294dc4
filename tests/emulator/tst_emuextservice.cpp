// The extended service of the emulated device: the service password and the
// service table, the raw service commands and the loader.

#include "EmuNetState.h"
#include "EmuSchema.h"
#include "EmuServiceRaw.h"
#include "EmuTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Exercises the extended service features of the emulated device through the TZentor driver, which
// TEmuFixture wires to an in-memory device. Each test sets driver properties and makes a call,
// then checks both the result code and the device state read back through accessors such as Cell
// and State. Raw sends a hexadecimal frame through ExchangeBytes, and WriteCell writes one cell of
// row 1 of a table. Both helpers set every property they use before the call, so earlier calls on
// the same fixture leave nothing behind. Each _data slot feeds the slot of the same name row by
// row.
int Raw(TZentor &ecr, const QString &hex)
{
    // BinaryConversion 1 makes TransferBytes hexadecimal text such as "FE 0E 01 01 00 00", the
    // form every caller passes.
    ecr.setBinaryConversion(1);
    ecr.setTransferBytes(hex);
    return ecr.ExchangeBytes();
}

int WriteCell(TZentor &ecr, int password, int table, int field, int value)
{
    ecr.setPassword(password);
    ecr.setTableNumber(table);
    ecr.setRowNumber(1);
    ecr.setFieldNumber(field);
    ecr.setValueOfFieldInteger(value);
    return ecr.WriteTable();
}

// These are the four access bytes that FE E2 accepts. The row that ends in A7 instead of A6
// answers 79, and the sent frame shows them as "** ** ** **".
const QString kAccess = QStringLiteral("5C 7E 39 A6");

} // namespace

class TstEmuExtService : public QObject {
    Q_OBJECT

private slots:
    void serviceTableWrites_data();
    void serviceTableWrites();
    void serviceTableOnClassicOnly();
    void changedServicePassword();
    void importNeedsServicePassword();
    void rawCommands_data();
    void rawCommands();
    void loaderUntilRestart_data();
    void loaderUntilRestart();
    void clockMovesUpToLastDocument();
    void settingsSaved();
};

// Who writes what: the service password alone writes table 10, and it
// writes the other tables as the administrator does.
void TstEmuExtService::serviceTableWrites_data()
{
    QTest::addColumn<int>("password");
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("code");
    QTest::addColumn<qlonglong>("stored");
    // Columns are password, table, field, value, expected code and the value the cell holds
    // afterwards. A refused write leaves the preset value, which is 130 for the sensor cell and 1
    // for the print form.
    const int service = emu::kFactoryServicePassword;
    QTest::newRow("service password, sensor") << service << 10 << 11 << 50 << 0 << 50LL;
    QTest::newRow("service password, log to SD") << service << 10 << 15 << 3 << 0 << 3LL;
    // The log target 3 is accepted and 4 answers 51, so the cell keeps its preset 0.
    QTest::newRow("service password, log target out of range") << service << 10 << 15 << 4 << 51 << 0LL;
    QTest::newRow("administrator, service table") << 30 << 10 << 11 << 50 << 79 << 130LL;
    QTest::newRow("operator, service table") << 1 << 10 << 14 << 1 << 79 << 0LL;
    QTest::newRow("service password, print form") << service << 1 << 16 << 3 << 0 << 3LL;
    QTest::newRow("operator, print form") << 1 << 1 << 16 << 3 << 79 << 1LL;
    // int(0x80000005u) is negative as an int, yet the cell must read back as 2147483653. The field
    // therefore keeps all 32 bits without sign extension.
    QTest::newRow("attributes printed, bit 31") << 30 << 17 << 12 << int(0x80000005u) << 0 << 0x80000005LL;
    QTest::newRow("electronic form, 16 bits") << 30 << 17 << 28 << 0xFFFF << 0 << 0xFFFFLL;
    // 0x10000 is 65536, one past the 16-bit maximum 65535 that the row before stores.
    QTest::newRow("electronic form, 17 bits") << 30 << 17 << 28 << 0x10000 << 51 << 0LL;
    QTest::newRow("print form layout") << 30 << 8 << 24 << 4 << 0 << 4LL;
    // Field 25 of table 8 and field 30 of table 1 lie past each table's last field and answer 93.
    QTest::newRow("print form layout ends at 24") << 30 << 8 << 25 << 4 << 93 << 0LL;
    QTest::newRow("type table ends at 29") << 30 << 1 << 30 << 1 << 93 << 0LL;
}

void TstEmuExtService::serviceTableWrites()
{
    QFETCH(int, password);
    QFETCH(int, table);
    QFETCH(int, field);
    QFETCH(int, value);
    QFETCH(int, code);
    QFETCH(qlonglong, stored);
    TEmuFixture f;
    QCOMPARE(WriteCell(f.ecr, password, table, field, value), code);
    // A write that answers 93 names a field past the table's end, so there is no cell to compare.
    if (code != 93)
        QCOMPARE(f.device->Cell(table, 1, field).toLongLong(), stored);
    // The password never shows in the frame.
    QVERIFY(f.ecr.ECRInput().startsWith(QStringLiteral("41 ** ** ** **")));
}

void TstEmuExtService::serviceTableOnClassicOnly()
{
    TEmuFixture f;
    f.device->SetModel(TEmuModel::CashCore);
    // The cash-core model's table 10 is its own settings table.
    QCOMPARE(WriteCell(f.ecr, 30, 10, 4, 2), 0);
    // The administrator password 30 and the service password both write this table with 0. The
    // default model's table 10 refuses 30.
    QCOMPARE(WriteCell(f.ecr, emu::kFactoryServicePassword, 10, 4, 3), 0);
    f.device->SetModel(TEmuModel::FiscalMemory);
    // The same service-password write that succeeds under the default model answers 93 on the
    // fiscal-memory model.
    QCOMPARE(WriteCell(f.ecr, emu::kFactoryServicePassword, 10, 11, 50), 93);
}

void TstEmuExtService::changedServicePassword()
{
    TEmuFixture f;
    // Modify edits the device state directly, so the service password changes without any driver
    // command.
    f.device->Modify([](TEmuState &s) { emu::SetServicePassword(s, 87654321); });
    // Once the password has changed, the factory service password answers 79, and the new password
    // writes.
    QCOMPARE(WriteCell(f.ecr, emu::kFactoryServicePassword, 10, 7, 1), 79);
    QCOMPARE(WriteCell(f.ecr, 87654321, 10, 7, 1), 0);
    QCOMPARE(f.device->Cell(10, 1, 7).toLongLong(), 1LL);
    // Kept only as a salted hash.
    QVERIFY(!f.device->Serialize().contains("87654321"));
}

// An exported table file imports as it is; one that changes the service
// table needs the service password.
void TstEmuExtService::importNeedsServicePassword()
{
    TEmuFixture f;
    QTemporaryDir dir;
    // QTemporaryDir removes the exported file together with the directory when dir goes out of
    // scope.
    const QString path = dir.filePath(QStringLiteral("tables.csv"));
    f.ecr.setPassword(30);
    f.ecr.setFileName(path);
    QCOMPARE(f.ecr.ExportTables(), 0);
    // An unchanged export imports back with password 30.
    QCOMPARE(f.ecr.ImportTables(), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    // An export line reads table, row, field, the quoted field name and the value. 130 is the
    // sensor cell's preset value.
    const QByteArray line = "10,1,11,\"Чувствительность датчика чековой ленты\",130";
    QVERIFY(text.contains(line));
    text.replace(line, "10,1,11,\"Чувствительность датчика чековой ленты\",50");
    text.replace("1,1,16,\"Форма печати чека\",1", "1,1,16,\"Форма печати чека\",3");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    // The edited file changes a table-10 cell, so password 30 gets 79. The table-1 cell checked
    // next still holds 1, so the refused import applied neither edit.
    QCOMPARE(f.ecr.ImportTables(), 79);
    QCOMPARE(f.device->Cell(1, 1, 16).toLongLong(), 1LL);
    f.ecr.setPassword(emu::kFactoryServicePassword);
    // With the service password, both edited cells take their new values from the same file.
    QCOMPARE(f.ecr.ImportTables(), 0);
    QCOMPARE(f.device->Cell(10, 1, 11).toLongLong(), 50LL);
    QCOMPARE(f.device->Cell(1, 1, 16).toLongLong(), 3LL);
}

void TstEmuExtService::rawCommands_data()
{
    QTest::addColumn<TEmuModel>("model");
    QTest::addColumn<QDate>("firmware");
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("ethernet100");
    const QDate own;   // the model's firmware
    QTest::newRow("100 Mbit on") << TEmuModel::Classic << own << "FE 0E 01 01 00 00" << 0 << true;
    // The next two rows bracket the firmware age that FE 0E needs. The later firmware date is
    // accepted; one day earlier answers 55 and leaves the setting off.
    QTest::newRow("100 Mbit on, firmware of 04.10.22") << TEmuModel::Classic << QDate(2022, 10, 4)
                                                       << "FE 0E 01 01 00 00" << 0 << true;
    QTest::newRow("100 Mbit on, older firmware") << TEmuModel::Classic << QDate(2022, 10, 3)
                                                 << "FE 0E 01 01 00 00" << 55 << false;
    QTest::newRow("100 Mbit off") << TEmuModel::CashCore << own << "FE 0E 01 00 00 00" << 0 << false;
    // The third byte selects the setting and the fourth its value. Among these rows only setting
    // 01 with value 00 or 01 is accepted.
    QTest::newRow("unknown setting") << TEmuModel::Classic << own << "FE 0E 02 01 00 00" << 51 << false;
    QTest::newRow("unknown speed") << TEmuModel::Classic << own << "FE 0E 01 02 00 00" << 51 << false;
    // Four bytes instead of six answer 1.
    QTest::newRow("short frame") << TEmuModel::Classic << own << "FE 0E 01 01" << 1 << false;
    QTest::newRow("last document, wrong bytes") << TEmuModel::Classic << own << "FE E2 5C 7E 39 A7" << 79 << false;
    // The access bytes match, but the archive holds no document, which answers 8.
    QTest::newRow("last document, empty archive") << TEmuModel::Classic << own << "FE E2 " + kAccess << 8 << false;
    QTest::newRow("last document, firmware of 22.04.21") << TEmuModel::Classic << QDate(2021, 4, 22)
                                                         << "FE E2 " + kAccess << 55 << false;
    QTest::newRow("last document, fiscal memory model") << TEmuModel::FiscalMemory << own << "FE E2 " + kAccess
                                                        << 55 << false;
    QTest::newRow("board version, cash-core model") << TEmuModel::CashCore << own << "FE EB 00 00 00 00" << 55
                                                    << false;
}

void TstEmuExtService::rawCommands()
{
    QFETCH(TEmuModel, model);
    QFETCH(QDate, firmware);
    QFETCH(QString, bytes);
    QFETCH(int, code);
    QFETCH(bool, ethernet100);
    TEmuFixture f;
    f.device->SetModel(model);
    f.device->Modify([firmware](TEmuState &s) { s.softDate = firmware; });
    // No row may move the device clock. That includes the FE E2 rows, which are all refused here.
    const qint64 clock = f.device->State().clockOffsetMs;
    QCOMPARE(Raw(f.ecr, bytes), code);
    // Only the accepted "01 01" rows leave the 100 Mbit flag set, so this check also shows that
    // the refused rows change nothing.
    QCOMPARE(f.device->State().service.ethernet100, ethernet100);
    QCOMPARE(f.device->State().clockOffsetMs, clock);
    // The data of the raw service commands never shows in the frame.
    QVERIFY2(!f.ecr.ECRInput().contains(QStringLiteral("5C 7E")), qPrintable(f.ecr.ECRInput()));
}

// FE ED: the device waits in its loader; only status queries and the
// restart get through until it restarts.
void TstEmuExtService::loaderUntilRestart_data()
{
    QTest::addColumn<bool>("byDialog");
    QTest::newRow("RebootKKT") << false;
    QTest::newRow("emulator dialog") << true;
}

void TstEmuExtService::loaderUntilRestart()
{
    QFETCH(bool, byDialog);
    TEmuFixture f;
    f.ecr.setPassword(30);
    // FE ED answers 0 and sets the loader flag.
    QCOMPARE(Raw(f.ecr, QStringLiteral("FE ED 00 00 00 00")), 0);
    QVERIFY(f.device->State().service.loader);
    f.ecr.setTableNumber(1);
    f.ecr.setRowNumber(1);
    f.ecr.setFieldNumber(1);
    // In the loader, table reads, reports and other raw service commands answer 115. The two
    // status queries still answer 0, and no paper is produced.
    QCOMPARE(f.ecr.ReadTable(), 115);
    QCOMPARE(f.ecr.PrintReportWithoutCleaning(), 115);
    QCOMPARE(Raw(f.ecr, QStringLiteral("FE EB 00 00 00 00")), 115);
    QCOMPARE(f.ecr.GetECRStatus(), 0);
    QCOMPARE(f.ecr.GetShortECRStatus(), 0);
    QVERIFY(f.device->Paper().isEmpty());
    if (byDialog) {
        // The hook answers the settings dialog with restartDevice set and returns true, so
        // ShowProperties completes without user input.
        SetEmuDialogHook([](TEmuDialogData &data) {
            data.restartDevice = true;
            return true;
        });
        QCOMPARE(f.ecr.ShowProperties(), 0);
        // An empty hook is set again so that later dialogs are not answered by this one.
        SetEmuDialogHook({});
        // ReadTable after the restart runs with the administrator password 30 again.
        f.ecr.setPassword(30);
    } else {
        QCOMPARE(f.ecr.RebootKKT(), 0);
    }
    // Either path clears the loader flag, and table reads answer 0 again.
    QVERIFY(!f.device->State().service.loader);
    QCOMPARE(f.ecr.ReadTable(), 0);
}

// FE E2 moves a clock that is behind the last document up to it, and
// leaves one that is ahead.
void TstEmuExtService::clockMovesUpToLastDocument()
{
    TEmuFixture f;
    // A fixed driver clock keeps now the same in every step, so the offsets below compare exactly.
    SetDriverClock([] { return QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)); });
    f.device->ApplyPreset(TEmuPreset::FsRegisteredWithDocuments);
    // last is in the same milliseconds as now plus the clock offset, as the comparison after FE E2
    // shows.
    const qint64 last = f.device->FiscalStorage().archive.constLast().time;
    const qint64 now = DriverNow().toMSecsSinceEpoch();
    // The device clock reads now + offset, so this sets it three days (3 × 86400000 ms) behind the
    // last document.
    f.device->Modify([&](TEmuState &s) { s.clockOffsetMs = last - now - 3 * 86400000LL; });
    QCOMPARE(Raw(f.ecr, "FE E2 " + kAccess), 0);
    // After FE E2, the device clock equals the last document's time exactly.
    QCOMPARE(now + f.device->State().clockOffsetMs, last);
    QCOMPARE(f.ecr.ECRInput(), QStringLiteral("FE E2 ** ** ** **"));
    // Here the clock is one minute (60000 ms) ahead of the last document. FE E2 answers 0 but
    // leaves the offset unchanged.
    f.device->Modify([&](TEmuState &s) { s.clockOffsetMs = last - now + 60000; });
    QCOMPARE(Raw(f.ecr, "FE E2 " + kAccess), 0);
    QCOMPARE(f.device->State().clockOffsetMs, last - now + 60000);
}

// The settings survive saving; the loader does not; a saved value out of
// range is damage.
void TstEmuExtService::settingsSaved()
{
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset::Registered);
    // The 100 Mbit setting goes through the command and the other fields through Modify. FE ED
    // then puts the device in its loader before the state is saved.
    QCOMPARE(Raw(f.ecr, QStringLiteral("FE 0E 01 01 00 00")), 0);
    f.device->Modify([](TEmuState &s) {
        emu::SetServicePassword(s, 4711);
        s.service.boardVersion = QStringLiteral("2.0");
        s.fs.osuStatus = 255;
    });
    QCOMPARE(Raw(f.ecr, QStringLiteral("FE ED 00 00 00 00")), 0);
    // A second device loads the serialized state, so the checks below read only what was saved.
    TEmuDevice copy({2, 6}, {});
    QVERIFY(copy.Deserialize(f.device->Serialize()));
    const TEmuState saved = copy.State();
    QVERIFY(saved.service.ethernet100);
    QCOMPARE(saved.service.boardVersion, QStringLiteral("2.0"));
    QCOMPARE(saved.fs.osuStatus, 255);
    // The password is checked through ServicePasswordMatches rather than read back.
    QVERIFY(emu::ServicePasswordMatches(saved, 4711));
    // The loader flag is not restored, so a loaded copy starts outside the loader.
    QVERIFY(!saved.service.loader);
    QByteArray damaged = f.device->Serialize();
    QVERIFY(damaged.contains("\"osuStatus\":255"));
    // 255 round-trips, but 256 makes Deserialize fail, so the whole saved state is rejected.
    damaged.replace("\"osuStatus\":255", "\"osuStatus\":256");
    QVERIFY(!copy.Deserialize(damaged));
}

QTEST_MAIN(TstEmuExtService)
#include "tst_emuextservice.moc"
