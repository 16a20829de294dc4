// The connection pages driven offscreen in the main window against the
// emulator: "Связь", "ЛУ", "Поиск устройства" and "Проверка связи" with its
// polling worker.

#include "MainWindowKit.h"
#include "EmuSchema.h"
#include "fmuConnection.h"
#include "fmuConnectionTest.h"
#include "fmuFindDevice.h"
#include "fmuLogicDevice.h"
#include "untDevicePages.h"
#include "untUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHostInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <atomic>

namespace {

// The fixed time that init() starts every session at, so anything the pages stamp with the current
// time is the same on each run.
const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 7, 9));
// The worker polls on its own thread, so each QTRY check below retries until the state appears or
// this many milliseconds pass.
constexpr int kWorkerWait = 20000;   // ms a worker may take to reach a state

// Indices into cbPortNumber, not interface codes; index 3 has no name here. Only kTcpSocket
// enables seTCPPortCode, which exchangeParamsReadBack checks.
enum TInterfaceRow { kRS232 = 0, kBluetooth = 1, kUSB = 2, kTcpSocket = 4 };

// A monotonic clock that moves on by Step at every reading.
class TSteppingTicks {
public:
    // The tick source returns the current count and then adds step, so readings go 0, step, 2*step
    // and so on. With step 20 any two consecutive readings differ by exactly 20 ms, which gives
    // pollingStatistics and speedTest fixed figures to compare. The lambda captures this, so the
    // object must outlive every reading.
    explicit TSteppingTicks(qint64 step)
    {
        SetDriverTicks([this, step] { return FNow.fetch_add(step); });
    }
    // An empty function removes the hook, so later tests get the ordinary clock and no reading
    // reaches the destroyed counter.
    ~TSteppingTicks() { SetDriverTicks({}); }

private:
    // The counter is atomic because the polling worker reads the clock from its own thread.
    std::atomic<qint64> FNow{0};
};

} // namespace

// Each slot runs in a fresh session: init() starts one before the slot and cleanup() ends it
// after, so emulator state, driver settings and the window do not carry over between tests or data
// rows.
class TstConnectionPages : public QObject, private TMainWindowTest {
    Q_OBJECT

private slots:
    // Runs once before any slot and registers the device pages that Page<T>() is later asked for.
    void initTestCase();
    void init();
    void cleanup();
    void exchangeParamsReadBack_data();
    void exchangeParamsReadBack();
    void tcpPortCode_data();
    void tcpPortCode();
    void failingGetLeavesFields();
    void waits();
    void logicalDevices();
    void computerChooser();
    void findDevice_data();
    void findDevice();
    void pollingStops_data();
    void pollingStops();
    void pollingCountsFailures();
    void pollingStatistics();
    void speedTest();
    void duringPolling_data();
    void duringPolling();

private:
    void StartPolling(TfmConnectionTest *page, int atLeast);
    void WaitIdle(TfmConnectionTest *page);
};

void TstConnectionPages::initTestCase()
{
    RegisterDevicePages();
}

void TstConnectionPages::init()
{
    // Every test starts at the same kNow.
    StartSession(kNow);
}

void TstConnectionPages::cleanup()
{
    // This runs after a failing slot too, so a failed test does not leave its session behind.
    EndSession();
}

void TstConnectionPages::exchangeParamsReadBack_data()
{
    // baud is an index into cbBaudRate, not a rate. portCode -1 means the row leaves seTCPPortCode
    // untouched and skips the port checks.
    QTest::addColumn<int>("interfaceRow");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("portCode");
    // Row 0 with baud index 4 is the only row where the device's serial rate moves.
    QTest::newRow("RS-232 at 38400") << int(kRS232) << 4 << 300 << -1;
    QTest::newRow("USB") << int(kUSB) << 2 << 900 << -1;
    // The only row that writes and checks a port code. Code 16 must come back in the field and,
    // decoded, in the emulator's network table.
    QTest::newRow("TCP socket") << int(kTcpSocket) << 6 << 100 << 16;
}

// What "Установить параметры" sets, "Получить параметры" reads back; on
// RS-232 the device then answers only at the new rate.
void TstConnectionPages::exchangeParamsReadBack()
{
    QFETCH(int, interfaceRow);
    QFETCH(int, baud);
    QFETCH(int, timeout);
    QFETCH(int, portCode);
    auto *page = Page<TfmConnection>();
    // Set and get go to the connected device; the chkConnected checks show that the exchange
    // leaves the link up.
    Click(page, "btnConnect");
    QVERIFY(page->chkConnected->isChecked());
    page->cbPortNumber->setCurrentIndex(interfaceRow);
    QCOMPARE(page->seTCPPortCode->isEnabled(), interfaceRow == kTcpSocket);
    page->cbBaudRate->setCurrentIndex(baud);
    page->seTimeout->setValue(timeout);
    if (portCode >= 0)
        page->seTCPPortCode->setValue(portCode);
    Click(page, "btnSetExchangeParam");
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));

    // Overwriting the fields with other values before the read proves that the values compared
    // below came from the device and not from what was left on screen.
    page->cbBaudRate->setCurrentIndex(0);
    page->seTimeout->setValue(1);
    page->seTCPPortCode->setValue(0);
    Click(page, "btnGetExchangeParam");
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
    QCOMPARE(page->cbBaudRate->currentIndex(), baud);
    QCOMPARE(page->seTimeout->value(), timeout);
    if (portCode >= 0) {
        QCOMPARE(page->seTCPPortCode->value(), portCode);
        // The network table stores the decoded port, not the code shown in the field.
        QCOMPARE(Device().Cell(emu::kNetworkTable, 1, 4).toInt(), DecodeTCPPort(portCode));
    }
    QVERIFY(page->chkConnected->isChecked());

    // Only on RS-232 does the new rate reach the serial line. The other interfaces leave the
    // device at index 6.
    const bool moved = interfaceRow == kRS232;
    QCOMPARE(Device().SerialPoint().baudRate, moved ? baud : 6);
    TZentor atOldRate(CreateEmuBackend(FEnv->World));   // the control's default rate
    // A backend at the default rate gets no answer (-1) only when the device moved off it.
    QCOMPARE(atOldRate.GetShortECRStatus(), moved ? -1 : 0);
    TZentor atNewRate(CreateEmuBackend(FEnv->World));
    atNewRate.setBaudRate(baud);
    // For example, the USB row sets index 2 while the device stays at 6, so a backend at 2 gets
    // -1. On RS-232 the device moved to the new rate, so the backend answers 0.
    QCOMPARE(atNewRate.GetShortECRStatus(), moved || baud == 6 ? 0 : -1);
}

void TstConnectionPages::tcpPortCode_data()
{
    QTest::addColumn<int>("driverPort");
    // shownCode is what the field derives from the driver's port. sentPort is what the driver
    // holds after Connect.
    QTest::addColumn<int>("typedCode");   // -1: the field is left as shown
    QTest::addColumn<int>("shownCode");
    QTest::addColumn<int>("sentPort");
    // Typing 0 rewrites the real-port text to 48, and Connect sends 48.
    QTest::newRow("code 0 sends port 48") << 7778 << 0 << 18 << 48;
    QTest::newRow("port 4144 shows code 16") << 4144 << -1 << 16 << 4144;
    // The field shows 18, but because the code is never retyped the original 7778 is sent, not the
    // port that code 18 would give.
    QTest::newRow("a port without exact code is kept") << 7778 << -1 << 18 << 7778;
    // Typing 19 replaces 7778 with 4147 in edtTCPPortReal, and that value is sent.
    QTest::newRow("a typed code replaces it") << 7778 << 19 << 18 << 4147;
}

void TstConnectionPages::tcpPortCode()
{
    QFETCH(int, driverPort);
    QFETCH(int, typedCode);
    QFETCH(int, shownCode);
    QFETCH(int, sentPort);
    Main();
    Driver().setTCPPort(driverPort);
    auto *page = Page<TfmConnection>();
    // Before any edit, edtTCPPortReal shows the driver's port as it is.
    QCOMPARE(page->seTCPPortCode->value(), shownCode);
    QCOMPARE(page->edtTCPPortReal->text(), QString::number(driverPort));
    if (typedCode >= 0) {
        page->seTCPPortCode->setValue(typedCode);
        QCOMPARE(page->edtTCPPortReal->text(), QString::number(sentPort));
    }
    // Connect is the step that pushes the page's port to the driver; before it the driver still
    // holds driverPort.
    Click(page, "btnConnect");
    QCOMPARE(Driver().TCPPort(), sentPort);
}

void TstConnectionPages::failingGetLeavesFields()
{
    auto *page = Page<TfmConnection>();
    page->cbPortNumber->setCurrentIndex(kBluetooth);   // the classic model has none
    page->cbBaudRate->setCurrentIndex(3);
    page->seTimeout->setValue(777);
    page->seTCPPortCode->setValue(5);
    // The read fails with error 51, and the values typed before it must all survive. A failed get
    // must not overwrite the fields with defaults.
    Click(page, "btnGetExchangeParam");
    QCOMPARE(Result(), QStringLiteral("(51) Некорректные параметры в команде"));
    QCOMPARE(page->cbBaudRate->currentIndex(), 3);
    QCOMPARE(page->seTimeout->value(), 777);
    QCOMPARE(page->seTCPPortCode->value(), 5);
}

// The waits take the page's timeout; the box follows the link.
void TstConnectionPages::waits()
{
    QList<int> sleeps;
    // The hook records each sleep the driver requests, so its length can be compared with the
    // page's timeout.
    SetDriverSleepHook([&sleeps](int ms) { sleeps.append(ms); });
    auto *page = Page<TfmConnection>();
    page->seConnectionTimeout->setValue(300);
    // Offline with a 300 ms timeout, the connection wait sleeps three times for 100 ms and then
    // gives -1, and the box unticks.
    Device().SetOnline(false);
    Click(page, "btnWaitConnection");
    QCOMPARE(Result(), QStringLiteral("(-1) Нет связи"));
    QCOMPARE(sleeps, (QList<int>{100, 100, 100}));
    QVERIFY(!page->chkConnected->isChecked());
    Device().SetOnline(true);
    Click(page, "btnWaitConnection");
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
    QVERIFY(page->chkConnected->isChecked());

    // An open receipt keeps the check-close wait from finishing, so it sleeps once for the whole
    // 300 ms and reports -6. The printing wait in the same state reports success.
    Device().ApplyPreset(TEmuPreset::ShiftOpen);
    Device().Modify([](TEmuState &s) { s.mode = ModeDocumentOpen; s.receiptType = 1; });
    sleeps.clear();
    Click(page, "btnWaitForCheckClose");
    QCOMPARE(Result(), QStringLiteral("(-6) Истекло время ожидания"));
    QCOMPARE(sleeps, QList<int>{300});
    Click(page, "btnWaitForPrinting");
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));

    // Unticking the box disconnects, ticking it connects again.
    page->chkConnected->click();
    // Unticking reports its own result and leaves the driver disconnected.
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
    QVERIFY(!Driver().Connected());
    page->chkConnected->click();
    QVERIFY(Driver().Connected());
    // The hook captures the local list, so it must be removed before that list goes out of scope.
    SetDriverSleepHook({});
}

// Add, list, make active, delete; a failing delete still reads the values back.
void TstConnectionPages::logicalDevices()
{
    auto *page = Page<TfmLogicDevice>();
    // Fills the four fields, adds, and asserts success; the number field then holds the number the
    // new device got.
    const auto add = [&](const QString &name, int comIndex, int baud, int timeout) {
        page->edtLDName->setText(name);
        page->cbComNumber->setCurrentIndex(comIndex);
        page->cbBaudRate->setCurrentIndex(baud);
        page->seTimeout->setValue(timeout);
        Click(page, "btnAddLD");
        QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
    };
    // Devices are numbered in the order they are added: 1, then 2. COM index 2 reads back as COM3.
    add(QStringLiteral("Касса 1"), 2, 4, 500);
    QCOMPARE(page->seLDNumber->value(), 1);
    // The computer name is set only before the second add, so the first device reads back with an
    // empty name.
    page->edtComputerName->setText(QStringLiteral("SERVER"));
    add(QStringLiteral("Касса 2"), 4, 2, 100);
    QCOMPARE(page->seLDNumber->value(), 2);
    QCOMPARE(page->edtLDCount->text(), QStringLiteral("2"));

    // Enumerating index 0 fills every field from the first device added.
    page->seLDIndex->setValue(0);
    Click(page, "btnEnumLD");
    QCOMPARE(page->edtLDName->text(), QStringLiteral("Касса 1"));
    QCOMPARE(page->seLDNumber->value(), 1);
    QCOMPARE(page->cbComNumber->currentText(), QStringLiteral("COM3"));
    QCOMPARE(page->cbBaudRate->currentText(), QStringLiteral("38400"));
    QCOMPARE(page->edtComputerName->text(), QString());

    // Activating device 2 copies its settings into the driver: COM index 4 becomes ComNumber 5,
    // baud index 2 and timeout 100 are kept, and so is SERVER.
    page->seLDNumber->setValue(2);
    Click(page, "btnSetActiveLD");
    QCOMPARE(Driver().ComNumber(), 5);
    QCOMPARE(Driver().BaudRate(), 2);
    QCOMPARE(Driver().Timeout(), 100);
    QCOMPARE(Driver().ComputerName(), QStringLiteral("SERVER"));
    // The field is set to 1 first, so reading 2 back proves GetActiveLD filled it.
    page->seLDNumber->setValue(1);
    Click(page, "btnGetActiveLD");
    QCOMPARE(page->seLDNumber->value(), 2);
    QCOMPARE(page->edtLDName->text(), QStringLiteral("Касса 2"));

    page->edtLDName->setText(QStringLiteral("Касса 2, зал"));
    Click(page, "btnSetParamLD");
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
    // Clearing the name first proves the read returns the stored, renamed value.
    page->edtLDName->clear();
    Click(page, "btnGetParamLD");
    QCOMPARE(page->edtLDName->text(), QStringLiteral("Касса 2, зал"));

    // This deletes the active device 2 and leaves one in both the counter and the driver settings.
    Click(page, "btnDeleteLD");
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
    QCOMPARE(page->edtLDCount->text(), QStringLiteral("1"));
    QCOMPARE(FEnv->World->DriverSettings().devices.size(), 1);
    // Junk in the count and a missing number 9: the failing delete still rewrites the count to 1
    // but keeps the number as typed.
    page->edtLDCount->setText(QStringLiteral("?"));
    page->seLDNumber->setValue(9);
    Click(page, "btnDeleteLD");
    QCOMPARE(Result(), QStringLiteral("(-7) Логическое устройство не найдено"));
    QCOMPARE(page->edtLDCount->text(), QStringLiteral("1"));
    QCOMPARE(page->seLDNumber->value(), 9);
    Click(page, "btnGetCountLD");
    QCOMPARE(page->edtLDCount->text(), QStringLiteral("1"));
}

// "..." offers this computer and the names chosen before; cancelling keeps the field.
void TstConnectionPages::computerChooser()
{
    auto *page = Page<TfmLogicDevice>();
    page->edtComputerName->setText(QStringLiteral("OLD"));
    // Two answers are queued: a chosen name, then an empty one, which cancels and leaves the field
    // as it was.
    FPrompter->AnswerComputer(QStringLiteral("SERVER-1")).AnswerComputer(QString());
    Click(page, "btnComputerName");
    QCOMPARE(page->edtComputerName->text(), QStringLiteral("SERVER-1"));
    Click(page, "btnComputerName");
    QCOMPARE(page->edtComputerName->text(), QStringLiteral("SERVER-1"));
    // Both prompts were recorded. Each lists the local host first. The first was opened on OLD
    // with no history, and the second lists SERVER-1, the name chosen earlier, after the host.
    const QList<TPromptRecord> &records = FPrompter->Records();
    QCOMPARE(records.size(), 2);
    for (const TPromptRecord &r : records) {
        QCOMPARE(r.dialog, TPromptDialog::ComputerName);
        QCOMPARE(r.caption, QStringLiteral("Укажите имя компьютера"));
        QCOMPARE(r.items.value(0), QHostInfo::localHostName());
    }
    QCOMPARE(records[0].text, QStringLiteral("OLD"));
    QVERIFY(!records[0].items.contains(QStringLiteral("SERVER-1")));
    QCOMPARE(records[1].items.value(1), QStringLiteral("SERVER-1"));
}

void TstConnectionPages::findDevice_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("result");
    QTest::newRow("found") << true << QStringLiteral("Устройство найдено.\nПорт: COM3, Скорость: 38400")
                           << QStringLiteral("(0) Ошибок нет");
    QTest::newRow("offline") << false << QStringLiteral("Устройство не найдено.")
                             << QStringLiteral("(-5) Устройство не найдено");
}

void TstConnectionPages::findDevice()
{
    QFETCH(bool, online);
    QFETCH(QString, memo);
    QFETCH(QString, result);
    // Serial point {3, 4} is what the found row's memo shows as COM3 and 38400.
    Device().SetSerialPoint({3, 4});
    Device().SetOnline(online);
    auto *page = Page<TfmFindDevice>();
    // The memo is pre-filled so the exact compare proves the search replaces its text instead of
    // appending.
    page->Memo->setPlainText(QStringLiteral("old"));
    Click(page, "btnFindDevice");
    QCOMPARE(page->Memo->toPlainText(), memo);
    QCOMPARE(Result(), result);
}

void TstConnectionPages::StartPolling(TfmConnectionTest *page, int atLeast)
{
    Click(page, "btnStart");
    // If polling did not start, the error prompts shown are printed as the failure message.
    QVERIFY2(page->Polling(), qPrintable(FPrompter->Messages(TPromptKind::Error).join(QLatin1Char('\n'))));
    QVERIFY(!page->btnStart->isEnabled());
    QVERIFY(page->btnStop->isEnabled());
    QVERIFY(!page->chkCheckFM->isEnabled());
    QVERIFY(!page->chbStopOnError->isEnabled());
    // The second condition ends the wait early when the worker stops on its own, as with stop on
    // error.
    QTRY_VERIFY_WITH_TIMEOUT(page->lblRepCount->text().toInt() >= atLeast || !page->Polling(), kWorkerWait);
}

void TstConnectionPages::WaitIdle(TfmConnectionTest *page)
{
    // Once the worker has ended, the controls locked by StartPolling must be enabled again and
    // Stop disabled.
    QTRY_VERIFY_WITH_TIMEOUT(!page->Polling(), kWorkerWait);
    QVERIFY(page->btnStart->isEnabled());
    QVERIFY(!page->btnStop->isEnabled());
    QVERIFY(page->chkCheckFM->isEnabled());
    QVERIFY(page->chbStopOnError->isEnabled());
}

void TstConnectionPages::pollingStops_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("statusCommand");
    // Each row gives the check box to tick (none for device metrics), the method then polled, and
    // the StatusCommand the driver must end with.
    QTest::newRow("device metrics") << QString() << int(Method::GetDeviceMetrics) << 2;
    QTest::newRow("short status") << QStringLiteral("chkUseShortStatus") << int(Method::GetShortECRStatus) << 1;
    QTest::newRow("fiscal storage") << QStringLiteral("chkCheckFM") << int(Method::FNGetStatus) << 2;
}

// With "Остановка при ошибке" polling ends at the first failure, disconnected.
void TstConnectionPages::pollingStops()
{
    QFETCH(QString, box);
    QFETCH(int, method);
    QFETCH(int, statusCommand);
    Device().ApplyPreset(TEmuPreset::Registered);
    // The third call fails, so stop on error gives exactly three commands and one error; 1 of 3 is
    // shown as 33.33.
    Device().ScriptResults(Method(method), {0, 0, 80});
    auto *page = Page<TfmConnectionTest>();
    page->chbStopOnError->setChecked(true);
    if (!box.isEmpty())
        page->findChild<QCheckBox *>(box)->setChecked(true);
    StartPolling(page, 3);
    WaitIdle(page);
    QCOMPARE(page->lblRepCount->text(), QStringLiteral("3"));
    QCOMPARE(page->lblErrCount->text(), QStringLiteral("1"));
    QCOMPARE(page->lblErrRate->text(), QStringLiteral("33.33"));
    QCOMPARE(Device().CallCount(Method(method)), 3);
    // Polling that stops on an error leaves the driver disconnected.
    QVERIFY(!Driver().Connected());
    QCOMPARE(Driver().StatusCommand(), statusCommand);
    QCOMPARE(Driver().CheckFMConnection(), box == QStringLiteral("chkCheckFM"));
}

// Without it failures only count; the real time per command is reported.
void TstConnectionPages::pollingCountsFailures()
{
    // The second and fourth calls fail; the test expects those two as the only errors over at
    // least 20 commands.
    Device().ScriptResults(Method::GetDeviceMetrics, {0, 80, 0, 80});
    auto *page = Page<TfmConnectionTest>();
    QElapsedTimer elapsed;
    elapsed.start();
    StartPolling(page, 20);
    Click(page, "btnStop");
    WaitIdle(page);
    const int count = page->lblRepCount->text().toInt();
    QVERIFY(count >= 20);
    QCOMPARE(page->lblErrCount->text(), QStringLiteral("2"));
    // Each counted command is exactly one device call.
    QCOMPARE(Device().CallCount(Method::GetDeviceMetrics), count);
    QVERIFY(!Driver().Connected());
    // The timing is only logged, never asserted.
    qInfo("polling: %d commands in %lld ms, %.3f ms per command", count, qlonglong(elapsed.elapsed()),
          double(elapsed.elapsed()) / count);
}

// With the clock moving 20 ms per reading: 50 commands a second, 20 ms a
// command; before the first command every rate reads 0.
void TstConnectionPages::pollingStatistics()
{
    // A 20 ms step per reading makes the rates below exact.
    TSteppingTicks ticks(20);
    auto *page = Page<TfmConnectionTest>();
    {
        // The worker's first step waits for the operation lock.
        TDriverOperation hold;
        Click(page, "btnStart");
        QTest::qWait(400);   // the timer has shown the counters
        for (QLabel *label : {page->lblRepCount, page->lblErrCount, page->lblSpeed, page->lblTestTime,
                              page->lblCommandTime})
            QCOMPARE(label->text(), QStringLiteral("0"));
        QCOMPARE(page->lblErrRate->text(), QStringLiteral("0.00"));
        QCOMPARE(Device().CallCount(Method::GetDeviceMetrics), 0);
    }
    // The lock was released at the end of the block, so the worker now runs.
    QTRY_VERIFY_WITH_TIMEOUT(page->lblRepCount->text().toInt() >= 5, kWorkerWait);
    Click(page, "btnStop");
    WaitIdle(page);
    QVERIFY(page->lblRepCount->text().toInt() >= 5);
    // With 20 ms per reading, 1000 / 20 = 50 commands a second and 20 ms per command.
    QCOMPARE(page->lblSpeed->text(), QStringLiteral("50"));
    QCOMPARE(page->lblCommandTime->text(), QStringLiteral("20"));
    QCOMPARE(page->lblErrRate->text(), QStringLiteral("0.00"));
}

// The fifth line fails: five lines sent, four printed, one cut, the time shown.
void TstConnectionPages::speedTest()
{
    TSteppingTicks ticks(20);
    Device().ScriptResults(Method::PrintString, {0, 0, 0, 0, 80});
    auto *page = Page<TfmConnectionTest>();
    Click(page, "btnConnectionTest");
    QCOMPARE(Device().CallCount(Method::PrintString), 5);
    const QList<TEmuPaperLine> paper = Device().Paper();
    QCOMPARE(paper.size(), 4);
    QCOMPARE(paper.first().text, QStringLiteral("Строка для печати"));
    QCOMPARE(Device().Cuts(), QList<int>{4});
    // With the stepping clock the page shows 20 as the test time. The result still reads no error,
    // and the polling buttons stay idle.
    QCOMPARE(page->edtTestTime->text(), QStringLiteral("20"));
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
    QVERIFY(page->btnStart->isEnabled());
    QVERIFY(!page->btnStop->isEnabled());
}

void TstConnectionPages::duringPolling_data()
{
    // Each row acts while polling is running.
    QTest::addColumn<QString>("action");
    QTest::newRow("speed test") << QStringLiteral("speed test");
    QTest::newRow("restart") << QStringLiteral("restart");
    QTest::newRow("close window") << QStringLiteral("close window");
}

// No hang, and the buttons show the polling state after each step.
void TstConnectionPages::duringPolling()
{
    QFETCH(QString, action);
    auto *page = Page<TfmConnectionTest>();
    StartPolling(page, 3);
    if (action == QStringLiteral("speed test")) {
        // A full speed test runs in the middle of polling, with 100 PrintString calls, and polling
        // keeps counting afterwards.
        Click(page, "btnConnectionTest");
        QCOMPARE(Device().CallCount(Method::PrintString), 100);
        QVERIFY(page->Polling());
        QVERIFY(!page->btnStart->isEnabled());
        QVERIFY(page->btnStop->isEnabled());
        QVERIFY(page->btnConnectionTest->isEnabled());
        const int before = page->lblRepCount->text().toInt();
        QTRY_VERIFY_WITH_TIMEOUT(page->lblRepCount->text().toInt() > before, kWorkerWait);
        Click(page, "btnStop");
        WaitIdle(page);
    } else if (action == QStringLiteral("restart")) {
        // After a restart the counter starts from zero, so it equals only the device calls made
        // since the first run ended.
        Click(page, "btnStop");
        WaitIdle(page);
        const int first = Device().CallCount(Method::GetDeviceMetrics);
        StartPolling(page, 1);
        Click(page, "btnStop");
        WaitIdle(page);
        QCOMPARE(Device().CallCount(Method::GetDeviceMetrics) - first, page->lblRepCount->text().toInt());
    } else {
        FMain.reset();   // destroys the page: stop flag, then the wait
        // No call may arrive within 100 ms of the window's destruction; that shows the worker has
        // really stopped.
        const int calls = Device().CallCount(Method::GetDeviceMetrics);
        QTest::qWait(100);
        QCOMPARE(Device().CallCount(Method::GetDeviceMetrics), calls);
    }
}

// Builds the application and runs every private slot with each of its data rows.
QTEST_MAIN(TstConnectionPages)
#include "tst_connectionpages.moc"
