// The register, font and goods pages driven offscreen in the main window
// against the emulator: receipts made on the receipt page, then read back.

#include "EmuFonts.h"
#include "EmuRegisters.h"
#include "MainWindowKit.h"
#include "fmuCashTotalizer.h"
#include "fmuFNOperation.h"
#include "fmuFont.h"
#include "fmuNonClearableSumm.h"
#include "fmuTotalizers.h"
#include "fmuWares.h"
#include "fmuWorkTotalizer.h"
#include "untFNPages.h"
#include "untRegisterPages.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

// Drives the register, font and goods pages of the main window against the emulated device, each
// test starting a fresh session in init and ending it in cleanup. Many tests first make receipts
// on the receipt page and then read them back through the cash, operation and non-clearable sum
// lists, checking line counts, column positions and values. Others edit emulator state through
// Modify or script device result codes to reach the edge cases: an error partway through a list, a
// stop by button or window close, registers out of range, models with fewer registers, and broken
// font files. Q_DECLARE_METATYPE lets TEmuModel serve as a QTest data column read back with
// QFETCH.
Q_DECLARE_METATYPE(TEmuModel)

namespace {

// Fixed clock passed to StartSession, so every session starts at the same known time.
const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 7, 9));
// Compared against the whole result panel text, so any other code or message fails the check.
const QString kOk = QStringLiteral("(0) Ошибок нет");
// The last memo line after a list is interrupted by the user.
const QString kStopped = QStringLiteral("<Прервано пользователем>");
// Each register list opens with a blank line, a title and a dashed rule, so register n sits at
// memo line kHeadingLines + n; for example, register 241 is at index 244.
constexpr int kHeadingLines = 3;

// Splitting on newlines turns an empty memo into one empty string, which is why empty results are
// compared to QStringList({QString()}).
QStringList MemoLines(QPlainTextEdit *memo) { return memo->toPlainText().split(QLatin1Char('\n')); }

// A minimal font of three glyphs starting at the space character, with glyph data sized charCount
// × charHeight × 2 = 120 bytes.
TEmuFontFile TestFont()
{
    TEmuFontFile font;
    font.charWidth = 12;
    font.charHeight = 20;
    font.firstChar = 0x20;
    font.charCount = 3;
    font.glyphs = QByteArray(3 * 20 * 2, char(0x5A));
    return font;
}

} // namespace

// Gets the session, device, page and click helpers by privately inheriting TMainWindowTest.
class TstRegisterPages : public QObject, private TMainWindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void listsShowTheReceipts();
    void listStoppedByButtonOrClose_data();
    void listStoppedByButtonOrClose();
    void listErrorAtRegister10();
    void singleRegisterFields();
    void syncRestoresRegister();
    void operationPairs_data();
    void operationPairs();
    void operationListEndsAtModelCount_data();
    void operationListEndsAtModelCount();
    void fontMetrics_data();
    void fontMetrics();
    void fontChart();
    void userFontLoadHashReset();
    void smallFontPath();
    void waresWriteReadDelete();
    void waresRegistersAfterSale();
    void waresBadPrice();

private:
    // Adds one item of quantity 1 at the given price to the current receipt. A failed QCOMPARE
    // here marks the test failed but returns only from this helper.
    void AddItem(TfmFNOperation *page, const QString &price)
    {
        page->edtName->setText(QStringLiteral("Товар"));
        page->edtPrice->setText(price);
        page->edtQuantity->setText(QStringLiteral("1"));
        Click(page, "btnFNOperation");
        QCOMPARE(Result(), kOk);
    }
    // A sale of 241 paid 200 cash (9 change) and 50 by card, a return of 30 cash.
    void MakeReceipts()
    {
        // The first receipt sells 241 against 200 cash and 50 card, 250 in all, so 9 is given back
        // as change and the net cash is 191.
        auto *page = Page<TfmFNOperation>();
        AddItem(page, QStringLiteral("241"));
        page->edtSumm1->setText(QStringLiteral("200"));
        page->edtSumm2->setText(QStringLiteral("50"));
        Click(page, "btnFNCloseCheckEx");
        QCOMPARE(Result(), kOk);
        // Index 1 selects the return type, and the receipt is opened before its item is added.
        page->cbCheckType->setCurrentIndex(1);
        Click(page, "btnOpenCheck");
        AddItem(page, QStringLiteral("30"));
        page->edtSumm1->setText(QStringLiteral("30"));
        // The card sum is reset to 0 so that the first receipt's 50 is not paid again on the
        // return.
        page->edtSumm2->setText(QStringLiteral("0"));
        Click(page, "btnFNCloseCheckEx");
        QCOMPARE(Result(), kOk);
    }
    // Writes the bytes to a fixed name in the temporary folder, overwriting the previous file. It
    // returns an empty path if the write fails, which is the same answer a cancelled dialog gives.
    QString FontFile(const QByteArray &data)
    {
        QFile file(FDir.filePath(QStringLiteral("test.spf")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
            return QString();
        return file.fileName();
    }

    // The folder lives as long as the test object, so font files written by one test can be
    // overwritten by the next.
    QTemporaryDir FDir;
};

void TstRegisterPages::initTestCase()
{
    // The Russian locale makes amounts print with a decimal comma, as in "161,00", which all the
    // expected strings rely on.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    RegisterFNPages();
    RegisterRegisterPages();
}

void TstRegisterPages::init()
{
    // The session is started before the device settings, since those settings apply to this
    // session's emulator.
    StartSession(kNow);
    Device().ApplyPreset(TEmuPreset::Registered);
    Device().SetOperatorExchangeSuspended(true);
}

void TstRegisterPages::cleanup() { EndSession(); }

// Both money lists show the receipts; the sums page's buttons agree with
// them and each Total is the basic total.
void TstRegisterPages::listsShowTheReceipts()
{
    MakeReceipts();
    auto *page = Page<TfmCashTotalizer>();
    // Stop stays disabled until a list is running.
    QVERIFY(!page->btnStop->isEnabled());
    Click(page, "btnReadAll");
    QStringList lines = MemoLines(page->Memo);
    QCOMPARE(lines.size(), kHeadingLines + 256);
    QCOMPARE(lines.mid(0, 3), QStringList({QString(), QStringLiteral(" ДЕНЕЖНЫЕ РЕГИСТРЫ:"),
                                           QLatin1Char(' ') + QString(54, QLatin1Char('-'))}));
    // Register 241 holds 191 net cash from the sale minus the 30 cash return, which gives 161,00.
    const QString drawer = lines[kHeadingLines + 241];
    QVERIFY2(drawer.startsWith(QStringLiteral(" 241.Накопление наличности в кассе")) && drawer.endsWith(QStringLiteral(" : 161,00")),
             qPrintable(drawer));
    // Names are padded so that " : " starts at index 61, the 5 characters of " 241." plus a
    // 56-character name column.
    QCOMPARE(drawer.indexOf(QStringLiteral(" : ")), 5 + 56);
    QVERIFY(!page->btnStop->isEnabled());

    Click(page, "btnReadExCashReg");
    lines = MemoLines(page->Memo);
    // The extended list reads 427 registers starting at 4096, one device call each. Register r
    // therefore sits at line kHeadingLines + r − 4096.
    QCOMPARE(lines.size(), kHeadingLines + 427);
    QCOMPARE(lines[1], QStringLiteral(" ДЕНЕЖНЫЕ РЕГИСТРЫ (К):"));
    QCOMPARE(Device().CallCount(Method::GetCashRegEx), 427);
    // Counts as whole numbers, amounts with their kopecks.
    QVERIFY2(lines[kHeadingLines + 4230 - 4096].endsWith(QStringLiteral(" : 1")), qPrintable(lines[kHeadingLines + 134]));
    QVERIFY2(lines[kHeadingLines + 4243 - 4096].endsWith(QStringLiteral(" : 1")), qPrintable(lines[kHeadingLines + 147]));
    // Register 4231 holds the sale total of 241. Register 4232 holds the 191 cash left after the 9
    // of change.
    QVERIFY2(lines[kHeadingLines + 4231 - 4096].endsWith(QStringLiteral(" : 241,00")), qPrintable(lines[kHeadingLines + 135]));
    QVERIFY2(lines[kHeadingLines + 4232 - 4096].endsWith(QStringLiteral(" : 191,00")), qPrintable(lines[kHeadingLines + 136]));
    QVERIFY2(lines[kHeadingLines + 4228 - 4096].endsWith(QStringLiteral(" : 2")), qPrintable(lines[kHeadingLines + 132]));

    auto *sums = Page<TfmNonClearableSumm>();
    Click(sums, "btnFNGetNonClearableSumm");
    // One line per receipt type: the 241 sale and the 30 return, with the two expense types still
    // at zero.
    QCOMPARE(MemoLines(sums->Memo), QStringList({QStringLiteral("Приход: 241,00"), QStringLiteral("Возврат прихода: 30,00"),
                                                 QStringLiteral("Расход: 0,00"), QStringLiteral("Возврат расхода: 0,00")}));
    // Index 0 selects sales: 16 payment lines under a heading, then a rule and the total, 19 lines
    // in all. Summ1 is cash at 200 − 9 = 191, and Summ2 is card at 50, adding up to the 241 Total.
    sums->cbCheckType->setCurrentIndex(0);
    Click(sums, "btnFNGetNonClearableSummEx");
    lines = MemoLines(sums->Memo);
    QCOMPARE(lines.size(), 19);
    QCOMPARE(lines[0], QStringLiteral("Необн. суммы прихода:"));
    QCOMPARE(lines[1], QStringLiteral("Summ1 : 191,00"));
    QCOMPARE(lines[2], QStringLiteral("Summ2 : 50,00"));
    QCOMPARE(lines[16], QStringLiteral("Summ16: 0,00"));
    QCOMPARE(lines[17], QString(25, QLatin1Char('-')));
    QCOMPARE(lines[18], QStringLiteral("Total : 241,00"));
    // Index 4 selects corrections, whose labels are padded to a wider column than the Summ lines.
    sums->cbCheckType->setCurrentIndex(4);
    Click(sums, "btnFNGetNonClearableSummEx");
    QCOMPARE(MemoLines(sums->Memo).mid(0, 2), QStringList({QStringLiteral("Необн. суммы коррекции:"),
                                                           QStringLiteral("Коррекция прихода         : 0,00")}));
    Click(sums, "btnReadAllNonClearableSumm");
    lines = MemoLines(sums->Memo);
    // Every receipt type's block takes 20 lines, so the return block starts at index 20 and four
    // blocks make 80 lines.
    QCOMPARE(lines.size(), 4 * 20);
    QCOMPARE(lines.filter(QStringLiteral("Total ")),
             QStringList({QStringLiteral("Total : 241,00"), QStringLiteral("Total : 30,00"), QStringLiteral("Total : 0,00"),
                          QStringLiteral("Total : 0,00")}));
    QCOMPARE(lines[20], QStringLiteral("Необн. суммы возврата прихода:"));
}

void TstRegisterPages::listStoppedByButtonOrClose_data()
{
    QTest::addColumn<bool>("closeWindow");
    QTest::newRow("button") << false;
    QTest::newRow("window closed") << true;
}

void TstRegisterPages::listStoppedByButtonOrClose()
{
    QFETCH(bool, closeWindow);
    auto *page = Page<TfmCashTotalizer>();
    // With a zero interval the timer fires each time the running list lets events through. It
    // waits for 20 device calls before stopping the list, so the stop lands partway through.
    QTimer stopper;
    stopper.setInterval(0);
    connect(&stopper, &QTimer::timeout, this, [&] {
        if (Device().CallCount(Method::GetCashRegEx) < 20)
            return;
        stopper.stop();
        // Stop is enabled only while the list is running.
        QVERIFY(page->btnStop->isEnabled());
        if (closeWindow)
            Main().close();
        else
            page->btnStop->click();
    });
    stopper.start();
    // Click returns only after the list has finished or stopped, which is why the memo can be read
    // right after it.
    Click(page, "btnReadExCashReg");
    const QStringList lines = MemoLines(page->Memo);
    QCOMPARE(lines.last(), kStopped);
    // At least the 20 registers already read plus the stop line, but fewer lines than the full
    // 427.
    QVERIFY(lines.size() >= kHeadingLines + 20 + 1 && lines.size() < kHeadingLines + 427);
    QVERIFY(!page->btnStop->isEnabled());
    QVERIFY(page->btnReadAll->isEnabled());
    if (closeWindow) {
        QTRY_VERIFY(!Main().isVisible());
    }
}

void TstRegisterPages::listErrorAtRegister10()
{
    // The first ten reads succeed and the eleventh returns 80, so registers 0–9 are printed before
    // the error line, 10 + 1 lines after the heading.
    QList<int> script(10, 0);
    script << 80;
    Device().ScriptResults(Method::GetCashReg, script);
    auto *page = Page<TfmCashTotalizer>();
    Click(page, "btnReadAll");
    const QStringList lines = MemoLines(page->Memo);
    QCOMPARE(lines.size(), kHeadingLines + 10 + 1);
    QCOMPARE(lines.last(), QStringLiteral("<Прервано в результате ошибки: 80 Идет печать предыдущей команды>"));
    // Register numbers are right-aligned to three characters, as in "   9.".
    QVERIFY(lines[kHeadingLines + 9].startsWith(QStringLiteral("   9.")));
}

void TstRegisterPages::singleRegisterFields()
{
    Device().Modify([](TEmuState &s) {
        // The raw 1234500 shows as 123,45, so this value carries four decimal places. Operation
        // register 7 shows as 7,00.
        s.cashRegisters[241] = 1234500;
        s.operationRegisters[144] = 7;
    });
    auto *page = Page<TfmTotalizers>();
    page->seRegisterNumber->setValue(241);
    Click(page, "btnGetCashReg");
    QCOMPARE(page->edtRegName->text(), QStringLiteral("Накопление наличности в кассе"));
    QCOMPARE(page->edtRegContent->text(), QStringLiteral("123,45"));
    page->seRegisterNumber->setValue(144);
    Click(page, "btnGetOperationReg");
    QCOMPARE(page->edtRegContent->text(), QStringLiteral("7,00"));
    page->seRegisterNumber->setValue(4229);
    Click(page, "btnGetCashRegEx");
    QCOMPARE(page->edtRegName->text(), QStringLiteral("Количество чеков коррекции за смену"));
    // The single-register view shows 0,00 even for a count register.
    QCOMPARE(page->edtRegContent->text(), QStringLiteral("0,00"));
    // Out of range: the device answers 51 and both fields empty.
    page->seRegisterNumber->setValue(-5);
    Click(page, "btnGetCashRegEx");
    QVERIFY2(Result().startsWith(QStringLiteral("(51)")), qPrintable(Result()));
    QVERIFY(page->edtRegName->text().isEmpty());
    QVERIFY(page->edtRegContent->text().isEmpty());
}

void TstRegisterPages::syncRestoresRegister()
{
    MakeReceipts();
    auto *reports = Page<TfmCashTotalizer>();
    // A mismatched register 4232 makes the counter read fail with 115 and leaves the register as
    // it was.
    Device().Modify([](TEmuState &s) { s.counters.extRegisters[4232] = 5; });
    Click(reports, "btnReadFNCounters");
    QVERIFY2(Result().startsWith(QStringLiteral("(115)")), qPrintable(Result()));
    QCOMPARE(Device().State().counters.extRegisters.value(4232), 5);
    // The report with cleaning is called through the driver rather than a page. After it, the same
    // counter read succeeds.
    QCOMPARE(TDriver().PrintReportWithCleaning(), 0);
    Click(reports, "btnReadFNCounters");
    QCOMPARE(Result(), kOk);
    auto *page = Page<TfmTotalizers>();
    page->seRegisterNumber->setValue(4295);
    Click(page, "btnGetCashRegEx");
    QCOMPARE(page->edtRegContent->text(), QStringLiteral("191,00"));
    // Register 4295 is set to 1, yet the next counter read puts 191,00 back, and this click's own
    // result is not checked.
    Device().Modify([](TEmuState &s) { s.counters.extRegisters[4295] = 1; });
    Click(reports, "btnReadFNCounters");
    Click(page, "btnGetCashRegEx");
    QCOMPARE(page->edtRegContent->text(), QStringLiteral("191,00"));
}

void TstRegisterPages::operationPairs_data()
{
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<QString>("total");
    // Total = high × 65536 + low. For example, 1 × 65536 + 65535 = 131071, 40000 × 65536 + 5 =
    // 2621440005, and 65535 × 65536 + 65535 = 4294967295. That last value does not fit in an int,
    // so the totals are kept as strings.
    QTest::newRow("65535/1") << 65535 << 1 << QStringLiteral("131071");
    QTest::newRow("high half 40000") << 5 << 40000 << QStringLiteral("2621440005");
    QTest::newRow("all ones") << 65535 << 65535 << QStringLiteral("4294967295");
}

void TstRegisterPages::operationPairs()
{
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(QString, total);
    Device().Modify([&](TEmuState &s) {
        s.operationRegisters[196] = low;
        s.operationRegisters[197] = high;
    });
    auto *page = Page<TfmWorkTotalizer>();
    Click(page, "btnReadAll");
    const QStringList lines = MemoLines(page->Memo);
    QCOMPARE(lines.size(), kHeadingLines + 256);
    QCOMPARE(lines[1], QStringLiteral(" ОПЕРАЦИОННЫЕ РЕГИСТРЫ:"));
    // The high register of the pair, 197, shows its own value followed by the combined total,
    // while 196 shows only its value.
    const QString line = lines[kHeadingLines + 197];
    QVERIFY2(line.endsWith(QStringLiteral(" : %1 (Total: %2)").arg(high).arg(total)), qPrintable(line));
    // The operation list's name column is 50 characters wide, putting " : " at index 55, one
    // narrower than in the cash list.
    QCOMPARE(line.indexOf(QStringLiteral(" : ")), 5 + 50);
    QVERIFY2(lines[kHeadingLines + 196].endsWith(QStringLiteral(" : %1").arg(low)), qPrintable(lines[kHeadingLines + 196]));
}

void TstRegisterPages::operationListEndsAtModelCount_data()
{
    QTest::addColumn<TEmuModel>("model");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("pairHigh");
    // The models hold 256, 200 and 224 operation registers, and the pair's high register is 197 or
    // 196.
    QTest::newRow("classic") << TEmuModel::Classic << 256 << 197;
    QTest::newRow("cash core") << TEmuModel::CashCore << 200 << 197;
    QTest::newRow("fiscal memory") << TEmuModel::FiscalMemory << 224 << 196;
}

void TstRegisterPages::operationListEndsAtModelCount()
{
    QFETCH(TEmuModel, model);
    QFETCH(int, count);
    QFETCH(int, pairHigh);
    Device().SetModel(model);
    Device().Modify([&](TEmuState &s) {
        // With low 2 and high 1, the total is 1 × 65536 + 2 = 65538.
        s.operationRegisters[pairHigh - 1] = 2;
        s.operationRegisters[pairHigh] = 1;
    });
    auto *page = Page<TfmWorkTotalizer>();
    Click(page, "btnReadAll");
    const QStringList lines = MemoLines(page->Memo);
    QCOMPARE(lines.size(), kHeadingLines + count);
    // The last line is register count − 1, right-aligned to three characters, for example " 199."
    // when there are 200 registers.
    QVERIFY(lines.last().startsWith(QStringLiteral(" %1.").arg(count - 1, 3)));
    QVERIFY2(lines[kHeadingLines + pairHigh].endsWith(QStringLiteral("(Total: 65538)")), qPrintable(lines[kHeadingLines + pairHigh]));
    // The register past the last ends the list normally: the panel shows its
    // code, the memo no error line.
    QCOMPARE(Result().left(4), count == 256 ? QStringLiteral("(0) ") : QStringLiteral("(51)"));
}

void TstRegisterPages::fontMetrics_data()
{
    QTest::addColumn<TEmuModel>("model");
    QTest::addColumn<int>("font");
    QTest::addColumn<QStringList>("expected");
    // Characters per line come from print width ÷ character width: 576 ÷ 12 = 48.
    QTest::newRow("576/12") << TEmuModel::Classic << 1
                            << QStringList({QString(), " Ширина печати в точках  : 576", " Ширина символа в точках : 12",
                                            " Высота символа в точках : 24", " Количество шрифтов      : 7",
                                            " Символов в строке       : 48"});
    // With a width of 0, no characters-per-line line is printed.
    QTest::newRow("width 0") << TEmuModel::CashCore << 3
                             << QStringList({QString(), " Ширина печати в точках  : 384", " Ширина символа в точках : 0",
                                             " Высота символа в точках : 24", " Количество шрифтов      : 4"});
    // Font 8 is past the seven fonts of this model, so the memo is left with a single empty line.
    QTest::newRow("no such font") << TEmuModel::Classic << 8 << QStringList({QString()});
}

void TstRegisterPages::fontMetrics()
{
    QFETCH(TEmuModel, model);
    QFETCH(int, font);
    QFETCH(QStringList, expected);
    Device().SetModel(model);
    auto *page = Page<TfmFont>();
    page->seFontType->setValue(font);
    Click(page, "btnGetFontMetrics");
    QCOMPARE(MemoLines(page->Memo), expected);

    Click(page, "btnGetFontsMetrics");
    const QStringList all = MemoLines(page->Memo);
    const int fonts = model == TEmuModel::Classic ? 7 : 4;
    // Classic gives 2 + 7 × 6 − 1 = 43 lines, and the other model gives 2 + 4 × 6 − 1 = 25.
    QCOMPARE(all.size(), 2 + fonts * 6 - 1);      // one font of each model is proportional
    QCOMPARE(all[1], QStringLiteral(" Количество шрифтов      : %1").arg(fonts));
    QCOMPARE(all[2], QLatin1Char(' ') + QString(33, QLatin1Char('-')));
    QCOMPARE(all[3], QStringLiteral(" Номер шрифта            : 1"));
}

// The title line and 16 rows of 16 characters, then 15 lines fed.
void TstRegisterPages::fontChart()
{
    auto *page = Page<TfmFont>();
    page->seFontType->setValue(2);
    Device().ClearPaper();
    Click(page, "btnTestPrint");
    QCOMPARE(Result(), kOk);
    const QList<TEmuPaperItem> items = Device().PaperItems();
    QCOMPARE(items.size(), 17 + 15);
    QCOMPARE(items[0].text, QStringLiteral("Шрифт 2"));
    QCOMPARE(items[0].font, 2);
    for (int row = 0; row < 16; ++row)
        QVERIFY2(items[1 + row].text.startsWith(QStringLiteral("0x%1 ").arg(16 * row, 2, 16, QLatin1Char('0'))),
                 qPrintable(items[1 + row].text));
    // Row 0 covers the control codes and prints each of them as '?'.
    QCOMPARE(items[1].text, QStringLiteral("0x00 ") + QString(16, QLatin1Char('?')));
    QCOMPARE(items[3].text, QStringLiteral("0x20  !\"#$%&'()*+,-./"));
    // After the title and 16 rows, 17 text items in all, the chart ends with 15 feed items.
    for (int i = 17; i < 32; ++i)
        QCOMPARE(items[i].kind, TEmuPaperKind::Feed);
}

void TstRegisterPages::userFontLoadHashReset()
{
    auto *page = Page<TfmFont>();
    const QByteArray data = emu::EncodeFontFile(TestFont());
    // The prompter returns this path when the page asks for a file.
    FPrompter->AnswerFile(FontFile(data));
    Click(page, "btnLoadFont");
    QCOMPARE(Result(), kOk);
    QCOMPARE(MemoLines(page->Memo), QStringList({QStringLiteral("Шрифт загружен")}));
    // Font 9 holds the loaded font. Its 12-dot width gives 576 ÷ 12 = 48 characters per line.
    page->seFontType->setValue(9);
    Click(page, "btnGetFontMetrics");
    QVERIFY(MemoLines(page->Memo).contains(QStringLiteral(" Символов в строке       : 48")));
    Click(page, "btnReadFontHash");
    // The hash shown is the SHA-256 of the exact file bytes in uppercase hex.
    QCOMPARE(MemoLines(page->Memo), QStringList({QString::fromLatin1(
                                        QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex().toUpper())}));

    // A broken file: the message, the abort, the loaded font kept.
    QByteArray broken = data;
    // Inverting one byte makes the device reject the file with 51 while it keeps the font loaded
    // before.
    broken[12] = char(broken[12] ^ 0xFF);
    FPrompter->AnswerFile(FontFile(broken));
    Click(page, "btnLoadFont");
    QVERIFY2(Result().startsWith(QStringLiteral("(51)")), qPrintable(Result()));
    QCOMPARE(MemoLines(page->Memo), QStringList({QStringLiteral("Ошибка загрузки шрифта")}));
    QCOMPARE(Device().State().userFont.data, data);

    // A cancelled dialog does nothing.
    const int calls = Device().CallCount(Method::LoadFont);
    // An empty path stands for a cancelled dialog, and no LoadFont call follows.
    FPrompter->AnswerFile(QString());
    Click(page, "btnLoadFont");
    QCOMPARE(Device().CallCount(Method::LoadFont), calls);

    Click(page, "btnResetFont");
    QCOMPARE(Result(), kOk);
    // After the reset, font 9's metrics come back as a single empty line.
    QVERIFY(!Device().State().userFont.Loaded());
    Click(page, "btnGetFontMetrics");
    QCOMPARE(MemoLines(page->Memo), QStringList({QString()}));
}

void TstRegisterPages::smallFontPath()
{
    // The fonts folder is found as a sibling of the folder holding the executable.
    QCOMPARE(TfmFont::SmallFontPath(QStringLiteral("C:/App/Bin/TravonTst.exe")),
             QStringLiteral("C:/App/Bin/../Fonts/font_9.spf"));
    // Beside the test there is no font folder: the load fails with the file error.
    auto *page = Page<TfmFont>();
    Click(page, "btnLoadSmallFont");
    // The load fails with -3 before the device is called, and the memo shows the same load error
    // as a rejected file.
    QVERIFY2(Result().startsWith(QStringLiteral("(-3)")), qPrintable(Result()));
    QCOMPARE(MemoLines(page->Memo), QStringList({QStringLiteral("Ошибка загрузки шрифта")}));
}

void TstRegisterPages::waresWriteReadDelete()
{
    auto *page = Page<TfmWares>();
    page->edtWareCode->setValue(12);
    page->edtDepartment->setValue(4);
    page->edtPrice->setText(QStringLiteral("15,50"));
    page->edtStringForPrinting->setText(QStringLiteral("Кофе"));
    page->cbTax2->setCurrentIndex(3);
    Click(page, "btnUpdateWare");
    QCOMPARE(Result(), kOk);
    // The fields are cleared before the read, so the values checked afterwards can only have come
    // from the device.
    page->edtDepartment->setValue(0);
    page->edtPrice->setText(QStringLiteral("0"));
    page->edtStringForPrinting->clear();
    page->cbTax2->setCurrentIndex(0);
    Click(page, "btnReadWare");
    QCOMPARE(Result(), kOk);
    QCOMPARE(page->edtDepartment->value(), 4);
    QCOMPARE(page->edtPrice->text(), QStringLiteral("15,50"));
    QCOMPARE(page->edtStringForPrinting->text(), QStringLiteral("Кофе"));
    QCOMPARE(page->cbTax2->currentText(), QStringLiteral("3 группа"));
    QCOMPARE(page->cbTax1->currentIndex(), 0);
    Click(page, "btnDeleteWare");
    QCOMPARE(Result(), kOk);
    // After a failed read the fields keep what was typed, so this marker text must survive.
    page->edtStringForPrinting->setText(QStringLiteral("не тронуто"));
    Click(page, "btnReadWare");
    QCOMPARE(Result(), QStringLiteral("(165) Товар не найден"));
    QCOMPARE(page->edtStringForPrinting->text(), QStringLiteral("не тронуто"));
    // A department out of range: 51, nothing stored.
    page->edtDepartment->setValue(17);
    Click(page, "btnUpdateWare");
    QVERIFY2(Result().startsWith(QStringLiteral("(51)")), qPrintable(Result()));
    QVERIFY(Device().State().wares.wares.isEmpty());
}

void TstRegisterPages::waresRegistersAfterSale()
{
    Device().Modify([](TEmuState &s) {
        // Ware 3 is in department 1 at a price of 100000 raw, which is 10,00.
        s.wares.wares[3] = TEmuWare{1, 100000, QStringLiteral("Мёд"), {}};
        // Sale amounts use the same four decimal places, so 250000 shows as 25,00 in the receipt
        // sales line and 10000 as 1,00 in the receipt purchase-return line. The shift lines stay
        // at zero.
        emu::AddWareSale(s, 3, 1, 250000);
        emu::AddWareSale(s, 3, 4, 10000);
    });
    auto *page = Page<TfmWares>();
    page->edtWareCode->setValue(3);
    Click(page, "btnGetWareBaseCashRegs");
    QCOMPARE(Result(), kOk);
    QCOMPARE(MemoLines(page->memOut),
             QStringList({"Запрос денежных регистров по коду товара: 3", "",
                          "Регистр продаж по данному товару в чеке: 25,00",
                          "Регистр покупок по данному товару в чеке: 0,00",
                          "Регистр возврата продаж по данному товару в чеке: 0,00",
                          "Регистр возврата покупок по данному товару в чеке: 1,00",
                          "Регистр продаж по данному товару за смену: 0,00",
                          "Регистр покупок по данному товару за смену: 0,00",
                          "Регистр возврата продаж по данному товару за смену: 0,00",
                          "Регистр возврата покупок по данному товару за смену: 0,00"}));
    page->edtWareCode->setValue(4);
    Click(page, "btnGetWareBaseCashRegs");
    QCOMPARE(Result(), QStringLiteral("(165) Товар не найден"));
    // On "not found" the memo is cleared entirely, including the request line.
    QCOMPARE(page->memOut->toPlainText(), QString());
}

void TstRegisterPages::waresBadPrice()
{
    auto *page = Page<TfmWares>();
    page->edtWareCode->setValue(1);
    page->edtDepartment->setValue(1);
    // "12a" is not a number, so the page shows an error message and stops before any UpdateWare
    // call reaches the device.
    page->edtPrice->setText(QStringLiteral("12a"));
    Click(page, "btnUpdateWare");
    QCOMPARE(FPrompter->Messages(TPromptKind::Error), QStringList({QStringLiteral("\"12a\" не является числом с плавающей точкой")}));
    QCOMPARE(Device().CallCount(Method::UpdateWare), 0);
}

QTEST_MAIN(TstRegisterPages)
#include "tst_registerpages.moc"
