// The serial device search: ports and their numbers, the probes of each port,
// stopping, the firmware and driver version checks; the emulator's port lock.

#include "EmuSearch.h"
#include "SearchFixture.h"
#include "USBUtils.h"
#include "ZentorSearchDevice.h"
#include "fmuSearchDevice.h"
#include "fmuSelectPortType.h"
#include "untController.h"
#include "untWizardDriver.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace Pelvane;

namespace {

TfmSearchDevice *SearchPage(TSearchFixture &fixture)
{
    // Returns the page at index 1 of the fixture's form, cast to the search page with no check; it
    // is only valid once GoToPortType(0) has moved the wizard there (deviceAt9600 checks
    // PageIndex() == 1).
    return static_cast<TfmSearchDevice *>(fixture.Form().Pages().GetItem(1));
}

QString StatusText(TSearchFixture &fixture)
{
    // The search page shows its progress in this label; tests poll it with QTRY until it reads
    // kFinished.
    return SearchPage(fixture)->findChild<QLabel *>(QStringLiteral("lblStatus"))->text();
}

QStringList ListedDevices(TSearchFixture &fixture)
{
    QStringList lines;
    // Collects the text of each row of the device list in list order; each row has the form "name,
    // COMn, rate, ЗН: serial".
    auto *list = SearchPage(fixture)->findChild<QListWidget *>(QStringLiteral("lvDevices"));
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// The device at the endpoint as the control describes it.
QString DeviceName(int comNumber, int baudCode)
{
    // A separate control of its own, not the wizard's driver, opened at the given COM number and
    // baud code; the empty string tells the caller that GetDeviceMetrics returned a nonzero code.
    TZentor control;
    control.setComNumber(comNumber);
    control.setBaudRate(baudCode);
    if (control.GetDeviceMetrics() != 0)
        return QString();
    return control.UDescription();
}

// Milliseconds that QTRY waits for a whole search to end, since a port with no device is probed at
// every rate in turn.
constexpr int kSearchTimeout = 20000;
// Exact status of a search that ran and ended; the no-ports case adds a suffix to it, so it is
// compared in full there.
const QString kFinished = QStringLiteral("Поиск завершен");

} // namespace

class TestDeviceSearch : public QObject {
    Q_OBJECT

private slots:
    void baudRateCodes_data()
    {
        // Each row checks the two directions separately: rate to code, and a second code
        // (codeRead) back to a rate.
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("codeRead");
        QTest::addColumn<int>("rateRead");
        QTest::newRow("2400") << 2400 << 0 << 0 << 2400;
        QTest::newRow("9600") << 9600 << 2 << 2 << 9600;
        QTest::newRow("115200") << 115200 << 6 << 6 << 115200;
        QTest::newRow("921600") << 921600 << 9 << 9 << 921600;
        // Fallbacks: 14400 is not in the table and gets code 6, and code 10 is outside it and
        // gives 115200, which is the rate of code 6 (row "115200").
        QTest::newRow("unknown rate and code") << 14400 << 6 << 10 << 115200;
        // A negative code gives 115200 as well, so any code outside the table maps back to the
        // code-6 rate.
        QTest::newRow("negative code") << 0 << 6 << -1 << 115200;
    }

    void baudRateCodes()
    {
        QFETCH(int, rate);
        QFETCH(int, code);
        QFETCH(int, codeRead);
        QFETCH(int, rateRead);
        QCOMPARE(TZentorBaudrate::BaudRateToCode(rate), code);
        QCOMPARE(TZentorBaudrate::CodeToBaudRate(codeRead), rateRead);
    }

    void friendlyNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("number");
        // The number is taken from the "(COMn)" suffix: "Communications Port (COM1)" gives 1.
        QTest::newRow("serial") << "Communications Port (COM1)" << 1;
        QTest::newRow("usb") << "USB-SERIAL CH340 (COM12)" << 12;
        // A name that also holds "(LPT1)" is rejected even though it ends in "(COM3)".
        QTest::newRow("parallel") << "Printer Port (LPT1) (COM3)" << -1;
        QTest::newRow("no number") << "Port (COM)" << -1;
        // The text after "COM" must be digits followed by ")"; an empty, non-numeric or unclosed
        // suffix gives -1.
        QTest::newRow("not a number") << "Port (COMx1)" << -1;
        QTest::newRow("unclosed") << "Port (COM4" << -1;
        QTest::newRow("none") << "Bluetooth link" << -1;
    }

    void friendlyNames()
    {
        QFETCH(QString, name);
        QFETCH(int, number);
        QCOMPARE(ComNumberOfFriendlyName(name), number);
    }

    void vidPid_data()
    {
        QTest::addColumn<QString>("hardwareId");
        QTest::addColumn<int>("vid");
        QTest::addColumn<int>("pid");
        // VID and PID are read as hexadecimal after "VID_" and "PID_", so "0E8D" gives 0x0E8D.
        QTest::newRow("usb") << "USB\\VID_0E8D&PID_2000&REV_0100" << 0x0E8D << 0x2000;
        // The prefixes are matched regardless of case.
        QTest::newRow("lower case") << "usb\\vid_1a86&pid_7523" << 0x1A86 << 0x7523;
        // A VID that is not hexadecimal gives 0 but leaves the PID parsed, so the two fields are
        // read independently.
        QTest::newRow("not hexadecimal") << "USB\\VID_XYZ1&PID_2012" << 0 << 0x2012;
        // A truncated id gives 0 for both.
        QTest::newRow("short") << "USB\\VID_0E8" << 0 << 0;
        QTest::newRow("none") << "ACPI\\PNP0501" << 0 << 0;
    }

    void vidPid()
    {
        QFETCH(QString, hardwareId);
        QFETCH(int, vid);
        QFETCH(int, pid);
        const TVidPid ids = ParseVidPid(hardwareId);
        QCOMPARE(ids.Vid, vid);
        QCOMPARE(ids.Pid, pid);
    }

    // The emulated device's ports come first and keep their number; parallel
    // ports and ports without a number are not listed.
    void enumeration()
    {
        TSearchFixture fixture;
        // Four system ports: COM1 is replaced by the emulated device, LPT1 and the modem have no
        // COM number and are dropped, so only COM1 and COM101 remain.
        fixture.SystemPorts = {{"Communications Port (COM1)", "ACPI\\PNP0501"},
                               {"Printer Port (LPT1)", "ACPI\\PNP0400"},
                               {"USB-SERIAL (COM101)", "USB\\VID_1A86&PID_7523"},
                               {"Modem", "PCI\\VEN_1"}};
        TSerialPorts ports;
        ports.EnumPorts();
        QCOMPARE(ports.Count(), 2);
        QCOMPARE(ports.GetItem(0).FriendlyName, QStringLiteral("Эмулятор ККТ (COM1)"));
        QCOMPARE(ports.GetItem(1).Name, QStringLiteral("COM101"));
        QCOMPARE(ports.GetItem(1).HWStr, QStringLiteral("USB\\VID_1A86&PID_7523"));
        // IndexOfComNumber maps a COM number to its index in the list, and to -1 for a port that
        // is not listed.
        QCOMPARE(ports.IndexOfComNumber(101), 1);
        QCOMPARE(ports.IndexOfComNumber(2), -1);
    }

    // A device at 9600 is found after the seven faster rates failed; its
    // firmware decides whether the wizard goes on.
    void deviceAt9600_data()
    {
        QTest::addColumn<QDate>("firmware");
        QTest::addColumn<QString>("error");
        QTest::newRow("firmware of 23.10.2018")
            << QDate(2018, 10, 23)
            << QStringLiteral("Прошивка ККТ устарела (23.10.2018).\r\n Требуется обновить прошивку");
        // The firmware cutoff: 23.10.2018 is refused with the error text and 24.10.2018 is
        // accepted with none.
        QTest::newRow("firmware of 24.10.2018") << QDate(2018, 10, 24) << QString();
    }

    void deviceAt9600()
    {
        QFETCH(QDate, firmware);
        QFETCH(QString, error);
        TSearchFixture fixture;
        const auto device = fixture.World->Device();
        // COM5 at baud code 2, which is 9600 in the code table above.
        device->SetSerialPoint({5, 2});
        device->Modify([&](TEmuState &state) { state.softDate = firmware; });
        const QString name = DeviceName(5, 2);
        QVERIFY(!name.isEmpty());
        // DeviceName's own probes went to the same log; clearing it leaves only the wizard
        // search's probes for RatesAt(5).
        fixture.Log->Clear();

        fixture.GoToPortType(0);
        QCOMPARE(fixture.Form().PageIndex(), 1);
        // Next stays disabled while the search runs and until a listed device is selected.
        QVERIFY(!fixture.NextButton()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(StatusText(fixture), kFinished, kSearchTimeout);
        // Baud codes in the order they are probed; the device's code 2 is the eighth and last, so
        // every earlier code failed first.
        QCOMPARE(fixture.Log->RatesAt(5), (QList<int>{6, 1, 7, 8, 9, 5, 3, 2}));
        QCOMPARE(ListedDevices(fixture),
                 QStringList{QStringLiteral("%1, COM5, 9600, ЗН: %2").arg(name, device->SerialNumber())});

        auto *list = SearchPage(fixture)->findChild<QListWidget *>(QStringLiteral("lvDevices"));
        list->setCurrentRow(0);
        QVERIFY(fixture.NextButton()->isEnabled());
        fixture.NextButton()->click();
        // A refused firmware shows exactly one error and keeps the wizard on the search page
        // (index 1); an accepted one moves it on to index 2.
        QCOMPARE(fixture.Prompter.Messages(TPromptKind::Error), error.isEmpty() ? QStringList() : QStringList{error});
        QCOMPARE(fixture.Form().PageIndex(), error.isEmpty() ? 2 : 1);
        // In both rows the controller and the driver already hold the selected device's name,
        // serial number, port and baud code, and the driver is left disconnected.
        QCOMPARE(Controller().KKTName, name);
        QCOMPARE(Controller().KKTSN, device->SerialNumber());
        QCOMPARE(Driver().ComNumber(), 5);
        QCOMPARE(Driver().BaudRate(), 2);
        QVERIFY(!Driver().Connected());
    }

    // "Остановить поиск" lets the running probe finish; every port then ends
    // found or cancelled.
    void stopWhileProbing()
    {
        TSearchFixture fixture;
        fixture.World->AddDevice({5, 2}, {QStringLiteral("127.0.0.1"), 7779});  // found at the 8th rate
        fixture.HoldWaits = true;  // the first failed probe of COM5 waits
        fixture.GoToPortType(0);
        // One search object per listed port: COM1 (the emulated device) and COM5.
        const QList<ISearchDevicePtr> searches = SearchPage(fixture)->SearchDevices();
        QCOMPARE(searches.size(), 2);
        QTRY_VERIFY(searches.at(0)->GetState().Finished);  // COM1 answers at once
        // Waits until exactly one probe of COM5 is held, so the stop arrives while that probe is
        // running.
        QTRY_COMPARE(fixture.Waits.load(), 1);
        SearchPage(fixture)->findChild<QPushButton *>(QStringLiteral("btnStop"))->click();
        // Releases the held probe only after the stop, so it completes and no further rate is
        // tried.
        fixture.HoldWaits = false;
        QTRY_COMPARE_WITH_TIMEOUT(StatusText(fixture), kFinished, kSearchTimeout);

        QCOMPARE(fixture.Log->RatesAt(5), QList<int>{6});  // the running probe only
        for (const ISearchDevicePtr &search : searches) {
            const TSearchState state = search->GetState();
            QVERIFY(state.Finished);
            QVERIFY(state.Succeded || state.Text == QStringLiteral("Поиск отменен"));
        }
        // COM1 had already finished with success, so the stop does not touch it; only COM5 reports
        // the cancel.
        QVERIFY(searches.at(0)->GetState().Succeded);
        QCOMPARE(searches.at(1)->GetState().Text, QStringLiteral("Поиск отменен"));
        QCOMPARE(ListedDevices(fixture).size(), 1);
        QVERIFY(ListedDevices(fixture).first().contains(QStringLiteral(", COM1, 115200, ")));
        // After a stopped search, Start is enabled again.
        QVERIFY(SearchPage(fixture)->findChild<QPushButton *>(QStringLiteral("btnStart"))->isEnabled());
    }

    // A computer without serial ports: the search ends at once and says so,
    // nothing is probed or listed, and the wizard cannot go on from here.
    void noSerialPorts()
    {
        TSearchFixture fixture;
        // Installs an empty port list and keeps the previous source so the last line can restore
        // it for later tests.
        const TPortSource emulated = SetEmulatedPortSource([] { return QList<TPortDescription>(); });
        fixture.GoToPortType(0);
        QCOMPARE(fixture.Form().PageIndex(), 1);
        // Compared at once without QTRY: with no ports the search ends before GoToPortType
        // returns.
        QCOMPARE(StatusText(fixture), QStringLiteral("Поиск завершен: COM-порты не найдены"));
        QVERIFY(SearchPage(fixture)->SearchDevices().isEmpty());
        QCOMPARE(fixture.Log->Ports(), QList<int>());
        QCOMPARE(ListedDevices(fixture), QStringList());
        QVERIFY(!fixture.NextButton()->isEnabled());
        QVERIFY(SearchPage(fixture)->findChild<QPushButton *>(QStringLiteral("btnStart"))->isEnabled());
        QVERIFY(!SearchPage(fixture)->findChild<QPushButton *>(QStringLiteral("btnStop"))->isEnabled());
        // This outcome is shown in the status label only; no prompt of any kind is raised.
        QCOMPARE(fixture.Prompter.Records().size(), 0);
        SetEmulatedPortSource(emulated);
    }

    // Ports of the excluded vendor or product are never probed.
    void excludedPorts()
    {
        TSearchFixture fixture;
        // VID 0E8D with PID 0003 and VID 1A86 with PID 2012 are excluded; VID 1A86 with PID 7523
        // is not.
        fixture.SystemPorts = {{"USB Serial (COM7)", "USB\\VID_0E8D&PID_0003"},
                               {"USB Modem (COM8)", "USB\\VID_1A86&PID_2012"},
                               {"USB Serial (COM9)", "USB\\VID_1A86&PID_7523"}};
        fixture.GoToPortType(0);
        QTRY_COMPARE_WITH_TIMEOUT(StatusText(fixture), kFinished, kSearchTimeout);
        // Only COM1 (the emulated device) and COM9 are probed.
        QCOMPARE(fixture.Log->Ports(), (QList<int>{1, 9}));
        // Nothing answers on COM9, so it is probed at every rate of the search list before giving
        // up.
        QCOMPARE(fixture.Log->RatesAt(9).size(), TZentorSearchDevice::SearchBaudrates().size());
        QCOMPARE(ListedDevices(fixture).size(), 1);
    }

    void driverVersion_data()
    {
        QTest::addColumn<QList<int>>("version");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("4.13.0.593") << QList<int>{4, 13, 0, 593} << false;
        QTest::newRow("4.12.99.9999") << QList<int>{4, 12, 99, 9999} << false;
        QTest::newRow("4.13.0.594") << QList<int>{4, 13, 0, 594} << true;
        QTest::newRow("5.0.0.0") << QList<int>{5, 0, 0, 0} << true;
    }

    void driverVersion()
    {
        QFETCH(QList<int>, version);
        QFETCH(bool, accepted);
        // The emulated driver version is global; it is saved here and restored after the fixture's
        // scope, so the fixture is destroyed before the restore.
        const TEmuDriverVersion saved = EmuDriverVersion();
        SetEmuDriverVersion({version[0], version[1], version[2], version[3]});
        {
            TSearchFixture fixture;
            // The version check happens on the first page (index 0) when the form is built, so its
            // result is read straight away.
            auto *info = fixture.Form().Pages().GetItem(0)->findChild<QLabel *>(QStringLiteral("lblInfo"));
            QCOMPARE(fixture.NextButton()->isEnabled(), accepted);
            QCOMPARE(info->isVisible(), !accepted);
            if (!accepted)
                QCOMPARE(info->text(), QStringLiteral("Внимание! Установленная версия драйвера ФР меньше минимальной\r\n"
                                                      "Для корректной работы необходима версия не ниже 4.13.0.594"));
        }
        SetEmuDriverVersion(saved);
    }

    // The port-type page: the driver's administrator password, masked until
    // edited; a text that is no number keeps the page.
    void portType()
    {
        TSearchFixture fixture;
        // Builds the form before the password is set, so the value 30 reaches the port-type page
        // only when that page is entered.
        fixture.Form();
        Driver().setSysAdminPassword(30);
        fixture.NextButton()->click();
        // Next from the first page leads straight to index 3, the port-type page.
        auto *page = static_cast<TfmSelectPortType *>(fixture.Form().Pages().GetItem(3));
        auto *password = page->findChild<QLineEdit *>(QStringLiteral("edtSysAdminPassword"));
        QCOMPARE(fixture.Form().PageIndex(), 3);
        QCOMPARE(page->ChoiceIndex(), 0);
        QCOMPARE(password->text(), QStringLiteral("30"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);

        // A text that is not a number shows one error and keeps the page.
        password->setText(QStringLiteral("3x"));
        fixture.NextButton()->click();
        QCOMPARE(fixture.Form().PageIndex(), 3);
        QCOMPARE(fixture.Prompter.Messages(TPromptKind::Error).size(), 1);

        // With a valid number and row 1 chosen, Next moves to index 4 and writes 31 to both the
        // administrator and the ordinary password.
        password->setText(QStringLiteral("31"));
        page->ListBox()->setCurrentRow(1);
        fixture.NextButton()->click();
        QCOMPARE(fixture.Form().PageIndex(), 4);
        QCOMPARE(Driver().SysAdminPassword(), 31);
        QCOMPARE(Driver().Password(), 31);
    }

    // A port is locked by one control instance at a time, until it unlocks
    // it or goes away.
    void portLock()
    {
        TSearchFixture fixture;
        auto first = std::make_unique<TZentor>();
        TZentor second, other;
        other.setComNumber(2);
        // Locking again from the instance that already holds the lock succeeds and returns 0.
        QCOMPARE(first->LockPort(), 0);
        QCOMPARE(first->LockPort(), 0);
        // A second instance on the same port is refused with -4.
        QCOMPARE(second.LockPort(), -4);
        // A control on COM2 locks independently; it keeps its lock until it goes out of scope.
        QCOMPARE(other.LockPort(), 0);
        QCOMPARE(first->UnlockPort(), 0);
        QCOMPARE(second.LockPort(), 0);
        QCOMPARE(second.UnlockPort(), 0);
        QCOMPARE(first->LockPort(), 0);
        // Destroying the holder releases its lock without an explicit UnlockPort, so second can
        // take the port.
        first.reset();
        QCOMPARE(second.LockPort(), 0);
    }
};

QTEST_MAIN(TestDeviceSearch)
#include "tst_DeviceSearch.moc"
