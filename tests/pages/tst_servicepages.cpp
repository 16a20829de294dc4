// The service pages driven offscreen in the main window against the emulator.

#include "MainWindowKit.h"
#include "EmuRegisters.h"
#include "EmuSchema.h"
#include "fmuAuthKey.h"
#include "fmuCashDrawer.h"
#include "fmuDateTime.h"
#include "fmuDeviceStatus.h"
#include "fmuReboot.h"
#include "fmuResetSettings.h"
#include "fmuTaxOfficer.h"
#include "fmuTaxOfficer2.h"
#include "fmuWriteSerial.h"
#include "untDevicePages.h"

#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QTimeEdit>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace {

const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 7, 9));

// The device's date is the driver's clock moved by the device's clock offset; an offset of -5 days
// gives a date five days before the driver's.
QDate DeviceDate(TEmuDevice &device) { return DriverNow().addMSecs(device.State().clockOffsetMs).date(); }

// Joins the printed lines with newlines so a report's title can be searched for anywhere on the
// paper.
QString PaperText(const TEmuDevice &device)
{
    QStringList texts;
    for (const TEmuPaperLine &line : device.Paper())
        texts << line.text;
    return texts.join(QLatin1Char('\n'));
}

// True only if every push button on the page, nested ones included, is enabled; used to check that
// a page gives its buttons back after an operation ends.
bool AllButtonsEnabled(QWidget *page)
{
    for (QPushButton *button : page->findChildren<QPushButton *>())
        if (!button->isEnabled())
            return false;
    return true;
}

} // namespace

class TstServicePages : public QObject, private TMainWindowTest {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The Russian locale makes dates come out as "05.03.2026" and amounts with a decimal
        // comma, as the checks below expect.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        RegisterDevicePages();
    }
    void init() { StartSession(kNow); }
    void cleanup() { EndSession(); }

    void tabsInGroupOrder();
    void currentDateAndTime();
    void failingSetDateStopsSequence();
    void midnightRepeatsSequence();
    void pointPositionAndAmounts();
    void serviceCentrePassword();
    void serialNumberOnce();
    void generalClearing();
    void technologicalReset();
    void drawerShowsOnStatusPage();
    void authKey();
    void fiscalizationAnsweredNo();
    void fiscalizationAndReports();
    void wrongTaxPasswordBlocks();
    void questionsWithoutLock();
    void digitFieldsRefuseLetters();
    void shortReportsAndActivation();
    void screenshots();
};

// The eight pages sit in the service group at their places of the tab table.
void TstServicePages::tabsInGroupOrder()
{
    TfmTabbedPage *group = Main().GroupPages().value(kGroupService);
    QVERIFY(group);
    QTabWidget *tabs = group->PageControl();
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    const QStringList expected = {"Дата и время", "Программирование", "Обнуление", "Денежный ящик",
                                  "НИ", "НИ 2", "Авторизация", "Перезагрузка"};
    // Only the relative order is checked: each title must come before the next one, and other tabs
    // may sit between them.
    for (int i = 1; i < expected.size(); ++i)
        QVERIFY2(titles.indexOf(expected[i - 1]) < titles.indexOf(expected[i]), qPrintable(titles.join(", ")));
}

void TstServicePages::currentDateAndTime()
{
    // The device's clock is put 5 days, 5 × 86400000 ms, behind the driver's.
    Device().Modify([](TEmuState &s) { s.clockOffsetMs = -5LL * 86400000; });
    auto *page = Page<TfmDateTime>();
    // The label shows the driver's clock (kNow), not the device's clock that runs five days
    // behind, with two spaces between date and time.
    QCOMPARE(page->lblDateTime->text(), QStringLiteral("05.03.2026  14:07:09"));
    Click(page, "btnSetCurrentDateTime");
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
    // Setting the current date and time brings the offset back to 0 with a single SetDate.
    QCOMPARE(Device().State().clockOffsetMs, 0);
    QCOMPARE(Device().CallCount(Method::SetDate), 1);

    // The pickers go out as they stand.
    page->dtpDate->setDate(QDate(2026, 4, 1));
    Click(page, "btnSetDate");
    // SetDate alone leaves the device's date unchanged; the new date takes effect only after
    // ConfirmDate.
    QCOMPARE(DeviceDate(Device()), kNow.date());
    Click(page, "btnConfirmDate");
    QCOMPARE(DeviceDate(Device()), QDate(2026, 4, 1));
    // Resets the picker to the driver's clock, so the picker goes back to kNow's date.
    Click(page, "btnCurrentDate");
    QCOMPARE(page->dtpDate->date(), kNow.date());
}

void TstServicePages::failingSetDateStopsSequence()
{
    // The first SetDate answers 80; the sequence must stop there, without ConfirmDate or SetTime,
    // and show that code.
    Device().ScriptResults(Method::SetDate, {80});
    auto *page = Page<TfmDateTime>();
    Click(page, "btnSetCurrentDateTime");
    QCOMPARE(Device().CallCount(Method::SetDate), 1);
    QCOMPARE(Device().CallCount(Method::ConfirmDate), 0);
    QCOMPARE(Device().CallCount(Method::SetTime), 0);
    QVERIFY(Result().startsWith(QStringLiteral("(80)")));
    QVERIFY(AllButtonsEnabled(page));
}

// The computer's clock passes midnight between taking the date and the
// time: the device gets the new date on the second round.
void TstServicePages::midnightRepeatsSequence()
{
    auto *page = Page<TfmDateTime>();
    // The first reading (the date) is just before midnight, every later one after it.
    int readings = 0;
    const QDateTime midnight(QDate(2026, 3, 6), QTime(0, 0));
    // The first reading is 1 ms before midnight of 6 March and each later one 10 ms after it, so
    // the date is taken on 5 March and the time on 6 March; the page then repeats date, confirm
    // and time once more.
    SetDriverClock([&readings, midnight] { return midnight.addMSecs(readings++ == 0 ? -1 : 10); });
    Click(page, "btnSetCurrentDateTime");
    QCOMPARE(Device().CallCount(Method::SetDate), 2);
    QCOMPARE(Device().CallCount(Method::ConfirmDate), 2);
    QCOMPARE(Device().CallCount(Method::SetTime), 2);
    QCOMPARE(DeviceDate(Device()), QDate(2026, 3, 6));
    // The clock is put back before returning because the lambda refers to readings, a local that
    // goes away with this test.
    SetDriverClock([] { return kNow; });
}

void TstServicePages::pointPositionAndAmounts()
{
    auto *page = Page<TfmWriteSerial>();
    // Index 0 turns the decimal point off; GetECRStatus lets the driver pick up the new setting,
    // so the raw amount 123456 prints as "12".
    page->cbPointPosition->setCurrentIndex(0);
    Click(page, "btnSetPointPosition");
    QCOMPARE(Device().State().service.pointPosition, false);
    QCOMPARE(Driver().GetECRStatus(), 0);
    QCOMPARE(Driver().AmountToStr(Currency::FromRaw(123456)), QStringLiteral("12"));
    page->cbPointPosition->setCurrentIndex(1);
    Click(page, "btnSetPointPosition");
    QCOMPARE(Driver().GetECRStatus(), 0);
    // With the point on, the same raw 123456 prints as "12,35".
    QCOMPARE(Driver().AmountToStr(Currency::FromRaw(123456)), QStringLiteral("12,35"));
}

void TstServicePages::serviceCentrePassword()
{
    auto *page = Page<TfmWriteSerial>();
    // The current password field must mask its input.
    QCOMPARE(page->edtSCPassword->echoMode(), QLineEdit::Password);
    // The current password "0" is accepted and replaced by 4321.
    page->edtSCPassword->setText(QStringLiteral("0"));
    page->edtNewSCPassword->setText(QStringLiteral("4321"));
    Click(page, "btnSetSCPassword");
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
    // The old password no longer passes.
    page->edtNewSCPassword->setText(QStringLiteral("5"));
    Click(page, "btnSetSCPassword");
    // The old password "0" in the field is now refused with 79.
    QVERIFY(Result().startsWith(QStringLiteral("(79)")));
    // A field that is not a number sends nothing.
    page->edtSCPassword->setText(QStringLiteral("4321"));
    page->edtNewSCPassword->setText(QStringLiteral("12x"));
    Click(page, "btnSetSCPassword");
    // A field that is not a number makes the page show one error message, and the device still
    // counts only the two earlier calls.
    QCOMPARE(FPrompter->Messages(TPromptKind::Error).size(), 1);
    QCOMPARE(Device().CallCount(Method::SetSCPassword), 2);
    // Neither field is kept with the page settings.
    FMain.reset();
    QFile file(FEnv->SettingsFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("4321"));
}

void TstServicePages::serialNumberOnce()
{
    Device().SetSerialNumber(QStringLiteral("0000000000000000"));
    auto *page = Page<TfmWriteSerial>();
    page->edtSerialNumber->setText(QStringLiteral("1234567"));
    Click(page, "btnSetSerialNumber");
    // The first serial number is written.
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
    QCOMPARE(Device().SerialNumber(), QStringLiteral("1234567"));
    page->edtSerialNumber->setText(QStringLiteral("7654321"));
    Click(page, "btnSetSerialNumber");
    // A second write is refused with 115, and the device keeps the first number.
    QVERIFY(Result().startsWith(QStringLiteral("(115)")));
    QCOMPARE(Device().SerialNumber(), QStringLiteral("1234567"));
}

void TstServicePages::generalClearing()
{
    // Puts 1230000 raw into the cash-in-drawer register; drawerCash reads it back through the
    // driver.
    Device().Modify([](TEmuState &s) { s.cashRegisters[emu::kCashInDrawer] = 1230000; });
    const auto drawerCash = [] {
        Driver().setRegisterNumber(emu::kCashInDrawer);
        Driver().Check(Driver().GetCashReg());
        return Driver().ContentsOfCashRegister().raw;
    };
    auto *page = Page<TfmResetSettings>();
    QCOMPARE(drawerCash(), 1230000);
    Click(page, "btnResetSummary");
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
    // General clearing empties the register.
    QCOMPARE(drawerCash(), 0);

    // With the Registered preset applied, clearing is refused with 115 and the register keeps its
    // cash.
    Device().ApplyPreset(TEmuPreset::Registered);
    Device().Modify([](TEmuState &s) { s.cashRegisters[emu::kCashInDrawer] = 1230000; });
    Click(page, "btnResetSummary");
    QVERIFY(Result().startsWith(QStringLiteral("(115)")));
    QCOMPARE(drawerCash(), 1230000);
    Click(page, "btnInitEEPROM");
    // EEPROM initialisation is refused with 55, and no question is shown.
    QVERIFY(Result().startsWith(QStringLiteral("(55)")));
    QVERIFY(FPrompter->Records().isEmpty());
}

void TstServicePages::technologicalReset()
{
    // Reads field 5 of row 1 in table 1 as an integer through the driver.
    const auto cell = [] {
        Driver().setTableNumber(1);
        Driver().setRowNumber(1);
        Driver().setFieldNumber(5);
        Driver().Check(Driver().ReadTable());
        return Driver().ValueOfFieldInteger();
    };
    // Password 30 is used to write 0 into that field first, so the reset can be seen to change it.
    Driver().setPassword(30);
    Driver().setTableNumber(1);
    Driver().setRowNumber(1);
    Driver().setFieldNumber(5);
    Driver().setValueOfFieldInteger(0);
    QCOMPARE(Driver().WriteTable(), 0);
    QCOMPARE(cell(), 0);
    Click(Page<TfmResetSettings>(), "btnResetSettings");
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
    // The technological reset puts the field back to 2.
    QCOMPARE(cell(), 2);
}

void TstServicePages::drawerShowsOnStatusPage()
{
    auto *page = Page<TfmCashDrawer>();
    page->seDrawer->setValue(1);
    Click(page, "btnOpenDrawer");
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
    auto *status = Page<TfmDeviceStatus>();
    Click(status, "btnEcrStatus");
    const QString memo = status->findChild<QPlainTextEdit *>()->toPlainText();
    // The status page's report must show the drawer as open.
    QVERIFY2(memo.contains(QStringLiteral("Денежный ящик открыт             : [да]")), qPrintable(memo));
    // The drawer is closed again so drawer 2's failure cannot be confused with drawer 1 still
    // being open.
    Device().CloseDrawer();
    page = Page<TfmCashDrawer>();
    page->seDrawer->setValue(2);
    Click(page, "btnOpenDrawer");
    // Drawer 2 is refused with 51 and the drawer stays closed.
    QVERIFY(Result().startsWith(QStringLiteral("(51)")));
    QCOMPARE(Device().State().drawerOpen, false);
}

void TstServicePages::authKey()
{
    auto *page = Page<TfmAuthKey>();
    // The key field must mask its input.
    QCOMPARE(page->edtAuthKey->echoMode(), QLineEdit::Password);
    const QString key = QStringLiteral("00112233445566778899AABBCCDDEEFF");
    page->edtAuthKey->setText(key);
    Click(page, "btnWriteAuthKey");
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
    // A successful write clears the field, and the device's key matches the key's bytes read as
    // hex.
    QCOMPARE(page->edtAuthKey->text(), QString());
    QVERIFY(emu::SecretMatches(Device().State().service.authKey, QByteArray::fromHex(key.toLatin1())));
    // A second write is refused and keeps the field.
    page->edtAuthKey->setText(key);
    Click(page, "btnWriteAuthKey");
    QVERIFY(Result().startsWith(QStringLiteral("(115)")));
    QCOMPARE(page->edtAuthKey->text(), key);
    // A malformed key: refused, the field and the device's key kept.
    page->edtAuthKey->setText(QStringLiteral("0011"));
    Click(page, "btnRewriteAuthKey");
    QVERIFY(Result().startsWith(QStringLiteral("(51)")));
    QCOMPARE(page->edtAuthKey->text(), QStringLiteral("0011"));
    QVERIFY(emu::SecretMatches(Device().State().service.authKey, QByteArray::fromHex(key.toLatin1())));
    // A rewrite takes hex with spaces between the bytes and clears the field on success.
    page->edtAuthKey->setText(QStringLiteral("FF EE DD CC BB AA 99 88 77 66 55 44 33 22 11 00"));
    Click(page, "btnRewriteAuthKey");
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
    QCOMPARE(page->edtAuthKey->text(), QString());
    Click(page, "btnResetAuthKey");
    // Resetting leaves the device with no key set.
    QVERIFY(!Device().State().service.authKey.IsSet());
}

void TstServicePages::fiscalizationAnsweredNo()
{
    Device().SetModel(TEmuModel::FiscalMemory);
    auto *page = Page<TfmTaxOfficer>();
    // Answering No to the only question, which is captioned "Внимание!" with No as its default,
    // sends nothing and gives every button back.
    FPrompter->Answer(TPromptButton::No);
    Click(page, "btnFiscalization");
    QCOMPARE(FPrompter->Records().size(), 1);
    QCOMPARE(FPrompter->Records()[0].defaultButton, TPromptButton::No);
    QCOMPARE(FPrompter->Records()[0].caption, QStringLiteral("Внимание!"));
    QCOMPARE(Device().CallCount(Method::Fiscalization), 0);
    QVERIFY(AllButtonsEnabled(page));
    // A password beyond 32 bits: the conversion error, nothing sent.
    page->edtNewPasswordTI->setText(QStringLiteral("4294967296"));
    // Each Answer queues the next reply in order; both are queued here, but the conversion error
    // comes first.
    FPrompter->Answer(TPromptButton::Yes).Answer(TPromptButton::Yes);
    Click(page, "btnFiscalization");
    QCOMPARE(FPrompter->Messages(TPromptKind::Error).size(), 1);
    QCOMPARE(Device().CallCount(Method::Fiscalization), 0);
    QCOMPARE(Device().State().fm.fiscalizations.size(), 0);
}

void TstServicePages::fiscalizationAndReports()
{
    Device().SetModel(TEmuModel::FiscalMemory);
    Driver().setPassword(0);
    auto *page = Page<TfmTaxOfficer>();
    page->edtNewPasswordTI->setText(QStringLiteral("0"));
    page->edtRNM->setText(QStringLiteral("1234567890"));
    page->edtINN->setText(QStringLiteral("7700000009"));
    // Two Yes answers: the first confirms the fiscalization, the second goes to a question that
    // has Yes as its default and shows the result "(0)".
    FPrompter->Answer(TPromptButton::Yes).Answer(TPromptButton::Yes);
    Click(page, "btnFiscalization");
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
    QCOMPARE(FPrompter->Records().size(), 2);
    QCOMPARE(FPrompter->Records()[1].defaultButton, TPromptButton::Yes);
    QVERIFY(FPrompter->Records()[1].text.contains(QStringLiteral("(0)")));
    // After success, the page shows the registrations left (11), registration number 1 and kNow's
    // date.
    QCOMPARE(page->edtFreeRegistration->text(), QStringLiteral("11"));
    QCOMPARE(page->seRegistrationNumber->value(), 1);
    QCOMPARE(page->edtDate->text(), QStringLiteral("05.03.2026"));
    QCOMPARE(Device().State().fm.fiscalizations.size(), 1);

    // The password is entered now: no more questions.
    page->edtRNM->clear();
    page->edtINN->clear();
    // The fields are filled back from the device without a new question: the record count stays at
    // 2.
    Click(page, "btnGetFiscalizationParameters");
    QCOMPARE(page->edtRNM->text(), QStringLiteral("1234567890"));
    QCOMPARE(page->edtINN->text(), QStringLiteral("7700000009"));
    QCOMPARE(page->edtSessionNumber->text(), QStringLiteral("0"));
    QCOMPARE(FPrompter->Records().size(), 2);

    // Two shifts, numbered 1 and 2 and closed on 2 and 4 March at 20:00, each with four sums.
    Device().Modify([](TEmuState &s) {
        s.fm.shifts = {{1, QDateTime(QDate(2026, 3, 2), QTime(20, 0)).toMSecsSinceEpoch(), {10000, 0, 0, 0}},
                       {2, QDateTime(QDate(2026, 3, 4), QTime(20, 0)).toMSecsSinceEpoch(), {20000, 0, 0, 0}}};
    });
    // Fetching the range fills the session numbers and dates from those two shifts.
    Click(page, "btnGetRangeDatesAndSessions");
    QCOMPARE(page->seFirstSessionNumber->value(), 1);
    QCOMPARE(page->seLastSessionNumber->value(), 2);
    QCOMPARE(page->dtpFirstSessionDate->date(), QDate(2026, 3, 2));
    QCOMPARE(page->dtpLastSessionDate->date(), QDate(2026, 3, 4));

    Device().ClearPaper();
    page->cbReportType->setCurrentIndex(1);
    // A full report from 3 March sets the first session to 2, the first shift on or after that
    // date.
    page->dtpFirstSessionDate->setDate(QDate(2026, 3, 3));
    Click(page, "btnFiscalReportforDatesRange");
    QCOMPARE(page->seFirstSessionNumber->value(), 2);
    QVERIFY(PaperText(Device()).contains(QStringLiteral("ПОЛНЫЙ ФИСКАЛЬНЫЙ ОТЧЕТ")));
    Device().ClearPaper();
    page->cbReportType->setCurrentIndex(0);
    page->seFirstSessionNumber->setValue(1);
    page->seLastSessionNumber->setValue(1);
    Click(page, "btnFiscalReportforSessionRange");
    QVERIFY(PaperText(Device()).contains(QStringLiteral("СОКРАЩЕННЫЙ ФИСКАЛЬНЫЙ ОТЧЕТ")));
    // A short report for session 1 alone sets the last date to that shift's date, 2 March.
    QCOMPARE(page->dtpLastSessionDate->date(), QDate(2026, 3, 2));
    // Nothing in range: the fields stay.
    page->seFirstSessionNumber->setValue(5);
    page->seLastSessionNumber->setValue(9);
    Click(page, "btnFiscalReportforSessionRange");
    QVERIFY(Result().startsWith(QStringLiteral("(51)")));
    // Sessions 5 to 9 do not exist: the report is refused with 51, and the fields keep what was
    // entered.
    QCOMPARE(page->seFirstSessionNumber->value(), 5);
    Click(page, "btnInterruptFullReport");
    // Interrupting a full report is refused with 115, since none is running.
    QVERIFY(Result().startsWith(QStringLiteral("(115)")));
    Click(page, "btnOperationalTaxReport");
    QVERIFY(PaperText(Device()).contains(QStringLiteral("ОПЕРАТИВНЫЙ ОТЧЕТ НИ")));
}

void TstServicePages::wrongTaxPasswordBlocks()
{
    Device().SetModel(TEmuModel::FiscalMemory);
    // The Registered preset is applied, so the tax officer page asks for its password; the one
    // answer lets the wrong password 9 go out.
    Device().ApplyPreset(TEmuPreset::Registered);
    Driver().setPassword(9);
    auto *page = Page<TfmTaxOfficer>();
    FPrompter->Answer(TPromptButton::Yes);
    Click(page, "btnGetRangeDatesAndSessions");
    QVERIFY(Result().startsWith(QStringLiteral("(79)")));
    // A wrong password is refused with 79 and blocks the device: opening a session, even with
    // password 30, is then refused with 115.
    QVERIFY(Device().State().service.taxPasswordBlocked);
    Driver().setPassword(30);
    QCOMPARE(Driver().OpenSession(), 115);
    // The right password lifts the lock.
    Driver().setPassword(0);
    FPrompter->Answer(TPromptButton::Yes);
    // The right password 0 lets the report through and lifts the block, after which opening a
    // session succeeds.
    Click(page, "btnOperationalTaxReport");
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
    QVERIFY(!Device().State().service.taxPasswordBlocked);
    Driver().setPassword(30);
    QCOMPARE(Driver().OpenSession(), 0);
}

// Without the lock "НИ" asks nothing; "НИ 2" asks whenever the password
// entered differs from the one given.
void TstServicePages::questionsWithoutLock()
{
    // With no preset applied, the first page sends without asking; the device answers 55.
    Driver().setPassword(0);
    Click(Page<TfmTaxOfficer>(), "btnGetRangeDatesAndSessions");
    QVERIFY(FPrompter->Records().isEmpty());
    QCOMPARE(Device().CallCount(Method::GetRangeDatesAndSessions), 1);
    QVERIFY(Result().startsWith(QStringLiteral("(55)")));

    auto *page2 = Page<TfmTaxOfficer2>();
    // The second page asks, with Yes as its default; answering No sends nothing.
    FPrompter->Answer(TPromptButton::No);
    Click(page2, "btnReadEKLZActivizationParams");
    QCOMPARE(FPrompter->Records().size(), 1);
    QCOMPARE(FPrompter->Records()[0].defaultButton, TPromptButton::Yes);
    QCOMPARE(Device().CallCount(Method::ReadEKLZActivizationParams), 0);
}

void TstServicePages::digitFieldsRefuseLetters()
{
    auto *page = Page<TfmTaxOfficer>();
    // Each of the three fields starts as "12" with the cursor at its end before input is tried.
    for (QLineEdit *edit : {page->edtNewPasswordTI, page->edtRNM, page->edtINN}) {
        edit->setText(QStringLiteral("12"));
        edit->setFocus();
        edit->end(false);
        // Typing "a3." drops the letter, and a key event carrying only the text "Ж" is dropped
        // too, while "3" and "." get in, giving "123."; the backspace then removes the period.
        QTest::keyClicks(edit, QStringLiteral("a3."));
        QKeyEvent cyrillic(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("Ж"));
        QCoreApplication::sendEvent(edit, &cyrillic);
        QCOMPARE(edit->text(), QStringLiteral("123."));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QStringLiteral("123"));
        // A paste with a letter in it is refused whole; "45" is taken, giving "12345".
        QGuiApplication::clipboard()->setText(QStringLiteral("4x"));
        edit->paste();
        QCOMPARE(edit->text(), QStringLiteral("123"));
        QGuiApplication::clipboard()->setText(QStringLiteral("45"));
        edit->paste();
        QCOMPARE(edit->text(), QStringLiteral("12345"));
    }
}

void TstServicePages::shortReportsAndActivation()
{
    Device().SetModel(TEmuModel::FiscalMemory);
    Device().ApplyPreset(TEmuPreset::Registered);
    Device().Modify([](TEmuState &s) {
        const auto at = [](int day) { return QDateTime(QDate(2026, 3, day), QTime(20, 0)).toMSecsSinceEpoch(); };
        // Three shifts on 1, 2 and 3 March; for sessions 1 to 3 the first sums add to 7000000 raw,
        // which is "700,00", and the others to 70000, 30000 and 40000, which are "7,00", "3,00"
        // and "4,00".
        s.fm.shifts = {{1, at(1), {1000000, 20000, 30000, 0}},
                       {2, at(2), {2000000, 0, 0, 40000}},
                       {3, at(3), {4000000, 50000, 0, 0}}};
    });
    Driver().setPassword(0);
    auto *page = Page<TfmTaxOfficer2>();
    QCOMPARE(page->seFirstSessionNumber->value(), 1);
    page->seLastSessionNumber->setValue(3);
    // A single Yes serves the first query; the final check that only one question was recorded
    // shows the later ones asked nothing.
    FPrompter->Answer(TPromptButton::Yes);
    Click(page, "btnGetShortReportInSessionRange");
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
    QCOMPARE(page->edtSumm1->text(), QStringLiteral("700,00"));
    QCOMPARE(page->edtSumm2->text(), QStringLiteral("7,00"));
    QCOMPARE(page->edtSumm3->text(), QStringLiteral("3,00"));
    QCOMPARE(page->edtSumm4->text(), QStringLiteral("4,00"));
    // 2 March holds only shift 2: sum 2000000 raw, "200,00", with the first session set to 2.
    page->dtpFirstSessionDate->setDate(QDate(2026, 3, 2));
    page->dtpLastSessionDate->setDate(QDate(2026, 3, 2));
    Click(page, "btnGetShortReportInDatesRange");
    QCOMPARE(page->edtSumm1->text(), QStringLiteral("200,00"));
    QCOMPARE(page->seFirstSessionNumber->value(), 2);
    page->seRegistrationNumber->setValue(1);
    // Registration 1's activation data must match the tape number recorded by that fiscalization
    // and kNow's date.
    Click(page, "btnReadEKLZActivizationParams");
    QCOMPARE(page->edtEKLZNumber->text(), Device().State().fm.fiscalizations[0].tapeNumber);
    QCOMPARE(page->edtECRDate->text(), QStringLiteral("05.03.2026"));
    // A failed query clears the page.
    page->seRegistrationNumber->setValue(2);
    Click(page, "btnReadEKLZActivizationParams");
    QVERIFY(Result().startsWith(QStringLiteral("(51)")));
    QCOMPARE(page->edtEKLZNumber->text(), QString());
    // The failed query also clears the sum that the short report filled in earlier.
    QCOMPARE(page->edtSumm1->text(), QString());
    QCOMPARE(FPrompter->Records().size(), 1);
}

// Not a check: with ZENTOR_SCREENSHOTS set to a folder, saves a picture of
// each page there for a person to look at.
void TstServicePages::screenshots()
{
    const QString folder = qEnvironmentVariable("ZENTOR_SCREENSHOTS");
    if (folder.isEmpty())
        QSKIP("ZENTOR_SCREENSHOTS not set");
    // The page argument is not used inside; each Page<T>() call runs before save grabs the whole
    // main window.
    const auto save = [&](QWidget *page, const char *name) {
        QCoreApplication::processEvents();
        QVERIFY(Main().grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png")));
        Q_UNUSED(page);
    };
    save(Page<TfmDateTime>(), "datetime");
    save(Page<TfmWriteSerial>(), "writeserial");
    save(Page<TfmResetSettings>(), "resetsettings");
    save(Page<TfmCashDrawer>(), "cashdrawer");
    save(Page<TfmTaxOfficer>(), "taxofficer");
    save(Page<TfmTaxOfficer2>(), "taxofficer2");
    save(Page<TfmAuthKey>(), "authkey");
    save(Page<TfmReboot>(), "reboot");
}

QTEST_MAIN(TstServicePages)
#include "tst_servicepages.moc"
