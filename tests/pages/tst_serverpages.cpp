// "Сервер печати" and "Команда" driven offscreen in the main window against
// the emulator.

#include "MainWindowKit.h"
#include "EmuDispatch.h"
#include "EmuSchema.h"
#include "fmuCommand.h"
#include "fmuConnectionTest.h"
#include "fmuPrintServer.h"
#include "untDevicePages.h"
#include "untDriver.h"
#include "untPages.h"
#include "untServerPages.h"

#include <QComboBox>
#include <QHostInfo>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 7, 9));
constexpr int kWorkerWait = 20000;
const QString kOk = QStringLiteral("(0) Ошибок нет");
const QString kNoLink = QStringLiteral("(-1) Нет связи");

// Splits the memo on newlines, one entry per line, so a scan's output can be compared as a list
// whose first entry is the header.
QStringList MemoLines(const QPlainTextEdit *memo)
{
    return memo->toPlainText().split(QLatin1Char('\n'));
}

} // namespace

// Private inheritance from TMainWindowTest keeps its session and page helpers out of the test's
// public interface; the slots below run in Qt Test's order of init, test, cleanup.
class TstServerPages : public QObject, private TMainWindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void serverConnect_data();
    void serverConnect();
    void portsPerServer();
    void freeAndCreateDriver();
    void freeDriverWhilePolling();
    void computerChooserOffersServers();
    void send_data();
    void send();
    void scanLacksExactly();
    void scanScripted_data();
    void scanScripted();
    void ping_data();
    void ping();
    void screenshots();

private:
    // Points a control at a server, requires ServerConnect to return 0, then selects the port and
    // checks LockPort against expected, such as 0 for taken or -4 for already held.
    void LockOn(TZentor &ecr, const QString &server, int port, int expected);
};

// Registers both page sets once, before any test asks for a page through Page<T>().
void TstServerPages::initTestCase()
{
    RegisterDevicePages();
    RegisterServerPages();
}

// Each test starts a fresh session at kNow; the no-op sleep hook stops the driver's waits from
// stalling the test.
void TstServerPages::init()
{
    StartSession(kNow);
    SetDriverSleepHook([](int) {});
}

// The hook is dropped before EndSession so a hook that captures a test's locals, like the list in
// serverConnect, cannot be called once that test has returned.
void TstServerPages::cleanup()
{
    SetDriverSleepHook(nullptr);
    EndSession();
}

void TstServerPages::serverConnect_data()
{
    // PRN-2 and PRN-DOWN are registered in serverConnect and PRN-DOWN is set down; "prn-2" checks
    // that names match regardless of case, while NOWHERE and the empty name are never registered.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("result");
    QTest::newRow("localhost") << "localhost" << kOk;
    QTest::newRow("this computer") << QHostInfo::localHostName() << kOk;
    QTest::newRow("other computer, any case") << "prn-2" << kOk;
    QTest::newRow("computer taken down") << "PRN-DOWN" << kNoLink;
    QTest::newRow("unknown") << "NOWHERE" << kNoLink;
    QTest::newRow("empty") << "" << kNoLink;
}

// A server that does not answer costs the driver its timeout.
void TstServerPages::serverConnect()
{
    QFETCH(QString, name);
    FEnv->World->AddPrintServer(QStringLiteral("PRN-2"));
    FEnv->World->AddPrintServer(QStringLiteral("PRN-DOWN"));
    FEnv->World->SetPrintServerUp(QStringLiteral("PRN-DOWN"), false);
    QList<int> sleeps;
    // Records every wait the driver asks for, replacing init's no-op hook for this test only.
    SetDriverSleepHook([&sleeps](int ms) { sleeps << ms; });
    auto *page = Page<TfmPrintServer>();
    page->edtComputerName->setText(name);
    Click(page, "btnServerConnect");
    QTEST(Result(), "result");
    // The name entered is kept on the control even when the connection fails.
    QCOMPARE(Driver().ComputerName(), name);
    // A success waits nothing; a failure waits exactly once, for the driver's Timeout; for
    // "NOWHERE" the result is kNoLink, so sleeps must equal {Timeout()}.
    QCOMPARE(sleeps, Result() == kOk ? QList<int>() : QList<int>{Driver().Timeout()});
    // Disconnecting succeeds even after a connection that failed.
    Click(page, "btnServerDisconnect");
    QCOMPARE(Result(), kOk);
}

void TstServerPages::LockOn(TZentor &ecr, const QString &server, int port, int expected)
{
    ecr.setComputerName(server);
    QCOMPARE(ecr.ServerConnect(), 0);
    ecr.setComNumber(port);
    QCOMPARE(ecr.LockPort(), expected);
}

// Locks are kept per server and port; the administrator frees one port or
// all the server's ports whoever holds them.
void TstServerPages::portsPerServer()
{
    FEnv->World->AddPrintServer(QStringLiteral("PRN-2"));
    auto *page = Page<TfmPrintServer>();
    page->edtComputerName->setText(QStringLiteral("PRN-2"));
    Click(page, "btnServerConnect");
    // Combo index 2 selects COM3, one above the index, as the ComNumber check shows.
    page->cbCOMNumber->setCurrentIndex(2);
    Click(page, "btnLockPort");
    QCOMPARE(Result(), kOk);
    QCOMPARE(Driver().ComNumber(), 3);

    // A second control on its own backend over the same emulated world competes with the page's
    // control for the same locks.
    TZentor second(CreateEmuBackend(FEnv->World));
    // Port 3 of PRN-2 is held by the page's control, so the second control gets -4.
    LockOn(second, QStringLiteral("PRN-2"), 3, -4);
    LockOn(second, QStringLiteral("PRN-2"), 4, 0);       // another port of that server
    TZentor local(CreateEmuBackend(FEnv->World));
    // localhost keeps a lock table apart from PRN-2, so COM3 there is free.
    LockOn(local, QStringLiteral("localhost"), 3, 0);    // this computer's COM3
    TZentor plain(CreateEmuBackend(FEnv->World));
    plain.setComNumber(3);
    // With no server, a lock falls on this computer's ports, the same ones localhost reaches, so
    // COM3 is already held by local.
    QCOMPARE(plain.LockPort(), -4);                      // no server: this computer's ports

    // The administrator frees port 3 of PRN-2 from the page's control; the second control then
    // takes it, and the page's own lock is refused.
    Click(page, "btnAdminUnlockPort");
    QCOMPARE(Result(), kOk);
    second.setComNumber(3);
    QCOMPARE(second.LockPort(), 0);
    Click(page, "btnLockPort");
    QCOMPARE(Result(), QStringLiteral("(-4) Порт занят"));

    // Frees every port of PRN-2, the second control's ports 3 and 4 included, so the page retakes
    // 3 and the second control retakes 4.
    Click(page, "btnAdminUnlockPorts");
    QCOMPARE(Result(), kOk);
    Click(page, "btnLockPort");
    QCOMPARE(Result(), kOk);
    second.setComNumber(4);
    QCOMPARE(second.LockPort(), 0);                      // freed by the administrator
    QCOMPARE(plain.LockPort(), -4);                      // this computer's ports stay held
    // The page releases its own port 3, which the second control can then take.
    Click(page, "btnUnlockPort");
    QCOMPARE(Result(), kOk);
    second.setComNumber(3);
    QCOMPARE(second.LockPort(), 0);

    // A server taken down no longer answers.
    FEnv->World->SetPrintServerUp(QStringLiteral("PRN-2"), false);
    Click(page, "btnLockPort");
    // The connection made earlier does not help once the server is down.
    QCOMPARE(Result(), kNoLink);
}

// "Удалить драйвер" destroys the control; the next operation gets a fresh
// one. While an operation runs, neither button does anything.
void TstServerPages::freeAndCreateDriver()
{
    auto *page = Page<TfmPrintServer>();
    page->edtComputerName->setText(QStringLiteral("localhost"));
    Click(page, "btnServerConnect");
    // A weak_ptr watches whether the old control is destroyed without keeping it alive.
    std::weak_ptr<TDriver> old = DriverRef();
    {
        // While this scope lives, an operation counts as running, so the click is ignored and the
        // control survives.
        TOperationScope running;
        Click(page, "btnFreeDriver");
        QVERIFY(!old.expired());
    }
    // Outside the scope the click destroys the control; no reference is left.
    Click(page, "btnFreeDriver");
    QVERIFY(old.expired());
    QVERIFY(!DriverExists());
    {
        TOperationScope running;
        Click(page, "btnCreateDriver");
        QVERIFY(!DriverExists());
    }
    // The ComputerName check shows the control is new: the old one held "localhost".
    Click(page, "btnCreateDriver");
    QVERIFY(DriverExists());
    QCOMPARE(Driver().ComputerName(), QString());   // a fresh control's value
    Click(page, "btnFreeDriver");
    // With no control, the lock operation makes one on demand; index 6 selects COM7.
    page->cbCOMNumber->setCurrentIndex(6);
    Click(page, "btnLockPort");
    QCOMPARE(Result(), kOk);
    QVERIFY(DriverExists());
    QCOMPARE(Driver().ComNumber(), 7);
}

// A polling worker keeps its own control when the driver is freed.
void TstServerPages::freeDriverWhilePolling()
{
    auto *polling = Page<TfmConnectionTest>();
    // Polling must complete at least two repetitions before the driver is freed, so the worker is
    // known to be running.
    Click(polling, "btnStart");
    QVERIFY(polling->Polling());
    QTRY_VERIFY_WITH_TIMEOUT(polling->lblRepCount->text().toInt() >= 2, kWorkerWait);
    std::weak_ptr<TDriver> old = DriverRef();

    auto *page = Page<TfmPrintServer>();
    Click(page, "btnFreeDriver");
    QVERIFY(!DriverExists());
    // The worker still holds the old control, so freeing the page's driver does not destroy it.
    QVERIFY(!old.expired());
    const int before = polling->lblRepCount->text().toInt();
    // The repetition count keeps rising by more than two after the free, so the worker goes on
    // using the old control.
    QTRY_VERIFY_WITH_TIMEOUT(polling->lblRepCount->text().toInt() > before + 2, kWorkerWait);
    page->cbCOMNumber->setCurrentIndex(1);
    Click(page, "btnLockPort");
    QCOMPARE(Result(), kOk);
    // The operation made a new control instead of reusing the one the worker holds.
    QVERIFY(DriverRef() != old.lock());

    polling = Page<TfmConnectionTest>();
    Click(polling, "btnStop");
    // The worker must have stopped before the main window is destroyed.
    QTRY_VERIFY_WITH_TIMEOUT(!polling->Polling(), kWorkerWait);
    FMain.reset();   // the page and its worker go, and the old control with them
    // Only with the page and its worker gone does the last reference to the old control go.
    QVERIFY(old.expired());
}

void TstServerPages::computerChooserOffersServers()
{
    FEnv->World->AddPrintServer(QStringLiteral("PRN-7"));
    auto *page = Page<TfmPrintServer>();
    // The prompter is set up to pick PRN-7 when the computer chooser opens.
    FPrompter->AnswerComputer(QStringLiteral("PRN-7"));
    Click(page, "btnComputerName");
    QCOMPARE(page->edtComputerName->text(), QStringLiteral("PRN-7"));
    // The last prompt must be the computer chooser, offering both the registered server and
    // localhost.
    const TPromptRecord &asked = FPrompter->Records().last();
    QCOMPARE(asked.dialog, TPromptDialog::ComputerName);
    QVERIFY(asked.items.contains(QStringLiteral("PRN-7")));
    QVERIFY(asked.items.contains(QStringLiteral("localhost")));
    Click(page, "btnServerConnect");
    QCOMPARE(Result(), kOk);
}

void TstServerPages::send_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("result");
    // The example row leaves the page's default frame in place, so its command column is not used.
    QTest::newRow("example") << QString() << "20 00 1E" << kOk;
    // An answer is a prefix that the received field must start with; the empty answer matches any
    // text.
    QTest::newRow("odd digits") << "2" << "2" << "(-2) Недопустимое значение свойства драйвера";
    QTest::newRow("empty") << "" << "" << "(-2) Недопустимое значение свойства драйвера";
    QTest::newRow("unknown") << "99" << "99 37" << "(55) Команда не поддерживается";
    QTest::newRow("frame it cannot take") << "20" << "20 01" << "(1) Неверный формат или длина команды";
}

void TstServerPages::send()
{
    QFETCH(QString, command);
    QFETCH(QString, answer);
    auto *page = Page<TfmCommand>();
    // Each row first checks that a fresh page offers this default frame.
    QCOMPARE(page->edtTxData->text(), QStringLiteral("20 1E 00 00 00"));
    if (QString(QTest::currentDataTag()) != QLatin1String("example"))
        page->edtTxData->setText(command);
    Click(page, "btnSend");
    QTEST(Result(), "result");
    // Only the start of the received field is compared; on failure the whole field is printed.
    QVERIFY2(page->edtRxData->text().startsWith(answer), qPrintable(page->edtRxData->text()));
    // After a send, the driver's BinaryConversion must be 1.
    QCOMPARE(Driver().BinaryConversion(), 1);
}

// The scan lists exactly the one-byte codes the device has no command for.
void TstServerPages::scanLacksExactly()
{
    auto *page = Page<TfmCommand>();
    // Runs the scan of every one-byte command code against the emulator.
    Click(page, "btnUnsupportedCommands");
    QStringList expected{QStringLiteral("Неподдерживаемые команды")};
    // Builds the expected list from the emulator's own tables: 0x16, the two-byte codes 0xFE and
    // 0xFF, raw commands and known commands are left out, and the rest are printed as two
    // lowercase hex digits.
    for (int code = 0; code <= 0xFF; ++code) {
        const bool twoByte = code == 0xFE || code == 0xFF;
        bool raw = false;
        for (const TEmuRawCommandDef &def : EmuRawCommands())
            raw = raw || def.command == code;
        if (code != 0x16 && !twoByte && !raw && !FindEmuCommand(code))
            expected << QString::asprintf("%.2x", code);
    }
    QCOMPARE(MemoLines(page->memOut), expected);
    // Spot checks that the computed list agrees with what is known to be missing (1f) and present
    // (20).
    QVERIFY(expected.contains(QStringLiteral("1f")));
    QVERIFY(!expected.contains(QStringLiteral("20")));
    // 255 exchanges: one for each of the 256 codes except 0x16, with 0xFE and 0xFF still sent.
    QCOMPARE(Device().CallCount(Method::ExchangeBytes), 255);
    // The scan button is enabled again once the scan ends.
    QVERIFY(page->btnUnsupportedCommands->isEnabled());
}

void TstServerPages::scanScripted_data()
{
    QTest::addColumn<QList<int>>("script");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("sent");
    // Every exchange answers 55, so every code the scan sends is listed; an empty lines column
    // tells scanScripted to build that full list.
    QTest::newRow("55 everywhere") << QList<int>(256, 55) << QStringList() << 255;
    // Codes 00, 01, 02 and 03 get 1, 55, 1 and -1: only 01 answered 55 and is listed, and -1 ends
    // the scan after 4 exchanges with an error line showing -1 as 32-bit hex.
    QTest::newRow("no link at 03") << QList<int>{1, 55, 1, -1} << QStringList{"01", "Error: ffffffff"} << 4;
}

void TstServerPages::scanScripted()
{
    QFETCH(QList<int>, script);
    QFETCH(QStringList, lines);
    // Each exchange takes the next result from the script, in the order the codes are sent.
    Device().ScriptResults(Method::ExchangeBytes, script);
    auto *page = Page<TfmCommand>();
    Click(page, "btnUnsupportedCommands");
    QStringList expected{QStringLiteral("Неподдерживаемые команды")};
    // Only the all-unsupported row builds the list of codes; the other row's lines already hold
    // the whole output after the header.
    if (lines.isEmpty())
        for (int code = 0; code <= 0xFF; ++code)
            if (code != 0x16)
                expected << QString::asprintf("%.2x", code);
    QCOMPARE(MemoLines(page->memOut), expected + lines);
    QTEST(Device().CallCount(Method::ExchangeBytes), "sent");
}

void TstServerPages::ping_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("result");
    // pingResult "0" is a reply; the unknown host's "11010" is compared as it stands.
    QTest::addColumn<QString>("pingResult");   // empty: the fields stay as they were
    QTest::addColumn<bool>("timed");           // a time of its own above zero
    QTest::newRow("localhost") << "localhost" << kOk << "0" << false;
    QTest::newRow("loopback URL") << "http://127.0.0.1:8080/status" << kOk << "0" << false;
    QTest::newRow("operator server") << "OFD.example.ru" << kOk << "0" << true;
    QTest::newRow("operator server URL") << "https://ofd.example.ru/" << kOk << "0" << true;
    QTest::newRow("another device") << "10.0.0.7" << kOk << "0" << true;
    QTest::newRow("unknown host") << "nowhere.example" << kOk << "11010" << false;
    QTest::newRow("empty") << "" << "(51) Некорректные параметры в команде" << "" << false;
    QTest::newRow("blank inside") << "a b" << "(51) Некорректные параметры в команде" << "" << false;
    QTest::newRow("scheme only") << "http://" << "(51) Некорректные параметры в команде" << "" << false;
    QTest::newRow("link down") << "localhost" << "(234) Нет связи с сетью" << "" << false;
}

void TstServerPages::ping()
{
    QFETCH(QString, url);
    QFETCH(QString, pingResult);
    QFETCH(bool, timed);
    // The operator server's name is written into the device's OFD table so the "operator server"
    // rows can resolve, in any case and as a URL.
    Device().Modify([](TEmuState &s) {
        emu::SetLogicalCell(s, emu::kOfdTable, 1, 1, QStringLiteral("ofd.example.ru"));
    });
    FEnv->World->AddDevice({5, 6}, {QStringLiteral("10.0.0.7"), 7778});
    // Only the "link down" row takes the device's network link down.
    if (QString(QTest::currentDataTag()) == QLatin1String("link down"))
        Device().Modify([](TEmuState &s) { s.net.linkUp = false; });
    auto *page = Page<TfmCommand>();
    // Both fields are preset to "-" so the test can tell whether the ping wrote to them.
    page->edtPingResult->setText(QStringLiteral("-"));
    page->edtPingTime->setText(QStringLiteral("-"));
    page->edtURL->setText(url);
    Click(page, "btnPing");
    QTEST(Result(), "result");
    // On a refused ping both fields keep "-"; otherwise the time field is judged only by whether
    // it is above zero.
    QCOMPARE(page->edtPingResult->text(), pingResult.isEmpty() ? QStringLiteral("-") : pingResult);
    if (pingResult.isEmpty())
        QCOMPARE(page->edtPingTime->text(), QStringLiteral("-"));
    else
        QCOMPARE(page->edtPingTime->text().toInt() > 0, timed);
    // The same host answers in the same time again.
    const QString time = page->edtPingTime->text();
    // Pinging the same host again must give exactly the same time text.
    Click(page, "btnPing");
    QCOMPARE(page->edtPingTime->text(), time);
}

// Not a check: with ZENTOR_SCREENSHOTS set to a folder, saves a picture of
// each page after a use there for a person to look at.
void TstServerPages::screenshots()
{
    const QString folder = qEnvironmentVariable("ZENTOR_SCREENSHOTS");
    if (folder.isEmpty())
        QSKIP("ZENTOR_SCREENSHOTS not set");
    // Pending events are processed so the window is painted before it is grabbed; a failed save
    // fails the test inside the lambda, and the remaining pictures are still taken.
    const auto save = [&](const char *name) {
        QCoreApplication::processEvents();
        QVERIFY(Main().grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png")));
    };
    auto *server = Page<TfmPrintServer>();
    server->edtComputerName->setText(QStringLiteral("localhost"));
    Click(server, "btnServerConnect");
    server->cbCOMNumber->setCurrentIndex(0);   // the device's port, for the command page after
    Click(server, "btnLockPort");
    save("printserver");
    // The command page's send, ping and scan run before the picture, so it shows their results.
    auto *command = Page<TfmCommand>();
    Click(command, "btnSend");
    command->edtURL->setText(QStringLiteral("localhost"));
    Click(command, "btnPing");
    Click(command, "btnUnsupportedCommands");
    save("command");
}

QTEST_MAIN(TstServerPages)
#include "tst_serverpages.moc"
