// The pages that guard and finish the wizard's chains, driven offscreen
// against the emulated cash register: the status check before a
// registration or the closing of the archive, the serial number of a new
// device, the closing of the archive, the report on the state of
// settlements and the final page.

#include "CodePages.h"
#include "EmuFiscalStorage.h"
#include "EmuWorld.h"
#include "FiscalNumbers.h"
#include "ScriptedPrompter.h"
#include "WizardFixture.h"
#include "WizardWalk.h"
#include "fmuFFD.h"
#include "fmuFiscalizationBefore.h"
#include "fmuFiscalizationInfo.h"
#include "fmuINN.h"
#include "fmuOFDParams.h"
#include "fmuUserParams.h"
#include "fmuWorkMode.h"
#include "slip.h"
#include "untOFDTemplates.h"
#include "fmuBeforeCloseFN.h"
#include "fmuCalculationStateReport.h"
#include "fmuCheckStatus.h"
#include "fmuCheckStatusBeforeCloseFN.h"
#include "fmuCheckStatusBeforeReRegistration.h"
#include "fmuCheckStatusBeforeRegistration.h"
#include "fmuCloseFN.h"
#include "fmuConnectDevice.h"
#include "fmuEnterSerial.h"
#include "fmuFinalMessage.h"
#include "fmuSelectClientType.h"
#include "fmuSelectWorkType.h"
#include "fmuWizardMain.h"
#include "untController.h"
#include "untWizardDriver.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Pelvane;
using namespace WizardWalk;

namespace {

// The first page: goes on to the page the test names.
TParamPageClass startNext = nullptr;

// The start page has no controls of its own, and its Next hands the controller whatever page class
// the test stored in startNext, so one registration list can begin every test at the page it
// exercises.
class TStartPage : public TParamPage {
public:
    TStartPage() : TParamPage(QStringLiteral("Начало")) {}
    void Next() override { Controller().NextPageClass = startNext; }
};

// Adds the pages in a fixed order, and TfmMain::PageIndex follows it; the PageAt enum below must
// list the same pages in the same order, or every index comparison in the tests points at the
// wrong page.
void RegisterClosingPages(TfmMain &form)
{
    form.AddPage<TStartPage>();
    form.AddPage<TFmCheckStatusBeforeRegistration>();
    form.AddPage<TFmCheckStatusBeforeCloseFN>();
    form.AddPage<TfmEnterSerial>();
    form.AddPage<TfmSelectClientType>();
    form.AddPage<TfmBeforeCloseFN>();
    form.AddPage<TfmCloseFN>();
    form.AddPage<TfmCalculationStateReport>();
    form.AddPage<TfmSelectWorkType>();
    form.AddPage<TfmFinalMessage>();
    form.AddPage<TfmConnectDevice>();
    form.AddPage<TfmFFD>();
    form.AddPage<TfmOFDParams>();
    form.AddPage<TfmUserParams>();
    form.AddPage<TfmINN>();
    form.AddPage<TfmWorkMode>();
    form.AddPage<TfmFiscalizationBefore>();
    form.AddPage<TfmFiscalizationInfo>();
    form.AddPage<TFmCheckStatusBeforeReRegistration>();
}

// Each value is the position of the page added at the same place in RegisterClosingPages; for
// example AtCashier is 5, the sixth page added, TfmBeforeCloseFN.
enum PageAt {
    AtStart, AtCheckBeforeRegistration, AtCheckBeforeClose, AtSerial, AtClientType, AtCashier, AtClose,
    AtCalculationReport, AtWorkType, AtFinal, AtConnect, AtFFD, AtOFD, AtUser, AtINN, AtWorkMode,
    AtRegistration, AtRegistered, AtCheckBeforeReRegistration
};

} // namespace

// Each test gets its own emulator and wizard driver through init and cleanup, while the temporary
// folder with the settings file and templates is shared by all tests.
class TestClosingPages : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // Rebuilt by each init, so no device state carries over from one test to the next; reset in
    // cleanup after the driver is freed.
    std::unique_ptr<TEmulatorScope> FEmulator;

    // Valid only between init and cleanup, while FEmulator holds a world.
    TEmuDevice &Device() const { return *FEmulator->World->Device(); }

    // The wizard moved on from the start to the page of pageClass.
    std::unique_ptr<TfmMain> Wizard(TParamPageClass pageClass)
    {
        // The global has to be set before the form is built and Next is called, because
        // TStartPage::Next reads it at that moment.
        startNext = pageClass;
        Controller().X5Mode = false;
        // X5Mode is cleared above, before the form and its pages are built.
        auto form = std::make_unique<TfmMain>(RegisterClosingPages);
        form->show();
        // Moves from the start page to the requested page, so the target page's entry checks run
        // against the emulator before the test inspects it.
        form->Next();
        return form;
    }

private slots:
    // Runs once: the settings file and the operator templates go into the temporary folder for the
    // whole test case.
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        UseTestFolder(FDir);
    }

    void init()
    {
        // The emulator must be installed before CreateDriver, so that the driver reaches this
        // test's fresh device.
        FEmulator = std::make_unique<TEmulatorScope>();
        CreateDriver();
    }

    void cleanup()
    {
        // The driver is freed before the emulator it talks to is destroyed.
        FreeDriver();
        FEmulator.reset();
    }

    void timeDiffText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("equal") << qint64(0) << QStringLiteral("время совпадает");
        QTest::newRow("90 s behind") << qint64(90) << QStringLiteral("1 мин. 30 сек.");
        QTest::newRow("90 s ahead") << qint64(-90) << QStringLiteral("1 мин. 30 сек.");
        // With no whole minutes, the expected text drops the minutes part but keeps a leading
        // space.
        QTest::newRow("30 s") << qint64(30) << QStringLiteral(" 30 сек.");
        // 3600 s is not folded into hours; it reads as 60 minutes and 0 seconds.
        QTest::newRow("whole hour") << qint64(3600) << QStringLiteral("60 мин. 0 сек.");
    }

    void timeDiffText()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(TimeDiffText(seconds), text);
    }

    // What the shift and the queue of unsent messages allow.
    void statusCheck_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("unsent");
        QTest::addColumn<bool>("next");
        QTest::addColumn<bool>("closeSession");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("colour");
        // Red is the style expected whenever the check blocks the wizard; the one passing row
        // expects black.
        const QString red = QStringLiteral("color: #d00000");
        QTest::newRow("shift open") << int(TEmuPreset::ShiftOpen) << 0 << false << true << false
                                    << QStringLiteral("Внимание! Смена не закрыта.\r\nПродолжение невозможно") << red;
        QTest::newRow("3 unsent") << int(TEmuPreset::FsRegisteredWithDocuments) << 3 << false << false << true
                                  << QStringLiteral("Внимание! Есть неотправленные сообщения для ОФД (3 шт.)\r\nПродолжение невозможно")
                                  << red;
        QTest::newRow("all sent") << int(TEmuPreset::FsRegisteredWithDocuments) << 0 << true << false << false
                                  << QStringLiteral("Смена закрыта. Все сообщения отправлены в ОФД.\r\nНажмите \"Далее\" для продолжения")
                                  << QStringLiteral("color: black");
    }

    void statusCheck()
    {
        QFETCH(int, preset);
        QFETCH(int, unsent);
        QFETCH(bool, next);
        QFETCH(bool, closeSession);
        QFETCH(bool, skip);
        QFETCH(QString, status);
        QFETCH(QString, colour);
        TScriptedPrompter prompter;
        Device().ApplyPreset(TEmuPreset(preset));
        // LeaveUnsent marks the last unsent documents of the archive as unsent and all the rest as
        // sent, so the "3 unsent" row yields exactly three messages in the queue.
        LeaveUnsent(Device(), unsent);
        // Before the closing: the storage's phase is not in question here.
        auto form = Wizard(PageClass<TFmCheckStatusBeforeCloseFN>());
        QCOMPARE(form->PageIndex(), int(AtCheckBeforeClose));
        QCOMPARE(Control(*form, "lblOFDStatus")->text(), status);
        QCOMPARE(Control(*form, "lblOFDStatus")->styleSheet(), colour);
        QCOMPARE(NextEnabled(*form), next);
        QCOMPARE(Control<QPushButton>(*form, "btnCloseSession")->isEnabled(), closeSession);
        QCOMPARE(Control<QPushButton>(*form, "btnSkip")->isVisible(), skip);
        // The refresh button is expected to be enabled only while messages are waiting to be sent.
        QCOMPARE(Control<QPushButton>(*form, "btnUpdataState")->isEnabled(), unsent != 0);
        QCOMPARE(prompter.Records().size(), 0);
        // Skip is offered only for the unsent-messages row, and pressing it goes straight to the
        // cashier page (TfmBeforeCloseFN).
        if (skip) {
            Control<QPushButton>(*form, "btnSkip")->click();
            QCOMPARE(form->PageIndex(), int(AtCashier));
        }
    }

    // The device clock 90 seconds behind reads in red; synchronising sets it
    // to the computer's clock.
    void clockDifference()
    {
        TScriptedPrompter prompter;
        // -90500 ms puts the device 90.5 s behind; the expected text shows 1 min 30 s, so the half
        // second is dropped.
        Device().Modify([](TEmuState &s) { s.clockOffsetMs = -90500; });
        auto form = Wizard(PageClass<TFmCheckStatusBeforeRegistration>());
        QCOMPARE(Control(*form, "lblTimeDiff")->text(), QStringLiteral("1 мин. 30 сек."));
        QCOMPARE(Control(*form, "lblTimeDiff")->styleSheet(), QStringLiteral("color: #d00000"));
        Control<QPushButton>(*form, "btnSyncDateTime")->click();
        QCOMPARE(prompter.Records().size(), 0);
        // The sync has to bring the offset to within a second of the computer's clock.
        QVERIFY(qAbs(Device().State().clockOffsetMs) < 1000);
        QVERIFY(NextEnabled(*form));
    }

    // Closing the shift from the check prints the closing report and lets
    // the wizard go on; a document left open is cancelled first.
    void closeSession_data()
    {
        QTest::addColumn<bool>("documentOpen");
        QTest::newRow("shift open") << false;
        QTest::newRow("receipt open") << true;
    }

    void closeSession()
    {
        QFETCH(bool, documentOpen);
        TScriptedPrompter prompter;
        Device().ApplyPreset(TEmuPreset::ShiftOpen);
        if (documentOpen)
            Device().Modify([](TEmuState &s) {
                s.mode = ModeDocumentOpen;
                s.receiptType = 1;
            });
        auto form = Wizard(PageClass<TFmCheckStatusBeforeCloseFN>());
        QVERIFY(!NextEnabled(*form));
        Control<QPushButton>(*form, "btnCloseSession")->click();
        QCOMPARE(prompter.Records().size(), 0);
        QCOMPARE(Device().State().mode, int(ModeShiftClosed));
        // SysAdminCancelCheck runs only when a receipt was left open.
        QCOMPARE(Device().CallCount(Method::SysAdminCancelCheck), documentOpen ? 1 : 0);
        QVERIFY(!Control<QPushButton>(*form, "btnCloseSession")->isEnabled());
        // the closing report waits for the operator until it is confirmed
        QVERIFY(!NextEnabled(*form));
        QVERIFY(Control<QPushButton>(*form, "btnSkip")->isVisible());
        // Marks every document in the archive as sent, including the closing report, which stands
        // in for the operator's confirmation; the refresh below must then enable Next.
        LeaveUnsent(Device(), 0);
        Control<QPushButton>(*form, "btnUpdataState")->click();
        QVERIFY(NextEnabled(*form));
        QVERIFY(!Control<QPushButton>(*form, "btnUpdataState")->isEnabled());
        form->Next();
        QCOMPARE(form->PageIndex(), int(AtCashier));
    }

    // The storage's phase against the work: a storage that does not fit
    // stops the check with a warning (the user may still skip it).
    void storagePhase_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("newStorage");
        QTest::addColumn<int>("preset");
        QTest::addColumn<bool>("replaceStorage");
        QTest::addColumn<QString>("problem");
        // The page value selects which check page the wizard opens: before a first registration or
        // before a re-registration.
        const int registration = AtCheckBeforeRegistration, reRegistration = AtCheckBeforeReRegistration;
        const int fresh = int(TEmuPreset::New), registered = int(TEmuPreset::Registered),
                  closed = int(TEmuPreset::FsArchiveClosed);
        QTest::newRow("registration, fresh storage") << registration << false << fresh << false << QString();
        QTest::newRow("registration, registered storage")
            << registration << false << registered << false << QStringLiteral("ФН уже зарегистрирован (фаза ФН 3)");
        QTest::newRow("registration, archive closed")
            << registration << false << closed << false << QStringLiteral("Архив ФН закрыт (фаза ФН 15)");
        QTest::newRow("new storage, replaced") << reRegistration << true << registered << true << QString();
        QTest::newRow("new storage, the old one still in")
            << reRegistration << true << registered << false << QStringLiteral("ФН уже зарегистрирован (фаза ФН 3)");
        QTest::newRow("same storage, registered") << reRegistration << false << registered << false << QString();
        QTest::newRow("same storage, not registered")
            << reRegistration << false << fresh << false << QStringLiteral("ФН не зарегистрирован (фаза ФН 1)");
        QTest::newRow("same storage, archive closed")
            << reRegistration << false << closed << false << QStringLiteral("Архив ФН закрыт (фаза ФН 15)");
    }

    void storagePhase()
    {
        QFETCH(int, page);
        QFETCH(bool, newStorage);
        QFETCH(int, preset);
        QFETCH(bool, replaceStorage);
        QFETCH(QString, problem);
        TScriptedPrompter prompter;
        Device().ApplyPreset(TEmuPreset(preset));
        // Replacing the storage leaves the device registered but puts in a storage that has not
        // been registered yet, which is what the re-registration check with NewFN expects.
        if (replaceStorage)
            Device().ReplaceFiscalStorage();
        LeaveUnsent(Device(), 0);
        // NewFN tells the re-registration check to expect a fresh storage, not the one already
        // registered.
        Controller().RegParams.NewFN = newStorage;
        auto form = Wizard(page == AtCheckBeforeRegistration ? PageClass<TFmCheckStatusBeforeRegistration>()
                                                             : PageClass<TFmCheckStatusBeforeReRegistration>());
        QCOMPARE(form->PageIndex(), page);
        QCOMPARE(NextEnabled(*form), problem.isEmpty());
        QCOMPARE(Control<QPushButton>(*form, "btnSkip")->isVisible(), !problem.isEmpty());
        QCOMPARE(Control(*form, "lblOFDStatus")->text(),
                 problem.isEmpty()
                     ? QStringLiteral("Смена закрыта. Все сообщения отправлены в ОФД.\r\nНажмите \"Далее\" для продолжения")
                     : QStringLiteral("Внимание! ") + problem + QStringLiteral("\r\nПродолжение невозможно"));
        QCOMPARE(prompter.Records().size(), 0);
        // The check is expected to leave the driver disconnected whatever the outcome.
        QVERIFY(!Driver().Connected());
    }

    // A failing status read is shown, and the wizard does not go on.
    void statusReadFails()
    {
        TScriptedPrompter prompter;
        // Only the first FNGetInfoExchangeStatus call answers 115; the page must show this code in
        // a single error message and keep Next disabled.
        Device().ScriptResults(Method::FNGetInfoExchangeStatus, {115});
        auto form = Wizard(PageClass<TFmCheckStatusBeforeCloseFN>());
        QCOMPARE(form->PageIndex(), int(AtCheckBeforeClose));
        QCOMPARE(prompter.Messages(TPromptKind::Error).size(), 1);
        QVERIFY(prompter.Messages(TPromptKind::Error).first().startsWith(QStringLiteral("Ошибка 115, ")));
        QVERIFY(!NextEnabled(*form));
    }

    void scannerField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("serial");
        // A scanned label has its fields separated by semicolons; with three or more parts the
        // third part is kept.
        QTest::newRow("three parts") << "12;34;0012345699" << "0012345699";
        QTest::newRow("four parts") << "1;2;3;4" << "3";
        // With fewer than three parts the text is left as typed.
        QTest::newRow("two parts") << "12;34" << "12;34";
        QTest::newRow("plain") << "0012345699" << "0012345699";
    }

    // Enter in the serial edit keeps the number of a scanned label.
    void scannerField()
    {
        QFETCH(QString, text);
        QFETCH(QString, serial);
        TScriptedPrompter prompter;
        Device().SetSerialNumber(QStringLiteral("0000000000"));
        auto form = Wizard(PageClass<TfmEnterSerial>());
        auto *edit = Control<QLineEdit>(*form, "edtSerial");
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(edit->text(), serial);
        // The cursor is expected at the end of the kept number, and Enter must not move the wizard
        // to another page.
        QCOMPARE(edit->cursorPosition(), int(serial.size()));
        QCOMPARE(form->PageIndex(), int(AtSerial));
    }

    // A device without a serial number takes the entered one, once.
    void enterSerial_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        // A serial of all zeros and an empty one both count as no serial, so the edit is enabled
        // and the typed number is written.
        QTest::newRow("zeros only") << "0000000000" << "0012345699" << "0012345699";
        QTest::newRow("empty") << "" << "0012345699" << "0012345699";
        // With nothing typed, the wizard still goes on to the client type page, but
        // SetSerialNumber is never called and no message is shown.
        QTest::newRow("nothing typed") << "0000000000" << "" << "0000000000";
    }

    void enterSerial()
    {
        QFETCH(QString, device);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        TScriptedPrompter prompter;
        Device().SetSerialNumber(device);
        auto form = Wizard(PageClass<TfmEnterSerial>());
        auto *edit = Control<QLineEdit>(*form, "edtSerial");
        QVERIFY(edit->isEnabled());
        QVERIFY(!Control(*form, "lblSerialEntered")->isVisible());
        edit->setText(typed);
        form->Next();
        QCOMPARE(form->PageIndex(), int(AtClientType));
        QCOMPARE(Device().SerialNumber(), after);
        QCOMPARE(prompter.Messages(TPromptKind::Information),
                 typed.isEmpty() ? QStringList() : QStringList{QStringLiteral("Заводской номер успешно введен!\r\nПерезагрузите устройство")});
        QCOMPARE(Device().CallCount(Method::SetSerialNumber), typed.isEmpty() ? 0 : 1);
    }

    // A device with a serial number shows it and keeps it.
    void serialAlreadySet()
    {
        TScriptedPrompter prompter;
        const QString serial = Device().SerialNumber();
        auto form = Wizard(PageClass<TfmEnterSerial>());
        auto *edit = Control<QLineEdit>(*form, "edtSerial");
        QVERIFY(!edit->isEnabled());
        QCOMPARE(edit->text(), serial);
        QVERIFY(Control(*form, "lblSerialEntered")->isVisible());
        form->Next();
        QCOMPARE(form->PageIndex(), int(AtClientType));
        QCOMPARE(Device().CallCount(Method::SetSerialNumber), 0);
        QCOMPARE(prompter.Records().size(), 0);
        // the device itself refuses a second number
        TZentor driver;
        driver.setSerialNumber(QStringLiteral("0099999999"));
        // The device rejects a second serial number with a nonzero code and keeps the first one.
        QCOMPARE(driver.SetSerialNumber(), 115);
        QCOMPARE(Device().SerialNumber(), serial);
    }

    // The cashier, the closing of the archive, and closing it again.
    void closeArchive()
    {
        TScriptedPrompter prompter;
        Device().ApplyPreset(TEmuPreset::Registered);
        auto form = Wizard(PageClass<TfmBeforeCloseFN>());
        QCOMPARE(form->PageIndex(), int(AtCashier));
        form->Next();
        QCOMPARE(prompter.Messages(TPromptKind::Error), QStringList{QStringLiteral("Введите имя и должность кассира")});
        QCOMPARE(form->PageIndex(), int(AtCashier));
        // No more than the device's cashier name holds.
        auto *cashier = Control<QLineEdit>(*form, "edtCashier");
        // The edit allows 21 characters, and the name typed below is exactly 21 characters long.
        QCOMPARE(cashier->maxLength(), 21);
        cashier->setText(QStringLiteral("Старший кассир Петров"));
        // Closing cannot be undone: asked first, Cancel keeps everything.
        prompter.Answer(TPromptButton::Cancel);
        form->Next();
        QCOMPARE(form->PageIndex(), int(AtCashier));
        QCOMPARE(Device().CallCount(Method::FNCloseFiscalMode), 0);
        // Table 2, row 30, field 2 still holds the device's default administrator name, since
        // Cancel stops the cashier from being written.
        QCOMPARE(Device().Cell(2, 30, 2).toString().trimmed(), QStringLiteral("СИС. АДМИНИСТРАТОР"));
        QCOMPARE(Device().FiscalStorage().phase, TEmuFsPhase::Registered);
        const TPromptRecord question = prompter.Records().last();
        QVERIFY2(question.text.startsWith(QStringLiteral("Архив ФН № %1 будет закрыт.").arg(emu::FsSerial(Device().State()).trimmed())),
                 qPrintable(question.text));
        // The question must name the storage's serial number and make Cancel the default button.
        QCOMPARE(question.defaultButton, std::optional(TPromptButton::Cancel));
        prompter.Answer(TPromptButton::Ok);
        form->Next();
        QCOMPARE(form->PageIndex(), int(AtClose));
        QCOMPARE(Device().Cell(2, 30, 2).toString().trimmed(), QStringLiteral("Старший кассир Петров"));
        QCOMPARE(Control(*form, "lblStatus")->text(), QStringLiteral("Архив ФН успешно закрыт "));
        // After the confirmed close, the cashier typed on the page is in the device cell and the
        // storage has left the registered phase.
        QVERIFY(Device().FiscalStorage().phase != TEmuFsPhase::Registered);
        form->Prev();
        QCOMPARE(form->PageIndex(), int(AtCashier));
        prompter.Answer(TPromptButton::Ok);
        form->Next();
        QCOMPARE(form->PageIndex(), int(AtClose));
        // The second attempt calls FNCloseFiscalMode again on an archive that is already closed;
        // the page must show the failure in red with exactly one error box.
        QCOMPARE(Device().CallCount(Method::FNCloseFiscalMode), 2);
        QVERIFY(Control(*form, "lblStatus")->text().startsWith(QStringLiteral("Ошибка при закрытии архива ФН: ")));
        QCOMPARE(Control(*form, "lblStatus")->styleSheet(), QStringLiteral("color: #d00000"));
        QCOMPARE(prompter.Messages(TPromptKind::Error).size(), 1);
        // Even after the failure, Next leads on to the work type page.
        form->Next();
        QCOMPARE(form->PageIndex(), int(AtWorkType));
    }

    void calculationStateReport_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("printed") << 0;
        QTest::newRow("device error") << 115;
    }

    void calculationStateReport()
    {
        QFETCH(int, code);
        TScriptedPrompter prompter;
        Device().ApplyPreset(TEmuPreset::Registered);
        if (code)
            Device().ScriptResults(Method::FNBuildCalculationStateReport, {code});
        auto form = Wizard(PageClass<TfmCalculationStateReport>());
        // The archive size is taken before Next so that a printed report can be counted as one new
        // document.
        const qsizetype documents = Device().FiscalStorage().archive.size();
        form->Next();
        if (code) {
            QCOMPARE(form->PageIndex(), int(AtCalculationReport));
            QCOMPARE(prompter.Messages(TPromptKind::Error).size(), 1);
            QVERIFY(prompter.Messages(TPromptKind::Error).first().startsWith(QStringLiteral("Ошибка 115, ")));
            // When the device fails, no document is added and the page stays.
            QCOMPARE(Device().FiscalStorage().archive.size(), documents);
        } else {
            QCOMPARE(form->PageIndex(), int(AtWorkType));
            QCOMPARE(prompter.Messages(TPromptKind::Information), QStringList{QStringLiteral("Отчет успешно распечатан")});
            // A printed report adds exactly one document to the archive and moves the wizard on to
            // the work types.
            QCOMPARE(Device().FiscalStorage().archive.size(), documents + 1);
        }
    }

    // Pairs on the screen and on the receipt, and lines cut to the width.
    void slipLines_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("left-aligned") << 80 << false << "РНМ ККТ:" << "0000000001012345"
                                      << QStringList{Pair24("РНМ ККТ:", "0000000001012345")};
        // A label longer than FWidth2 is not padded, so the value follows right after ": ".
        QTest::newRow("left, long label") << 80 << false << QString(30, 'x') << "1"
                                          << QStringList{QString(30, 'x') + QStringLiteral(": 1")};
        // Right-aligned pairs fill the width: 4 label characters, 6 spaces and 10 value characters
        // make 20.
        QTest::newRow("right-aligned") << 20 << true << "ИНН:" << "7707083893"
                                       << QStringList{QStringLiteral("ИНН:      7707083893")};
        // When label, space and value are longer than the width, the joined text is cut: 19 + 1 +
        // 12 characters fill the 32 columns, and the remaining "v.ru/abc" starts a second line.
        QTest::newRow("right, too long") << 32 << true << "Сайт налог. органа:" << "www.nalog.gov.ru/abc"
                                         << QStringList{QStringLiteral("Сайт налог. органа: www.nalog.go"),
                                                        QStringLiteral("v.ru/abc")};
        // With width 0 nothing is padded or cut; label and value are joined by one space.
        QTest::newRow("right, no width") << 0 << true << "А:" << "Б" << QStringList{QStringLiteral("А: Б")};
    }

    void slipLines()
    {
        QFETCH(int, width);
        QFETCH(bool, right);
        QFETCH(QString, label);
        QFETCH(QString, value);
        QFETCH(QStringList, lines);
        TSlip slip(width);
        slip.FWidth2 = 24;
        slip.FRightAligned = right;
        slip.AddPair(label, value);
        QCOMPARE(slip.FLines, lines);
        slip.Clear();
        // An empty string adds no line at all.
        slip.AddStr(QString());
        QVERIFY(slip.FLines.isEmpty());
        slip.FWidth = 9;
        // Centred in 9 columns, the 5-letter word gets (9 − 5) / 2 = 2 leading spaces and no
        // trailing ones.
        slip.AddStr(QStringLiteral("ОТЧЕТ"), true);
        QCOMPARE(slip.FLines, QStringList{QStringLiteral("  ОТЧЕТ")});
    }

    // The lines of the report that depend on the kind of registration.
    void regReport_data()
    {
        QTest::addColumn<bool>("firstTime");
        QTest::addColumn<bool>("newFN");
        QTest::addColumn<int>("ffd");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QString reason = QStringLiteral("Причина перерегистр.:");
        const QString extended = QStringLiteral("Расширенные коды причин изменения сведений о ККТ:");
        QTest::newRow("registration, 1.05") << true << false << 2
                                            << QStringList{"Признак агента", " Нет", Pair24("Версия ФФД:", "ФФД 1.05")}
                                            << QStringList{reason, extended, "Сервер КМ:"};
        QTest::newRow("re-registration, 1.2")
            << false << false << 4
            << QStringList{Pair24("Причина перерегистр.:", "Замена ОФД"), extended, "  0 [Замена фискального накопителя]",
                           "  31 [Иные причины]", Pair24("Сервер КМ:", "km.example")}
            << QStringList{"Признак агента"};
        QTest::newRow("new storage, 1.2") << false << true << 4 << QStringList{extended} << QStringList{reason};
    }

    void regReport()
    {
        QFETCH(bool, firstTime);
        QFETCH(bool, newFN);
        QFETCH(int, ffd);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        TRegParams &p = Controller().RegParams;
        p = TRegParams();
        p.FirstTime = firstTime;
        p.NewFN = newFN;
        p.FFD = ffd;
        p.ReasonCode = 2;
        // 2147483649 is 2^31 + 1, so bits 0 and 31 are set; these are the codes 0 and 31 the 1.2
        // rows expect among the extended reason lines.
        p.ReasonCodesEx = 2147483649u;
        p.ServerKM = QStringLiteral("km.example");
        // Bits 0 and 5 are set, and the expected tail lists exactly two tax systems, [ОСН] and
        // [ПСН].
        p.TaxSystem = 0b100001;
        // Only bit 2 is set, and the expected tail shows the automatic mode together with the
        // machine number.
        p.WorkMode = 0b100;
        p.AutomatNumber = QStringLiteral("17");
        TSlip slip(80);
        slip.FWidth2 = 24;
        // Called with false, the report has no "ОТЧЕТ О РЕГИСТРАЦИИ" heading, which the last check
        // of this test confirms.
        BuildRegReport(slip, false);
        for (const QString &line : present)
            QVERIFY2(slip.FLines.contains(line), qPrintable(line));
        for (const QString &line : absent)
            QVERIFY2(!slip.FLines.join('\n').contains(line), qPrintable(line));
        const QStringList tail{QStringLiteral("Системы налогообложения"), QStringLiteral(" [ОСН]"), QStringLiteral(" [ПСН]"),
                               QStringLiteral("Режим работы"), QStringLiteral(" [Автоматический режим]"),
                               Pair24(" Номер автомата", "17")};
        // The tax and work mode lines must appear one after another, starting at the first tax
        // line.
        const qsizetype at = slip.FLines.indexOf(tail.first());
        QCOMPARE(slip.FLines.mid(at, tail.size()), tail);
        QVERIFY(!slip.FLines.contains(QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ")));
    }

    // A new device from the work types to the final page: the device is
    // registered with what was entered, the report is read back, printed and
    // saved.
    void newRegistrationEndToEnd()
    {
        TScriptedPrompter prompter;
        prompter.Answer(TPromptButton::Ok);  // FFD 1.2 on this firmware
        const QString report = FDir.filePath("Fiscalization.txt");
        prompter.AnswerFile(report);
        const QString inn = QStringLiteral("7707083893");
        auto form = Wizard(PageClass<TfmSelectWorkType>());
        QCOMPARE(form->PageIndex(), int(AtWorkType));
        form->Next();
        QCOMPARE(form->PageIndex(), int(AtCheckBeforeRegistration));
        QVERIFY(NextEnabled(*form));
        form->Next();
        QCOMPARE(form->PageIndex(), int(AtSerial));
        form->Next();
        QCOMPARE(form->PageIndex(), int(AtClientType));
        form->Next();
        QCOMPARE(form->PageIndex(), int(AtFFD));
        form->Next();
        QCOMPARE(form->PageIndex(), int(AtOFD));
        FillOFDPage(*form);
        form->Next();
        QCOMPARE(form->PageIndex(), int(AtUser));
        FillUserPage(*form);
        form->Next();
        QCOMPARE(form->PageIndex(), int(AtINN));
        // The RNM is computed from the INN and the emulator's serial number, so the INN page
        // accepts it as consistent.
        const QString rnm = GenerateRNM(QStringLiteral("42"), inn, Device().SerialNumber());
        SetText(*form, "edtINN", inn);
        SetText(*form, "edtRNM", rnm);
        form->Next();
        QCOMPARE(form->PageIndex(), int(AtWorkMode));
        Control<QCheckBox>(*form, "chkTax1")->setChecked(true);
        form->Next();
        QCOMPARE(form->PageIndex(), int(AtRegistration));
        QVERIFY(Control<QPlainTextEdit>(*form, "mmReport")->toPlainText().contains(
            Pair24("ЗН ККТ:", Device().SerialNumber())));
        // The report page only shows what will be sent; the storage is still unregistered until
        // the next Next.
        QCOMPARE(Device().FiscalStorage().phase, TEmuFsPhase::NotRegistered);
        form->Next();
        QCOMPARE(form->PageIndex(), int(AtRegistered));
        QCOMPARE(prompter.Messages(TPromptKind::Error), QStringList());
        const TEmuFsState fs = Device().FiscalStorage();
        QCOMPARE(fs.phase, TEmuFsPhase::Registered);
        // The last registration number minus one is the index of that document in the archive, and
        // its data must carry the INN typed on the INN page.
        QCOMPARE(fs.archive.at(fs.registrations.last() - 1).data.value(QStringLiteral("INN")).toString(), inn);

        const QStringList lines = Control<QPlainTextEdit>(*form, "mmReport")->toPlainText().split('\n');
        QCOMPARE(Control(*form, "lbl1")->text(), QStringLiteral("Произведена фискализация ККТ со следующими параметрами:"));
        // On screen each pair is right-aligned to the emulated printer's width: 8 label
        // characters, the padding, then the RNM, adding up to exactly PrinterWidth().
        QVERIFY(lines.contains(QStringLiteral("РНМ ККТ:") + QString(PrinterWidth() - 8 - rnm.size(), ' ') + rnm));
        QVERIFY(lines.contains(QStringLiteral("Пользователь:") + QString(PrinterWidth() - 13 - 11, ' ') + QStringLiteral("ООО Ромашка")));
        for (const QString &line : lines)
            QVERIFY2(line.size() <= PrinterWidth(), qPrintable(line));

        Device().ClearPaper();
        Control<QPushButton>(*form, "btnPrint")->click();
        const QStringList printed = PrintedLines(Device());
        QVERIFY(printed.contains(QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ")));
        // The printed line has the same layout: 13 + (W − 24) + 11 characters fill the width W.
        QVERIFY(printed.contains(QStringLiteral("Пользователь:") + QString(PrinterWidth() - 24, ' ') + QStringLiteral("ООО Ромашка")));

        Control<QPushButton>(*form, "btnSave")->click();
        QFile saved(report);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The saved file holds the report encoded in CP1251, with CR LF after every line,
        // including the last.
        QCOMPARE(Cp1251ToString(saved.readAll()), lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));

        form->Next();
        QCOMPARE(form->PageIndex(), int(AtFinal));
        QCOMPARE(prompter.Unexpected(), QStringList());
        QCOMPARE(prompter.Pending(), 0);
        QCOMPARE(prompter.Messages(TPromptKind::Error), QStringList());
    }

    // The characters per line of the receipt printer; a width the device
    // cannot give in whole characters falls back to 40.
    void printerLineWidth_data()
    {
        QTest::addColumn<int>("printWidth");
        QTest::addColumn<int>("charWidth");
        QTest::addColumn<int>("width");
        QTest::newRow("48 columns") << 576 << 12 << 48;
        // 580 / 12 is 48.33, and the whole-character count 48 is expected.
        QTest::newRow("rounded down") << 580 << 12 << 48;
        QTest::newRow("no character width") << 576 << 0 << 40;
        // 10 / 12 gives no whole character, so the same fallback of 40 as for a zero character
        // width is expected.
        QTest::newRow("character wider than the paper") << 10 << 12 << 40;
    }

    void printerLineWidth()
    {
        QFETCH(int, printWidth);
        QFETCH(int, charWidth);
        QFETCH(int, width);
        // The driver is freed first so that CreateDriver, called after the fixture installs its
        // factory, connects to the fake device rather than the emulator.
        FreeDriver();
        TWizardFixture fixture;
        CreateDriver();
        Driver().setPrintWidth(printWidth);
        Driver().setCharWidth(charWidth);
        QCOMPARE(PrinterLineWidth(), width);
        // The width is read through a GetFontMetrics call that the fake device answers with 0.
        QVERIFY(fixture.Summary().contains(QStringLiteral("GetFontMetrics -> 0")));
        // The driver is freed while the fixture still lives; the fixture's destructor then puts
        // the emulator's factory back for cleanup.
        FreeDriver();
    }

    // Printing goes on past a line the device refuses and retries a busy
    // one; the paper is fed and cut.
    void printReport()
    {
        TScriptedPrompter prompter;
        Device().ApplyPreset(TEmuPreset::Registered);
        auto form = Wizard(PageClass<TfmFiscalizationInfo>());
        QCOMPARE(form->PageIndex(), int(AtRegistered));
        QCOMPARE(prompter.Records().size(), 0);
        const QStringList lines = Control<QPlainTextEdit>(*form, "mmReport")->toPlainText().split('\n');
        QCOMPARE(lines.first().trimmed(), QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ"));
        Device().ClearPaper();
        Device().ResetCallCounts();
        // the first line busy twice, the second refused, the third busy for good
        Device().ScriptResults(Method::PrintString, {80, 80, 0, 107, 75, 75, 75, 75, 75});
        Control<QPushButton>(*form, "btnPrint")->click();
        QCOMPARE(prompter.Records().size(), 0);
        QCOMPARE(Device().CallCount(Method::PrintString), 3 + 1 + 5 + lines.size() - 3);
        QStringList printed;
        for (const TEmuPaperLine &line : Device().Paper())
            if (line.font != 0)
                printed << line.text;
        // The refused line and the dropped line never reach the paper, so two lines fewer are
        // printed than the report holds.
        QCOMPARE(printed.size(), lines.size() - 2);
        QCOMPARE(printed.first().trimmed(), lines.first().trimmed());
        // A single paper feed follows the report, whatever happened to its lines.
        QCOMPARE(Device().CallCount(Method::FeedDocument), 1);
    }

    void finalPageLeadsToTheStart()
    {
        TScriptedPrompter prompter;
        auto form = Wizard(PageClass<TfmFinalMessage>());
        QCOMPARE(form->PageIndex(), int(AtFinal));
        form->Next();
        // From the final page, Next starts over at the connection page.
        QCOMPARE(form->PageIndex(), int(AtConnect));
    }
};

// QTEST_MAIN creates the application object that the offscreen forms need and runs every private
// slot as a test.
QTEST_MAIN(TestClosingPages)
#include "tst_ClosingPages.moc"
