// The link area of the emulated control: the connection an instance keeps,
// the exchange parameters of the device's interfaces, the driver's waits,
// logical devices and the search on the serial ports.

#include "EmuLink.h"
#include "EmuSchema.h"
#include "EmuTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Registering the model enum as a metatype lets QTest::addColumn and QFETCH carry TEmuModel values
// through the data table's QVariant cells.
Q_DECLARE_METATYPE(TEmuModel)

namespace {

// Stores every exchange property on the instance and then calls SetExchangeParam, so the call
// reads all four values; it returns that call's code. The default TCP port 7778 is the same value
// the device reports as its TCP port before any restart.
int SetExchange(TZentor &ecr, int port, int baud, int timeout, int tcpPort = 7778)
{
    ecr.setTimeout(timeout);
    ecr.setBaudRate(baud);
    ecr.setTCPPort(tcpPort);
    ecr.setPortNumber(port);
    return ecr.SetExchangeParam();
}

// Fills the logical-device properties that AddLD and SetParamLD read. No call is made here, so a
// refusal shows up only in the caller's AddLD or SetParamLD.
void FillLD(TZentor &ecr, const QString &name, int com, int baud, int timeout, const QString &computer)
{
    ecr.setLDName(name);
    ecr.setLDBaudrate(baud);
    ecr.setLDComNumber(com);
    ecr.setLDComputerName(computer);
    ecr.setLDTimeout(timeout);
}

} // namespace

class TestEmuLink : public QObject {
    Q_OBJECT

private slots:
    void exchangeParams_data()
    {
        QTest::addColumn<TEmuModel>("model");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("timeout");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("timeoutBack");
        // Port numbers pick the interface, and baud is a rate index. The timeoutBack column holds
        // what GetExchangeParam returns. Refused rows carry 51 and a timeoutBack of 0 that is
        // never checked.
        QTest::newRow("USB") << TEmuModel::Classic << 2 << 3 << 100 << 0 << 100;
        QTest::newRow("TCP socket") << TEmuModel::Classic << 128 << 6 << 300 << 0 << 300;
        // In 150 ms steps, 1000 reads back as 900 (six steps). In the next row, 60000 is exactly
        // four steps of 15 s and reads back unchanged.
        QTest::newRow("timeout in 150 ms steps") << TEmuModel::Classic << 2 << 5 << 1000 << 0 << 900;
        QTest::newRow("timeout in 15 s steps") << TEmuModel::Classic << 2 << 5 << 60000 << 0 << 60000;
        QTest::newRow("Bluetooth on the cash-core model") << TEmuModel::CashCore << 1 << 2 << 50 << 0 << 50;
        QTest::newRow("WiFi on the cash-core model") << TEmuModel::CashCore << 3 << 9 << 150 << 0 << 150;
        QTest::newRow("no Bluetooth on the classic model") << TEmuModel::Classic << 1 << 2 << 50 << 51 << 0;
        QTest::newRow("only RS-232 on the fiscal memory model") << TEmuModel::FiscalMemory << 2 << 2 << 50 << 51 << 0;
        QTest::newRow("unknown interface") << TEmuModel::CashCore << 4 << 2 << 50 << 51 << 0;
        QTest::newRow("unknown rate") << TEmuModel::Classic << 2 << 10 << 50 << 51 << 0;
        QTest::newRow("timeout too long") << TEmuModel::Classic << 2 << 3 << 105001 << 51 << 0;
        QTest::newRow("negative timeout") << TEmuModel::Classic << 2 << 3 << -1 << 51 << 0;
    }
    // What is set reads back per interface; what the model has not is refused
    // on both calls and changes nothing.
    void exchangeParams()
    {
        QFETCH(TEmuModel, model);
        QFETCH(int, port);
        QFETCH(int, baud);
        QFETCH(int, timeout);
        QFETCH(int, code);
        QFETCH(int, timeoutBack);
        TEmuFixture f;
        f.device->SetModel(model);
        const TEmuLinkState before = f.device->State().link;
        QCOMPARE(f.ecr.Connect(), 0);   // the rate set is not the rate of the link
        QCOMPARE(SetExchange(f.ecr, port, baud, timeout), code);
        // Baud and timeout are overwritten with other values before the read, so matching values
        // afterwards prove that GetExchangeParam filled them.
        f.ecr.setBaudRate(6);
        f.ecr.setTimeout(150);
        f.ecr.setPortNumber(port);
        const int read = f.ecr.GetExchangeParam();
        if (code != 0) {
            QCOMPARE(f.device->State().link.ports, before.ports);
            // After a refused set, the read still succeeds for an interface the model has and
            // fails with 51 otherwise. For example, Bluetooth on the classic model gives 51, while
            // an unknown rate on the classic model's port 2 reads 0 if that model lists port 2.
            QCOMPARE(read, ModelInterfaceKnown(model, port) ? 0 : 51);
            return;
        }
        QCOMPARE(read, 0);
        QCOMPARE(f.ecr.BaudRate(), baud);
        QCOMPARE(f.ecr.Timeout(), timeoutBack);
        QCOMPARE(f.device->SerialPoint(), TEmuSerialPoint());   // only RS-232 moves the serial endpoint
    }

    // RS-232 moves to the new rate: the device answers only there; the
    // instance that set it follows the device.
    void rs232MovesToNewRate()
    {
        TEmuFixture f;
        QCOMPARE(f.ecr.Connect(), 0);
        // Port 0 with rate index 4 moves the serial endpoint to COM1 at index 4, yet the instance
        // that made the change stays connected.
        QCOMPARE(SetExchange(f.ecr, 0, 4, 300), 0);
        QCOMPARE(f.device->SerialPoint(), (TEmuSerialPoint{1, 4}));
        QVERIFY(f.ecr.Connected());
        QCOMPARE(f.ecr.GetShortECRStatus(), 0);
        // The port number chooses which interface GetExchangeParam reports.
        f.ecr.setPortNumber(0);
        QCOMPARE(f.ecr.GetExchangeParam(), 0);
        QCOMPARE(f.ecr.BaudRate(), 4);
        QCOMPARE(f.ecr.Timeout(), 300);

        auto old = f.NewInstance();   // the control's default: COM1 at index 6
        // -1 because the fresh instance still uses index 6 while the device listens only at 4.
        // Setting rate 4 reaches it.
        QCOMPARE(old->GetShortECRStatus(), -1);
        old->setBaudRate(4);
        QCOMPARE(old->GetShortECRStatus(), 0);
    }

    // The TCP port goes into the network table and takes effect at the restart.
    void tcpPortTakesEffectAtRestart()
    {
        TEmuFixture f;
        QCOMPARE(f.ecr.Connect(), 0);
        // Port 128 is the TCP socket; its port 4144 is written into row 1, column 4 of the network
        // table.
        QCOMPARE(SetExchange(f.ecr, 128, 6, 150, 4144), 0);
        QCOMPARE(f.device->Cell(emu::kNetworkTable, 1, 4).toInt(), 4144);
        // The live endpoint keeps 7778 until the restart.
        QCOMPARE(f.device->TcpPoint().port, 7778);
        // The TCP port is zeroed first, so the read of 4144 comes from the device.
        f.ecr.setTCPPort(0);
        f.ecr.setPortNumber(128);
        QCOMPARE(f.ecr.GetExchangeParam(), 0);
        QCOMPARE(f.ecr.TCPPort(), 4144);
        // A TCP port of 0 is refused with 51, leaving 4144 in the table for the restart.
        QCOMPARE(SetExchange(f.ecr, 128, 6, 150, 0), 51);
        QCOMPARE(f.ecr.RebootKKT(), 0);
        QCOMPARE(f.device->TcpPoint().port, 4144);
    }

    // An instance keeps to the device it connected to while its settings
    // change; Disconnect lets the next call follow the settings again.
    void connectionKeepsItsEndpoint()
    {
        TEmuFixture f;
        // The second device answers on COM2 at rate index 6 and on TCP port 7780.
        const auto second = f.world->AddDevice({2, 6}, {QStringLiteral("127.0.0.1"), 7780});
        QCOMPARE(f.ecr.Connect(), 0);
        // Changing the COM number after Connect does not redirect the open connection. The status
        // call still lands on the first device, as the call counts show.
        f.ecr.setComNumber(2);
        QCOMPARE(f.ecr.GetShortECRStatus(), 0);
        QCOMPARE(f.device->CallCount(Method::GetShortECRStatus), 1);
        QCOMPARE(second->CallCount(Method::GetShortECRStatus), 0);
        QCOMPARE(f.ecr.Connect(), 0);   // Connect takes the settings
        QCOMPARE(f.ecr.GetShortECRStatus(), 0);
        QCOMPARE(second->CallCount(Method::GetShortECRStatus), 1);
        second->SetOnline(false);
        QVERIFY(!f.ecr.Connected());    // the device no longer answers there
        // After Disconnect, the next call connects by the current settings. COM1 reaches the first
        // device again, so its status count becomes 2.
        QCOMPARE(f.ecr.Disconnect(), 0);
        f.ecr.setComNumber(1);
        QCOMPARE(f.ecr.GetShortECRStatus(), 0);
        QCOMPARE(f.device->CallCount(Method::GetShortECRStatus), 2);
    }

    void setConnected_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("value");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("connected");
        QTest::newRow("connect") << true << true << 0 << true;
        QTest::newRow("connect offline") << false << true << -1 << false;
        QTest::newRow("disconnect") << true << false << 0 << false;
    }
    // Setting Connected runs Connect or Disconnect, result code included.
    void setConnected()
    {
        QFETCH(bool, online);
        QFETCH(bool, value);
        QFETCH(int, code);
        QFETCH(bool, connected);
        TEmuFixture f;
        QCOMPARE(f.ecr.Connect(), 0);
        f.device->SetOnline(online);
        // A value no call returns, so the check proves setConnected wrote the code.
        f.ecr.setResultCode(12345);
        f.ecr.setConnected(value);
        QCOMPARE(f.ecr.ResultCode(), code);
        QCOMPARE(f.ecr.Connected(), connected);
        // The Connect above counts once. setConnected(true) adds a second call only while the
        // device is online, and Disconnect adds none.
        QCOMPARE(f.device->CallCount(Method::Connect), value && online ? 2 : 1);
    }

    void waitConnection_data()
    {
        QTest::addColumn<int>("timeout");
        QTest::addColumn<int>("onlineAfterSleeps");
        QTest::addColumn<int>("code");
        QTest::addColumn<QList<int>>("sleeps");
        // onlineAfterSleeps is the sleep count after which the device comes online: 0 means online
        // from the start and -1 means never. Sleeps are 100 ms, and the last is cut to the time
        // left, so 250 gives 100, 100, 50.
        QTest::newRow("online at once") << 1000 << 0 << 0 << QList<int>{};
        QTest::newRow("comes online during the wait") << 1000 << 3 << 0 << QList<int>{100, 100, 100};
        QTest::newRow("time runs out") << 250 << -1 << -1 << QList<int>{100, 100, 50};
        QTest::newRow("no time") << 0 << -1 << -1 << QList<int>{};
    }
    void waitConnection()
    {
        QFETCH(int, timeout);
        QFETCH(int, onlineAfterSleeps);
        QFETCH(int, code);
        QFETCH(QList<int>, sleeps);
        TEmuFixture f;
        f.device->SetOnline(onlineAfterSleeps == 0);
        // Each driver sleep is recorded; after the Nth one the device is set online, so the next
        // check by WaitConnection finds it.
        SetDriverSleepHook([&f, onlineAfterSleeps](int ms) {
            f.sleeps.append(ms);
            if (f.sleeps.size() == onlineAfterSleeps)
                f.device->SetOnline(true);
        });
        f.ecr.setConnectionTimeout(timeout);
        QCOMPARE(f.ecr.WaitConnection(), code);
        QCOMPARE(f.sleeps, sleeps);
        QCOMPARE(f.ecr.Connected(), code == 0);
    }

    // While a receipt stays open the wait runs out with the driver's timeout code.
    void waitForCheckClose()
    {
        TEmuFixture f;
        // With the shift open and no receipt, the wait returns 0 at once without sleeping.
        f.device->ApplyPreset(TEmuPreset::ShiftOpen);
        f.ecr.setConnectionTimeout(700);
        QCOMPARE(f.ecr.WaitForCheckClose(), 0);
        QVERIFY(f.sleeps.isEmpty());
        // Forcing the open-document mode with receipt type 1 keeps a receipt open through the
        // whole wait.
        f.device->Modify([](TEmuState &s) { s.mode = ModeDocumentOpen; s.receiptType = 1; });
        QCOMPARE(f.ecr.WaitForCheckClose(), -6);
        QCOMPARE(f.ecr.ResultCodeDescription(), QStringLiteral("Истекло время ожидания"));
        // The whole connection timeout is spent in one sleep of 700 ms.
        QCOMPARE(f.sleeps, QList<int>{700});
    }

    // Add, list, make active, change, delete; refusals leave the list as it was.
    void logicalDevices()
    {
        TEmuFixture f;
        auto other = f.NewInstance();
        // -7 before any logical device exists.
        QCOMPARE(f.ecr.GetActiveLD(), -7);
        FillLD(f.ecr, QStringLiteral("Касса 1"), 3, 4, 500, QString());
        QCOMPARE(f.ecr.AddLD(), 0);
        // Numbers start at 1, and the next add gets 2.
        QCOMPARE(f.ecr.LDNumber(), 1);
        FillLD(f.ecr, QStringLiteral("Касса 2"), 5, 2, 100, QStringLiteral("SERVER"));
        QCOMPARE(f.ecr.AddLD(), 0);
        QCOMPARE(f.ecr.LDNumber(), 2);
        QCOMPARE(f.ecr.LDCount(), 2);

        // Every instance sees the driver's list.
        other->setLDIndex(1);
        // LDIndex is a zero-based position in the list. Index 1 is the second entry (number 2),
        // and index 2 is past the end, giving -7.
        QCOMPARE(other->EnumLD(), 0);
        QCOMPARE(other->LDNumber(), 2);
        QCOMPARE(other->LDName(), QStringLiteral("Касса 2"));
        QCOMPARE(other->LDComputerName(), QStringLiteral("SERVER"));
        other->setLDIndex(2);
        QCOMPARE(other->EnumLD(), -7);

        other->setLDNumber(2);
        // SetActiveLD copies the chosen device's COM number, rate, timeout and computer name into
        // the instance's connection properties.
        QCOMPARE(other->SetActiveLD(), 0);
        QCOMPARE(other->ComNumber(), 5);
        QCOMPARE(other->BaudRate(), 2);
        QCOMPARE(other->Timeout(), 100);
        QCOMPARE(other->ComputerName(), QStringLiteral("SERVER"));
        // The active choice belongs to the driver's shared list, so the other instance reports
        // number 2 as active.
        QCOMPARE(f.ecr.GetActiveLD(), 0);
        QCOMPARE(f.ecr.LDNumber(), 2);

        f.ecr.setLDNumber(1);
        FillLD(f.ecr, QStringLiteral("Касса 1 новая"), 4, 6, 150, QString());
        QCOMPARE(f.ecr.SetParamLD(), 0);
        // A name of only spaces is refused with -2 by both SetParamLD and AddLD.
        FillLD(f.ecr, QStringLiteral("  "), 4, 6, 150, QString());
        QCOMPARE(f.ecr.SetParamLD(), -2);
        QCOMPARE(f.ecr.AddLD(), -2);
        f.ecr.setLDNumber(9);
        // Number 9 does not exist, so reading and deleting it both give -7.
        QCOMPARE(f.ecr.GetParamLD(), -7);
        QCOMPARE(f.ecr.DeleteLD(), -7);
        f.ecr.setLDNumber(1);
        QCOMPARE(f.ecr.GetParamLD(), 0);
        QCOMPARE(f.ecr.LDName(), QStringLiteral("Касса 1 новая"));
        QCOMPARE(f.ecr.LDComNumber(), 4);

        f.ecr.setLDNumber(2);
        QCOMPARE(f.ecr.DeleteLD(), 0);
        QCOMPARE(f.ecr.LDCount(), 1);
        QCOMPARE(f.ecr.GetActiveLD(), -7);   // the active one is gone
        FillLD(f.ecr, QStringLiteral("Касса 3"), 1, 6, 150, QString());
        QCOMPARE(f.ecr.AddLD(), 0);
        QCOMPARE(f.ecr.LDNumber(), 2);       // the lowest free number
        // The world's driver settings hold the saved list: the renamed device 1 first, then the
        // new one at number 2.
        const TEmuDriverSettings settings = f.world->DriverSettings();
        QCOMPARE(settings.devices.size(), 2);
        QCOMPARE(settings.devices.at(0).name, QStringLiteral("Касса 1 новая"));
        QCOMPARE(settings.devices.at(1).name, QStringLiteral("Касса 3"));
    }

    void findDevice_data()
    {
        QTest::addColumn<QList<int>>("points");   // com, baud, online; the default device moves to the first
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("com");
        QTest::addColumn<int>("baud");
        // Points come in triples of COM number, rate index and online flag. The best online device
        // is the lowest port, ties broken by the lowest rate. In "lowest port first", COM2 at
        // index 6 beats COM5 at index 1.
        QTest::newRow("one device") << QList<int>{3, 4, 1} << 0 << 3 << 4;
        QTest::newRow("lowest port first") << QList<int>{5, 1, 1, 2, 6, 1} << 0 << 2 << 6;
        QTest::newRow("then lowest rate") << QList<int>{4, 6, 1, 4, 2, 1} << 0 << 4 << 2;
        QTest::newRow("offline devices are skipped") << QList<int>{1, 6, 0, 7, 3, 1} << 0 << 7 << 3;
        // With nothing online FindDevice gives -5 and leaves the instance's 9 and 9 untouched.
        QTest::newRow("nothing online") << QList<int>{1, 6, 0} << -5 << 9 << 9;
    }
    void findDevice()
    {
        QFETCH(QList<int>, points);
        QFETCH(int, code);
        QFETCH(int, com);
        QFETCH(int, baud);
        TEmuFixture f;
        for (int i = 0; i < points.size(); i += 3) {
            const TEmuSerialPoint point{points[i], points[i + 1]};
            // The first triple moves the fixture's own device. Each added one gets its own TCP
            // port, 8000 plus the triple's offset.
            const auto device = i == 0 ? f.device : f.world->AddDevice(point, {QStringLiteral("127.0.0.1"), 8000 + i});
            device->SetSerialPoint(point);
            device->SetOnline(points[i + 2] != 0);
        }
        // Starting values that match no device, so the expected COM number and rate can only come
        // from FindDevice.
        f.ecr.setComNumber(9);
        f.ecr.setBaudRate(9);
        QCOMPARE(f.ecr.FindDevice(), code);
        QCOMPARE(f.ecr.ComNumber(), com);
        QCOMPARE(f.ecr.BaudRate(), baud);
        if (code == 0)
            QCOMPARE(f.ecr.GetShortECRStatus(), 0);   // the settings reach it
    }

    // The interfaces' settings stay with the device, the logical devices
    // with the world, across a restart.
    void linkStateSurvivesRestart()
    {
        // The temporary directory and its state file are removed when the test ends.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("emulator-state.dat"));
        {
            // The first world and its instance are destroyed at the end of this block. Everything
            // read afterwards has to come from the file.
            auto world = TEmuWorld::CreatePersistent(file);
            TZentor ecr(CreateEmuBackend(world));
            QCOMPARE(ecr.Connect(), 0);
            QCOMPARE(SetExchange(ecr, 2, 3, 450), 0);
            FillLD(ecr, QStringLiteral("Склад"), 2, 5, 300, QStringLiteral("PC-7"));
            QCOMPARE(ecr.AddLD(), 0);
            QCOMPARE(ecr.SetActiveLD(), 0);
        }
        auto world = TEmuWorld::CreatePersistent(file);
        TZentor ecr(CreateEmuBackend(world));
        // Port 2 is the interface set to rate 3 and timeout 450 before the restart.
        ecr.setPortNumber(2);
        QCOMPARE(ecr.GetExchangeParam(), 0);
        QCOMPARE(ecr.BaudRate(), 3);
        QCOMPARE(ecr.Timeout(), 450);
        QCOMPARE(ecr.GetActiveLD(), 0);
        QCOMPARE(ecr.LDName(), QStringLiteral("Склад"));
        QCOMPARE(ecr.LDComputerName(), QStringLiteral("PC-7"));
        QCOMPARE(ecr.LDBaudrate(), 5);
    }

private:
    // Whether the model's interface list, as emu::ModelInterfaces gives it, contains this port
    // number.
    static bool ModelInterfaceKnown(TEmuModel model, int port)
    {
        return emu::ModelInterfaces(model).contains(port);
    }
};

// The guiless main runs the tests under QCoreApplication, with no GUI application object.
QTEST_GUILESS_MAIN(TestEmuLink)
#include "tst_emulink.moc"
