// The registration sequence against the emulated cash register: what the
// fiscal storage holds after a registration and a re-registration.

#include "EmuWorld.h"
#include "Errors.h"
#include "FiscalNumbers.h"
#include "untRegParams.h"
#include "untWizardDriver.h"

#include <QtTest>

using namespace Pelvane;

namespace {

// The same INN is used to build the registration number and is compared with the one the storage
// records.
const QString kInn = QStringLiteral("7707083893");

// Parameters of a first registration for the device with the given serial number; the registration
// number is generated from "1", the INN and that serial, so it matches the device.
TRegParams Registration(const QString &serial)
{
    TRegParams p;
    // Resets every field first, so any field not set below keeps its cleared value.
    ClearRegParams(p);
    p.FirstTime = true;
    p.INN = kInn;
    p.RNM = GenerateRNM(QStringLiteral("1"), kInn, serial);
    p.User = QStringLiteral("ООО Ромашка");
    p.Cashier = QStringLiteral("Иванов");
    p.Address = QStringLiteral("г. Москва");
    p.OFDName = QStringLiteral("ОФД");
    p.OFDUrl = QStringLiteral("ofd.example");
    p.OFDINN = QStringLiteral("7704358518");
    p.TaxOfficeURL = QStringLiteral("www.nalog.gov.ru");
    p.PayPlace = QStringLiteral("Магазин");
    p.SenderEmail = QStringLiteral("kkt@example.ru");
    p.TaxSystem = 1;
    p.WorkMode = 0;
    p.WorkModeEx = 0;
    p.Agent = 0;
    // FFD 4 is read back from the device by ReadFFDSetting after the re-registration.
    p.FFD = 4;
    p.ReasonCode = 2;  // the work-mode page always sets it (its list preselects item 0)
    p.OFDEnabled = true;
    p.OFDServer = QStringLiteral("127.0.0.1");
    p.OFDPort = 7779;
    p.ServerKM = QStringLiteral("127.0.0.1");
    p.PortKM = 7780;
    return p;
}

} // namespace

class TestFiscalizeEmu : public QObject {
    Q_OBJECT

    std::shared_ptr<TEmuWorld> FWorld;
    // Holds the backend factory that was installed before each test, so cleanup can put it back.
    ZentorBackendFactory FSaved;

private slots:
    void init()
    {
        // Runs before every test and data row: an empty factory and a fresh in-memory world, so
        // each row starts with an unregistered storage.
        FSaved = SetZentorBackendFactory({});
        FWorld = TEmuWorld::CreateInMemory();
    }

    void cleanup()
    {
        // The driver is freed first, while the world it talks to still exists; then the factory is
        // restored and the world released.
        FreeDriver();
        SetZentorBackendFactory(FSaved);
        FWorld.reset();
    }

    void registerThenReregister_data()
    {
        QTest::addColumn<bool>("cashCore");
        QTest::newRow("classic") << false;
        QTest::newRow("flag 28") << true;
    }

    void registerThenReregister()
    {
        QFETCH(bool, cashCore);
        auto device = FWorld->Device();
        // Row "flag 28" switches the device to the CashCore model; the same sequence must then
        // produce the same storage state.
        if (cashCore)
            device->SetModel(TEmuModel::CashCore);
        // The emulator is installed before CreateDriver, so the driver is created against it.
        InstallEmulator(FWorld);
        CreateDriver();

        TRegParams p = Registration(device->SerialNumber());
        Fiscalize(p);
        TEmuFsState fs = device->FiscalStorage();
        QCOMPARE(fs.phase, TEmuFsPhase::Registered);
        QCOMPARE(fs.registrations.size(), 1);
        // registrations holds 1-based document numbers into the archive, hence the -1; type 1 is
        // the registration report.
        const TEmuFsDocument &first = fs.archive.at(fs.registrations.last() - 1);
        QCOMPARE(first.type, 1);
        QCOMPARE(first.data.value(QStringLiteral("INN")).toString(), kInn);
        QCOMPARE(first.data.value(QStringLiteral("KKTRegistrationNumber")).toString(), p.RNM);

        // Re-registration without a new storage, reason "changed details".
        p.FirstTime = false;
        p.NewFN = false;
        p.ReasonCode = 3;
        // Bit 31 of the extended reason codes, later read back from table 18.
        p.ReasonCodesEx = 0x80000000u;
        p.User = QStringLiteral("ООО Василёк");
        Fiscalize(p);
        fs = device->FiscalStorage();
        QCOMPARE(fs.phase, TEmuFsPhase::Registered);
        QCOMPARE(fs.registrations.size(), 2);
        const TEmuFsDocument &second = fs.archive.at(fs.registrations.last() - 1);
        // Type 11 is the re-registration report, with reason code 3.
        QCOMPARE(second.type, 11);
        QCOMPARE(second.data.value(QStringLiteral("RegistrationReasonCode")).toInt(), 3);
        // Table 18, row 1: field 7 holds the new user name and field 22 the extended reason codes,
        // both compared as int.
        QCOMPARE(ReadTableStr(18, 1, 7), QStringLiteral("ООО Василёк"));
        QCOMPARE(ReadFFDSetting(), 4);
        QCOMPARE(ReadTableIntDef(18, 1, 22), int(p.ReasonCodesEx));
    }

    void wrongRegistrationNumberRefusedAndCancelled()
    {
        auto device = FWorld->Device();
        InstallEmulator(FWorld);
        CreateDriver();
        TRegParams p = Registration(device->SerialNumber());
        // A registration number built from serial "999" does not match the device's own serial.
        p.RNM = GenerateRNM(QStringLiteral("1"), kInn, QStringLiteral("999"));
        bool raised = false;
        try {
            Fiscalize(p);
        } catch (const Exception &e) {
            raised = true;
            QVERIFY2(e.Message().startsWith(QStringLiteral("Ошибка ")), qPrintable(e.Message()));
        }
        QVERIFY(raised);
        const TEmuFsState fs = device->FiscalStorage();
        QCOMPARE(fs.phase, TEmuFsPhase::NotRegistered);
        QCOMPARE(fs.currentDocument, 0);  // the opened report was cancelled
        QVERIFY(fs.registrations.isEmpty());
    }
};

QTEST_MAIN(TestFiscalizeEmu)
#include "tst_FiscalizeEmu.moc"
