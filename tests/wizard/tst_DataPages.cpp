// The registration data pages driven offscreen: the chain from the client
// type to the registration page against the emulated cash register (both
// table layouts), prefill on a re-registration, refused input, operator
// templates, and the device's answers that lead to questions.

#include "EmuWorld.h"
#include "Errors.h"
#include "FiscalNumbers.h"
#include "ScriptedPrompter.h"
#include "WizardFixture.h"
#include "fmuFFD.h"
#include "fmuFiscalizationBefore.h"
#include "fmuINN.h"
#include "fmuOFDParams.h"
#include "fmuReasonCodes.h"
#include "fmuSelectClientType.h"
#include "fmuSelectNetType.h"
#include "fmuUserParams.h"
#include "fmuWizardMain.h"
#include "fmuWorkMode.h"
#include "untController.h"
#include "untOFDTemplates.h"
#include "untRegParams.h"
#include "untWizardDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Pelvane;

namespace {

// The INN used wherever a valid ten-digit organisation INN is needed. The refused "INN, tenth
// digit" and "cashier INN" rows are this value with its last digit changed from 3 to 4.
const QString kInn = QStringLiteral("7707083893");
// The operator's INN. The refused "check digit" row changes its last digit to 9, and the "letters"
// row puts an "a" in place of its ninth digit.
const QString kOfdInn = QStringLiteral("7704358518");

// The first page of the test: goes on to the client types.
class TStartPage : public TParamPage {
public:
    // This is page 0. It holds no controls, so the controller state set up by Wizard reaches the
    // client-type page unchanged.
    TStartPage() : TParamPage(QStringLiteral("Начало")) {}
    // The form moves to whatever class Next leaves in NextPageClass. Wizard calls form->Next()
    // once, so every test begins on the client-type page.
    void Next() override { Controller().NextPageClass = PageClass<TfmSelectClientType>(); }
};

// The order of the AddPage calls gives each page its index. PageAt must list the pages in the same
// order, or every Next check compares against the wrong page.
void RegisterDataPages(TfmMain &form)
{
    form.AddPage<TStartPage>();
    form.AddPage<TfmSelectClientType>();
    form.AddPage<TfmFFD>();
    form.AddPage<TfmOFDParams>();
    form.AddPage<TfmUserParams>();
    form.AddPage<TfmINN>();
    form.AddPage<TfmWorkMode>();
    form.AddPage<TfmFiscalizationBefore>();
    form.AddPage<TfmSelectNetType>();
}

// Values are page indexes, 0 to 8. AtRegistration is TfmFiscalizationBefore at index 7.
// badInputRefused also uses the order itself: "page > AtOFD" decides how far the chain is filled
// in.
enum PageAt { AtStart, AtClientType, AtFFD, AtOFD, AtUser, AtINN, AtWorkMode, AtRegistration, AtNetType };

// A control of the page shown (pages share some names).
template <class T = QLineEdit> T *Control(TfmMain &form, const QString &name)
{
    // The search covers only the page shown, because several pages share control names;
    // edtSenderEmail sits on both the operator and user pages. A missing control ends the whole
    // run through qFatal instead of crashing on a null pointer.
    T *control = form.Pages().GetItem(form.PageIndex())->findChild<T *>(name);
    if (!control)
        qFatal("no control %s", qPrintable(name));
    return control;
}

void SetText(TfmMain &form, const QString &name, const QString &text)
{
    Control(form, name)->setText(text);
}

QString Text(TfmMain &form, const QString &name)
{
    return Control(form, name)->text();
}

// What the user enters on the operator and place-of-use pages.
void EnterOperatorAndPlace(TfmMain &form)
{
    // These values are checked again later: the port strings become RegParams.OFDPort 21101 and
    // PortKM 2579, and the saved template in templates() must contain exactly these texts.
    // TaxOfficeURL is left alone, so it keeps whatever the page prefilled.
    SetText(form, "edtOFDServer", "ofd.example");
    SetText(form, "edtOFDPort", "21101");
    SetText(form, "edtOFDName", "ОФД Пример");
    SetText(form, "edtOFDUrl", "www.ofd.example");
    SetText(form, "edtINNOFD", kOfdInn);
    SetText(form, "edtServerKM", "km.example");
    SetText(form, "edtPortKM", "2579");
    Control(form, "edtSenderEmail")->setText("kkt@example.ru");
}

void EnterPlace(TfmMain &form)
{
    // "ООО Ромашка" is read back from table 18, row 1, field 7 after Fiscalize in
    // registrationChain.
    SetText(form, "edtUser", "ООО Ромашка");
    SetText(form, "edtOperator", "Иванов");
    SetText(form, "edtAddress", "г. Москва");
    SetText(form, "edtPaymentPlace", "Магазин");
}

} // namespace

// One temporary folder serves all tests as the settings file and template folder. init() builds a
// fresh emulated world, emulator and driver for each test function and each data row, and
// cleanup() removes them again.
class TestDataPages : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // Created in init and reset in cleanup, so the device phase and tables never carry over from
    // one test to the next.
    std::shared_ptr<TEmuWorld> FWorld;
    // The backend factory that was in place before init. cleanup puts it back after the driver is
    // freed.
    ZentorBackendFactory FSaved;

    // The wizard of the data pages on the emulator, moved on to the client types.
    std::unique_ptr<TfmMain> Wizard(bool firstTime, bool newFN, bool ofdEnabled = true)
    {
        // Controller() is shared by all pages and all tests. The registration parameters are
        // therefore cleared and the mode flag reset here; operatorLinkWritesServer sets
        // IsOFDSettingMode to true. A form is shown before Next so that visibility checks such as
        // isVisible() give real answers.
        TController &controller = Controller();
        controller.ClearRegParams();
        controller.RegParams.FirstTime = firstTime;
        controller.RegParams.NewFN = newFN;
        controller.RegParams.OFDEnabled = ofdEnabled;
        controller.IsOFDSettingMode = false;
        auto form = std::make_unique<TfmMain>(RegisterDataPages);
        form->show();
        form->Next();
        return form;
    }

    // Presses "Далее >" and checks where the wizard went.
    static void Next(TfmMain &form, int expected)
    {
        form.Next();
        QCOMPARE(form.PageIndex(), expected);
    }

    std::shared_ptr<TEmuDevice> Device() const { return FWorld->Device(); }

private slots:
    // The settings file and the template folder are pointed into the temporary directory once,
    // before any page reads them.
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        qputenv("ZENTOR_SETTINGS_FILE", FDir.filePath("settings").toUtf8());
        SetTemplateFolder(FDir.filePath("templates"));
    }

    void init()
    {
        // SetZentorBackendFactory returns the previous factory, which is kept for cleanup. The
        // emulator must be installed before CreateDriver so the driver talks to this test's world.
        // The template folder is emptied so that only the files templates() writes are listed.
        FSaved = SetZentorBackendFactory({});
        FWorld = TEmuWorld::CreateInMemory();
        InstallEmulator(FWorld);
        CreateDriver();
        QDir(TemplateFolder()).removeRecursively();
    }

    void cleanup()
    {
        // The driver is freed first, while the emulated world it uses still exists. The world is
        // reset last.
        FreeDriver();
        SetZentorBackendFactory(FSaved);
        FWorld.reset();
    }

    // Forwards through every page to the registration, back again, and the
    // collected parameters register the device.
    void registrationChain_data()
    {
        // "classic" keeps the default emulator model with the classic table layout. "flag 28"
        // switches to the CashCore model; in that row no firmware question is expected, so none is
        // queued.
        QTest::addColumn<bool>("cashCore");
        QTest::newRow("classic") << false;
        QTest::newRow("flag 28") << true;
    }

    void registrationChain()
    {
        QFETCH(bool, cashCore);
        if (cashCore)
            Device()->SetModel(TEmuModel::CashCore);
        TScriptedPrompter prompter;
        // TScriptedPrompter hands out the queued answers in order. Any question beyond them is
        // recorded as unexpected and checked empty before going back through the chain.
        if (!cashCore)  // FFD 1.2 on firmware C.1, on the way there and again
            prompter.Answer(TPromptButton::Ok).Answer(TPromptButton::Ok);
        auto form = Wizard(true, false);
        QCOMPARE(form->PageIndex(), int(AtClientType));
        Next(*form, AtFFD);
        // On a first registration the FFD page preselects "ФФД 1.2". That item is stored as FFD 4,
        // as the check after Fiscalize shows.
        QCOMPARE(Control<QComboBox>(*form, "cbbFFD")->currentText(), QStringLiteral("ФФД 1.2"));
        Next(*form, AtOFD);
        // A first registration prefills the tax office URL with the official one. questionDefaults
        // shows that changing it leads to a question.
        QCOMPARE(Text(*form, "edtTaxOfficeURL"), OfficialTaxOfficeURL);
        // The marking server is editable here with FFD 1.2. In reRegistrationPrefilled, with FFD
        // 1.05 read from the device, it is disabled.
        QVERIFY(Control(*form, "edtServerKM")->isEnabled());
        EnterOperatorAndPlace(*form);
        Next(*form, AtUser);
        // The e-mail typed on the operator page reappears on the user page, so both pages share
        // one value.
        QCOMPARE(Text(*form, "edtSenderEmail"), QStringLiteral("kkt@example.ru"));
        EnterPlace(*form);
        Next(*form, AtINN);
        QVERIFY(Control(*form, "edtINN")->isEnabled());
        // On a first registration with the default client type the INN is editable, the info label
        // is hidden, and 10 digits are allowed. badInputRefused selects row 1 to get the 12-digit
        // case.
        QVERIFY(!Control<QLabel>(*form, "lblInfo")->isVisible());
        QCOMPARE(Control(*form, "edtINN")->maxLength(), 10);
        SetText(*form, "edtINN", kInn);
        // The RNM is derived from a registration number, the INN and the device serial number.
        // questionDefaults enters a fixed RNM instead and gets the "Введен некорректный РНМ"
        // question.
        SetText(*form, "edtRNM", GenerateRNM(QStringLiteral("42"), kInn, Device()->SerialNumber()));
        Next(*form, AtWorkMode);
        // On a first registration the reason-code combo is hidden and chkAgent0 is disabled. In
        // reRegistrationPrefilled both are available.
        QVERIFY(!Control<QComboBox>(*form, "cbReasonCode")->isVisible());
        QVERIFY(!Control<QCheckBox>(*form, "chkAgent0")->isEnabled());
        // Box n stands for bit n of its field. chkTax1 gives TaxSystem 1<<1 = 2, and
        // chkWorkModeEx4 gives WorkModeEx 1<<4 = 16, which are the values checked below.
        Control<QCheckBox>(*form, "chkTax1")->setChecked(true);
        Control<QCheckBox>(*form, "chkWorkModeEx4")->setChecked(true);
        Next(*form, AtRegistration);
        QCOMPARE(prompter.Unexpected(), QStringList());
        QCOMPARE(prompter.Messages(TPromptKind::Error), QStringList());

        // Back through the chain, and forwards again: the pages show what was collected.
        for (int page : {AtWorkMode, AtINN, AtUser, AtOFD, AtFFD, AtClientType}) {
            form->Prev();
            QCOMPARE(form->PageIndex(), page);
        }
        form->Next();
        form->Next();
        QCOMPARE(form->PageIndex(), int(AtOFD));
        QCOMPARE(Text(*form, "edtOFDName"), QStringLiteral("ОФД Пример"));
        form->Next();
        QCOMPARE(Text(*form, "edtAddress"), QStringLiteral("г. Москва"));

        // This is a copy, so Fiscalize works with the parameters as collected at this point.
        const TRegParams p = Controller().RegParams;
        QCOMPARE(int(p.FFD), 4);
        QCOMPARE(p.INN, kInn);
        QCOMPARE(p.OFDPort, 21101);
        QCOMPARE(p.PortKM, 2579);
        QCOMPARE(int(p.TaxSystem), 2);
        QCOMPARE(int(p.WorkModeEx), 16);
        // A first registration with no reason chosen is stored as code 2.
        QCOMPARE(int(p.ReasonCode), 2);
        // After the emulated registration, the archive is indexed with the last registration
        // number minus one, so the stored number is one-based. The table reads check that the page
        // values also reached the device tables.
        Fiscalize(p);
        const TEmuFsState fs = Device()->FiscalStorage();
        QCOMPARE(fs.phase, TEmuFsPhase::Registered);
        QCOMPARE(fs.archive.at(fs.registrations.last() - 1).data.value(QStringLiteral("INN")).toString(), kInn);
        QCOMPARE(ReadTableStr(18, 1, 7), QStringLiteral("ООО Ромашка"));
        QCOMPARE(ReadTableStr(19, 1, 5), QStringLiteral("km.example"));
        QCOMPARE(ReadTableInt(18, 1, 21), 16);
    }

    // A registered device: the pages of a re-registration show what it holds.
    void reRegistrationPrefilled()
    {
        // The device is registered first with these parameters. The wizard is then opened for a
        // re-registration (firstTime false), and each page must show the values read back from the
        // device. No answers are queued, so any question would be recorded as unexpected.
        TScriptedPrompter prompter;
        TRegParams p;
        ClearRegParams(p);
        p.FirstTime = true;
        p.OFDEnabled = true;
        p.INN = kInn;
        p.RNM = GenerateRNM(QStringLiteral("7"), kInn, Device()->SerialNumber());
        p.User = QStringLiteral("ООО Ромашка");
        p.Cashier = QStringLiteral("Петров");
        p.Address = QStringLiteral("г. Тверь");
        p.PayPlace = QStringLiteral("Киоск");
        p.OFDName = QStringLiteral("ОФД");
        p.OFDUrl = QStringLiteral("ofd.example");
        p.OFDINN = kOfdInn;
        p.TaxOfficeURL = OfficialTaxOfficeURL;
        p.SenderEmail = QStringLiteral("a@b.ru");
        p.OFDServer = QStringLiteral("10.0.0.1");
        p.OFDPort = 7790;
        // 0x21 has bits 0 and 5 set, so chkTax0 and chkTax5 must be checked and chkTax1 unchecked.
        // WorkMode 0x04 is bit 2, giving chkWorkMode2, and WorkModeEx 0x01 gives chkWorkModeEx0.
        p.TaxSystem = 0x21;
        p.WorkMode = 0x04;
        p.WorkModeEx = 0x01;
        p.Agent = 0;
        // FFD 2 is shown as "ФФД 1.05" on the FFD page. The marking server is then disabled on the
        // operator page.
        p.FFD = 2;
        p.ReasonCode = 2;
        p.AutomatNumber = QStringLiteral("A-17");
        Fiscalize(p);

        auto form = Wizard(false, false);
        Next(*form, AtFFD);
        QCOMPARE(Control<QComboBox>(*form, "cbbFFD")->currentText(), QStringLiteral("ФФД 1.05"));
        Next(*form, AtOFD);
        QCOMPARE(Text(*form, "edtOFDServer"), QStringLiteral("10.0.0.1"));
        QCOMPARE(Text(*form, "edtOFDPort"), QStringLiteral("7790"));
        QCOMPARE(Text(*form, "edtINNOFD"), kOfdInn);
        QCOMPARE(Text(*form, "edtSenderEmail"), QStringLiteral("a@b.ru"));
        QVERIFY(!Control(*form, "edtServerKM")->isEnabled());
        Next(*form, AtUser);
        QCOMPARE(Text(*form, "edtOperator"), QStringLiteral("Петров"));
        QCOMPARE(Text(*form, "edtPaymentPlace"), QStringLiteral("Киоск"));
        Next(*form, AtINN);
        // On a re-registration the INN is locked and the info label is shown. The INN and RNM come
        // from the device.
        QVERIFY(!Control(*form, "edtINN")->isEnabled());
        QVERIFY(Control<QLabel>(*form, "lblInfo")->isVisible());
        QCOMPARE(Text(*form, "edtINN"), kInn);
        QCOMPARE(Text(*form, "edtRNM"), p.RNM);
        Next(*form, AtWorkMode);
        QVERIFY(Control<QCheckBox>(*form, "chkTax0")->isChecked());
        QVERIFY(Control<QCheckBox>(*form, "chkTax5")->isChecked());
        QVERIFY(!Control<QCheckBox>(*form, "chkTax1")->isChecked());
        QVERIFY(Control<QCheckBox>(*form, "chkWorkMode2")->isChecked());
        QVERIFY(Control<QCheckBox>(*form, "chkWorkModeEx0")->isChecked());
        QVERIFY(Control<QCheckBox>(*form, "chkAgent0")->isEnabled());
        QCOMPARE(Text(*form, "edtAutomatNumber"), QStringLiteral("A-17"));
        QVERIFY(Control(*form, "edtAutomatNumber")->isEnabled());
        QVERIFY(Control<QComboBox>(*form, "cbReasonCode")->isVisible());
        // Index 1 of the reason combo is stored as ReasonCode 3. The tax system passes the page
        // unchanged as 0x21.
        Control<QComboBox>(*form, "cbReasonCode")->setCurrentIndex(1);
        Next(*form, AtRegistration);
        QCOMPARE(int(Controller().RegParams.ReasonCode), 3);
        QCOMPARE(int(Controller().RegParams.TaxSystem), 0x21);
        QCOMPARE(prompter.Messages(TPromptKind::Error), QStringList());
    }

    // Each bad input is refused with its message; the page keeps it.
    void badInputRefused_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        // The "enter a value" message is built from the caption of the field left empty.
        const auto require = [](const char *name) { return QStringLiteral("Введите значение \"%1\"!").arg(QString::fromUtf8(name)); };
        const QString badEmail = QStringLiteral("Введен некорректный E-mail отправителя");
        QTest::newRow("operator server") << int(AtOFD) << "edtOFDServer" << "" << require("Сервер ОФД");
        QTest::newRow("operator port") << int(AtOFD) << "edtOFDPort" << "" << require("Порт сервера ОФД");
        QTest::newRow("operator name") << int(AtOFD) << "edtOFDName" << "" << require("Имя ОФД");
        QTest::newRow("marking server") << int(AtOFD) << "edtServerKM" << "" << require("Сервер KM");
        QTest::newRow("operator INN check digit") << int(AtOFD) << "edtINNOFD" << "7704358519" << "ИНН ОФД не валидный!";
        QTest::newRow("operator INN letters") << int(AtOFD) << "edtINNOFD" << "77043585a8" << "Ошибка в ИНН ОФД";
        QTest::newRow("e-mail starts with @") << int(AtOFD) << "edtSenderEmail" << "@example.ru" << badEmail;
        QTest::newRow("e-mail ends with @") << int(AtOFD) << "edtSenderEmail" << "kkt@" << badEmail;
        // This row is run on the user page, where the sender e-mail field also appears, so the
        // check is made there as well.
        QTest::newRow("e-mail without @") << int(AtUser) << "edtSenderEmail" << "kkt.example.ru" << badEmail;
        QTest::newRow("user") << int(AtUser) << "edtUser" << "" << require("Наименование организации");
        QTest::newRow("address") << int(AtUser) << "edtAddress" << "" << require("Адрес организации");
        QTest::newRow("cashier INN") << int(AtUser) << "edtCashierINN" << "7707083894"
                                     << "Введен невалидный \"ИНН кассира\" !";
        // The client type is an entrepreneur, so a 12-digit INN is expected. The accepted value is
        // 500100732259; the 12-digit rows change its trailing digits, and ten- or eleven-digit
        // values get the same message.
        QTest::newRow("INN, tenth digit") << int(AtINN) << "edtINN" << "7707083894" << "Введен некорректный ИНН!";
        QTest::newRow("INN of 11 digits") << int(AtINN) << "edtINN" << "77070838931" << "Введен некорректный ИНН!";
        QTest::newRow("INN of 12, eleventh digit") << int(AtINN) << "edtINN" << "500100732266" << "Введен некорректный ИНН!";
        QTest::newRow("INN of 12, twelfth digit") << int(AtINN) << "edtINN" << "500100732258" << "Введен некорректный ИНН!";
        QTest::newRow("RNM") << int(AtINN) << "edtRNM" << "" << "Введите РНМ!";
    }

    void badInputRefused()
    {
        QFETCH(int, page);
        QFETCH(QString, edit);
        QFETCH(QString, value);
        QFETCH(QString, message);
        TScriptedPrompter prompter;
        prompter.Answer(TPromptButton::Ok);  // FFD 1.2 on firmware C.1
        auto form = Wizard(true, false);
        Control<QListWidget>(*form, "listBox")->setCurrentRow(1);  // an entrepreneur: 12-digit INN
        Next(*form, AtFFD);
        Next(*form, AtOFD);
        EnterOperatorAndPlace(*form);
        // The enum order decides how far the chain is filled in. Each earlier page gets valid
        // data, so only the row's field can cause the refusal.
        if (page > AtOFD) {
            Next(*form, AtUser);
            EnterPlace(*form);
        }
        if (page > AtUser) {
            Next(*form, AtINN);
            SetText(*form, "edtINN", QStringLiteral("500100732259"));
            SetText(*form, "edtRNM", GenerateRNM(QStringLiteral("1"), QStringLiteral("500100732259"),
                                                 Device()->SerialNumber()));
        }
        QCOMPARE(form->PageIndex(), page);
        // The bad value is entered last. Next must then stay on the page, give exactly this one
        // error, and leave the value in the field.
        SetText(*form, edit, value);
        form->Next();
        QCOMPARE(form->PageIndex(), page);
        QCOMPARE(prompter.Messages(TPromptKind::Error), QStringList{message});
        QCOMPARE(Text(*form, edit), value);
    }

    void noTaxSystemRefused()
    {
        TScriptedPrompter prompter;
        // The page is built on its own, without a form. PageShown loads it from the controller,
        // and Next reports a refusal by throwing Exception, which the test catches.
        TfmWorkMode owned;
        TfmWorkMode *page = &owned;
        Controller().ClearRegParams();
        Controller().RegParams.FirstTime = true;
        Controller().RegParams.FFD = 4;
        page->PageShown();
        try {
            page->Next();
            QFAIL("no tax system accepted");
        } catch (const Exception &e) {
            QCOMPARE(e.Message(), QStringLiteral("Внимание!\r\nВыберите систему налогообложения"));
        }
        // A re-registration with FFD 1.2 names a reason for the change.
        Controller().RegParams.FirstTime = false;
        // PageShown is called again so the page reloads for the re-registration before a tax
        // system is ticked.
        page->PageShown();
        page->findChild<QCheckBox *>("chkTax0")->setChecked(true);
        try {
            page->Next();
            QFAIL("no extended reason accepted");
        } catch (const Exception &e) {
            QVERIFY(e.Message().startsWith(QStringLiteral("Внимание!\r\nНе выбрана ни один")));
        }
        // The reason-code dialog fills the field with the chosen bits.
        SetReasonCodesHook([](TfmReasonCodes &dialog) {
            dialog.SetCode(0x80000001u);
            return true;
        });
        page->findChild<QPushButton *>("btnReasonCodes")->click();
        // The hook is cleared so that later tests get the real dialog.
        SetReasonCodesHook({});
        QCOMPARE(page->findChild<QLineEdit *>("edtReasonCodes")->text(), QStringLiteral("2147483649"));
        // With a reason filled in, Next no longer throws, and the field's value is stored
        // unchanged in ReasonCodesEx.
        page->Next();
        QCOMPARE(Controller().RegParams.ReasonCodesEx, 0x80000001u);
    }

    // The time zone goes to the device; a click on the automatic mode clears it.
    void timeZone()
    {
        TScriptedPrompter prompter;
        auto form = Wizard(true, false);
        Controller().RegParams.FFD = 2;
        // The work-mode page is reached straight through Pages() without navigating. FFD 2 is set
        // before PageShown so the page loads with it.
        TfmWorkMode *page = static_cast<TfmWorkMode *>(form->Pages().GetItem(AtWorkMode));
        page->PageShown();
        auto *zones = page->findChild<QComboBox *>("cbTimeZone");
        QCOMPARE(zones->currentIndex(), -1);
        QCOMPARE(zones->toolTip(), QStringLiteral("Выберите часовой пояс, если необходимо"));
        // The combo index is zero-based. Index 4 describes the 5th zone, and index 6 is written to
        // the device as 7.
        zones->setCurrentIndex(4);
        QCOMPARE(zones->toolTip(),
                 QStringLiteral("5-я часовая зона (МСК+3, московское время плюс 3 часа, UTC+6): Омская область"));
        // click() is used rather than setChecked so the page's click handler runs. The handler
        // clears the zone and enables the automat number.
        page->findChild<QCheckBox *>("chkWorkMode2")->click();
        QCOMPARE(zones->currentIndex(), -1);
        QVERIFY(page->findChild<QLineEdit *>("edtAutomatNumber")->isEnabled());
        zones->setCurrentIndex(6);
        page->findChild<QCheckBox *>("chkTax0")->setChecked(true);
        page->Next();
        QCOMPARE(ReadTableInt(17, 1, 66), 7);
        // chkWorkMode2 is bit 2, so WorkMode is stored as 4.
        QCOMPARE(int(Controller().RegParams.WorkMode), 4);
    }

    // Templates: listed with the "ЯРУС (ОФД-Я)" one first, loaded, refused
    // when not well-formed, the entered values restored, and saved.
    void templates()
    {
        const QDir folder(TemplateFolder());
        TOFDTemplate alpha{"alpha.example", "7001", "Альфа", "alpha.url", kOfdInn, "nalog.example",
                           "km.alpha",      "7002", "alpha@example.ru"};
        SaveTemplate(folder.filePath("Альфа.xml"), alpha);
        // An empty template whose name carries the marker. It is listed right after the
        // placeholder.
        SaveTemplate(folder.filePath("Бета ЯРУС (ОФД-Я).xml"), TOFDTemplate{});
        QFile bad(folder.filePath("broken.xml"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // An XML file whose OFDServer element is never closed.
        bad.write("<OFDParams><OFDServer>x</OFDParams>");
        bad.close();
        QFile dtd(folder.filePath("entity.xml"));
        QVERIFY(dtd.open(QIODevice::WriteOnly));
        // A file declaring an entity in its DOCTYPE. It is listed like the others, but choosing it
        // gives an error.
        dtd.write("<?xml version=\"1.0\"?><!DOCTYPE OFDParams [<!ENTITY e \"host\">]>"
                  "<OFDParams><OFDServer>&e;</OFDServer></OFDParams>");
        dtd.close();

        TScriptedPrompter prompter;
        // With ofdEnabled false and FFD index 0, the operator edits are disabled, but templates
        // still load into them.
        auto form = Wizard(true, false, false);
        Next(*form, AtFFD);
        Control<QComboBox>(*form, "cbbFFD")->setCurrentIndex(0);
        Next(*form, AtOFD);
        auto *combo = Control<QComboBox>(*form, "cbTemplate");
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        // Files are listed without the .xml extension, after the placeholder.
        QCOMPARE(items, QStringList({"--Выбрать шаблон--", "Бета ЯРУС (ОФД-Я)", "broken", "entity", "Альфа"}));
        QVERIFY(!Control(*form, "edtOFDServer")->isEnabled());
        EnterOperatorAndPlace(*form);
        // setCurrentIndex does not emit activated. The page reacts to activated, so the lambda
        // emits it by hand, as a user's choice would.
        const auto choose = [combo](int index) {
            combo->setCurrentIndex(index);
            emit combo->activated(index);
        };
        choose(4);
        QCOMPARE(Text(*form, "edtOFDServer"), alpha.OFDServer);  // disabled edits load too
        QCOMPARE(Text(*form, "edtPortKM"), alpha.PortKM);
        QCOMPARE(Text(*form, "edtSenderEmail"), alpha.SenderEmail);
        // Index 2 is "broken" and index 3 is "entity". Each adds one error, so the count is 1 and
        // then 2, and the fields keep Альфа's values.
        for (int broken : {2, 3}) {
            choose(broken);
            QCOMPARE(prompter.Messages(TPromptKind::Error).size(), broken - 1);
            QCOMPARE(Text(*form, "edtOFDName"), alpha.OFDName);
        }
        // Choosing the placeholder discards both the template and what was typed before it. The
        // field values go back to those the page showed when it was entered.
        choose(0);
        QCOMPARE(Text(*form, "edtOFDName"), QString());  // what the page showed when entered
        QCOMPARE(Text(*form, "edtTaxOfficeURL"), OfficialTaxOfficeURL);

        EnterOperatorAndPlace(*form);
        // The answered path has no extension, and the file is written with .xml added. The
        // expected text also fixes the element order and the four-space indentation.
        prompter.AnswerFile(folder.filePath("Новый"));
        Control<QToolButton>(*form, "btnSaveFile")->click();
        QFile saved(folder.filePath("Новый.xml"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(saved.readAll()),
                 QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<OFDParams>\n"
                                "    <OFDServer>ofd.example</OFDServer>\n    <OFDPort>21101</OFDPort>\n"
                                "    <OFDName>ОФД Пример</OFDName>\n    <OFDUrl>www.ofd.example</OFDUrl>\n"
                                "    <INNOFD>7704358518</INNOFD>\n    <TaxOfficeURL>www.nalog.gov.ru</TaxOfficeURL>\n"
                                "    <ServerKM>km.example</ServerKM>\n    <PortKM>2579</PortKM>\n"
                                "    <SenderEmail>kkt@example.ru</SenderEmail>\n</OFDParams>\n"));
        // The open button loads the file answered through the scripted prompter.
        prompter.AnswerFile(folder.filePath("Альфа.xml"));
        Control<QToolButton>(*form, "btnOpenFile")->click();
        QCOMPARE(Text(*form, "edtOFDUrl"), alpha.OFDUrl);
        QCOMPARE(prompter.Unexpected(), QStringList());
    }

    // Each question of the chain names its default: Cancel where going on may
    // register wrong data, OK for a place of settlements left empty.
    void questionDefaults()
    {
        // One Ok per expected question, so the chain goes on to the work-mode page. Each record
        // keeps the default button the question offered.
        TScriptedPrompter prompter;
        for (int i = 0; i < 4; ++i)
            prompter.Answer(TPromptButton::Ok);
        auto form = Wizard(true, false);
        Next(*form, AtFFD);
        Control<QComboBox>(*form, "cbbFFD")->setCurrentIndex(1);  // FFD 1.2 on firmware C.1
        Next(*form, AtOFD);
        EnterOperatorAndPlace(*form);
        // A tax office URL that differs from the official one, an empty place of settlements, and
        // an RNM not derived from the INN and serial each add one question. They arrive in page
        // order after the firmware question.
        SetText(*form, "edtTaxOfficeURL", "www.nalog.example");
        Next(*form, AtUser);
        EnterPlace(*form);
        SetText(*form, "edtPaymentPlace", "");
        Next(*form, AtINN);
        SetText(*form, "edtINN", kInn);
        SetText(*form, "edtRNM", "0000000001000000");
        Next(*form, AtWorkMode);

        const QList<std::pair<QString, TPromptButton>> expected = {
            {QStringLiteral("Установленная в ККТ версия прошивки"), TPromptButton::Cancel},
            {QStringLiteral("URL налогового органа отличается"), TPromptButton::Cancel},
            {QStringLiteral("Не введено место расчета"), TPromptButton::Ok},
            {QStringLiteral("Введен некорректный РНМ"), TPromptButton::Cancel},
        };
        QCOMPARE(prompter.Records().size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            const TPromptRecord &record = prompter.Records().at(i);
            QVERIFY2(record.text.startsWith(expected.at(i).first), qPrintable(record.text));
            QCOMPARE(record.defaultButton, std::optional(expected.at(i).second));
        }
    }

    // Every port field takes 1 to 65535 and names itself on "Далее >".
    void portFields_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("name");
        // Values above 65535 and the value 0 are both refused. The test then shows that 65535
        // itself is accepted and stored.
        QTest::newRow("operator port too big") << "edtOFDPort" << "99999" << "Порт сервера ОФД";
        QTest::newRow("operator port 0") << "edtOFDPort" << "0" << "Порт сервера ОФД";
        QTest::newRow("marking port too big") << "edtPortKM" << "65536" << "Порт сервера KM";
    }

    void portFields()
    {
        QFETCH(QString, edit);
        QFETCH(QString, value);
        QFETCH(QString, name);
        TScriptedPrompter prompter;
        prompter.Answer(TPromptButton::Ok);  // FFD 1.2 on firmware C.1
        auto form = Wizard(true, false);
        Next(*form, AtFFD);
        Control<QComboBox>(*form, "cbbFFD")->setCurrentIndex(1);
        Next(*form, AtOFD);
        EnterOperatorAndPlace(*form);
        SetText(*form, edit, value);
        Next(*form, AtOFD);
        QCOMPARE(prompter.Messages(TPromptKind::Error),
                 QStringList{QStringLiteral("Введите в поле \"%1\" число от 1 до 65535").arg(name)});
        SetText(*form, edit, "65535");
        Next(*form, AtUser);
        QCOMPARE(edit == "edtOFDPort" ? Controller().RegParams.OFDPort : Controller().RegParams.PortKM, 65535);
    }

    // Without the operator table the port is neither asked for nor kept.
    void portWithoutOperatorTable()
    {
        TScriptedPrompter prompter;
        // With ofdEnabled false and FFD index 0, the port edit is disabled. An empty server and a
        // non-numeric port pass without error, and OFDPort stays 0.
        auto form = Wizard(true, false, false);
        Next(*form, AtFFD);
        Control<QComboBox>(*form, "cbbFFD")->setCurrentIndex(0);
        Next(*form, AtOFD);
        EnterOperatorAndPlace(*form);
        SetText(*form, "edtOFDServer", "");
        SetText(*form, "edtOFDPort", "порт");
        QVERIFY(!Control(*form, "edtOFDPort")->isEnabled());
        Next(*form, AtUser);
        QCOMPARE(Controller().RegParams.OFDPort, 0);
        QCOMPARE(prompter.Messages(TPromptKind::Error), QStringList());
    }

    // Setting up the operator link writes the server and port when the page is left.
    void operatorLinkWritesServer()
    {
        TScriptedPrompter prompter;
        auto form = Wizard(false, false);
        Next(*form, AtFFD);
        Control<QComboBox>(*form, "cbbFFD")->setCurrentIndex(0);
        Next(*form, AtOFD);
        // The mode is switched on after reaching the operator page but before leaving it. Next
        // then skips the remaining data pages and goes to the network type, having written the
        // server to table 19, field 1 and the port to field 2.
        Controller().IsOFDSettingMode = true;
        EnterOperatorAndPlace(*form);
        Next(*form, AtNetType);
        QCOMPARE(ReadTableStr(19, 1, 1), QStringLiteral("ofd.example"));
        QCOMPARE(ReadTableInt(19, 1, 2), 21101);
    }

    // The device's answers that lead to a question, against a scripted control.
    void questions_data()
    {
        // osuResult is what the OSU status call always returns, and osuStatus is the value of the
        // status property. An empty question means Next must pass without any prompt.
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("osuResult");
        QTest::addColumn<int>("osuStatus");
        QTest::addColumn<QString>("question");
        QTest::newRow("firmware without the command, catering") << "chkWorkMode6" << 51 << 0 << "Текущая прошивка ККТ ";
        QTest::newRow("unknown command, vending") << "chkWorkModeEx7" << 55 << 0 << "Текущая прошивка ККТ ";
        QTest::newRow("storage without OSU, wholesale") << "chkWorkMode7" << 0 << 255 << "ФН не поддерживает ОСУ.";
        QTest::newRow("storage with OSU") << "chkWorkMode6" << 0 << 1 << "";
        QTest::newRow("no marking-era mode") << "chkWorkMode3" << 51 << 255 << "";
    }

    void questions()
    {
        QFETCH(QString, box);
        QFETCH(int, osuResult);
        QFETCH(int, osuStatus);
        QFETCH(QString, question);
        // The emulator's driver is freed, and a new one is created once the fixture exists, so the
        // page works against the scripted device.
        FreeDriver();
        TWizardFixture fixture;
        CreateDriver();
        fixture.Device->UseClassicLayout();
        fixture.Device->Always(Method::FNGetOSUSupportStatus, osuResult);
        fixture.Device->Set(Prop::FNOSUSupportStatus, osuStatus);
        TScriptedPrompter prompter;
        // Cancel is queued only when a question is expected. Answering Cancel makes Next throw
        // EAbort.
        if (!question.isEmpty())
            prompter.Answer(TPromptButton::Cancel);
        TfmWorkMode page;
        Controller().ClearRegParams();
        Controller().RegParams.FirstTime = true;
        Controller().RegParams.FFD = 4;
        // Cleared in advance so the test can show that an aborted Next leaves it unset.
        Controller().NextPageClass = nullptr;
        page.PageShown();
        page.findChild<QCheckBox *>("chkTax0")->setChecked(true);
        page.findChild<QCheckBox *>(box)->setChecked(true);
        bool aborted = false;
        try {
            page.Next();
        } catch (const EAbort &) {
            aborted = true;
        }
        QCOMPARE(aborted, !question.isEmpty());
        QCOMPARE(prompter.Records().size(), question.isEmpty() ? 0 : 1);
        if (!question.isEmpty()) {
            QVERIFY(prompter.Records().last().text.startsWith(question));
            QCOMPARE(prompter.Records().last().defaultButton, std::optional(TPromptButton::Cancel));
            QVERIFY(Controller().NextPageClass == nullptr);
        }
        // The driver is freed while the fixture still exists. cleanup calls FreeDriver again
        // afterwards.
        FreeDriver();
    }

    void firmwareQuestion_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("flag28");
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("item");
        QTest::addColumn<bool>("asked");
        // Only model 16, with the classic layout, firmware C.5 and FFD 1.2, leads to the question.
        // Changing any one of these leaves it out.
        QTest::newRow("C.5, FFD 1.2") << 16 << false << "C.5" << 1 << true;
        QTest::newRow("C.5, FFD 1.05") << 16 << false << "C.5" << 0 << false;
        QTest::newRow("C.4, FFD 1.2") << 16 << false << "C.4" << 1 << false;
        QTest::newRow("D firmware") << 16 << false << "D.1" << 1 << false;
        QTest::newRow("model 152") << 152 << false << "C.5" << 1 << false;
        QTest::newRow("flag 28") << 16 << true << "C.5" << 1 << false;
    }

    void firmwareQuestion()
    {
        QFETCH(int, model);
        QFETCH(bool, flag28);
        QFETCH(QString, version);
        QFETCH(int, item);
        QFETCH(bool, asked);
        FreeDriver();
        TWizardFixture fixture;
        CreateDriver();
        if (flag28)
            fixture.Device->UseFlag28Layout();
        else
            fixture.Device->UseClassicLayout();
        fixture.Device->Model = model;
        fixture.Device->Set(Prop::ECRSoftVersion, version);
        // The cells fix the device's FFD, so the combo opens at index 0.
        fixture.Device->Cells.insert(QStringLiteral("17.1.17"), 3);  // FFD 1.1: none of the items
        fixture.Device->Cells.insert(QStringLiteral("10.1.4"), 3);
        TScriptedPrompter prompter;
        if (asked)
            prompter.Answer(TPromptButton::Cancel);
        TfmFFD page;
        page.PageShown();
        auto *combo = page.findChild<QComboBox *>("cbbFFD");
        QCOMPARE(combo->currentIndex(), 0);
        combo->setCurrentIndex(item);
        bool aborted = false;
        try {
            page.Next();
        } catch (const EAbort &) {
            aborted = true;
        }
        QCOMPARE(aborted, asked);
        QCOMPARE(prompter.Records().size(), asked ? 1 : 0);
        // Index 0 is stored as FFD 2 and index 1 as FFD 4.
        if (!asked)
            QCOMPARE(int(Controller().RegParams.FFD), item == 0 ? 2 : 4);
        FreeDriver();
    }
};

// QTEST_MAIN builds the QApplication that the widgets need and runs each private slot in
// declaration order, with init and cleanup around each one.
QTEST_MAIN(TestDataPages)
#include "tst_DataPages.moc"
