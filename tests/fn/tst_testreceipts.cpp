// The test receipt pages driven offscreen through their real buttons against
// the emulated register: the receipts, reports and paper they make, the busy
// retries, the port lock in every ending, the values each receipt gets, and
// the controls each apply type enables.

#include "EmuFiscalStorage.h"
#include "MainWindowKit.h"
#include "RecordingBackend.h"
#include "ShellTestKit.h"
#include "fmuTestMultiReceipt.h"
#include "fmuTestReceipt.h"
#include "untTestReceiptPages.h"
#include "untTestReceipts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimer>

namespace {

// Each test runs between init, which starts a session at the fixed kNow with driver sleeps made
// no-ops, a fresh recording call log and an open shift, and cleanup, which clears the seed and the
// sleep hook and ends the session. Most tests clear FLog just before a click, so the recorded
// calls and property sets cover only that run. SetBefore and Sets read those records back to
// recover the values the page set before each driver call. PortFree opens a second driver on the
// same emulated world to prove the page released the port, and the namespace helpers read the
// device's paper and fiscal archive.
const QDateTime kNow(QDate(2026, 3, 5), QTime(9, 0, 0));
// The result line expected when a run ends with code 0; tests compare Result() with it exactly, so
// any other text, even for success, fails.
const QString kOk = QStringLiteral("(0) Ошибок нет");

// Flattens the device's printed paper into plain text lines, so tests can check with contains()
// that a line was printed anywhere, without caring about its position.
QStringList PaperText(const TEmuDevice &device)
{
    QStringList lines;
    for (const TEmuPaperLine &line : device.Paper())
        lines.append(line.text);
    return lines;
}

// Collects the numbers of archive documents of one type, in archive order; tests compare sizes
// before and after a run, or take mid(before.size()) to get just the new ones.
QList<int> ArchiveNumbers(const TEmuDevice &device, int type)
{
    QList<int> numbers;
    for (const TEmuFsDocument &doc : device.FiscalStorage().archive)
        if (doc.type == type)
            numbers.append(doc.number);
    return numbers;
}

} // namespace

// Each private slot is one QtTest case; the TMainWindowTest base supplies Page, Click, Result,
// Device, Main, FEnv and FPrompter, and init/cleanup wrap every case.
class TstTestReceipts : public QObject, private TMainWindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void testReceiptPrintsSalesAndLines();
    void testReceiptUnlocksThePortAfterAFailure();
    void testReceiptCancelsAnOpenReceiptFirst();
    void busyRetries_data();
    void busyRetries();
    void oneBatchWithoutDayClosing();
    void twoDaysWithTheirReports();
    void cycleGivesEachReceiptItsValue();
    void seededRandomRunRepeats();
    void stopEndsSilentlyWithCountersShown_data();
    void stopEndsSilentlyWithCountersShown();
    void departmentCycleUpToZeroRefused();
    void badNumbersStopBeforeTheDriver();
    void exchangeStatusFollowsTheDocuments();
    void elapsedTimeCountsWholeHours();
    void controlsFollowTheApplyTypes();

private:
    // The value Property was last set to before each call of Method.
    QStringList SetBefore(const QString &method, const QString &property) const
    {
        // Walks the records in order, remembering the last formatted Set of the property, and
        // appends it at each Call of the method; a call made before any Set gets an empty string.
        // Example: Set Price 1, Call Sale, Call Sale, Set Price 2, Call Sale gives 1, 1, 2.
        QStringList values;
        QString last;
        for (const TCallRecord &r : FLog->Records()) {
            if (r.kind == TCallRecord::Kind::Set && r.name == property)
                last = TCallLog::FormatValue(r.value);
            else if (r.kind == TCallRecord::Kind::Call && r.name == method)
                values.append(last);
        }
        return values;
    }
    QStringList Sets() const
    {
        // Keeps only the log lines for property sets, so two runs compare equal exactly when they
        // set the same values in the same order, whatever the calls returned.
        QStringList lines;
        for (const QString &line : FLog->Lines())
            if (line.startsWith(QLatin1String("set ")))
                lines.append(line);
        return lines;
    }
    // Another program's control on the same device takes the port: the
    // page left it unlocked.
    bool PortFree()
    {
        TZentor other(CreateEmuBackend(FEnv->World));
        // A second driver on the same world can lock only if the page's driver unlocked; it
        // unlocks at once so the port is not left held for the rest of the test.
        const bool free = other.LockPort() == 0;
        other.UnlockPort();
        return free;
    }
    TfmTestMultiReceipt *Multi(int receipts, int items = 1)
    {
        // The spin boxes clamp to their bounds, so a count outside them is adjusted rather than
        // taken as given.
        auto *page = Page<TfmTestMultiReceipt>();
        page->seReceiptCount->setValue(receipts);
        page->seOperationCount->setValue(items);
        return page;
    }

    // Replaced in every init and released in cleanup, so records never carry over between tests.
    std::shared_ptr<TCallLog> FLog;
};

void TstTestReceipts::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    RegisterTestReceiptPages();
}

void TstTestReceipts::init()
{
    // Every test starts at the same clock, which elapsedTimeCountsWholeHours relies on when it
    // moves time relative to kNow.
    StartSession(kNow);
    // Busy retries would otherwise really wait; busyRetries swaps in a hook that records each
    // wait.
    SetDriverSleepHook([](int) {});
    FLog = InstallRecordingFactory();
    // With the shift already open, a receipt can be made without opening it first;
    // elapsedTimeCountsWholeHours replaces this preset.
    Device().ApplyPreset(TEmuPreset::ShiftOpen);
    Device().SetOperatorExchangeSuspended(true);
}

void TstTestReceipts::cleanup()
{
    // A seed left set would make later random runs repeat; the sleep hook goes back to null before
    // the session ends.
    SetTestReceiptSeed(std::nullopt);
    SetDriverSleepHook(nullptr);
    EndSession();
    FLog.reset();
}

// Three sales of five lines: each sale and its lines on the paper, one
// receipt closed, the port locked around it all.
void TstTestReceipts::testReceiptPrintsSalesAndLines()
{
    auto *page = Page<TfmTestReceipt>();
    // The page's defaults: 3 sales of 5 lines each.
    QCOMPARE(page->seSaleCount->value(), 3);
    QCOMPARE(page->seLineCount->value(), 5);
    const qsizetype documents = Device().FiscalStorage().archive.size();
    // Clearing here makes LockPort the first recorded call of the run.
    FLog->Clear();
    Click(page, "btnTestReceipt");
    QCOMPARE(Result(), kOk);
    const QStringList paper = PaperText(Device());
    for (int s = 1; s <= 3; ++s) {
        QVERIFY(paper.contains(QStringLiteral("Продажа № %1").arg(s)));
        for (int l = 1; l <= 5; ++l)
            QVERIFY2(paper.contains(QStringLiteral("Продажа № %1, строка %2").arg(s).arg(l)), qPrintable(paper.join('\n')));
    }
    QVERIFY(!paper.contains(QStringLiteral("Продажа № 4")));
    QCOMPARE(Device().CallCount(Method::Sale), 3);
    // 3 sales times 5 lines gives 15 PrintString calls.
    QCOMPARE(Device().CallCount(Method::PrintString), 15);
    QCOMPARE(Device().FiscalStorage().archive.size(), documents + 1);
    QCOMPARE(Device().State().mode, int(ModeShiftOpen));
    const QStringList calls = FLog->Calls();
    QCOMPARE(calls.first(), QStringLiteral("LockPort -> 0"));
    // Closing the receipt comes just before the unlock, so nothing runs after the receipt with the
    // port still held.
    QCOMPARE(calls.mid(calls.size() - 2), QStringList({"CloseCheck -> 0", "UnlockPort -> 0"}));
    // first() is the value in force before the first printed line.
    QCOMPARE(SetBefore("PrintString", "UseReceiptRibbon").first(), QStringLiteral("true"));
    QCOMPARE(SetBefore("PrintString", "UseJournalRibbon").first(), QStringLiteral("false"));
    QCOMPARE(SetBefore("Sale", "Price").first(), QStringLiteral("0.0100"));
    QCOMPARE(SetBefore("Sale", "Quantity").first(), QStringLiteral("0.001"));
    QVERIFY(PortFree());
}

void TstTestReceipts::testReceiptUnlocksThePortAfterAFailure()
{
    auto *page = Page<TfmTestReceipt>();
    // The first six PrintString calls succeed and the seventh returns 107, so the run breaks off
    // mid-receipt.
    Device().ScriptResults(Method::PrintString, {0, 0, 0, 0, 0, 0, 107});
    FLog->Clear();
    Click(page, "btnTestReceipt");
    QVERIFY2(Result().startsWith(QStringLiteral("(107)")), qPrintable(Result()));
    // The failing call is followed directly by the unlock: no CloseCheck, and, by the prompter
    // check below, no message box.
    QCOMPARE(FLog->Calls().mid(FLog->Calls().size() - 2), QStringList({"PrintString -> 107", "UnlockPort -> 0"}));
    QCOMPARE(Device().CallCount(Method::CloseCheck), 0);
    QVERIFY(PortFree());
    QVERIFY(FPrompter->Records().isEmpty());
}

void TstTestReceipts::testReceiptCancelsAnOpenReceiptFirst()
{
    // A second driver opens a receipt of type 0, leaving the device in document-open mode before
    // the page runs.
    TZentor other(CreateEmuBackend(FEnv->World));
    other.setCheckType(0);
    QCOMPARE(other.OpenCheck(), 0);
    QCOMPARE(Device().State().mode, int(ModeDocumentOpen));
    const qsizetype documents = Device().FiscalStorage().archive.size();
    FLog->Clear();
    Click(Page<TfmTestReceipt>(), "btnTestReceipt");
    QCOMPARE(Result(), kOk);
    // The page reads the status right after locking and cancels the open receipt before it starts
    // its own.
    QCOMPARE(FLog->Calls().mid(0, 3), QStringList({"LockPort -> 0", "GetECRStatus -> 0", "SysAdminCancelCheck -> 0"}));
    // The cancelled receipt left no document, the test receipt one.
    QCOMPARE(Device().FiscalStorage().archive.size(), documents + 1);
}

// Busy three times, then done: the run completes after three waits; busy
// for ever: the run ends at the bound with the busy code, the port free.
void TstTestReceipts::busyRetries_data()
{
    QTest::addColumn<int>("busy");
    QTest::addColumn<QString>("result");
    // Three busy answers, then the default result, so the fourth CloseCheck succeeds.
    QTest::newRow("80 three times, then 0") << 3 << kOk;
    // Far more busy answers than the retry bound allows calls, so CloseCheck never succeeds; the
    // empty result selects the second branch.
    QTest::newRow("80 for ever") << 100000 << QString();
}

void TstTestReceipts::busyRetries()
{
    QFETCH(int, busy);
    QFETCH(QString, result);
    QList<int> waits;
    SetDriverSleepHook([&waits](int ms) { waits.append(ms); });
    // CloseCheck answers 80 for the first busy calls.
    Device().ScriptResults(Method::CloseCheck, QList<int>(busy, 80));
    auto *page = Page<TfmTestReceipt>();
    // One sale with no lines reaches CloseCheck with the fewest other calls.
    page->seSaleCount->setValue(1);
    page->seLineCount->setValue(0);
    Click(page, "btnTestReceipt");
    int waited = 0;
    for (int ms : waits)
        waited += ms;
    if (!result.isEmpty()) {
        QCOMPARE(Result(), result);
        // Three busy calls plus the successful one make 4, with one wait after each busy answer.
        QCOMPARE(Device().CallCount(Method::CloseCheck), 4);
        QCOMPARE(waited, 3 * kBusyRetryWait);
    } else {
        QVERIFY2(Result().startsWith(QStringLiteral("(80)")), qPrintable(Result()));
        // The first call plus one call after each wait until the waits reach the bound; for
        // example, a bound of ten waits gives 11 calls.
        QCOMPARE(Device().CallCount(Method::CloseCheck), kBusyRetryLimit / kBusyRetryWait + 1);
        QCOMPARE(waited, kBusyRetryLimit);
        // The receipt stays open after giving up, yet the port is still released.
        QCOMPARE(Device().State().mode, int(ModeDocumentOpen));
    }
    QVERIFY(PortFree());
}

void TstTestReceipts::oneBatchWithoutDayClosing()
{
    // 3 receipts of 2 items each make 6 FNOperation calls.
    auto *page = Multi(3, 2);
    const int session = Device().State().sessionNumber;
    const qsizetype receipts = ArchiveNumbers(Device(), emu::FsDocReceipt).size();
    Click(page, "btnStart");
    QCOMPARE(Result(), kOk);
    QCOMPARE(ArchiveNumbers(Device(), emu::FsDocReceipt).size(), receipts + 3);
    QCOMPARE(Device().CallCount(Method::FNOperation), 6);
    QCOMPARE(Device().CallCount(Method::PrintReportWithCleaning), 0);
    QCOMPARE(Device().State().sessionNumber, session);
    QCOMPARE(page->edtRecCount->text(), QStringLiteral("3"));
    // The day count reads 1 even though no day was closed.
    QCOMPARE(page->edtDayCount->text(), QStringLiteral("1"));
    QVERIFY(PaperText(Device()).contains(QStringLiteral("1 Товар")));
    QVERIFY(!page->btnStop->isEnabled());
    QVERIFY(PortFree());
}

void TstTestReceipts::twoDaysWithTheirReports()
{
    // 2 receipts per day over 2 days gives 4 receipts, 2 reports and a session number two higher;
    // the last report leaves the shift closed.
    auto *page = Multi(2);
    page->chbCloseDay->setChecked(true);
    page->seDayCount->setValue(2);
    const int session = Device().State().sessionNumber;
    Click(page, "btnStart");
    QCOMPARE(Result(), kOk);
    QCOMPARE(Device().CallCount(Method::PrintReportWithCleaning), 2);
    QCOMPARE(Device().State().sessionNumber, session + 2);
    QCOMPARE(Device().State().mode, int(ModeShiftClosed));
    QCOMPARE(page->edtRecCount->text(), QStringLiteral("4"));
    QCOMPARE(page->edtDayCount->text(), QStringLiteral("2"));
}

// Cycling up to the third value: 1, 2, 3, 1, 2, 3 by receipt, the same for
// every item of a receipt.
void TstTestReceipts::cycleGivesEachReceiptItsValue()
{
    // Six receipts so the 1, 2, 3 cycle runs twice; two items per receipt show the value is held
    // for a whole receipt.
    auto *page = Multi(6, 2);
    page->cbTax->setCurrentIndex(2);
    page->cbTaxApplyType->setCurrentIndex(kApplyCycle);
    page->cbDepartment->setCurrentIndex(3);
    page->cbDepartmentApplyType->setCurrentIndex(kApplyCycle);
    page->cbItemSign->setCurrentIndex(2);
    page->cbItemSignApplyType->setCurrentIndex(kApplyCycle);
    page->cbPaymentType->setCurrentIndex(2);
    page->cbPaymentApplyType->setCurrentIndex(kApplyCycle);
    FLog->Clear();
    Click(page, "btnStart");
    QCOMPARE(Result(), kOk);
    // Twelve entries: six receipts times two FNOperation calls each.
    const QStringList byReceipt = {"1", "1", "2", "2", "3", "3", "1", "1", "2", "2", "3", "3"};
    QCOMPARE(SetBefore("FNOperation", "Tax1"), byReceipt);
    QCOMPARE(SetBefore("FNOperation", "Department"), byReceipt);
    QCOMPARE(SetBefore("FNOperation", "PaymentItemSign"), byReceipt);
    // The payment goes to the sum of the cycled type, the others stay 0.
    QStringList paid;
    for (const char *summ : {"Summ1", "Summ2", "Summ3"})
        paid.append(SetBefore("FNCloseCheckEx", summ).join(QLatin1Char(' ')));
    // Each row is one Summ over the six receipts: receipt k pays into Summ((k - 1) % 3 + 1).
    QCOMPARE(paid, QStringList({"200.0000 0.0000 0.0000 200.0000 0.0000 0.0000",
                                "0.0000 200.0000 0.0000 0.0000 200.0000 0.0000",
                                "0.0000 0.0000 200.0000 0.0000 0.0000 200.0000"}));
}

// The same seed gives the same receipts, item by item.
void TstTestReceipts::seededRandomRunRepeats()
{
    auto *page = Multi(4);
    page->chbRandomPrice->setChecked(true);
    page->chbRandomQuantity->setChecked(true);
    page->chbRandomOperationCount->setChecked(true);
    for (QComboBox *applyType : {page->cbDepartmentApplyType, page->cbTaxApplyType, page->cbItemTypeApplyType,
                                 page->cbItemSignApplyType, page->cbPaymentApplyType, page->cbReceipTypeApplyType})
        applyType->setCurrentIndex(kApplyRandom);
    QStringList runs[2];
    for (QStringList &run : runs) {
        // The seed is set again before each run, so both runs start from the same sequence.
        SetTestReceiptSeed(20260305);
        FLog->Clear();
        Click(page, "btnStart");
        QCOMPARE(Result(), kOk);
        run = Sets();
    }
    QCOMPARE(runs[1], runs[0]);
    const QStringList prices = SetBefore("FNOperation", "Price");
    // The prices must differ between items; otherwise equal runs would prove nothing about the
    // seed.
    QVERIFY(QSet<QString>(prices.begin(), prices.end()).size() > 1);
    SetTestReceiptSeed(7);
    FLog->Clear();
    Click(page, "btnStart");
    QVERIFY(Sets() != runs[0]);
}

// "Прервать", or closing the window, mid-run: the run ends silently at its
// next test point with the counters shown and the port free; meanwhile a
// second operation is refused; a closed window closes once the run ended.
void TstTestReceipts::stopEndsSilentlyWithCountersShown_data()
{
    QTest::addColumn<bool>("closeWindow");
    QTest::newRow("Прервать") << false;
    QTest::newRow("window closed") << true;
}

void TstTestReceipts::stopEndsSilentlyWithCountersShown()
{
    QFETCH(bool, closeWindow);
    // The single-receipt page is kept so its button can be clicked while the multi run is busy.
    auto *single = Main().Pages().PageByClass<TfmTestReceipt>();
    auto *page = Multi(3);
    page->chbCloseDay->setChecked(true);
    page->chbUnlimitedDayCount->setChecked(true);
    QTimer stopper;
    bool stopped = false;
    // A zero-interval timer fires whenever the run lets the event loop turn; at receipt 2 it tries
    // the single test receipt, which must be refused, since no Sale is ever counted.
    connect(&stopper, &QTimer::timeout, this, [&, page] {
        if (page->State().RecCount == 2)
            single->btnTestReceipt->click();
        // The stopped flag makes the stop happen once, though the timer keeps firing until the
        // click returns.
        if (page->State().RecCount < 7 || stopped)
            return;
        stopped = true;
        if (closeWindow)
            Main().close();
        else
            QTest::mouseClick(page->btnStop, Qt::LeftButton);
    });
    stopper.start(0);
    Click(page, "btnStart");
    // Click returns only after the run has ended.
    stopper.stop();
    // With 3 receipts per day, 7 receipts means two day reports were made before the stop.
    QCOMPARE(page->edtRecCount->text(), QStringLiteral("7"));
    QCOMPARE(page->edtDayCount->text(), QStringLiteral("2"));
    QCOMPARE(Device().CallCount(Method::PrintReportWithCleaning), 2);
    QCOMPARE(Device().CallCount(Method::Sale), 0);
    QCOMPARE(page->edtTimeLeft->text(), QStringLiteral("00:00:00"));
    QVERIFY(FPrompter->Records().isEmpty());
    QVERIFY(!page->btnStop->isEnabled());
    QVERIFY(page->btnStart->isEnabled());
    QVERIFY(PortFree());
    if (closeWindow)
        QTRY_VERIFY_WITH_TIMEOUT(!Main().isVisible(), 5000);
    else
        QVERIFY(Main().isVisible());
}

void TstTestReceipts::departmentCycleUpToZeroRefused()
{
    auto *page = Multi(2);
    page->cbDepartment->setCurrentIndex(0);
    page->cbDepartmentApplyType->setCurrentIndex(kApplyCycle);
    FLog->Clear();
    Click(page, "btnStart");
    // The choice is refused before the port is locked, so no driver call is recorded.
    QVERIFY(FLog->Calls().isEmpty());
    QCOMPARE(FPrompter->Messages(TPromptKind::Error),
             QStringList({"Для перебора отделов выберите отдел от 1 до 15"}));
}

void TstTestReceipts::badNumbersStopBeforeTheDriver()
{
    auto *page = Multi(1);
    // A letter O inside the number; the error message must quote the bad text, and no driver call
    // is made.
    page->edtPrice->setText(QStringLiteral("1O0"));
    FLog->Clear();
    Click(page, "btnStart");
    QVERIFY(FLog->Calls().isEmpty());
    QCOMPARE(FPrompter->Messages(TPromptKind::Error).size(), 1);
    QVERIFY(FPrompter->Messages(TPromptKind::Error).first().contains(QStringLiteral("1O0")));
    // The spin boxes take no count beyond their bounds.
    page->seReceiptCount->setValue(0);
    // The minimum receipt count is 1, so 0 is clamped up.
    QCOMPARE(page->seReceiptCount->value(), 1);
}

// The numbers the document search gets are those of the receipts, also
// after the day's report, when the next receipt first opens the shift.
void TstTestReceipts::exchangeStatusFollowsTheDocuments()
{
    auto *page = Multi(2);
    page->chbCloseDay->setChecked(true);
    page->seDayCount->setValue(2);
    // With the exchange status on, each receipt is looked up by its number after it closes.
    page->chkGetExchangeStatus->setChecked(true);
    const QList<int> before = ArchiveNumbers(Device(), emu::FsDocReceipt);
    FLog->Clear();
    Click(page, "btnStart");
    QCOMPARE(Result(), kOk);
    const QList<int> receipts = ArchiveNumbers(Device(), emu::FsDocReceipt).mid(before.size());
    QCOMPARE(receipts.size(), 4);
    QStringList expected;
    for (int number : receipts)
        expected.append(QString::number(number));
    // The numbers sent to the search are exactly the new receipts' numbers, in order.
    QCOMPARE(SetBefore("FNFindDocument", "DocumentNumber"), expected);
    QCOMPARE(Device().CallCount(Method::FNGetInfoExchangeStatus), 4);
    // The gap between the days' receipts holds the day report and the next shift's opening.
    QVERIFY(receipts[2] > receipts[1] + 2);   // the report and the shift's opening between
}

// "Прошло:" counts total hours: 25 hours read 25:00:00.
void TstTestReceipts::elapsedTimeCountsWholeHours()
{
    // Replaces the ShiftOpen preset from init; the exchange suspension is set again after it.
    Device().ApplyPreset(TEmuPreset::Registered);
    Device().SetOperatorExchangeSuspended(true);
    // The lambda holds its own copy of the shared pointer to the log.
    const std::shared_ptr<TCallLog> log = FLog;
    // The clock moves on 25 hours once the run has locked the port.
    SetDriverClock([log] {
        for (const TCallRecord &r : log->Records())
            if (r.kind == TCallRecord::Kind::Call && r.name == QLatin1String("LockPort"))
                return kNow.addSecs(25 * 3600);
        return kNow;
    });
    auto *page = Multi(1);
    // Clearing drops earlier records, so the clock starts at kNow for this run.
    FLog->Clear();
    Click(page, "btnStart");
    QCOMPARE(Result(), kOk);
    QCOMPARE(page->edtTimeLeft->text(), QStringLiteral("25:00:00"));
    // 100 hours and 61 seconds reads 100:01:01: hours are not wrapped at 24.
    QCOMPARE(TfmTestMultiReceipt::ElapsedText(qint64(100) * 3600 * 1000 + 61 * 1000), QStringLiteral("100:01:01"));
}

void TstTestReceipts::controlsFollowTheApplyTypes()
{
    auto *page = Page<TfmTestMultiReceipt>();
    const std::pair<QComboBox *, QComboBox *> lists[] = {
        {page->cbReceiptType, page->cbReceipTypeApplyType}, {page->cbDepartment, page->cbDepartmentApplyType},
        {page->cbSNO, page->cbSNOApplyType}, {page->cbTax, page->cbTaxApplyType},
        {page->cbItemType, page->cbItemTypeApplyType}, {page->cbItemSign, page->cbItemSignApplyType},
        {page->cbPaymentType, page->cbPaymentApplyType}};
    for (const auto &[value, applyType] : lists) {
        // Three apply types per list; only Random disables the value list, while Cycle and Exact
        // use the chosen value.
        QCOMPARE(applyType->count(), 3);
        for (int type : {kApplyRandom, kApplyCycle, kApplyExact}) {
            applyType->setCurrentIndex(type);
            QCOMPARE(value->isEnabled(), type != kApplyRandom);
        }
    }
    const std::pair<QWidget *, QCheckBox *> randoms[] = {
        {page->edtQuantity, page->chbRandomQuantity}, {page->edtPrice, page->chbRandomPrice},
        {page->seOperationCount, page->chbRandomOperationCount}, {page->seReceiptCount, page->chbRandomReceiptCount}};
    // Checking a random box disables the value it replaces, and unchecking enables it again.
    for (const auto &[value, box] : randoms) {
        box->setChecked(true);
        QVERIFY(!value->isEnabled());
        box->setChecked(false);
        QVERIFY(value->isEnabled());
    }
    // The day controls stay off until day closing is on, and an unlimited day count turns off the
    // count box.
    QVERIFY(!page->chbUnlimitedDayCount->isEnabled());
    QVERIFY(!page->seDayCount->isEnabled());
    page->chbCloseDay->setChecked(true);
    QVERIFY(page->chbUnlimitedDayCount->isEnabled());
    QVERIFY(page->seDayCount->isEnabled());
    page->chbUnlimitedDayCount->setChecked(true);
    QVERIFY(!page->seDayCount->isEnabled());
    // The lists as the form is made: the first item chosen, the sign codes.
    QCOMPARE(page->cbItemSign->count(), 31);
    // An item's data code need not equal its position plus one.
    QCOMPARE(page->cbItemSign->itemData(27).toInt(), 30);
    QCOMPARE(page->cbPaymentType->itemText(15), QStringLiteral("16 - встречн. предост."));
    QCOMPARE(page->edtQuantity->text(), QStringLiteral("1"));
    // The receipt counter is empty before any run.
    QVERIFY(page->edtRecCount->text().isEmpty());
}

QTEST_MAIN(TstTestReceipts)
#include "tst_testreceipts.moc"
