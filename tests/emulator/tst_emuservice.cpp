// The service functions of the emulated device: clock, point position,
// service centre password, resets, drawer, authorisation key, and the fiscal
// memory with its control tape and the tax inspector's password.

#include "EmuDispatch.h"
#include "EmuReceipts.h"
#include "EmuRegisters.h"
#include "EmuSchema.h"
#include "EmuTestSupport.h"

#include <QTest>

namespace {

// Tests of the emulated device's service commands, fiscal memory and control tape. Each test sets
// inputs on the control instance f.ecr, calls a command, and compares the returned code. It then
// checks the result in the emulated device's state, on its printed paper, or in its serialized
// bytes. kNow pins the driver clock to 5 March 2026, after all three shifts that SeedShifts
// writes, so that date checks do not depend on the real date.
const QDateTime kNow(QDate(2026, 3, 5), QTime(10, 0, 0));

// Counts days from 30 December 1899, the zero of TDateTime, and stores the count as the whole
// part; for example, 31 December 1899 becomes 1.0.
TDateTime Day(const QDate &date) { return TDateTime{double(QDate(1899, 12, 30).daysTo(date))}; }

QDate DeviceDate(TEmuFixture &f)
{
    // The device keeps its clock as an offset from the driver clock, so a confirmed date change
    // shows up only through clockOffsetMs.
    return DriverNow().addMSecs(f.device->State().clockOffsetMs).date();
}

// Keeps the printed lines in order so that a test can join them and search or count report text.
QStringList PaperTexts(const TEmuDevice &device)
{
    QStringList texts;
    for (const TEmuPaperLine &line : device.Paper())
        texts << line.text;
    return texts;
}

// A fiscal memory device, fiscalized with inspector password 0, holding
// three shifts: 1 on 1 March, 2 on 2 March, 3 on 4 March.
void SeedShifts(TEmuFixture &f)
{
    // The Registered preset's fiscalization record stays, but the Modify call below replaces
    // fm.shifts outright.
    f.device->SetModel(TEmuModel::FiscalMemory);
    f.device->ApplyPreset(TEmuPreset::Registered);
    f.device->Modify([](TEmuState &s) {
        // Each shift closes at 21:00 on its day of March; 3 March has no shift, which the "dates,
        // gap day" row depends on.
        const auto at = [](int day) { return QDateTime(QDate(2026, 3, day), QTime(21, 0)).toMSecsSinceEpoch(); };
        // The four total columns sum to 7000000, 70000, 30000 and 40000 across the three shifts,
        // which shortReportSumsAndActivation expects.
        s.fm.shifts = {{1, at(1), {1000000, 20000, 30000, 0}},
                       {2, at(2), {2000000, 0, 0, 40000}},
                       {3, at(4), {4000000, 50000, 0, 0}}};
        // This keeps the session counter equal to the last seeded shift number.
        s.sessionNumber = 3;
    });
}

} // namespace

class TestEmuService : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before every test function and every data row, so each fixture starts at
    // kNow.
    void init() { SetDriverClock([] { return kNow; }); }

    // The date waits for its confirmation; only the same date confirms it.
    void clockNeedsConfirmedDate()
    {
        TEmuFixture f;
        const QDate next(2026, 4, 1);
        f.ecr.setDate(Day(next));
        // SetDate succeeds, but the two DeviceDate checks that follow show the clock does not move
        // until a matching confirmation.
        QCOMPARE(f.ecr.SetDate(), 0);
        QCOMPARE(DeviceDate(f), kNow.date());
        f.ecr.setDate(Day(next.addDays(1)));
        // A confirmation with a different date is refused with 51, and the pending date is left in
        // place for the next try.
        QCOMPARE(f.ecr.ConfirmDate(), 51);
        QCOMPARE(DeviceDate(f), kNow.date());
        f.ecr.setDate(Day(next));
        QCOMPARE(f.ecr.ConfirmDate(), 0);
        QCOMPARE(DeviceDate(f), next);
        // Confirmed once: a second confirmation has nothing to confirm.
        QCOMPARE(f.ecr.ConfirmDate(), 51);

        f.device->ApplyPreset(TEmuPreset::ShiftOpen);
        // Once a shift is open, setting the date is refused with 115.
        QCOMPARE(f.ecr.SetDate(), 115);
    }

    void pointPosition()
    {
        TEmuFixture f;
        f.ecr.setPointPosition(false);
        QCOMPARE(f.ecr.SetPointPosition(), 0);
        f.ecr.setPointPosition(true);
        // The local value is set to true first, so reading false back proves it came from the
        // device.
        QCOMPARE(f.ecr.GetECRStatus(), 0);
        QCOMPARE(f.ecr.PointPosition(), false);
        // Kept in the saved state.
        TEmuDevice copy({2, 6}, {});
        QVERIFY(copy.Deserialize(f.device->Serialize()));
        QCOMPARE(copy.State().service.pointPosition, false);

        // Under an open shift, SetPointPosition is refused with 115.
        f.device->ApplyPreset(TEmuPreset::ShiftOpen);
        f.ecr.setPointPosition(true);
        QCOMPARE(f.ecr.SetPointPosition(), 115);
        QCOMPARE(f.device->State().service.pointPosition, true);
    }

    void serviceCentrePassword_data()
    {
        QTest::addColumn<int>("old");
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("code");
        QTest::newRow("factory password") << 0 << 12345678 << 0;
        QTest::newRow("wrong password") << 1 << 12345678 << 79;
        // Eight digits is the largest value accepted; the nine-digit row and the negative row both
        // get 51.
        QTest::newRow("largest") << 0 << 99999999 << 0;
        QTest::newRow("too long") << 0 << 100000000 << 51;
        QTest::newRow("negative") << 0 << -1 << 51;
    }
    void serviceCentrePassword()
    {
        QFETCH(int, old);
        QFETCH(int, next);
        QFETCH(int, code);
        TEmuFixture f;
        f.ecr.setSCPassword(old);
        f.ecr.setNewSCPassword(next);
        QCOMPARE(f.ecr.SetSCPassword(), code);
        // The new password replaces the old one only on success.
        const int current = code == 0 ? next : 0;
        const int other = code == 0 ? 0 : next;
        // Setting the new password to current makes the follow-up calls rewrite the same value, so
        // they test only authentication.
        f.ecr.setNewSCPassword(current);
        f.ecr.setSCPassword(other);
        QCOMPARE(f.ecr.SetSCPassword(), 79);
        f.ecr.setSCPassword(current);
        QCOMPARE(f.ecr.SetSCPassword(), 0);
        // Only a salted hash is saved.
        if (code == 0)
            QVERIFY(!f.device->Serialize().contains(QByteArray::number(next)));
    }

    // The technological reset restores every table but the fiscal storage's;
    // the general clearing only on a device that is not registered.
    void resets()
    {
        TEmuFixture f;
        // Cell (1,1,2) is changed so that the reset can be seen restoring the factory value, read
        // from a fresh device on the next line.
        f.device->SetCell(1, 1, 2, qlonglong(0));
        const QVariant factory = TEmuDevice({3, 6}, {}).Cell(1, 1, 2);
        // The fiscal storage table's INN is written so the test can check that the technological
        // reset leaves it alone.
        f.device->SetCell(emu::kFsTable, 1, emu::kFsInnField, QStringLiteral("7700000009"));
        f.device->Modify([](TEmuState &s) {
            s.cashRegisters[emu::kCashInDrawer] = 50000;
            s.operationRegisters[emu::kOpReceiptCount] = 3;
        });
        // Registers and printed paper are filled before the reset so that the test can see them
        // emptied.
        f.ecr.setStringForPrinting(QStringLiteral("X"));
        QCOMPARE(f.ecr.PrintString(), 0);
        QVERIFY(!f.device->Paper().isEmpty());
        QCOMPARE(f.ecr.ResetSettings(), 0);
        TEmuState s = f.device->State();
        QCOMPARE(f.device->Cell(1, 1, 2), factory);
        QCOMPARE(f.device->Cell(emu::kFsTable, 1, emu::kFsInnField).toString(), QStringLiteral("7700000009"));
        QVERIFY(s.cashRegisters.isEmpty() && s.operationRegisters.isEmpty() && f.device->Paper().isEmpty());

        f.device->Modify([](TEmuState &s) { s.cashRegisters[emu::kCashInDrawer] = 50000; });
        // On a device that is not registered, the general clearing empties the cash registers.
        QCOMPARE(f.ecr.ResetSummary(), 0);
        QVERIFY(f.device->State().cashRegisters.isEmpty());

        f.device->ApplyPreset(TEmuPreset::Registered);
        f.device->Modify([](TEmuState &s) { s.cashRegisters[emu::kCashInDrawer] = 50000; });
        // Once registered, the general clearing is refused with 115 and the drawer cash stays at
        // 50000.
        QCOMPARE(f.ecr.ResetSummary(), 115);
        QCOMPARE(f.device->State().cashRegisters.value(emu::kCashInDrawer), 50000);

        f.device->ApplyPreset(TEmuPreset::ShiftOpen);
        f.device->SetCell(1, 1, 2, qlonglong(0));
        // With a shift open, both resets are refused and the changed cell keeps its 0.
        QCOMPARE(f.ecr.ResetSettings(), 115);
        QCOMPARE(f.ecr.ResetSummary(), 115);
        QCOMPARE(f.device->Cell(1, 1, 2).toLongLong(), 0);
        // InitEEPROM returns 55 on this device.
        QCOMPARE(f.ecr.InitEEPROM(), 55);
    }

    void drawer_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("code");
        QTest::newRow("first") << 0 << 0;
        QTest::newRow("second") << 1 << 0;
        // Only drawers 0 and 1 are accepted; numbers 2 and -1 get 51.
        QTest::newRow("third") << 2 << 51;
        QTest::newRow("negative") << -1 << 51;
    }
    void drawer()
    {
        QFETCH(int, number);
        QFETCH(int, code);
        TEmuFixture f;
        f.ecr.setDrawerNumber(number);
        QCOMPARE(f.ecr.OpenDrawer(), code);
        // IsDrawerOpen is refreshed only by GetECRStatus; the drawer reads open only when
        // OpenDrawer succeeded.
        QCOMPARE(f.ecr.GetECRStatus(), 0);
        QCOMPARE(f.ecr.IsDrawerOpen(), code == 0);
        // CloseDrawer acts on the device side, like a physical close, and the next status read
        // shows it.
        f.device->CloseDrawer();
        QCOMPARE(f.ecr.GetECRStatus(), 0);
        QCOMPARE(f.ecr.IsDrawerOpen(), false);
    }

    void authKey()
    {
        TEmuFixture f;
        const QString key = QStringLiteral("00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF");
        const QString other = QStringLiteral("0102030405060708090a0b0c0d0e0f10");
        // Strips spaces, decodes the hex, and compares the bytes with the stored secret through
        // SecretMatches, because the state holds no plain key.
        const auto matches = [&f](const QString &text) {
            // A copy is made because QString::remove changes the string it is called on.
            QString hex = text;
            return emu::SecretMatches(f.device->State().service.authKey,
                                      QByteArray::fromHex(hex.remove(QLatin1Char(' ')).toLatin1()));
        };
        f.ecr.setAuthKey(key);
        // RewriteAuthKey needs an existing key: with none stored it returns 115 and stores
        // nothing.
        QCOMPARE(f.ecr.RewriteAuthKey(), 115);
        QVERIFY(!f.device->State().service.authKey.IsSet());
        QCOMPARE(f.ecr.WriteAuthKey(), 0);
        QVERIFY(matches(key));
        // A key can be written only once; replacing it goes through RewriteAuthKey.
        QCOMPARE(f.ecr.WriteAuthKey(), 115);
        // Malformed keys change nothing.
        for (const QString &bad : {QStringLiteral("0011"), other + QStringLiteral("11"),
                                   QStringLiteral("zz02030405060708090a0b0c0d0e0f10"), QString()}) {
            f.ecr.setAuthKey(bad);
            QCOMPARE(f.ecr.RewriteAuthKey(), 51);
            QVERIFY(matches(key));
        }
        f.ecr.setAuthKey(other);
        QCOMPARE(f.ecr.RewriteAuthKey(), 0);
        QVERIFY(matches(other) && !matches(key));
        // The saved bytes are lowercased so that the hex text of the key is found in either letter
        // case.
        QVERIFY(!f.device->Serialize().toLower().contains(other.toLatin1()));
        TEmuDevice copy({2, 6}, {});
        QVERIFY(copy.Deserialize(f.device->Serialize()));
        // The stored secret round-trips through Serialize and Deserialize unchanged.
        QCOMPARE(copy.State().service.authKey, f.device->State().service.authKey);
        QCOMPARE(f.ecr.ResetAuthKey(), 0);
        QVERIFY(!f.device->State().service.authKey.IsSet());
        QCOMPARE(f.ecr.RewriteAuthKey(), 115);
    }

    // Every input is checked before anything is written.
    void fiscalizationInput_data()
    {
        QTest::addColumn<int>("password");
        QTest::addColumn<QString>("rnm");
        QTest::addColumn<QString>("inn");
        QTest::addColumn<int>("code");
        QTest::newRow("valid") << 12345 << "0000000001" << "7700000009" << 0;
        QTest::newRow("12-digit INN") << 0 << "1234567890" << "500100732259" << 0;
        // This INN differs from the valid one only in its last digit, so the row checks the check
        // digit.
        QTest::newRow("INN check digit") << 0 << "1" << "7700000008" << 51;
        QTest::newRow("INN letters") << 0 << "1" << "77000000a9" << 51;
        // An RNM that is all zeros is refused even though its length is allowed.
        QTest::newRow("RNM zero") << 0 << "0000" << "7700000009" << 51;
        QTest::newRow("RNM too long") << 0 << "12345678901234567" << "7700000009" << 51;
        QTest::newRow("password too long") << 100000000 << "1" << "7700000009" << 51;
        QTest::newRow("password negative") << -5 << "1" << "7700000009" << 51;
    }
    void fiscalizationInput()
    {
        QFETCH(int, password);
        QFETCH(QString, rnm);
        QFETCH(QString, inn);
        QFETCH(int, code);
        TEmuFixture f;
        f.device->SetModel(TEmuModel::FiscalMemory);
        // Password 0 authenticates the first fiscalization on a fresh fiscal-memory device.
        f.ecr.setPassword(0);
        f.ecr.setNewPasswordTI(password);
        f.ecr.setRNM(rnm);
        f.ecr.setINN(inn);
        QCOMPARE(f.ecr.Fiscalization(), code);
        const TEmuState s = f.device->State();
        // On any refusal the device writes no fiscalization record, stays unregistered and prints
        // nothing.
        QCOMPARE(s.fm.fiscalizations.size(), code == 0 ? 1 : 0);
        QCOMPARE(s.registered, code == 0);
        QCOMPARE(f.device->Paper().isEmpty(), code != 0);
        if (code == 0) {
            QCOMPARE(f.ecr.RegistrationNumber(), 1);
            // One fiscalization leaves 11 free, so the device holds 12 in all.
            QCOMPARE(f.ecr.FreeRegistration(), 11);
            QCOMPARE(s.fm.fiscalizations[0].taxPassword, password);
            QCOMPARE(s.fm.fiscalizations[0].inn, inn);
        }
    }

    void fiscalizationsAndParameters()
    {
        TEmuFixture f;
        f.device->SetModel(TEmuModel::FiscalMemory);
        // The session number is set here so that it can be read back from a fiscalization record
        // below.
        f.device->Modify([](TEmuState &s) { s.sessionNumber = 4; });
        f.ecr.setRNM(QStringLiteral("1"));
        f.ecr.setINN(QStringLiteral("7700000009"));
        for (int i = 1; i <= 12; ++i) {
            f.ecr.setPassword(i - 1);        // the password the previous one set
            f.ecr.setNewPasswordTI(i);
            // Each fiscalization frees one fewer slot; for example, i = 3 uses password 2, sets 3,
            // and leaves 9 free.
            QCOMPARE(f.ecr.Fiscalization(), 0);
            QCOMPARE(f.ecr.FreeRegistration(), 12 - i);
        }
        f.ecr.setPassword(12);
        // A thirteenth fiscalization is refused with 115 and the count stays at 12.
        QCOMPARE(f.ecr.Fiscalization(), 115);
        QCOMPARE(f.device->State().fm.fiscalizations.size(), 12);

        f.ecr.setRegistrationNumber(3);
        QCOMPARE(f.ecr.GetFiscalizationParameters(), 0);
        // Record 3 returns the inspector password it set (3), the session number 4 and the date of
        // kNow.
        QCOMPARE(f.ecr.NewPasswordTI(), 3);
        QCOMPARE(f.ecr.RNM(), QStringLiteral("1"));
        QCOMPARE(f.ecr.INN(), QStringLiteral("7700000009"));
        QCOMPARE(f.ecr.SessionNumber(), 4);
        QCOMPARE(f.ecr.Date(), Day(kNow.date()));
        // Record numbers outside 1..12 get 51.
        for (int number : {0, 13}) {
            f.ecr.setRegistrationNumber(number);
            QCOMPARE(f.ecr.GetFiscalizationParameters(), 51);
        }
        QCOMPARE(f.ecr.GetECRStatus(), 0);
        QCOMPARE(f.ecr.RegistrationNumber(), 12);
        QCOMPARE(f.ecr.FreeRegistration(), 0);
        QCOMPARE(f.ecr.EKLZIsPresent(), true);
    }

    // A wrong inspector password locks the fiscal commands until the right
    // one comes; the control instance remembers the one accepted.
    void taxPasswordLock()
    {
        TEmuFixture f;
        f.device->SetModel(TEmuModel::FiscalMemory);
        f.device->ApplyPreset(TEmuPreset::Registered);
        QCOMPARE(f.ecr.EnteredTaxPassword(), -1);
        f.ecr.setPassword(7);
        // A wrong inspector password gives 79 and is not remembered.
        QCOMPARE(f.ecr.GetRangeDatesAndSessions(), 79);
        QCOMPARE(f.ecr.EnteredTaxPassword(), -1);
        f.ecr.setPassword(30);
        QCOMPARE(f.ecr.GetECRStatus(), 0);
        // After the wrong password, status reports the lock, and the next line shows OpenSession
        // refused with the mode unchanged.
        QCOMPARE(f.ecr.IsBlockedByWrongTaxPassword(), true);
        QCOMPARE(f.ecr.OpenSession(), 115);
        QCOMPARE(f.device->State().mode, int(ModeShiftClosed));

        f.ecr.setPassword(0);
        // The command itself is refused because no report is printing, yet the password is still
        // accepted and lifts the lock. The password check therefore comes before the command's own
        // check.
        QCOMPARE(f.ecr.InterruptFullReport(), 115);   // no full report prints
        QCOMPARE(f.ecr.EnteredTaxPassword(), 0);
        f.ecr.setPassword(30);
        QCOMPARE(f.ecr.OpenSession(), 0);
        QCOMPARE(f.ecr.GetECRStatus(), 0);
        QCOMPARE(f.ecr.IsBlockedByWrongTaxPassword(), false);
        // Each instance has its own; a disconnect forgets it.
        QCOMPARE(f.NewInstance()->EnteredTaxPassword(), -1);
        QCOMPARE(f.ecr.Disconnect(), 0);
        QCOMPARE(f.ecr.EnteredTaxPassword(), -1);
    }

    // Models with a fiscal storage have no inspector commands; and no lock.
    void fiscalStorageModelsRefuse()
    {
        TEmuFixture f;
        f.ecr.setPassword(0);
        // On the fixture's default model, each of these ten methods, called through the backend,
        // returns 55.
        for (Method m : {Method::Fiscalization, Method::GetFiscalizationParameters, Method::GetRangeDatesAndSessions,
                         Method::FiscalReportForDatesRange, Method::FiscalReportForSessionRange,
                         Method::InterruptFullReport, Method::PrintOperationalTaxReport,
                         Method::GetShortReportInDatesRange, Method::GetShortReportInSessionRange,
                         Method::ReadEKLZActivizationParams})
            QCOMPARE(f.ecr.Backend()->Call(m), 55);
        // The refused calls neither record password 0 nor set the block flag.
        QCOMPARE(f.ecr.EnteredTaxPassword(), -1);
        QCOMPARE(f.device->State().service.taxPasswordBlocked, false);
    }

    // A Z report on a fiscalized device writes its shift with the day's totals.
    void zReportWritesShift()
    {
        TEmuFixture f;
        f.device->SetModel(TEmuModel::FiscalMemory);
        f.device->ApplyPreset(TEmuPreset::Registered);
        // The test sets the counters that are not cleared; the first Z report stores them as shift
        // 1's totals.
        f.device->Modify([](TEmuState &s) { s.nonClearable = {150000, 20000, 30000, 0}; });
        f.ecr.setPassword(30);
        QCOMPARE(f.ecr.OpenSession(), 0);
        QCOMPARE(f.ecr.PrintReportWithCleaning(), 0);
        f.device->Modify([](TEmuState &s) { s.nonClearable[0] += 10000; });
        QCOMPARE(f.ecr.OpenSession(), 0);
        QCOMPARE(f.ecr.PrintReportWithCleaning(), 0);
        const QList<TEmuFmShift> shifts = f.device->State().fm.shifts;
        QCOMPARE(shifts.size(), 2);
        QCOMPARE(shifts[0].number, 1);
        // The second and third values appear swapped compared with nonClearable, so stored totals
        // use a different order.
        QCOMPARE(shifts[0].totals, (std::array<qint64, 4>{150000, 30000, 20000, 0}));
        // Shift 2 holds only the growth since the previous Z report: 160000 - 150000 = 10000.
        QCOMPARE(shifts[1].totals, (std::array<qint64, 4>{10000, 0, 0, 0}));
        f.ecr.setPassword(0);
        // Password 0 is the inspector password of the Registered preset's fiscalization.
        QCOMPARE(f.ecr.GetRangeDatesAndSessions(), 0);
        QCOMPARE(f.ecr.FirstSessionNumber(), 1);
        QCOMPARE(f.ecr.LastSessionNumber(), 2);
        QCOMPARE(f.ecr.LastSessionDate(), Day(kNow.date()));
    }

    void reportsOverRange_data()
    {
        QTest::addColumn<bool>("byDates");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("firstShift");
        QTest::addColumn<int>("lastShift");
        QTest::addColumn<qint64>("sales");
        // Dates are days of March.
        QTest::newRow("dates, all") << true << 1 << 31 << 0 << 1 << 3 << qint64(7000000);
        // Days 3 and 4 hold only shift 3 (4 March), whose sales are 4000000.
        QTest::newRow("dates, gap day") << true << 3 << 4 << 0 << 3 << 3 << qint64(4000000);
        QTest::newRow("dates, nothing") << true << 5 << 9 << 51 << 0 << 0 << qint64(0);
        QTest::newRow("dates, reversed") << true << 4 << 1 << 51 << 0 << 0 << qint64(0);
        QTest::newRow("shifts, two") << false << 1 << 2 << 0 << 1 << 2 << qint64(3000000);
        // A session range that runs past the last shift is cut to shift 3.
        QTest::newRow("shifts, beyond") << false << 3 << 9 << 0 << 3 << 3 << qint64(4000000);
        // A range with no shift in it, or one that is reversed, gets 51.
        QTest::newRow("shifts, nothing") << false << 4 << 9 << 51 << 0 << 0 << qint64(0);
        QTest::newRow("shifts, reversed") << false << 2 << 1 << 51 << 0 << 0 << qint64(0);
    }
    void reportsOverRange()
    {
        QFETCH(bool, byDates);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, code);
        QFETCH(int, firstShift);
        QFETCH(int, lastShift);
        QFETCH(qint64, sales);
        TEmuFixture f;
        SeedShifts(f);
        // Paper left from setup is cleared so that the later emptiness checks see only report
        // output.
        f.device->ClearPaper();
        f.ecr.setPassword(0);
        // first and last serve both as days of March and as session numbers; each call reads only
        // the pair it needs.
        f.ecr.setFirstSessionDate(Day(QDate(2026, 3, first)));
        f.ecr.setLastSessionDate(Day(QDate(2026, 3, last)));
        f.ecr.setFirstSessionNumber(first);
        f.ecr.setLastSessionNumber(last);
        // The short report of the control tape.
        QCOMPARE(byDates ? f.ecr.GetShortReportInDatesRange() : f.ecr.GetShortReportInSessionRange(), code);
        if (code == 0) {
            QCOMPARE(f.ecr.Summ1().raw, sales);
            QCOMPARE(f.ecr.FirstSessionNumber(), firstShift);
            QCOMPARE(f.ecr.LastSessionNumber(), lastShift);
        }
        // The short report returns its sums without printing.
        QVERIFY(f.device->Paper().isEmpty());
        // The long fiscal report prints a line per shift.
        f.ecr.setReportType(true);
        QCOMPARE(byDates ? f.ecr.FiscalReportForDatesRange() : f.ecr.FiscalReportForSessionRange(), code);
        const QString paper = PaperTexts(*f.device).join(QLatin1Char('\n'));
        QCOMPARE(paper.isEmpty(), code != 0);
        if (code == 0) {
            QVERIFY(paper.contains(QStringLiteral("ПОЛНЫЙ ФИСКАЛЬНЫЙ ОТЧЕТ")));
            // One "СМЕНА " line is printed per shift in range; for example, shifts 1..2 give 2.
            QCOMPARE(paper.count(QStringLiteral("СМЕНА ")), lastShift - firstShift + 1);
            QVERIFY(paper.contains(emu::AmountText(sales)));
            QCOMPARE(f.ecr.LastSessionNumber(), lastShift);
        }
    }

    void shortReportSumsAndActivation()
    {
        TEmuFixture f;
        SeedShifts(f);
        f.ecr.setPassword(0);
        f.ecr.setFirstSessionNumber(1);
        f.ecr.setLastSessionNumber(3);
        QCOMPARE(f.ecr.GetShortReportInSessionRange(), 0);
        QCOMPARE(f.ecr.Summ1().raw, 7000000);
        // The second column sums 20000 + 0 + 50000 = 70000 across the three shifts.
        QCOMPARE(f.ecr.Summ2().raw, 70000);
        QCOMPARE(f.ecr.Summ3().raw, 30000);
        QCOMPARE(f.ecr.Summ4().raw, 40000);
        f.ecr.setReportType(false);
        QCOMPARE(f.ecr.FiscalReportForSessionRange(), 0);
        // The short fiscal report (ReportType false) prints no per-shift lines.
        QCOMPARE(PaperTexts(*f.device).join(QLatin1Char('\n')).count(QStringLiteral("СМЕНА ")), 0);
        f.ecr.setRegistrationNumber(1);
        QCOMPARE(f.ecr.ReadEKLZActivizationParams(), 0);
        QCOMPARE(f.ecr.EKLZNumber(), f.device->State().fm.fiscalizations[0].tapeNumber);
        QCOMPARE(f.ecr.EKLZNumber().size(), 10);
        // This returns 0, not the current counter 3, because SeedShifts raised the counter only
        // after the preset's fiscalization.
        QCOMPARE(f.ecr.SessionNumber(), 0);
        f.ecr.setRegistrationNumber(2);
        // Only one fiscalization exists, so record 2 gets 51.
        QCOMPARE(f.ecr.ReadEKLZActivizationParams(), 51);
        f.device->ClearPaper();
        QCOMPARE(f.ecr.PrintOperationalTaxReport(), 0);
        QVERIFY(PaperTexts(*f.device).join(QLatin1Char('\n')).contains(QStringLiteral("ОПЕРАТИВНЫЙ ОТЧЕТ НИ")));
    }

    // The fiscal memory and the service values survive a reload.
    void savedState()
    {
        TEmuFixture f;
        SeedShifts(f);
        // These flags are set so the test can check that values set directly in the state survive
        // the round trip.
        f.device->Modify([](TEmuState &s) { s.service.taxPasswordBlocked = true; s.service.pointPosition = false; });
        TEmuDevice copy({2, 6}, {});
        QVERIFY(copy.Deserialize(f.device->Serialize()));
        const TEmuState s = copy.State();
        QCOMPARE(s.fm.shifts.size(), 3);
        QCOMPARE(s.fm.shifts[2].totals, (std::array<qint64, 4>{4000000, 50000, 0, 0}));
        QCOMPARE(s.fm.fiscalizations.size(), 1);
        QCOMPARE(s.fm.fiscalizations[0].inn, QStringLiteral("7700000009"));
        QVERIFY(s.service.taxPasswordBlocked);
        QVERIFY(!s.service.pointPosition);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestEmuService)
#include "tst_emuservice.moc"
