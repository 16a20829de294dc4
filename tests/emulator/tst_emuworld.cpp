// The emulated control as a whole: catalogue, property bags, endpoints and
// reconnection, scripted results, persistence, the settings dialog hook and
// concurrent instances.

#include "EmuTestSupport.h"
#include "Errors.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

// Each private slot is a separate Qt Test function. The _data slots supply the rows for the slot
// of the same name, which reads them with QFETCH.
class TestEmuWorld : public QObject {
    Q_OBJECT

private slots:
    // Names are compared as the automation layer does, ignoring case.
    void catalogueNamesUnique()
    {
        // Names are stored lower-cased, so two names that differ only in case count as a clash.
        QSet<QString> names;
        auto add = [&names](const QString &name) {
            // The failing name is passed as the message so the report says which one clashed.
            QVERIFY2(!names.contains(name.toLower()), qPrintable(name));
            names.insert(name.toLower());
        };
        for (int i = 0; i < PropCount; ++i)
            add(PropName(Prop(i)));
        for (int i = 0; i < MethodCount; ++i)
            add(MethodName(Method(i)));
        // Every insert must have added a new entry, so the set holds exactly one name per property
        // and per method.
        QCOMPARE(names.size(), PropCount + MethodCount);
    }

    // Every property keeps what was set, with its type, and instances do not
    // share their values.
    void propertyRoundTrip()
    {
        // The second instance is made from the same fixture, so the test can show that values set
        // on one do not reach the other.
        TEmuFixture f;
        auto other = f.NewInstance();
        for (int i = 0; i < PropCount; ++i) {
            const Prop id = Prop(i);
            // Setting Connected connects or disconnects (tst_emulink).
            if (id == Prop::Connected)
                continue;
            const PropInfo &info = PropertyInfo(id);
            QVariant value;
            // Each branch builds a value of the property's declared type that differs from the
            // default, and offsets it by the index so no two properties get the same value.
            switch (info.type) {
            case ZType::Integer: value = 1000 + i; break;
            case ZType::WideString: value = QStringLiteral("Проверка %1").arg(i); break;
            // For booleans the only value sure to differ from the default is its negation.
            case ZType::WordBool: value = !PropDefault(id).toBool(); break;
            case ZType::Currency: value = QVariant::fromValue(Currency::FromRaw(123456 + i)); break;
            case ZType::Double: value = 2.5 + i; break;
            case ZType::DateTime: value = QVariant::fromValue(TDateTime{45000.25 + i}); break;
            case ZType::Variant: value = QStringLiteral("v%1").arg(i); break;
            }
            f.ecr.Backend()->Set(id, value);
            const QVariant back = f.ecr.Backend()->Get(id);
            // The metaType check makes the backend return the stored type itself. A value that
            // only compares equal after conversion, such as an int read back as a string, fails.
            QVERIFY2(back == value && back.metaType() == value.metaType(), qPrintable(PropName(id)));
            // The other instance must still report the default, which shows the values are kept
            // per instance.
            QCOMPARE(other->Backend()->Get(id), PropDefault(id));
        }
    }

    void wrongTypeRaises_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("integer from text") << "TableNumber" << QVariant(QStringLiteral("abc"));
        // One shifted left by 40 is 1099511627776, too large for a 32-bit integer property, so the
        // conversion has to fail rather than truncate.
        QTest::newRow("integer overflow") << "Password" << QVariant(qlonglong(1) << 40);
        QTest::newRow("bool from text") << "Connected" << QVariant(QStringLiteral("maybe"));
        QTest::newRow("double from text") << "BatteryVoltage" << QVariant(QStringLiteral("x"));
    }
    void wrongTypeRaises()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        TEmuFixture f;
        // A value of the wrong type is rejected by raising EOleError, not by storing it or
        // returning a result code.
        QVERIFY_THROWS_EXCEPTION(EOleError, f.ecr.SetPropertyByName(name, value));
    }

    void instancesShareOneDevice()
    {
        TEmuFixture f;
        auto other = f.NewInstance();
        // The row that selects table 1, row 1, field 1 is set on the writer. The reader selects
        // the same cell on its own instance, because these selector properties are per instance.
        f.ecr.setTableNumber(1);
        f.ecr.setRowNumber(1);
        f.ecr.setFieldNumber(1);
        f.ecr.setValueOfFieldInteger(42);
        QCOMPARE(f.ecr.WriteTable(), 0);
        other->setTableNumber(1);
        other->setRowNumber(1);
        other->setFieldNumber(1);
        // The read succeeds through a different instance and returns what the first one wrote, so
        // table data lives on the device and not in the instance.
        QCOMPARE(other->ReadTable(), 0);
        QCOMPARE(other->ValueOfFieldInteger(), 42);
        QCOMPARE(f.ecr.ValueOfFieldInteger(), 42);   // the writer's own value is untouched
    }

    void endpoints_data()
    {
        QTest::addColumn<int>("connectionType");
        QTest::addColumn<int>("com");
        QTest::addColumn<int>("baud");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("code");
        // Columns are connection type, COM number, baud rate, IP address, TCP port and the
        // expected result code. Zero means the fixture's device answers; -1 means nothing is
        // reachable there.
        QTest::newRow("serial default") << 0 << 1 << 6 << "" << 0 << 0;
        QTest::newRow("other port") << 0 << 2 << 6 << "" << 0 << -1;
        QTest::newRow("other baud rate") << 0 << 1 << 3 << "" << 0 << -1;
        // The TCP row passes COM 0 and baud 0 and still succeeds, while the TCP rows with the
        // serial defaults fail. So for TCP only the address and port select the device.
        QTest::newRow("tcp default") << 6 << 0 << 0 << "127.0.0.1" << 7778 << 0;
        QTest::newRow("tcp other port") << 6 << 1 << 6 << "127.0.0.1" << 7779 << -1;
        QTest::newRow("tcp other address") << 6 << 1 << 6 << "127.0.0.2" << 7778 << -1;
        // An unknown connection type fails even though both the serial and the TCP fields match a
        // device.
        QTest::newRow("unknown connection type") << 3 << 1 << 6 << "127.0.0.1" << 7778 << -1;
    }
    // A device that does not answer gives the link error after the timeout;
    // the next call to a reachable endpoint connects by itself.
    void endpoints()
    {
        QFETCH(int, connectionType);
        QFETCH(int, com);
        QFETCH(int, baud);
        QFETCH(QString, address);
        QFETCH(int, port);
        QFETCH(int, code);
        TEmuFixture f;
        f.ecr.setConnectionType(connectionType);
        f.ecr.setComNumber(com);
        f.ecr.setBaudRate(baud);
        f.ecr.setIPAddress(address);
        f.ecr.setTCPPort(port);
        // A short timeout keeps the failing rows fast. The fixture records sleeps, so the wait can
        // be checked without time passing.
        f.ecr.setTimeout(700);
        QCOMPARE(f.ecr.GetShortECRStatus(), code);
        QCOMPARE(f.ecr.ResultCode(), code);
        QCOMPARE(f.ecr.Connected(), code == 0);
        if (code == -1) {
            QCOMPARE(f.ecr.ResultCodeDescription(), QStringLiteral("Нет связи"));
            // A failed link waits exactly once, for the whole timeout, and never reaches the
            // device. So the device's call count for the method stays zero.
            QCOMPARE(f.sleeps, QList<int>{700});
            QCOMPARE(f.device->CallCount(Method::GetShortECRStatus), 0);
        }
        // The instance is pointed back at the default serial endpoint without calling Connect. The
        // next command has to connect on its own, whatever happened before.
        f.ecr.setConnectionType(0);
        f.ecr.setComNumber(1);
        f.ecr.setBaudRate(6);
        QCOMPARE(f.ecr.GetShortECRStatus(), 0);
        QVERIFY(f.ecr.Connected());
    }

    void offlineDeviceReconnects()
    {
        TEmuFixture f;
        QCOMPARE(f.ecr.Connect(), 0);
        QVERIFY(f.ecr.Connected());
        // Taking the device offline makes the next command fail with -1 and drop the connection.
        f.device->SetOnline(false);
        QCOMPARE(f.ecr.GetECRStatus(), -1);
        QVERIFY(!f.ecr.Connected());
        // Once the device is back online, the next command reconnects without an explicit Connect.
        f.device->SetOnline(true);
        QCOMPARE(f.ecr.GetECRStatus(), 0);
        QVERIFY(f.ecr.Connected());
        QCOMPARE(f.ecr.Disconnect(), 0);
        QVERIFY(!f.ecr.Connected());
    }

    void scriptedResults()
    {
        TEmuFixture f;
        // The device returns the scripted codes in order, one per call. After the script runs out
        // it returns 0, which is why five calls are expected from four scripted codes.
        f.device->ScriptResults(Method::PrintStringWithFont, {80, 80, 75, 0});
        f.ecr.setFontType(1);
        f.ecr.setStringForPrinting(QStringLiteral("ТЕКСТ"));
        const QList<int> expected = {80, 80, 75, 0, 0};
        for (int code : expected) {
            QCOMPARE(f.ecr.PrintStringWithFont(), code);
            QCOMPARE(f.ecr.ResultCode(), code);
        }
        // The description follows the last result code, here 0.
        QCOMPARE(f.ecr.ResultCodeDescription(), QStringLiteral("Ошибок нет"));
        // A new script replaces the finished one, so the next call returns 80 and the description
        // changes to the text for that code.
        f.device->ScriptResults(Method::PrintStringWithFont, {80});
        f.ecr.PrintStringWithFont();
        QCOMPARE(f.ecr.ResultCodeDescription(), QStringLiteral("Идет печать предыдущей команды"));
        // Of the six calls only two returned 0: the fourth scripted result and the first
        // unscripted one. The four calls that returned 80 or 75 printed nothing.
        QCOMPARE(f.device->Paper().size(), 2);   // only the calls that ran printed
        // Failing calls still reach the device and are counted, so the count is all six calls.
        QCOMPARE(f.device->CallCount(Method::PrintStringWithFont), 6);
    }

    void unmodelledMethodNotSupported_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("ShowTablesDlg") << "ShowTablesDlg";
    }
    void unmodelledMethodNotSupported()
    {
        QFETCH(QString, method);
        TEmuFixture f;
        // A method the emulator does not model returns 55 instead of raising.
        QCOMPARE(f.ecr.CallMethodByName(method), 55);
        QCOMPARE(f.ecr.ResultCodeDescription(), QStringLiteral("Команда не поддерживается"));
    }

    void stateSurvivesRestart()
    {
        QTemporaryDir dir;
        // The path has a state subfolder that does not yet exist inside the temporary directory,
        // so saving has to create the folder.
        const QString file = dir.filePath(QStringLiteral("state/emulator-state.dat"));
        {
            auto world = TEmuWorld::CreatePersistent(file);
            world->Device()->ApplyPreset(TEmuPreset::ShiftOpen);
            // The second device is added with its own serial endpoint and TCP endpoint and a
            // different model. It must come back from the file with that model.
            world->AddDevice({4, 2}, {QStringLiteral("10.0.0.5"), 7778}, TEmuModel::CashCore);
            TZentor ecr(CreateEmuBackend(world));
            ecr.setTableNumber(1);
            ecr.setRowNumber(1);
            ecr.setFieldNumber(1);
            ecr.setValueOfFieldInteger(7);
            // Writing 7 into table 1, row 1, field 1 is read back after the restart as
            // LogicalNumber.
            QCOMPARE(ecr.WriteTable(), 0);
        }
        using P = QFileDevice;
        // The mask covers every group and other bit plus owner read and write. The comparison
        // requires owner read and write and forbids all group and other access, while owner
        // execute is not checked.
        const auto others = P::ReadGroup | P::WriteGroup | P::ExeGroup | P::ReadOther | P::WriteOther | P::ExeOther;
        // The permissions are checked on the database file derived from the state path, not on the
        // state path itself.
        const QString database = TEmuWorld::DatabaseFileFor(file);
        QCOMPARE(QFile::permissions(database) & (others | P::ReadOwner | P::WriteOwner), P::ReadOwner | P::WriteOwner);
        auto world = TEmuWorld::CreatePersistent(file);
        TZentor ecr(CreateEmuBackend(world));
        QCOMPARE(ecr.GetECRStatus(), 0);
        // Mode 2 and the INN come from the ShiftOpen preset applied before the restart.
        QCOMPARE(ecr.ECRMode(), 2);
        QCOMPARE(ecr.LogicalNumber(), 7);
        QCOMPARE(ecr.INN(), QStringLiteral("7700000009"));
        const auto second = world->FindSerial({4, 2});
        QVERIFY(second);
        QCOMPARE(second->Model(), TEmuModel::CashCore);
        // The second device keeps its own serial number, distinct from the first device's.
        QCOMPARE(second->SerialNumber(), QStringLiteral("0000000000000002"));
    }

    void unreadableStateFileIsKeptAside()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("emulator-state.dat"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Text that is not valid JSON makes loading fail.
        out.write("{not json");
        out.close();
        auto world = TEmuWorld::CreatePersistent(file);
        // After a failed load the world starts over with a single default device whose shift is
        // closed.
        QCOMPARE(world->Devices().size(), std::size_t(1));
        QCOMPARE(world->Device()->State().mode, int(ModeShiftClosed));
        // The unreadable content is moved aside unchanged into a file with a .bad suffix next to
        // the state path.
        QFile bad(file + QStringLiteral(".bad"));
        QVERIFY(bad.open(QIODevice::ReadOnly));
        QCOMPARE(bad.readAll(), QByteArray("{not json"));
        // Applying a preset makes the world save again. A second world opened on the same path
        // reads that fresh file and sees the device registered.
        world->Device()->ApplyPreset(TEmuPreset::Registered);   // the next change writes a fresh file
        QVERIFY(TEmuWorld::CreatePersistent(file)->Device()->State().registered);
    }

    void settingsDialogHook()
    {
        TEmuFixture f;
        // The second device listens on COM 3. The hook below chooses COM 3, so the preset goes to
        // this device and not the fixture's own.
        const auto second = f.world->AddDevice({3, 6}, {QStringLiteral("127.0.0.1"), 7780});
        // The hook stands in for the settings dialog. It gets the dialog data to edit and returns
        // whether the user accepted.
        SetEmuDialogHook([](TEmuDialogData &data) {
            data.comNumber = 3;
            data.password = 29;
            data.applyPreset = true;
            data.preset = TEmuPreset::ShiftOpen;
            return true;
        });
        // After an accepted dialog, the COM number and password are copied onto the instance. The
        // preset is applied to the device that the new COM number selects.
        QCOMPARE(f.ecr.ShowProperties(), 0);
        QCOMPARE(f.ecr.ComNumber(), 3);
        QCOMPARE(f.ecr.Password(), 29);
        QCOMPARE(second->State().mode, int(ModeShiftOpen));
        // The fixture's own device keeps its closed shift because the dialog moved the instance to
        // COM 3.
        QCOMPARE(f.device->State().mode, int(ModeShiftClosed));

        SetEmuDialogHook([](TEmuDialogData &data) {
            data.comNumber = 9;
            return false;   // cancelled
        });
        // A cancelled dialog still returns 0, but none of the edited data is applied.
        QCOMPARE(f.ecr.ShowProperties(), 0);
        QCOMPARE(f.ecr.ComNumber(), 3);
        // The hook is global. Clearing it keeps it from answering ShowProperties in later tests.
        SetEmuDialogHook(nullptr);
    }

    // Instances on several threads share the device; every call runs whole
    // under its lock.
    void concurrentInstances()
    {
        TEmuFixture f;
        constexpr int kThreads = 3, kCalls = 100;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&f, t]() {
                // Each thread makes its own instance, and all of them talk to the fixture's single
                // device.
                auto ecr = f.NewInstance();
                ecr->setStringForPrinting(QStringLiteral("ПОТОК %1").arg(t));
                for (int i = 0; i < kCalls; ++i) {
                    ecr->PrintString();
                    ecr->GetECRStatus();
                }
            });
        for (auto &thread : threads)
            thread.join();
        // Every PrintString adds one paper line and every status call is counted. Totals of
        // exactly three times one hundred show that no call was lost or merged under contention.
        QCOMPARE(f.device->Paper().size(), kThreads * kCalls);
        QCOMPARE(f.device->CallCount(Method::GetECRStatus), kThreads * kCalls);
    }
};

QTEST_GUILESS_MAIN(TestEmuWorld)
#include "tst_emuworld.moc"
