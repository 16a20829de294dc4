// The wizard's driver routines against a scripted device behind the recording backend.

#include "DriverClock.h"
#include "EmuWorld.h"
#include "Errors.h"
#include "WizardFixture.h"
#include "untWizardDriver.h"

#include <QtTest>

using namespace Pelvane;

// Each slot builds its own fixture, so no driver or log state carries from one slot to the next
// except what a slot leaves in the global backend factory or sleep hook.
class TestWizardDriver : public QObject {
    Q_OBJECT

private:
    // A fixture with the wizard's driver created and the log emptied.
    static std::unique_ptr<TWizardFixture> Connected()
    {
        // The fixture comes first so that the recording backend is in place before CreateDriver
        // runs.
        auto fixture = std::make_unique<TWizardFixture>();
        CreateDriver();
        // Creating the driver writes "set OFDExchangeSuspended=true", as createDriver shows.
        // Clearing here leaves each summary with only the calls of the test itself.
        fixture->Log->Clear();
        return fixture;
    }

    // Gives the message of an Exception raised by action, or an empty QString when action returns
    // normally. Exceptions of any other type are not caught and reach the test framework.
    static QString ErrorOf(const std::function<void()> &action)
    {
        try {
            action();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QString();
    }

private slots:
    void createDriver()
    {
        TWizardFixture fixture;
        CreateDriver();
        // The second CreateDriver keeps the same driver object, yet the expected summary holds the
        // suspension write twice, so every call writes it again.
        TZentor *first = DriverOrNull();
        CreateDriver();
        QCOMPARE(DriverOrNull(), first);
        QCOMPARE(fixture.Summary(),
                 QStringList({"set OFDExchangeSuspended=true", "set OFDExchangeSuspended=true"}));
        FreeDriver();
        QVERIFY(!DriverOrNull());

        // An empty factory leaves CreateDriver without a backend. It must throw EOleError and
        // create no driver. The saved factory is put back so that later slots get the recording
        // backend again.
        const ZentorBackendFactory saved = SetZentorBackendFactory({});
        QVERIFY_THROWS_EXCEPTION(EOleError, CreateDriver());
        QVERIFY(!DriverOrNull());
        SetZentorBackendFactory(saved);
    }

    void writeTableInt_data()
    {
        // Text fields take the number quoted and numeric fields take it bare. Zero is covered so
        // that it is not written as an empty value.
        QTest::addColumn<bool>("stringField");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("text field, zero") << true << 0 << "W 17.1.17=\"0\"";
        QTest::newRow("text field, negative") << true << -5 << "W 17.1.17=\"-5\"";
        QTest::newRow("number field") << false << -5 << "W 17.1.17=-5";
    }

    void writeTableInt()
    {
        QFETCH(bool, stringField);
        QFETCH(int, value);
        QFETCH(QString, written);
        auto fixture = Connected();
        if (stringField)
            fixture->Device->StringFields.insert({17, 17});
        WriteTableInt(17, 1, 17, value);
        QCOMPARE(fixture->Summary(), QStringList{written});
    }

    void logicalTables_data()
    {
        QTest::addColumn<int>("logical");
        QTest::addColumn<int>("modelParam");
        QTest::addColumn<int>("deviceTable");
        // Logical tables 18, 19 and 24 are redirected through model parameters 72, 73 and 75. For
        // example, logical 19 with parameter 73 set to 9 must read "R 9.1.2".
        QTest::newRow("18 by parameter 72") << 18 << 72 << 14;
        QTest::newRow("19 by parameter 73") << 19 << 73 << 9;
        QTest::newRow("24 by parameter 75") << 24 << 75 << 12;
        QTest::newRow("others unchanged") << 17 << 0 << 17;
    }

    void logicalTables()
    {
        QFETCH(int, logical);
        QFETCH(int, modelParam);
        QFETCH(int, deviceTable);
        auto fixture = Connected();
        // A modelParam of 0 sets no parameter, so logical 17 must stay table 17.
        if (modelParam)
            fixture->Device->ModelParams[modelParam] = deviceTable;
        fixture->Device->Cells[QStringLiteral("%1.1.2").arg(deviceTable)] = 42;
        QCOMPARE(ReadTableInt(logical, 1, 2), 42);
        // The summary must hold one read, and only at the mapped device table.
        QCOMPARE(fixture->Summary(), QStringList{QStringLiteral("R %1.1.2").arg(deviceTable)});
    }

    void missingCells_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("error");
        // Code 93 is the only code that the Def readers turn into a default. Any other code raises
        // the formatted error.
        QTest::newRow("no such cell reads empty") << 93 << "";
        QTest::newRow("other failures raise") << 2 << "Ошибка 2, описание 2";
    }

    void missingCells()
    {
        QFETCH(int, code);
        QFETCH(QString, error);
        auto fixture = Connected();
        fixture->Device->Always(Method::ReadTable, code);
        // The starting values differ from the defaults, so the checks below show that an empty
        // string and a zero were really assigned.
        QString text = QStringLiteral("unchanged");
        int number = -1;
        QCOMPARE(ErrorOf([&] { text = ReadTableStrDef(18, 1, 14); }), error);
        QCOMPARE(ErrorOf([&] { number = ReadTableIntDef(18, 1, 16); }), error);
        if (error.isEmpty()) {
            QCOMPARE(text, QString());
            QCOMPARE(number, 0);
        }
        // ReadTableInt has no default case, so it raises for code 93 as well.
        QCOMPARE(ErrorOf([] { ReadTableInt(18, 1, 16); }), QStringLiteral("Ошибка %1, описание %1").arg(code));
    }

    void ffdSetting_data()
    {
        QTest::addColumn<bool>("flag28");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("written");
        // In the flag-28 layout the setting lives in 10.1.29 and code 1 is written there as 0. The
        // classic layout writes 17.1.17, and for code 2 it also writes 17.1.3.
        QTest::newRow("flag 28, code 1 as 0") << true << 1 << QStringList{"W 10.1.29=0"};
        QTest::newRow("flag 28, code 4") << true << 4 << QStringList{"W 10.1.29=4"};
        QTest::newRow("classic, code 0") << false << 0 << QStringList{"W 17.1.17=0"};
        QTest::newRow("classic, code 2") << false << 2 << QStringList{"W 17.1.17=2", "W 17.1.3=2"};
    }

    void ffdSetting()
    {
        QFETCH(bool, flag28);
        QFETCH(int, code);
        QFETCH(QStringList, written);
        auto fixture = Connected();
        if (flag28)
            fixture->Device->UseFlag28Layout();
        WriteFFDSetting(code);
        QCOMPARE(fixture->Summary(), written);

        // Cleared so that the summary below holds only the read, which comes from 10.1.4 or
        // 17.1.17 depending on the layout.
        fixture->Log->Clear();
        fixture->Device->Cells[flag28 ? "10.1.4" : "17.1.17"] = 3;
        QCOMPARE(ReadFFDSetting(), 3);
        QCOMPARE(fixture->Summary(), QStringList{flag28 ? "R 10.1.4" : "R 17.1.17"});
    }

    void modelQueries()
    {
        auto fixture = Connected();
        fixture->Device->Model = 19;
        QVERIFY(IsModel19());
        QVERIFY(!DeviceModelFlag28());
        fixture->Device->Model = 16;
        fixture->Device->UseFlag28Layout();
        QVERIFY(!IsModel19());
        QVERIFY(DeviceModelFlag28());
        // A failing query of the flag is not reported: the value held decides.
        fixture->Device->ModelParams.remove(28);
        Driver().setModelParamValue(QVariant(false));
        QVERIFY(!ReadModelFlag28());
    }

    void busyLoop_data()
    {
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<int>("always");
        QTest::addColumn<int>("calls");
        QTest::addColumn<QString>("error");
        // Codes 80 (busy) and 75 (not ready) are retried, and each is followed by a pause. Once
        // the script runs out, the next call succeeds: three busy answers give four calls.
        QTest::newRow("busy three times") << QList<int>{80, 80, 80} << 0 << 4 << "";
        QTest::newRow("not ready, then busy") << QList<int>{75, 80} << 0 << 3 << "";
        // Any other code ends the loop after one call, with no pause.
        QTest::newRow("other failure at once") << QList<int>{126} << 0 << 1 << "Ошибка 126, описание 126";
        // Timeout 200 ms: tries at 0, 50, 100, 150 and 200 ms.
        QTest::newRow("stays busy") << QList<int>{} << 80 << 5 << "Ошибка 80, описание 80";
        QTest::newRow("stays not ready") << QList<int>{} << 75 << 5 << "Ошибка 75, описание 75";
    }

    void busyLoop()
    {
        QFETCH(QList<int>, codes);
        QFETCH(int, always);
        QFETCH(int, calls);
        QFETCH(QString, error);
        auto fixture = Connected();
        Driver().setTimeout(200);
        fixture->Device->Script(Method::FNBuildRegistrationReport, codes);
        if (always)
            fixture->Device->Always(Method::FNBuildRegistrationReport, always);
        QList<int> pauses;
        // The hook records each requested pause instead of waiting. It is restored before the
        // checks, because a failing QCOMPARE returns at once and would otherwise leave the hook
        // installed.
        const auto savedSleep = SetDriverSleepHook([&](int ms) { pauses << ms; });
        const QString raised = ErrorOf([] { CallWhileBusy(Method::FNBuildRegistrationReport); });
        SetDriverSleepHook(savedSleep);

        QCOMPARE(raised, error);
        QCOMPARE(fixture->Log->Calls().size(), calls);
        // There is one pause between each pair of calls, so a run of 5 calls gives 4 pauses of
        // BusyRetryPause.
        QCOMPARE(pauses, QList<int>(calls - 1, BusyRetryPause));
    }

    void tags()
    {
        auto fixture = Connected();
        // Only the first tag call answers busy (80). SendTagStr retries it, and the second try
        // succeeds.
        fixture->Device->Script(Method::FNSendTag, {80});
        SendTagStr(1203, QStringLiteral("500100732259"));
        SendTagByte(1057, 4);
        // Strings go out as type 7 and bytes as type 0.
        QCOMPARE(fixture->Summary(), QStringList({"tag 1203=\"500100732259\" type 7 -> 80",
                                                  "tag 1203=\"500100732259\" type 7 -> 0",
                                                  "tag 1057=4 type 0 -> 0"}));
    }

    void emulatedDevice_data()
    {
        QTest::addColumn<TEmuModel>("model");
        QTest::addColumn<int>("fsTable");
        QTest::addColumn<int>("ofdTable");
        QTest::addColumn<bool>("flag28");
        QTest::newRow("classic") << TEmuModel::Classic << 18 << 19 << false;
        QTest::newRow("cash core") << TEmuModel::CashCore << 13 << 14 << true;
    }

    void emulatedDevice()
    {
        QFETCH(TEmuModel, model);
        QFETCH(int, fsTable);
        QFETCH(int, ofdTable);
        QFETCH(bool, flag28);
        // An empty factory, with the emulator installed afterwards, means the driver talks to the
        // in-memory device rather than the recording backend.
        const ZentorBackendFactory saved = SetZentorBackendFactory({});
        auto world = TEmuWorld::CreateInMemory();
        world->Device()->SetModel(model);
        InstallEmulator(world);
        CreateDriver();

        QCOMPARE(DeviceModelFlag28(), flag28);
        // The classic model keeps logical tables 18 and 19 as they are. Cash core maps them to 13
        // and 14 and also reports flag 28.
        QCOMPARE(DeviceTableNumber(18), fsTable);
        QCOMPARE(DeviceTableNumber(19), ofdTable);
        WriteTableStr(18, 1, 7, QStringLiteral("ООО Ромашка"));
        WriteTableInt(18, 1, 21, 3);
        WriteTableInt(19, 1, 2, 7777);
        // Writes given in logical numbers must land in the mapped device tables, and reads must
        // come back through the same mapping.
        QCOMPARE(world->Device()->Cell(fsTable, 1, 7).toString(), QStringLiteral("ООО Ромашка"));
        QCOMPARE(world->Device()->Cell(fsTable, 1, 21).toInt(), 3);
        QCOMPARE(world->Device()->Cell(ofdTable, 1, 2).toInt(), 7777);
        QCOMPARE(ReadTableStr(18, 1, 7), QStringLiteral("ООО Ромашка"));
        QCOMPARE(ReadTableInt(19, 1, 2), 7777);

        // The driver is freed while the emulator's factory is still installed, and only then is
        // the saved factory restored.
        FreeDriver();
        SetZentorBackendFactory(saved);
    }
};

// A GUI-less main is enough, because these slots create no widgets.
QTEST_GUILESS_MAIN(TestWizardDriver)
#include "tst_WizardDriver.moc"
