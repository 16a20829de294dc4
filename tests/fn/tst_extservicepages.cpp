// "РНМ", "Расширенное", "Печать реквизитов" and "Минимизация ЭФ" driven
// offscreen in the main window against the emulator.

#include "EmuSchema.h"
#include "EmuServiceRaw.h"
#include "FiscalNumbers.h"
#include "MainWindowKit.h"
#include "RecordingBackend.h"
#include "fmuBitSetPages.h"
#include "fmuExtendedService.h"
#include "fmuRNM.h"
#include "fmuTable.h"
#include "untDevicePages.h"
#include "untExtServicePages.h"
#include "untFNPages.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QSpinBox>

namespace {

// This is the fixed clock each session starts with. clockToLastDocument measures the device clock
// offset against it, so the expected values do not change between runs.
const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 7, 9));
// This is the full result text for success. Tests compare it whole on success, but compare only
// the bracketed code prefix on failure.
const QString kOk = QStringLiteral("(0) Ошибок нет");

// TCell describes one table cell written by a print form switch. The row is not stored: printForm
// always reads row 1.
struct TCell {
    int table, field;
    qlonglong value;
};

// The writes of a print form switch, in order.
QList<TCell> PrintFormWrites(bool compact)
{
    // The list builds 28 writes. Indexes 0–3 are the cells in tables 1 and 17, and index 4 is
    // table 8 field 1. Indexes 5–20 are fields 2–17, index 21 is field 18, indexes 22–26 are
    // fields 19–23 and index 27 is field 24. The printForm_data rows with failAt 21 and 27 rely on
    // this numbering.
    QList<TCell> cells{{1, 16, compact ? 3 : 1}, {1, 29, compact ? 2 : 4}, {17, 18, compact ? 6 : 0},
                       {17, 56, compact ? 6 : 0}, {8, 1, 1}};
    for (int f = 2; f <= 17; ++f)
        cells.append({8, f, compact ? 5 : 1});
    cells.append({8, 18, compact ? 4 : 2});
    for (int f = 19; f <= 23; ++f)
        cells.append({8, f, compact ? 5 : 1});
    // Field 24, like field 1, gets the same value in both forms.
    cells.append({8, 24, 5});
    return cells;
}

} // namespace

// QtTest runs each private slot below as a test; a slot with a _data twin runs once per row of
// that table.
class TstExtServicePages : public QObject, private TMainWindowTest {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The Russian default locale is set before any page is built, so locale-dependent
        // formatting on the pages matches the Russian texts the rows expect.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // The device, fiscal storage and extended service pages are registered once for the whole
        // run, before any Page<> lookup in a test.
        RegisterDevicePages();
        RegisterFNPages();
        RegisterExtServicePages();
    }
    // QtTest calls init and cleanup around every test function and every data row, so each row
    // runs in its own session that starts at kNow.
    void init() { StartSession(kNow); }
    void cleanup() { EndSession(); }

    void rnmGenerated_data();
    void rnmGenerated();
    void rnmInput_data();
    void rnmInput();
    void rnmOfRegisteredDevice();
    void serviceSettings_data();
    void serviceSettings();
    void wrongServicePassword();
    void printForm_data();
    void printForm();
    void rawCommands_data();
    void rawCommands();
    void formatEmptiesTheSdCard();
    void loaderUntilReboot();
    void clockToLastDocument();
    void boardVersion();
    void osuSupport_data();
    void osuSupport();
    void bitsChecked();
    void readSetsBoxesOnly();
    void bitsWithoutBoxKept();
    void writtenValueReadsBack();

private:
    TfmExtendedService *Extended() { return Page<TfmExtendedService>(); }
    // Clicks a box on its indicator, as a user does.
    static void Toggle(QWidget *page, const QString &name)
    {
        auto *box = page->findChild<QCheckBox *>(name);
        QVERIFY2(box, qPrintable(name));
        // The click lands at x 6, halfway down the box, so it hits the indicator. A failed
        // QVERIFY2 here returns only from Toggle; the calling test goes on.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
};

void TstExtServicePages::rnmGenerated_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("inn");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("rnm");
    // The expected registration numbers are compared as whole strings. Even with every input
    // empty, the button still yields a 16-digit number.
    QTest::newRow("order number 1") << "1" << "1234567890" << "12345" << "0000000001047981";
    QTest::newRow("all empty") << "" << "" << "" << "0000000000027160";
}

void TstExtServicePages::rnmGenerated()
{
    QFETCH(QString, number);
    QFETCH(QString, inn);
    QFETCH(QString, serial);
    QFETCH(QString, rnm);
    auto *page = Page<TfmRNM>();
    QTest::keyClicks(page->edtNumber, number);
    QTest::keyClicks(page->edtINN, inn);
    QTest::keyClicks(page->edtSerial, serial);
    Click(page, "btnGenerateRNM");
    QCOMPARE(page->edtRNM->text(), rnm);
    // The number field is read-only, so the only way to fill it is the generate button.
    QVERIFY(page->edtRNM->isReadOnly());
}

// Typed and pasted text keep the digits and the full stop within the limit.
void TstExtServicePages::rnmInput_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    // The number keeps at most 10 characters and the serial at most 20. The INN drops letters,
    // minus signs and spaces but keeps the full stop. Each limit is checked through both typing
    // and pasting.
    QTest::newRow("11 characters pasted") << "edtNumber" << true << "12345678901" << "1234567890";
    QTest::newRow("11 characters typed") << "edtNumber" << false << "12345678901" << "1234567890";
    QTest::newRow("letters typed") << "edtINN" << false << "12ab3.4" << "123.4";
    QTest::newRow("letters pasted") << "edtINN" << true << "7a7-0 0" << "7700";
    QTest::newRow("serial of 21 pasted") << "edtSerial" << true << QString(21, QLatin1Char('9')) << QString(20, QLatin1Char('9'));
}

void TstExtServicePages::rnmInput()
{
    QFETCH(QString, edit);
    QFETCH(bool, paste);
    QFETCH(QString, text);
    QFETCH(QString, kept);
    auto *page = Page<TfmRNM>();
    auto *field = page->findChild<QLineEdit *>(edit);
    QVERIFY(field);
    if (paste) {
        // Pasting goes through the system clipboard and QLineEdit::paste, so the edit's validator
        // and length limit filter the text just as they filter typed keys.
        QGuiApplication::clipboard()->setText(text);
        field->paste();
    } else {
        QTest::keyClicks(field, text);
    }
    QCOMPARE(field->text(), kept);
}

// The serial number comes from the device; with the order number 1 and the
// user's INN the page's number is the one the registered device holds.
void TstExtServicePages::rnmOfRegisteredDevice()
{
    // The preset gives the emulator a registration. The INN is then read from its fiscal storage
    // table, row 1, so the test types the same INN the device was registered with.
    Device().ApplyPreset(TEmuPreset::Registered);
    const QString inn = Device().Cell(emu::kFsTable, 1, emu::kFsInnField).toString();
    auto *page = Page<TfmRNM>();
    Click(page, "btnReadSerialNumber");
    QCOMPARE(Result(), kOk);
    // The read button must fill the serial field from the device before generation uses it.
    QCOMPARE(page->edtSerial->text(), Device().SerialNumber());
    QTest::keyClicks(page->edtNumber, QStringLiteral("1"));
    QTest::keyClicks(page->edtINN, inn);
    Click(page, "btnGenerateRNM");
    // The generated number must equal the registration number stored in the same fiscal storage
    // row.
    QCOMPARE(page->edtRNM->text(), Device().Cell(emu::kFsTable, 1, emu::kFsRnmField).toString());
}

void TstExtServicePages::serviceSettings_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("logIndex");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("value");
    // Only btnWriteLogSettings uses logIndex. In its two rows the written value equals the combo
    // index. The other rows leave index 0.
    QTest::newRow("sensor lowered") << "btnLowerPaperSensor" << 0 << 11 << 50;
    QTest::newRow("sensor restored") << "btnRestorePaperSensor" << 0 << 11 << 130;
    QTest::newRow("workaround on") << "btnFNBugWorkaroundOn" << 0 << 14 << 1;
    QTest::newRow("workaround off") << "btnFNBugWorkaroundOff" << 0 << 14 << 0;
    QTest::newRow("timeout 2 s") << "btnFNTimeout2" << 0 << 10 << 2;
    QTest::newRow("timeout 30 s") << "btnFNTimeout30" << 0 << 10 << 30;
    QTest::newRow("log to SD") << "btnWriteLogSettings" << 3 << 15 << 3;
    QTest::newRow("log over network") << "btnWriteLogSettings" << 2 << 15 << 2;
    QTest::newRow("narrow tape") << "btnNarrowTape" << 0 << 7 << 1;
    QTest::newRow("wide tape") << "btnWideTape" << 0 << 7 << 0;
}

// Each button leaves its value in the device and the operator's password in the driver.
void TstExtServicePages::serviceSettings()
{
    QFETCH(QString, button);
    QFETCH(int, logIndex);
    QFETCH(int, field);
    QFETCH(int, value);
    auto *page = Extended();
    // Start from another value than the one written.
    Device().SetCell(emu::kServiceTable, 1, field, qlonglong(value == 1 ? 0 : 1));
    page->cbLogSettings->setCurrentIndex(logIndex);
    // This is the operator's password. After the service write the driver must hold 29 again.
    Driver().setPassword(29);
    // Click takes a const char* name, so the row's QString is converted to Latin-1.
    Click(page, button.toLatin1().constData());
    QCOMPARE(Result(), kOk);
    QCOMPARE(Device().Cell(emu::kServiceTable, 1, field).toLongLong(), qlonglong(value));
    QCOMPARE(Driver().Password(), 29);
    // After the click, ECRInput must not contain the byte sequence 2F 1F 01 00.
    QVERIFY(!Driver().ECRInput().contains(QStringLiteral("2F 1F 01 00")));
}

// A service password kept in the secret store that the device does not
// take: the write fails, nothing changes, the operator's password is back.
void TstExtServicePages::wrongServicePassword()
{
    FEnv->Secrets.Values.insert(QStringLiteral("ServicePassword"), QStringLiteral("1111"));
    // The recording factory logs property sets and method calls. It is cleared after the page
    // opens and the password is set, so only the click's traffic remains.
    const auto log = InstallRecordingFactory();
    auto *page = Extended();
    Driver().setPassword(29);
    log->Clear();
    Click(page, "btnNarrowTape");
    // The emulator rejects the stored password with code 79. The narrow tape cell (field 7) must
    // stay 0 instead of becoming 1.
    QCOMPARE(Result().left(4), QStringLiteral("(79)"));
    QCOMPARE(Device().Cell(emu::kServiceTable, 1, 7).toLongLong(), 0LL);
    QCOMPARE(Driver().Password(), 29);
    QStringList sequence;
    // The filter keeps only password changes and calls. The expected order is: GetFieldStruct
    // under the operator's password, a switch to 1111 only for WriteTable, then a return to 29
    // even though the write failed.
    for (const QString &line : log->Lines())
        if (line.startsWith(QLatin1String("set Password")) || line.startsWith(QLatin1String("call ")))
            sequence.append(line);
    QCOMPARE(sequence, QStringList({"call GetFieldStruct -> 0", "set Password=1111", "call WriteTable -> 79",
                                    "set Password=29"}));
}

// The switches write their values in order; a failing write stops the
// switch, the writes before it stay.
void TstExtServicePages::printForm_data()
{
    QTest::addColumn<bool>("compact");
    QTest::addColumn<int>("failAt");   // 0-based index of the failing write; -1: none
    QTest::newRow("compact") << true << -1;
    // The classic row first applies the compact form, so each classic write really changes its
    // cell.
    QTest::newRow("classic after compact") << false << -1;
    QTest::newRow("compact, first write fails") << true << 0;
    QTest::newRow("compact, fourth write fails") << true << 3;
    QTest::newRow("compact, table 8 field 18 fails") << true << 21;
    QTest::newRow("compact, last write fails") << true << 27;
}

void TstExtServicePages::printForm()
{
    QFETCH(bool, compact);
    QFETCH(int, failAt);
    auto *page = Extended();
    if (!compact) {
        Click(page, "btnCompactForm");
        QCOMPARE(Result(), kOk);
    }
    // From the failing write on, cells must still hold the opposite form's values. For the classic
    // row the first click set them. For the compact rows this means the session is expected to
    // start with the classic values.
    const QList<TCell> before = PrintFormWrites(!compact);
    const QList<TCell> writes = PrintFormWrites(compact);
    QCOMPARE(writes.size(), 28);
    if (failAt >= 0) {
        // The script holds failAt zeros and then 80. For example, failAt 3 gives {0, 0, 0, 80]:
        // three writes succeed and the fourth returns 80. The call count of failAt + 1, here 4,
        // shows that nothing is written after the failure.
        QList<int> script(failAt, 0);
        script.append(80);
        Device().ScriptResults(Method::WriteTable, script);
    }
    // Counts are reset after the optional compact click, so that click's 28 writes are not
    // counted.
    Device().ResetCallCounts();
    Click(page, compact ? "btnCompactForm" : "btnClassicForm");
    QCOMPARE(Result().left(4), failAt < 0 ? QStringLiteral("(0) ") : QStringLiteral("(80)"));
    QCOMPARE(Device().CallCount(Method::WriteTable), failAt < 0 ? 28 : failAt + 1);
    for (int i = 0; i < writes.size(); ++i) {
        // The failing cell itself (i == failAt) is expected to keep its old value, like every cell
        // after it.
        const TCell &cell = failAt < 0 || i < failAt ? writes[i] : before[i];
        QCOMPARE(Device().Cell(cell.table, 1, cell.field).toLongLong(), cell.value);
    }
}

void TstExtServicePages::rawCommands_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<QDate>("firmware");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("ethernet100");
    // A null date is put into the emulator as the firmware date for the rows without an old
    // firmware.
    const QDate own;
    QTest::newRow("100 Mbit on") << "btnEthernet100On" << "FE 0E 01 01 00 00" << own << 0 << true;
    QTest::newRow("100 Mbit off") << "btnEthernet100Off" << "FE 0E 01 00 00 00" << own << 0 << false;
    // With either old firmware date the device answers 55, and ethernet100 stays off even though
    // the same bytes were sent.
    QTest::newRow("100 Mbit on, old firmware") << "btnEthernet100On" << "FE 0E 01 01 00 00" << QDate(2022, 10, 3)
                                               << 55 << false;
    QTest::newRow("last document, old firmware") << "btnSetLastFDDate" << "FE E2 5C 7E 39 A6" << QDate(2021, 4, 22)
                                                 << 55 << false;
    QTest::newRow("last document, empty archive") << "btnSetLastFDDate" << "FE E2 5C 7E 39 A6" << own << 8 << false;
    QTest::newRow("format SD card") << "btnFormatSDCard" << "FE 04 00 00 00 00" << own << 0 << false;
}

// Each raw button sends its six bytes; the access bytes never show in ECRInput.
void TstExtServicePages::rawCommands()
{
    QFETCH(QString, button);
    QFETCH(QString, bytes);
    QFETCH(QDate, firmware);
    QFETCH(int, code);
    QFETCH(bool, ethernet100);
    Device().Modify([firmware](TEmuState &s) { s.softDate = firmware; });
    const auto log = InstallRecordingFactory();
    auto *page = Extended();
    log->Clear();
    Click(page, button.toLatin1().constData());
    // The log must hold the exact property line with the row's bytes. On failure the whole log is
    // printed.
    QVERIFY2(log->Lines().contains("set TransferBytes=\"" + bytes + "\""), qPrintable(log->Lines().join('\n')));
    // ExchangeBytes is logged with the same result code the driver reports afterwards.
    QVERIFY(log->Calls().contains(QStringLiteral("ExchangeBytes -> %1").arg(Driver().ResultCode())));
    if (code >= 0)
        QCOMPARE(Driver().ResultCode(), code);
    // Only a successful btnEthernet100On leaves the flag set.
    QCOMPARE(Device().State().service.ethernet100, ethernet100);
    // The bytes 5C 7E, sent by btnSetLastFDDate, must not appear in ECRInput for any row.
    QVERIFY(!Driver().ECRInput().contains(QStringLiteral("5C 7E")));
}

// "Отформатировать карту SD" empties the card; without a card the device
// says so and nothing changes.
void TstExtServicePages::formatEmptiesTheSdCard()
{
    // One file is put on the card first, so a successful format shows as an empty list.
    Device().Modify([](TEmuState &s) { s.fwRun.sdFiles = {TEmuSdFile{1, QByteArray("log"), 1, true}}; });
    Click(Extended(), "btnFormatSDCard");
    QCOMPARE(Result(), kOk);
    QVERIFY(Device().State().fwRun.sdFiles.isEmpty());
    // The second pass removes the card and puts the file back. The device must answer 200 and the
    // file must still be there.
    Device().Modify([](TEmuState &s) {
        s.firmware.sdCard = false;
        s.fwRun.sdFiles = {TEmuSdFile{1, QByteArray("log"), 1, true}};
    });
    Click(Extended(), "btnFormatSDCard");
    QVERIFY2(Result().startsWith(QStringLiteral("(200)")), qPrintable(Result()));
    QCOMPARE(Device().State().fwRun.sdFiles.size(), 1);
}

// "Перейти в режим DFU": the device refuses every call but the status
// queries until it restarts.
void TstExtServicePages::loaderUntilReboot()
{
    auto *extended = Extended();
    Click(extended, "btnDFU");
    QCOMPARE(Result(), kOk);
    // Any ordinary page call serves as the probe. Reading the minimization value in loader mode
    // gives 115, compared on the five-character prefix.
    auto *bits = Page<TfmMinimizeEF>();
    Click(bits, "btnRead");
    QCOMPARE(Result().left(5), QStringLiteral("(115)"));
    // The short status query and RebootKKT still return 0 in loader mode. After the reboot the
    // same read succeeds.
    QCOMPARE(Driver().GetShortECRStatus(), 0);
    QCOMPARE(Driver().RebootKKT(), 0);
    Click(bits, "btnRead");
    QCOMPARE(Result(), kOk);
}

void TstExtServicePages::clockToLastDocument()
{
    Device().ApplyPreset(TEmuPreset::FsRegisteredWithDocuments);
    // The last document's time is in milliseconds since the epoch, the same unit as the driver's
    // clock.
    const qint64 last = Device().FiscalStorage().archive.constLast().time;
    const qint64 now = DriverNow().toMSecsSinceEpoch();
    // The device clock is put one day (86400000 ms) before the last document, so the button has to
    // move it forward.
    Device().Modify([&](TEmuState &s) { s.clockOffsetMs = last - now - 86400000LL; });
    Click(Extended(), "btnSetLastFDDate");
    QCOMPARE(Result(), kOk);
    // After the button, the device clock equals the last document's time exactly.
    QCOMPARE(now + Device().State().clockOffsetMs, last);
    // ECRInput shows the command with its four parameter bytes masked as **.
    QCOMPARE(Driver().ECRInput(), QStringLiteral("FE E2 ** ** ** **"));
}

// The board's answer shows trimmed; a failure leaves the edit empty.
void TstExtServicePages::boardVersion()
{
    // The emulator's answer carries surrounding spaces, which the page must strip.
    Device().Modify([](TEmuState &s) { s.service.boardVersion = QStringLiteral(" 1.2 "); });
    auto *page = Extended();
    Click(page, "btnFwVersion");
    QCOMPARE(Result(), kOk);
    QCOMPARE(page->edtFwVersion->text(), QStringLiteral("1.2"));
    // The CashCore model answers 55, and the edit that held "1.2" must be emptied.
    Device().SetModel(TEmuModel::CashCore);
    Click(page, "btnFwVersion");
    QCOMPARE(Result().left(4), QStringLiteral("(55)"));
    QCOMPARE(page->edtFwVersion->text(), QString());
}

void TstExtServicePages::osuSupport_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // Known statuses print as two-digit hex followed by text. An unknown status, such as 7, prints
    // in decimal. A failed query leaves the edit empty.
    QTest::newRow("supported") << 0 << 0 << "0x00, ФН поддерживает ОСУ, режим ОСУ не активен";
    QTest::newRow("active") << 1 << 0 << "0x01, ФН поддерживает ОСУ и ОСУ активна";
    QTest::newRow("not supported") << 255 << 0 << "0xFF, ФН не поддерживает ОСУ";
    QTest::newRow("unknown") << 7 << 0 << "7, Неизвестное значение";
    QTest::newRow("query fails") << 1 << 2 << "";
}

void TstExtServicePages::osuSupport()
{
    QFETCH(int, status);
    QFETCH(int, code);
    QFETCH(QString, text);
    Device().Modify([status](TEmuState &s) { s.fs.osuStatus = status; });
    auto *page = Extended();
    // The edit starts with "old", which shows that both success and failure overwrite it.
    page->edtOSUSupport->setText(QStringLiteral("old"));
    if (code)
        Device().ScriptResults(Method::FNGetOSUSupportStatus, {code});
    Click(page, "btnOSUSupport");
    QCOMPARE(page->edtOSUSupport->text(), text);
    QCOMPARE(Driver().ResultCode(), code);
}

void TstExtServicePages::bitsChecked()
{
    auto *page = Page<TfmPrintCheckAttributeParams>();
    for (const char *name : {"chkBit0", "chkBit2", "chkBit18"})
        Toggle(page, QLatin1String(name));
    // Bits 0, 2 and 18 give 1 + 4 + 262144 = 262149, shown in the edit and returned unsigned by
    // GetValue.
    QCOMPARE(page->edtValue->text(), QStringLiteral("262149"));
    QCOMPARE(page->GetValue(), 262149u);
}

// Reading 3 checks the first two boxes and shows 3 once: the boxes' handler
// does not run.
void TstExtServicePages::readSetsBoxesOnly()
{
    // Table 17 field 28 holds the minimization value. Its value 3 sets bits 0 and 1.
    Device().SetCell(17, 1, 28, qlonglong(3));
    auto *page = Page<TfmMinimizeEF>();
    // The spy counts text changes in the edit. One change means the read set the text once and the
    // boxes' handler did not rewrite it.
    QSignalSpy shown(page->edtValue, &QLineEdit::textChanged);
    Click(page, "btnRead");
    QCOMPARE(Result(), kOk);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(page->edtValue->text(), QStringLiteral("3"));
    QStringList checked;
    // The boxes are collected in findChildren order, which the expected list follows.
    for (QCheckBox *box : page->findChildren<QCheckBox *>())
        if (box->isChecked())
            checked << box->objectName();
    QCOMPARE(checked, QStringList({"chkBit0", "chkBit1"}));
}

// Bit 7 has no box: it shows in the value and is written back as it was.
void TstExtServicePages::bitsWithoutBoxKept()
{
    // The value 0x83 is 131, with bits 0, 1 and 7 set. Checking box 2 adds 4, giving 135. Bit 7
    // survives in both the edit and the written cell.
    Device().SetCell(17, 1, 28, qlonglong(0x83));
    auto *page = Page<TfmMinimizeEF>();
    Click(page, "btnRead");
    QCOMPARE(page->edtValue->text(), QStringLiteral("131"));
    Toggle(page, QStringLiteral("chkBit2"));
    QCOMPARE(page->edtValue->text(), QStringLiteral("135"));
    Click(page, "btnWrite");
    QCOMPARE(Result(), kOk);
    QCOMPARE(Device().Cell(17, 1, 28).toLongLong(), 135LL);
}

// A written value reads back through the device and on "Таблицы"; bit 31
// shows unsigned.
void TstExtServicePages::writtenValueReadsBack()
{
    // Only bit 31 is set. It must read as 2147483648 and not as a negative number.
    Device().SetCell(17, 1, 12, qlonglong(0x80000000LL));
    auto *page = Page<TfmPrintCheckAttributeParams>();
    Click(page, "btnRead");
    QCOMPARE(page->edtValue->text(), QStringLiteral("2147483648"));
    // Bits 1 and 14 add 2 + 16384, so the cell becomes 0x80004002, which is 2147500034.
    for (const char *name : {"chkBit1", "chkBit14"})
        Toggle(page, QLatin1String(name));
    Click(page, "btnWrite");
    QCOMPARE(Result(), kOk);
    QCOMPARE(Device().Cell(17, 1, 12).toLongLong(), 0x80004002LL);
    // Clearing the page first makes the second read restore both the edit and the boxes from the
    // device.
    page->SetValue(0);
    Click(page, "btnRead");
    QCOMPARE(page->edtValue->text(), QStringLiteral("2147500034"));
    QVERIFY(page->findChild<QCheckBox *>(QStringLiteral("chkBit14"))->isChecked());
    // The generic table page reads the same cell (table 17, row 1, field 12) and must show the
    // same unsigned number.
    auto *tables = Page<TfmTable>();
    tables->seTableNumber->setValue(17);
    tables->seRowNumber->setValue(1);
    tables->seFieldNumber->setValue(12);
    Click(tables, "btnReadTable");
    QCOMPARE(tables->edtValue->text(), QStringLiteral("2147500034"));
}

// QTEST_MAIN supplies main and runs the class. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TstExtServicePages)
#include "tst_extservicepages.moc"
