// The operator link setup against a fresh emulated cash register: the link
// type, the Ethernet, RNDIS and WiFi settings written to the device's tables,
// the link check on its own thread (DHCP wait, stop, the TCP connection once
// the device has restarted), the exchange state and the whole chain from the
// work types.

#include "EmuNetState.h"
#include "EmuWorld.h"
#include "ScriptedPrompter.h"
#include "WizardWalk.h"
#include "fmuCheckEthernet.h"
#include "fmuCheckRNDIS.h"
#include "fmuEthernetParams.h"
#include "fmuFinalMessage.h"
#include "fmuOFDExchangeState.h"
#include "fmuRNDISParams.h"
#include "fmuSelectNetType.h"
#include "fmuWiFiParams.h"
#include "untController.h"
#include "untWizardDriver.h"

#include <QElapsedTimer>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Pelvane;
using namespace WizardWalk;

namespace {

enum TNetType { NetEthernet, NetWiFi, NetRNDIS };

constexpr int CheckTimeout = 10000;

void RegisterNetworkPages(TfmMain &form)
{
    form.AddPage<TfmSelectNetType>();
    form.AddPage<TfmEthernetParams>();
    form.AddPage<TfmRNDISParams>();
    form.AddPage<TfmWiFiParams>();
    form.AddPage<TfmCheckRNDIS>();
    form.AddPage<TfmOFDExchangeState>();
    form.AddPage<TfmFinalMessage>();
    form.AddPage<TfmCheckEthernet>();
}

QString Status(TfmMain &form)
{
    return Control<QLabel>(form, QStringLiteral("lblStatus"))->text();
}

QList<int> Octets(const TEmuDevice &device, int firstField)
{
    QList<int> octets;
    for (int i = 0; i < 4; ++i)
        octets << device.Cell(16, 1, firstField + i).toInt();
    return octets;
}

} // namespace

class TestNetworkPages : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    std::unique_ptr<TWalkSession> FSession;
    TWalkSession::TErrors FErrors = TWalkSession::NoErrors;  // the test shows errors on purpose

    TEmuDevice &Device() const { return FSession->Device(); }
    TScriptedPrompter &Prompter() const { return FSession->Prompter; }

    // The link pages in a window of their own, the wizard's control on the
    // device's serial port (its network address changes on a restart).
    std::unique_ptr<TfmMain> NetForm()
    {
        CreateDriver();
        auto form = std::make_unique<TfmMain>(RegisterNetworkPages);
        form->show();
        return form;
    }

    // The link type chosen and "Далее >" pressed.
    static void Choose(TfmMain &form, TNetType type)
    {
        PageOf<TfmSelectNetType>(form)->ListBox()->setCurrentRow(type);
        form.Next();
    }

    // The Ethernet check started on a device whose DHCP never completes,
    // shown waiting for its address; null when it did not get there.
    std::unique_ptr<TfmMain> EthernetInDhcpWait()
    {
        SetDhcp(-1);
        EmuRestartDevice(Device());
        auto form = NetForm();
        Choose(*form, NetEthernet);
        form->Next();
        if (!QTest::qWaitFor([&] { return Status(*form) == QStringLiteral("Ожидание получения IP адреса..."); },
                             CheckTimeout))
            return nullptr;
        return form;
    }

    static void WaitForCheck(TfmMain &form)
    {
        auto *page = static_cast<TCheckLinkPage *>(form.Pages().GetItem(form.PageIndex()));
        QTRY_VERIFY_WITH_TIMEOUT(!page->Task().Started(), CheckTimeout);
        QVERIFY(NextEnabled(form));
        QVERIFY(Button(form, "btnPrev")->isEnabled());
        QVERIFY(Control<QPushButton>(form, QStringLiteral("btnStart"))->isEnabled());
        QVERIFY(!Control<QPushButton>(form, QStringLiteral("btnStop"))->isEnabled());
    }

    void SetDhcp(int readsToObtain)
    {
        Device().Modify([readsToObtain](TEmuState &s) { s.net.dhcpReadsToObtain = readsToObtain; });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        UseTestFolder(FDir);
    }

    void init()
    {
        FSession = std::make_unique<TWalkSession>();
        TCheckLANWorkTask::SetDhcpWait(TCheckLANWorkTask::DefaultDhcpStep, TCheckLANWorkTask::DefaultDhcpLimit);
    }

    void cleanup()
    {
        const std::unique_ptr<TWalkSession> session = std::move(FSession);
        session->Finish(std::exchange(FErrors, TWalkSession::NoErrors));
    }

    // A static address: address, gateway and mask go to the device, the DNS
    // server does not; the device answers at the new endpoint only once it
    // has restarted.
    void ethernetStatic()
    {
        auto form = NetForm();
        QVERIFY(At<TfmSelectNetType>(*form));
        Choose(*form, NetEthernet);
        QVERIFY(At<TfmEthernetParams>(*form));
        auto *dhcp = Control<QCheckBox>(*form, QStringLiteral("chkDHCP"));
        QVERIFY(dhcp->isChecked());
        QVERIFY(!Control<QLineEdit>(*form, QStringLiteral("ipStatic"))->isEnabled());
        QCOMPARE(Control<QLineEdit>(*form, QStringLiteral("ipStatic"))->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(Control<QLineEdit>(*form, QStringLiteral("edtTCPPort"))->text(), QStringLiteral("7778"));
        dhcp->click();
        QVERIFY(Control<QLineEdit>(*form, QStringLiteral("ipStatic"))->isEnabled());
        SetText(*form, "ipGateway", QStringLiteral("10.0.0.254"));
        SetText(*form, "ipMask", QStringLiteral("255.255.255.0"));
        SetText(*form, "ipDNS", QStringLiteral("8.8.8.8"));
        SetText(*form, "edtTCPPort", QStringLiteral("7790"));
        form->Next();

        QCOMPARE(Prompter().Messages(TPromptKind::Information),
                 QStringList{QStringLiteral("Настройки Ethernet успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\"")});
        QCOMPARE(Device().Cell(16, 1, 1).toInt(), 1);
        QCOMPARE(Octets(Device(), 3), (QList<int>{127, 0, 0, 1}));
        QCOMPARE(Octets(Device(), 7), (QList<int>{10, 0, 0, 254}));
        QCOMPARE(Octets(Device(), 11), (QList<int>{255, 255, 255, 0}));
        QCOMPARE(Octets(Device(), 15), (QList<int>{0, 0, 0, 0}));
        for (const auto &[field, value] : {std::pair{3, 1}, {4, 7790}, {6, 0}, {9, 0}})
            QCOMPARE(Device().Cell(21, 1, field).toInt(), value);
        QCOMPARE(Controller().IP, QStringLiteral("127.0.0.1"));
        QCOMPARE(Controller().TCPPort, 7790);

        // Not restarted yet: the device still answers at its old port.
        QVERIFY(At<TfmCheckEthernet>(*form));
        QVERIFY(!NextEnabled(*form));
        WaitForCheck(*form);
        QVERIFY(Status(*form).startsWith(QStringLiteral("Ошибка подключения к : 127.0.0.1:7790, ")));
        QVERIFY(Status(*form).endsWith(QStringLiteral(" \r\nПроверьте настройки сети")));
        QCOMPARE(Device().TcpPoint().port, 7778);

        EmuRestartDevice(Device());
        QCOMPARE(Device().TcpPoint(), (TEmuTcpPoint{QStringLiteral("127.0.0.1"), 7790}));
        Control<QPushButton>(*form, QStringLiteral("btnStart"))->click();
        WaitForCheck(*form);
        QCOMPARE(Status(*form), QStringLiteral("Связь успешно установлена: 127.0.0.1:7790\r\nНажмите \"Далее\""));
        form->Next();
        QVERIFY(At<TfmOFDExchangeState>(*form));
    }

    // DHCP after a restart: the check waits for state 10 and connects to the
    // address obtained, or gives up with the last state read.
    void ethernetDhcp_data()
    {
        QTest::addColumn<int>("readsToObtain");
        QTest::addColumn<QString>("status");
        QTest::newRow("obtained after 3 reads") << 3 << QStringLiteral("Связь успешно установлена: 127.0.0.1:7778\r\nНажмите \"Далее\"");
        QTest::newRow("never obtained") << -1 << QStringLiteral("Не удается получить IP по DHCP 1");
    }

    void ethernetDhcp()
    {
        QFETCH(int, readsToObtain);
        QFETCH(QString, status);
        TCheckLANWorkTask::SetDhcpWait(10, 300);
        SetDhcp(readsToObtain);
        EmuRestartDevice(Device());
        QCOMPARE(Device().TcpPoint().address, QStringLiteral("0.0.0.0"));
        Device().ResetCallCounts();

        auto form = NetForm();
        Choose(*form, NetEthernet);
        form->Next();
        QVERIFY(At<TfmCheckEthernet>(*form));
        WaitForCheck(*form);
        QCOMPARE(Status(*form), status);
        QCOMPARE(Device().Cell(16, 1, 2).toInt(), readsToObtain < 0 ? 1 : 10);
        if (readsToObtain > 0)
            QCOMPARE(Device().TcpPoint(), (TEmuTcpPoint{QStringLiteral("127.0.0.1"), 7778}));
        else
            QVERIFY(Device().CallCount(Method::ReadTable) > 3);
    }

    // "Остановить" during the DHCP wait ends the run at the next step, long
    // before the limit.
    void stopDuringDhcpWait()
    {
        auto form = EthernetInDhcpWait();
        QVERIFY(form);
        QVERIFY(!form->findChild<QToolButton *>(QStringLiteral("btnHome"))->isEnabled());
        QVERIFY(!form->findChild<QToolButton *>(QStringLiteral("btnMenu"))->isEnabled());

        QElapsedTimer stopping;
        stopping.start();
        Control<QPushButton>(*form, QStringLiteral("btnStop"))->click();
        const qint64 elapsed = stopping.elapsed();
        QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
        WaitForCheck(*form);
        QCOMPARE(Status(*form), QStringLiteral("Операция отменена"));
        auto *page = PageOf<TfmCheckEthernet>(*form);
        QVERIFY(page->Task().State().UserCancelled());
        QVERIFY(!page->Task().State().Succeeded());
    }

    // "Остановить" pressed right after the start, before or while the worker
    // takes its first step, still stops the run: it ends cancelled, not at
    // the DHCP limit.
    void stopBeforeFirstStep()
    {
        TCheckLANWorkTask::SetDhcpWait(10, 3000);
        SetDhcp(-1);
        EmuRestartDevice(Device());
        auto form = NetForm();
        Choose(*form, NetEthernet);
        form->Next();
        QVERIFY(At<TfmCheckEthernet>(*form));
        Control<QPushButton>(*form, QStringLiteral("btnStop"))->click();
        WaitForCheck(*form);
        QCOMPARE(Status(*form), QStringLiteral("Операция отменена"));
        QVERIFY(PageOf<TfmCheckEthernet>(*form)->Task().State().UserCancelled());
    }

    // A check that failed never leads to "all sent": the exchange page says
    // that the link was not established and what the queue holds.
    void failedCheckIsNoSuccess()
    {
        Device().ApplyPreset(TEmuPreset::Registered);
        LeaveUnsent(Device(), 0);
        auto form = NetForm();
        Choose(*form, NetEthernet);
        Control<QCheckBox>(*form, QStringLiteral("chkDHCP"))->click();
        SetText(*form, "edtTCPPort", QStringLiteral("7790"));  // not restarted: nobody listens there
        form->Next();
        WaitForCheck(*form);
        QVERIFY(Status(*form).startsWith(QStringLiteral("Ошибка подключения к : ")));
        form->Next();
        QVERIFY(At<TfmOFDExchangeState>(*form));
        QCOMPARE(Control(*form, QStringLiteral("lblInfo"))->text(),
                 QStringLiteral("Связь с ККТ по сети не установлена, отправка документов в ОФД не проверена.\r\n"
                                "Кол-во неотправленных документов в ОФД: 0"));
        QCOMPARE(Control(*form, QStringLiteral("lblInfo"))->styleSheet(), QStringLiteral("color: #d00000"));
    }

    // The RNDIS check connects to the address typed on the RNDIS page and
    // reads nothing from the device's tables.
    void rndisUsesTypedAddress()
    {
        auto form = NetForm();
        Choose(*form, NetRNDIS);
        QVERIFY(At<TfmRNDISParams>(*form));
        QVERIFY(Controller().IsRNDIS);
        SetText(*form, "ipStatic", QStringLiteral("127.0.0.1"));
        SetText(*form, "edtTCPPort", QStringLiteral("7791"));
        Device().ResetCallCounts();
        form->Next();
        QCOMPARE(Device().Cell(21, 1, 9).toInt(), 1);
        QCOMPARE(Device().Cell(16, 1, 1).toInt(), 1);
        QVERIFY(At<TfmCheckRNDIS>(*form));
        WaitForCheck(*form);
        QVERIFY(Status(*form).startsWith(QStringLiteral("Ошибка подключения к : 127.0.0.1:7791, ")));
        QCOMPARE(Device().CallCount(Method::ReadTable), 0);

        // Another address in the tables does not matter once restarted.
        EmuRestartDevice(Device());
        for (int field = 3; field <= 6; ++field)
            Device().SetCell(16, 1, field, qlonglong(9));
        Control<QPushButton>(*form, QStringLiteral("btnStart"))->click();
        WaitForCheck(*form);
        QCOMPARE(Status(*form), QStringLiteral("Связь успешно установлена: 127.0.0.1:7791\r\nНажмите \"Далее\""));
        QCOMPARE(Device().CallCount(Method::ReadTable), 0);
    }

    // The WiFi settings go to the device and the page continues to the
    // exchange state: until the device restarts the queue stays, then the
    // device's link works and the operator takes the documents.
    void wifiLeadsToExchangeState()
    {
        Device().ApplyPreset(TEmuPreset::FsRegisteredWithDocuments);
        Device().SetOperatorExchangeSuspended(false);
        LeaveUnsent(Device(), 3);
        Device().SetCell(21, 1, 6, qlonglong(1));
        Device().SetCell(21, 1, 8, QStringLiteral("old-secret"));
        EmuRestartDevice(Device());  // WiFi without an access point: no link

        auto form = NetForm();
        Choose(*form, NetWiFi);
        QVERIFY(At<TfmWiFiParams>(*form));
        auto *password = Control<QLineEdit>(*form, QStringLiteral("edtWiFiPass"));
        QCOMPARE(password->text(), QStringLiteral("old-secret"));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        SetText(*form, "edtWiFiSSID", QStringLiteral("shop-ap"));
        SetText(*form, "edtWiFiPass", QStringLiteral("n3w-secret"));
        form->Next();
        // Not restarted yet: the device has no link and the queue stays.
        QVERIFY(At<TfmOFDExchangeState>(*form));
        QVERIFY(Control(*form, QStringLiteral("lblInfo"))->text().startsWith(
            QStringLiteral("Кол-во неотправленных документов в ОФД: 3\r\nПроверьте настройки соединения с Интернет\r\n")));
        for (const auto &[field, value] : {std::pair{3, 1}, {4, 7778}, {6, 1}, {9, 0}})
            QCOMPARE(Device().Cell(21, 1, field).toInt(), value);
        QCOMPARE(Device().Cell(21, 1, 7).toString(), QStringLiteral("shop-ap"));
        QCOMPARE(Device().Cell(21, 1, 8).toString(), QStringLiteral("n3w-secret"));
        QCOMPARE(Device().Cell(22, 1, 1).toInt(), 0);
        EmuRestartDevice(Device());
        Control<QPushButton>(*form, QStringLiteral("btnRefresh"))->click();
        QCOMPARE(Control(*form, QStringLiteral("lblInfo"))->text(),
                 QStringLiteral("Все документы успешно отправлены в ОФД\r\nНажмите \"Далее\""));
    }

    // Settings the device cannot use are refused before anything is written.
    void wifiRefusesIncomplete_data()
    {
        QTest::addColumn<QString>("ssid");
        QTest::addColumn<bool>("dhcp");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("message");
        QTest::newRow("no network name") << "" << true << "" << "7778"
                                         << QStringLiteral("Введите значение \"Точка доступа WiFI\"!");
        QTest::newRow("static without an address") << "shop-ap" << false << "" << "7778"
                                                    << QStringLiteral("Введите значение \"IP адрес\"!");
        QTest::newRow("static, address incomplete") << "shop-ap" << false << "192.168." << "7778"
                                                    << QStringLiteral("Введен некорректный IP адрес: 192.168.");
        QTest::newRow("port 0") << "shop-ap" << true << "" << "0"
                                << QStringLiteral("Введите в поле \"Порт\" число от 1 до 65535");
    }

    void wifiRefusesIncomplete()
    {
        QFETCH(QString, ssid);
        QFETCH(bool, dhcp);
        QFETCH(QString, address);
        QFETCH(QString, port);
        QFETCH(QString, message);
        FErrors = TWalkSession::ErrorsAllowed;
        auto form = NetForm();
        Choose(*form, NetWiFi);
        QVERIFY(At<TfmWiFiParams>(*form));
        SetText(*form, "edtWiFiSSID", ssid);
        auto *box = Control<QCheckBox>(*form, QStringLiteral("chkDHCP"));
        if (box->isChecked() != dhcp)
            box->click();
        auto *ip = Control<QLineEdit>(*form, QStringLiteral("ipStatic"));
        QVERIFY(ip->isVisible());
        QCOMPARE(ip->isEnabled(), !dhcp);
        SetText(*form, "ipStatic", address);
        SetText(*form, "edtTCPPort", port);
        Device().ResetCallCounts();
        form->Next();
        QVERIFY(At<TfmWiFiParams>(*form));
        QCOMPARE(Prompter().Messages(TPromptKind::Error), QStringList{message});
        QCOMPARE(Device().CallCount(Method::WriteTable), 0);
    }

    void exchangeState_data()
    {
        QTest::addColumn<int>("unsent");
        QTest::addColumn<QString>("info");
        QTest::newRow("all sent") << 0 << QStringLiteral("Все документы успешно отправлены в ОФД\r\nНажмите \"Далее\"");
        QTest::newRow("seven unsent")
            << 7 << QStringLiteral("Кол-во неотправленных документов в ОФД: 7\r\nПроверьте настройки соединения с Интернет"
                                   "\r\nПервый неотправленный документ: № %1 от ");
    }

    void exchangeState()
    {
        QFETCH(int, unsent);
        QFETCH(QString, info);
        Device().ApplyPreset(TEmuPreset::FsRegisteredWithDocuments);
        LeaveUnsent(Device(), unsent);  // the operator's exchange stays suspended
        CreateDriver();
        TfmMain form([](TfmMain &f) {
            f.AddPage<TfmOFDExchangeState>();
            f.AddPage<TfmFinalMessage>();
        });
        form.show();
        const TEmuFsState fs = Device().FiscalStorage();
        if (unsent)
            info = info.arg(fs.archive.at(fs.archive.size() - unsent).number);
        QVERIFY2(Control(form, QStringLiteral("lblInfo"))->text().startsWith(info),
                 qPrintable(Control(form, QStringLiteral("lblInfo"))->text()));
        QVERIFY(!Driver().Connected());
        form.Next();
        QVERIFY(At<TfmFinalMessage>(form));
    }

    // From the work types through the operator settings, Ethernet with the
    // device's own static address, the check and the exchange state to the
    // final page.
    void wholeChain()
    {
        Device().ApplyPreset(TEmuPreset::Registered);
        auto form = std::make_unique<TfmMain>();
        form->show();
        ThroughConnection(*form);
        QVERIFY(At<TfmSelectWorkType>(*form));
        QCOMPARE(PageOf<TfmSelectWorkType>(*form)->ListBox()->count(), 6);
        PageOf<TfmSelectWorkType>(*form)->ListBox()->setCurrentRow(5);
        form->Next();
        QVERIFY(At<TfmOFDParams>(*form));
        FillOFDPage(*form);
        form->Next();
        QVERIFY(At<TfmSelectNetType>(*form));
        Choose(*form, NetEthernet);
        QVERIFY(At<TfmEthernetParams>(*form));
        Control<QCheckBox>(*form, QStringLiteral("chkDHCP"))->click();
        form->Next();
        QVERIFY(At<TfmCheckEthernet>(*form));
        WaitForCheck(*form);
        QCOMPARE(Status(*form), QStringLiteral("Связь успешно установлена: 127.0.0.1:7778\r\nНажмите \"Далее\""));
        form->Next();
        QVERIFY(At<TfmOFDExchangeState>(*form));
        QCOMPARE(Control(*form, QStringLiteral("lblInfo"))->text(),
                 QStringLiteral("Все документы успешно отправлены в ОФД\r\nНажмите \"Далее\""));
        form->Next();
        QVERIFY(At<TfmFinalMessage>(*form));
        QCOMPARE(Device().Cell(19, 1, 1).toString().trimmed(), QStringLiteral("ofd.example"));
        QCOMPARE(Device().Cell(16, 1, 1).toInt(), 1);
    }

    // A restart, by the driver's method or from the emulator's settings
    // dialog, moves the device to the address and port of its tables.
    void restartAppliesSettings_data()
    {
        QTest::addColumn<bool>("byDialog");
        QTest::newRow("RebootKKT") << false;
        QTest::newRow("settings dialog") << true;
    }

    void restartAppliesSettings()
    {
        QFETCH(bool, byDialog);
        Device().SetCell(16, 1, 1, qlonglong(1));
        Device().SetCell(21, 1, 4, qlonglong(7795));
        QCOMPARE(Device().TcpPoint().port, 7778);
        TZentor driver;  // on the serial port
        int code = 0;
        if (byDialog) {
            const TEmuDialogHook previous = SetEmuDialogHook([](TEmuDialogData &data) {
                data.restartDevice = true;
                return true;
            });
            code = driver.ShowProperties();
            SetEmuDialogHook(previous);
        } else {
            code = driver.RebootKKT();
        }
        QCOMPARE(code, 0);
        QCOMPARE(Device().TcpPoint(), (TEmuTcpPoint{QStringLiteral("127.0.0.1"), 7795}));
        driver.setConnectionType(6);
        driver.setUseIPAddress(false);
        driver.setComputerName(QStringLiteral("127.0.0.1"));
        driver.setTCPPort(7795);
        QCOMPARE(driver.GetECRStatus(), 0);
    }

    // Destroying the window during a DHCP wait stops the worker before the
    // wizard's control goes.
    void closingDuringCheck()
    {
        auto form = EthernetInDhcpWait();
        QVERIFY(form);
        form.reset();
        QVERIFY(!DriverOrNull());
    }
};

QTEST_MAIN(TestNetworkPages)
#include "tst_NetworkPages.moc"
