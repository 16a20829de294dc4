// The payment manager page driven offscreen against the emulator: what it
// sends (recorded calls), what the payment service keeps, what the log memo
// and the QR code's paint box show.

#include "EmuModels.h"
#include "EmuPaperRender.h"
#include "EmuPayMan.h"
#include "MainWindowKit.h"
#include "PaperTestSupport.h"
#include "RecordingBackend.h"
#include "fmuPayMan.h"
#include "untPageLayout.h"
#include "untPayManPages.h"
#include "untQrCode.h"
#include "untTextPrint.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

// Drives the payment manager page in the offscreen main window against the emulator's payment
// service. It checks the recorded sets and calls, the payments the emulated service stores, the
// lines of the result memo, and the QR code decoded from the page's paint box. init starts a
// session at kNow and installs a fresh recording factory, and cleanup ends the session and drops
// the log. Time moves only through Advance, so a payment or refund changes state only after a test
// advances the clock by emu::kPayDoneMs or emu::kRefundMs. StatusCodeToStr and QrDrawRect are
// checked directly through data rows.
const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 7, 9));
// The result panel text for code 0.
const QString kOk = QStringLiteral("(0) Ошибок нет");

} // namespace

class TstPayManPage : public QObject, private TMainWindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void createShowsQrAndStatus();
    void cancelAndRefunds();
    void failedCreateLeavesIdsEmpty();
    void badAmountSendsNothing_data();
    void badAmountSendsNothing();
    void statusNames_data();
    void statusNames();
    void linkSurvivesRestart();
    void showLinkKeepsQr();
    void printBeforeQrDoesNothing();
    void printQr_data();
    void printQr();
    void qrScale_data();
    void qrScale();

private:
    TfmPayMan *PayMan() { return Page<TfmPayMan>(); }
    // Installs a clock that returns a copy of the new FNow, so the driver sees one fixed moment
    // until the next Advance.
    void Advance(qint64 ms)
    {
        FNow = FNow.addMSecs(ms);
        SetDriverClock([now = FNow] { return now; });
    }
    QStringList Log() { return MemoLines(PayMan()->memResult); }
    // The symbols the paint box shows now.
    QList<TDecodedSymbol> QrShown() { return DecodeSymbols(PayMan()->pbQr->grab().toImage()); }
    // Holds only the call entries of the log, each in "Method -> result" form.
    QStringList Calls() const { return FLog->Calls(); }

    QDateTime FNow;
    std::shared_ptr<TCallLog> FLog;
};

void TstPayManPage::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    RegisterPayManPages();
}

void TstPayManPage::init()
{
    FNow = kNow;
    StartSession(kNow);
    FLog = InstallRecordingFactory();
}

void TstPayManPage::cleanup()
{
    EndSession();
    FLog.reset();
}

// Create fills both ids and shows the QR code of BarCode, which survives
// repaints; once the customer paid, the status reads 4 and final.
void TstPayManPage::createShowsQrAndStatus()
{
    auto *page = PayMan();
    FLog->Clear();
    Click(page, "btnCreatePayData");
    QCOMPARE(Result(), kOk);
    // The page's preset amount goes out as Summ1 with four decimals. The service stores it in
    // ten-thousandths: 10.5 × 10000 = 105000.
    QCOMPARE(FLog->Lines().value(0), QStringLiteral("set Summ1=10.5000"));
    QCOMPARE(Calls(), QStringList({"PayManCreatePayData -> 0"}));
    const TEmuPayment payment = Device().State().payMan.payments.value(0);
    QCOMPARE(page->edtServerPaymentID->text(), payment.serverId);
    QCOMPARE(page->edtClientPaymentID->text(), payment.clientId);
    QCOMPARE(payment.amount, 105000);
    const QString barcode = Driver().BarCode();
    QVERIFY(barcode.contains(payment.serverId));
    QCOMPARE(page->QRCode(), barcode);
    // The QR code is decoded after two repaints in a row, so it must be drawn again from the kept
    // text, not just once.
    for (int paint = 0; paint < 2; ++paint) {
        page->pbQr->repaint();
        const QList<TDecodedSymbol> shown = QrShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].format, QStringLiteral("QRCode"));
        QCOMPARE(QString::fromUtf8(shown[0].data), barcode);
    }
    QStringList log = Log();
    QCOMPARE(log.size(), 2);
    QCOMPARE(log[0], QStringLiteral("CREATE PAY DATA"));
    QVERIFY(log[1].startsWith(QStringLiteral("Processing response: {")));
    // mid(21) strips the 21 characters of "Processing response: ", leaving the JSON whose
    // paymentId must equal the stored server id.
    QCOMPARE(QJsonDocument::fromJson(log[1].mid(21).toUtf8()).object().value(QStringLiteral("paymentId")).toString(),
             payment.serverId);

    // Advancing by kPayDoneMs makes the emulated customer pay, so the next status read gives 4 and
    // final.
    Advance(emu::kPayDoneMs);
    Click(page, "btnGetPayStatus");
    QCOMPARE(Result(), kOk);
    log = Log().mid(2);
    QCOMPARE(log.size(), 4);
    QCOMPARE(log[0], QStringLiteral("STATUS"));
    QCOMPARE(log[1], QStringLiteral("Pay status:4 [успешно выполнен]"));
    QCOMPARE(log[2], QStringLiteral("Is status final: True"));
    QVERIFY(log[3].startsWith(QStringLiteral("Processing response: {")));
}

// Cancel before payment gives 6 (with the cancel's own caption); refunds of
// a paid payment go through 9 to 7 and 8.
void TstPayManPage::cancelAndRefunds()
{
    auto *page = PayMan();
    Click(page, "btnCreatePayData");
    Click(page, "btnCancel");
    QCOMPARE(Result(), kOk);
    QStringList log = Log();
    QCOMPARE(log.value(2), QStringLiteral("CANCEL"));
    QCOMPARE(log.value(3), QStringLiteral("Pay status:6 [отменен]"));
    QVERIFY(log.value(4).startsWith(QStringLiteral("Processing respnose: {")));

    Click(page, "btnCreatePayData");
    const QString paid = page->edtServerPaymentID->text();
    Advance(emu::kPayDoneMs);
    // Another payment in the field: the refund names the one typed.
    Click(page, "btnCreatePayData");
    page->edtServerPaymentID->setText(paid);
    const struct {
        const char *amount;
        const char *after;
    } refunds[] = {{"3,00", "Pay status:7 [частично возвращен]"}, {"7.5", "Pay status:8 [возвращен полностью]"}};
    for (const auto &refund : refunds) {
        page->edtSum->setText(QLatin1String(refund.amount));
        const int before = Log().size();
        Click(page, "btnRefund");
        QCOMPARE(Result(), kOk);
        log = Log().mid(before);
        QCOMPARE(log.value(0), QStringLiteral("REFUND"));
        QCOMPARE(log.value(1), QStringLiteral("Pay status:9 [в процессе возврата]"));
        QVERIFY(log.value(2).startsWith(QStringLiteral("Processing response: {")));
        Advance(emu::kRefundMs);
        // The status request goes to the driver's server payment id, which is set back to the paid
        // payment before each read.
        Driver().setPayManServerPaymentID(paid);
        Click(page, "btnGetPayStatus");
        // The refund adds three lines (before+0..2). The status read then adds "STATUS" at
        // before+3 and the status line at before+4.
        QCOMPARE(Log().value(before + 4), QString::fromUtf8(refund.after));
    }
    // Index 1 is the second payment created, the one that was paid, and it holds both refunds.
    QCOMPARE(Device().State().payMan.payments.value(1).refunds.size(), 2);
}

// A create the service does not answer: both ids stay empty, the code on
// the result panel, only the caption in the log, no QR code.
void TstPayManPage::failedCreateLeavesIdsEmpty()
{
    auto *page = PayMan();
    page->edtServerPaymentID->setText(QStringLiteral("old"));
    page->edtClientPaymentID->setText(QStringLiteral("old"));
    // With the service unreachable, the create fails with -30. The page also clears the stale
    // "old" ids and keeps the create button enabled.
    emu::SetPayServerReachable(Device(), false);
    Click(page, "btnCreatePayData");
    QCOMPARE(Result(), QStringLiteral("(-30) Нет связи с сервером платежей"));
    QCOMPARE(page->edtServerPaymentID->text(), QString());
    QCOMPARE(page->edtClientPaymentID->text(), QString());
    QCOMPARE(Log(), QStringList({"CREATE PAY DATA"}));
    QCOMPARE(page->QRCode(), QString());
    QVERIFY(QrShown().isEmpty());
    QVERIFY(page->btnCreatePayData->isEnabled());
}

void TstPayManPage::badAmountSendsNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("amount");
    // Each row pairs a button that sends an amount with text that the amount parser refuses.
    QTest::newRow("create, letters") << "btnCreatePayData" << "10р";
    QTest::newRow("create, empty") << "btnCreatePayData" << "";
    QTest::newRow("by link, too large") << "btnCreatePayDataByCode" << "10995116277.01";
    QTest::newRow("refund, letters") << "btnRefund" << "abc";
}

// An amount the parser refuses: its message, no method called.
void TstPayManPage::badAmountSendsNothing()
{
    QFETCH(QString, button);
    QFETCH(QString, amount);
    auto *page = PayMan();
    page->edtSum->setText(amount);
    FLog->Clear();
    // The refusal happens before any driver call, and the error message names the Summ1 field.
    Click(page, button.toLatin1().constData());
    QCOMPARE(Calls(), QStringList());
    QCOMPARE(FPrompter->Messages(TPromptKind::Error),
             QStringList({QStringLiteral("Некорректное значение в поле\r\n\"Summ1\"")}));
    QVERIFY(Device().State().payMan.payments.isEmpty());
}

void TstPayManPage::statusNames_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("name");
    // Codes with no known name, 0 and 10 here, read "Неизвестный".
    QTest::newRow("0") << 0 << "Неизвестный";
    QTest::newRow("1") << 1 << "новый";
    QTest::newRow("3") << 3 << "в процессе выполнения в процессинге";
    QTest::newRow("5") << 5 << "ошибка";
    QTest::newRow("9") << 9 << "в процессе возврата";
    QTest::newRow("10") << 10 << "Неизвестный";
}

void TstPayManPage::statusNames()
{
    QFETCH(int, status);
    QFETCH(QString, name);
    QCOMPARE(TfmPayMan::StatusCodeToStr(status), name);
}

// The register's link: made, shown as QR code, kept by SaveParams; after a
// restart the page shows the link the driver kept, whatever the field held.
void TstPayManPage::linkSurvivesRestart()
{
    auto *page = PayMan();
    FLog->Clear();
    Click(page, "btnCreateCashRegisterCode");
    QCOMPARE(Result(), kOk);
    const QString link = Device().State().payMan.cashRegisterCode;
    QVERIFY(!link.isEmpty());
    QCOMPARE(page->edtCashRegisterCode->text(), link);
    // Creating the register code calls the service and then SaveParams, which keeps the link with
    // the driver's parameters.
    QCOMPARE(Calls(), QStringList({"PayManCreateCashRegisterCode -> 0", "SaveParams -> 0"}));
    QCOMPARE(QString::fromUtf8(QrShown().value(0).data), link);
    QVERIFY(Log().value(0).startsWith(QStringLiteral("Processing response: {")));

    // A payment by the link shows its QR code and starts as new.
    Click(page, "btnCreatePayDataByCode");
    QCOMPARE(Result(), kOk);
    QVERIFY(!page->edtServerPaymentID->text().isEmpty());
    QCOMPARE(Device().State().payMan.payments.value(0).byCode, true);

    page->edtCashRegisterCode->setText(QStringLiteral("typed"));
    // Resetting the window and freeing the driver simulate a restart. The new page shows the
    // driver's stored link, not the "typed" text left in the field.
    FMain.reset();
    FreeDriver();
    page = PayMan();
    QCOMPARE(Driver().PayManCashRegisterCode(), link);
    QCOMPARE(page->edtCashRegisterCode->text(), link);
}

// "Показать кассовую ссылку" calls nothing: an empty field or a link too
// long for a QR code leaves the QR code shown (the latter with a message).
void TstPayManPage::showLinkKeepsQr()
{
    auto *page = PayMan();
    Click(page, "btnCreatePayData");
    const QString barcode = page->QRCode();
    QVERIFY(!barcode.isEmpty());
    // OnChange signals count the page operations started. None may start, because showing a link
    // only redraws the QR code.
    QSignalSpy operations(&PageNotifier(), &TPageNotifier::OnChange);
    FLog->Clear();
    page->edtCashRegisterCode->clear();
    Click(page, "btnShowCashRegisterCode");
    // A link of over 3000 characters cannot fit a QR code. It raises the error box and leaves the
    // previous QR code both stored and drawn.
    page->edtCashRegisterCode->setText(QStringLiteral("https://payman.invalid/") + QString(3000, QLatin1Char('x')));
    Click(page, "btnShowCashRegisterCode");
    QCOMPARE(FPrompter->Messages(TPromptKind::Error),
             QStringList({QStringLiteral("Текст не помещается в QR-код: слишком длинный.")}));
    QCOMPARE(page->QRCode(), barcode);
    QCOMPARE(QString::fromUtf8(QrShown().value(0).data), barcode);
    page->edtCashRegisterCode->setText(QStringLiteral("https://payman.invalid/reg/1"));
    Click(page, "btnShowCashRegisterCode");
    QCOMPARE(page->QRCode(), QStringLiteral("https://payman.invalid/reg/1"));
    QCOMPARE(QString::fromUtf8(QrShown().value(0).data), page->QRCode());
    QCOMPARE(operations.count(), 0);
    QCOMPARE(Calls(), QStringList());
}

// Before any QR code the print button does nothing: no call, no operation,
// no button disabled.
void TstPayManPage::printBeforeQrDoesNothing()
{
    auto *page = PayMan();
    QSignalSpy operations(&PageNotifier(), &TPageNotifier::OnChange);
    // The log is cleared after the page is shown, so any entry at all would come from the print
    // button.
    FLog->Clear();
    Click(page, "btnPrintQr");
    QCOMPARE(operations.count(), 0);
    QCOMPARE(FLog->Lines(), QStringList());
    for (QPushButton *button : page->findChildren<QPushButton *>())
        QVERIFY(button->isEnabled());
    QVERIFY(Device().Paper().isEmpty());
}

void TstPayManPage::printQr_data()
{
    QTest::addColumn<QList<int>>("fontMetrics");
    QTest::addColumn<QList<int>>("printString");
    QTest::addColumn<bool>("printed");
    // An empty script list means the emulator's normal results. Script 55 for GetFontMetrics
    // leaves the width unread, and the page falls back to 40 characters. Script {0, 107} for
    // PrintString lets the blank line print and fails the amount line.
    QTest::newRow("printed") << QList<int>() << QList<int>() << true;
    QTest::newRow("font metrics unread: 40 characters") << QList<int>({55}) << QList<int>() << true;
    QTest::newRow("paper out at the amount") << QList<int>() << QList<int>({0, 107}) << false;
}

// After a create the QR code prints, then a blank line, the amount centred
// and a feed of 14 lines; BarCode is given back, also after a failure.
void TstPayManPage::printQr()
{
    QFETCH(QList<int>, fontMetrics);
    QFETCH(QList<int>, printString);
    QFETCH(bool, printed);
    auto *page = PayMan();
    Click(page, "btnCreatePayData");
    const QString qr = page->QRCode();
    QVERIFY(!qr.isEmpty());
    // "kept" stands in the driver's BarCode before printing. The page must set BarCode to its QR
    // text for the print and restore "kept" afterward.
    Driver().setBarCode(QStringLiteral("kept"));
    Device().ScriptResults(Method::GetFontMetrics, fontMetrics);
    Device().ScriptResults(Method::PrintString, printString);
    Device().ClearPaper();
    FLog->Clear();
    Click(page, "btnPrintQr");
    QCOMPARE(Driver().BarCode(), QStringLiteral("kept"));
    const QStringList lines = FLog->Lines();
    const qsizetype first = lines.indexOf(QStringLiteral("set BarCode=\"%1\"").arg(qr));
    QVERIFY(first >= 0);
    // The nine lines right after the BarCode set are the 2D barcode parameters in this order,
    // followed by the print call.
    QCOMPARE(lines.mid(first + 1, 9),
             QStringList({"set BarcodeType=3", "set BarcodeStartBlockNumber=0", "set BarcodeParameter1=0",
                          "set BarcodeParameter2=0", "set BarcodeParameter3=7", "set BarcodeParameter4=0",
                          "set BarcodeParameter5=1", "set BarcodeAlignment=0", "call LoadAndPrint2DBarcode -> 0"}));
    // Given back after the last call of the print.
    const qsizetype restored = lines.lastIndexOf(QRegularExpression(QStringLiteral("set BarCode=.*")));
    QCOMPARE(lines.value(restored), QStringLiteral("set BarCode=\"kept\""));
    QVERIFY(restored > lines.lastIndexOf(QRegularExpression(QStringLiteral("call (FeedDocument|PrintString) .*"))));

    const QList<TEmuPaperItem> items = Device().PaperItems();
    QVERIFY(!items.isEmpty());
    QCOMPARE(items[0].kind, TEmuPaperKind::Symbol);
    // The paper is rendered at the model's print width, and exactly one QR code holding the page's
    // text must decode from it.
    const QList<TDecodedSymbol> symbols = DecodeSymbols(EmuRenderPaper(items, ModelDef(Device().Model()).printWidth));
    QCOMPARE(symbols.size(), 1);
    QCOMPARE(symbols[0].format, QStringLiteral("QRCode"));
    QCOMPARE(QString::fromUtf8(symbols[0].data), qr);

    const QList<TEmuPaperLine> paper = Device().Paper();
    // When the amount line fails, only the blank line is on paper and no feed follows. BarCode is
    // still restored, as checked above.
    if (!printed) {
        QCOMPARE(Result().left(5), QStringLiteral("(107)"));
        QCOMPARE(paper.size(), 1);
        QCOMPARE(paper[0].text, QStringLiteral(" "));
        QVERIFY(!Calls().contains(QStringLiteral("FeedDocument -> 0")));
        return;
    }
    QCOMPARE(Result(), kOk);
    // The line width in characters is the driver's print width over its character width. When the
    // font metrics were not read, it is 40.
    const int width = fontMetrics.isEmpty() ? Driver().PrintWidth() / Driver().CharWidth() : 40;
    const QString amount = QStringLiteral("Сумма к оплате: 10.50руб.");
    QCOMPARE(paper.size(), 2 + 14);
    QCOMPARE(paper[0].text, QStringLiteral(" "));
    // The amount is centred with integer division. "Сумма к оплате: 10.50руб." has 25 characters,
    // so at width 40 the padding is (40 − 25) / 2 = 7 spaces.
    QCOMPARE(paper[1].text, QString((width - amount.size()) / 2, QLatin1Char(' ')) + amount);
    for (int i = 2; i < paper.size(); ++i)
        QCOMPARE(paper[i], (TEmuPaperLine{0, QString()}));
    // The fourteen blank font-0 lines come from one FeedDocument, which is the last call.
    QCOMPARE(Calls().mid(Calls().size() - 1), QStringList({"FeedDocument -> 0"}));
}

void TstPayManPage::qrScale_data()
{
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("bitmap");
    QTest::addColumn<QRect>("drawn");
    // The QR bitmap is scaled by one factor that fits the box and is drawn from the origin. For
    // example, 90 / 25 = 3.6 gives 90 × 90 from a 25 × 25 bitmap.
    QTest::newRow("narrower than high: by the width") << QSize(90, 120) << QSize(25, 25) << QRect(0, 0, 90, 90);
    QTest::newRow("wider than high: by the height") << QSize(120, 90) << QSize(25, 25) << QRect(0, 0, 90, 90);
    QTest::newRow("square: by the height") << QSize(100, 100) << QSize(40, 40) << QRect(0, 0, 100, 100);
    // A 40 × 25 bitmap in a 90 × 120 box scales by 90 / 40 = 2.25. The height of 25 × 2.25 = 56.25
    // is truncated to 56.
    QTest::newRow("truncated to whole pixels") << QSize(90, 120) << QSize(40, 25) << QRect(0, 0, 90, 56);
}

void TstPayManPage::qrScale()
{
    QFETCH(QSize, box);
    QFETCH(QSize, bitmap);
    QFETCH(QRect, drawn);
    QCOMPARE(QrDrawRect(box, bitmap), drawn);
}

QTEST_MAIN(TstPayManPage)
#include "tst_paymanpage.moc"
