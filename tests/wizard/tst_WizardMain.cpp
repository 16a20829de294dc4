// The wizard's main window driven offscreen: navigation of the page
// framework with pages of the test, then the real pages against a scripted device.

#include "EmuWorld.h"
#include "Errors.h"
#include "ScriptedPrompter.h"
#include "VersionInfo.h"
#include "WizardFixture.h"
#include "WizardWalk.h"
#include "fmuCalculationStateReport.h"
#include "fmuCheckStatusBeforeCloseFN.h"
#include "fmuCheckStatusBeforeReRegistration.h"
#include "fmuCheckStatusBeforeRegistration.h"
#include "fmuConnectDevice.h"
#include "fmuFFD.h"
#include "fmuKKTParamsX5.h"
#include "fmuOFDParams.h"
#include "fmuSelectClientType.h"
#include "fmuSelectPortType.h"
#include "fmuSelectWorkType.h"
#include "fmuTCPParams.h"
#include "fmuWizardMain.h"
#include "untController.h"
#include "untWizardDriver.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpontaneKeyEvent>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace Pelvane;
using namespace WizardWalk;

namespace {

// A page of the test: counts its operations, goes where it is told and fails on demand.
struct TPageScript {
    // Number of PageShown calls, counted before any failure is raised.
    int shown = 0;
    // Number of Next calls, counted even when Next then raises.
    int nexts = 0;
    int homes = 0;
    // When set, Next raises after it has already set NextPageClass. This shows that an abandoned
    // Next does not switch pages even when a target is given.
    bool failNext = false;
    bool failShow = false;
    // Page class that Next hands to the controller. A null value leaves Controller().NextPageClass
    // untouched.
    TParamPageClass next = nullptr;
};

// The template parameter gives each instantiation a class of its own, so PageClass and
// PageIndexByClass can tell the three test pages apart. The caption is "Страница N".
template <int N> class TTestPage : public TParamPage {
public:
    TTestPage() : TParamPage(QStringLiteral("Страница %1").arg(N)) {}
    TPageScript script;

    void PageShown() override
    {
        ++script.shown;
        if (script.failShow)
            throw Exception(QStringLiteral("показ %1").arg(N));
    }
    void Next() override
    {
        ++script.nexts;
        if (script.next)
            Controller().NextPageClass = script.next;
        if (script.failNext)
            throw Exception(QStringLiteral("далее %1").arg(N));
    }
    void Home() override { ++script.homes; }
};
using TPage0 = TTestPage<0>;
using TPage1 = TTestPage<1>;
using TPage2 = TTestPage<2>;

// Chains the test pages 0, 1 and 2 in registration order. Page 2 names no next class.
void RegisterTestPages(TfmMain &form)
{
    form.AddPage<TPage0>()->script.next = PageClass<TPage1>();
    form.AddPage<TPage1>()->script.next = PageClass<TPage2>();
    form.AddPage<TPage2>();
}

// The caption band is the QLabel named pnlTop, which shows the current page's caption.
QString CaptionBand(TfmMain &form)
{
    return form.findChild<QLabel *>(QStringLiteral("pnlTop"))->text();
}

} // namespace

class TestWizardMain : public QObject {
    Q_OBJECT

private:
    // The wizard with its own pages, shown on page 0, and moved on to the work types.
    static std::unique_ptr<TfmMain> AtWorkTypes()
    {
        // Showing the form before ThroughConnection lets page 0 run its showing step, which
        // connects and points NextPageClass at the work types.
        auto form = std::make_unique<TfmMain>();
        form->show();
        ThroughConnection(*form);
        return form;
    }

private slots:
    void init()
    {
        // The controller is shared by all slots. The caption slot changes the program folder and
        // X5Mode, so both are reset before every slot.
        SetProgramFolder(QString());
        Controller().X5Mode = false;
    }

    void firstShowing()
    {
        TWizardFixture fixture;
        TScriptedPrompter prompter;
        // This is set to a different class beforehand, so the check below proves that showing page
        // 0 itself points the controller at the work types.
        Controller().NextPageClass = PageClass<TfmFFD>();
        TfmMain form;
        QCOMPARE(form.size(), QSize(730, 458));
        form.show();
        QCOMPARE(form.PageIndex(), 0);
        QVERIFY(form.Pages().GetItem(0)->isVisible());
        QCOMPARE(CaptionBand(form), QStringLiteral("Подключите устройство"));
        QVERIFY(!Button(form, "btnPrev")->isEnabled());
        QVERIFY(Button(form, "btnNext")->isEnabled());
        QCOMPARE(Controller().NextPageClass, PageClass<TfmSelectWorkType>());
        QVERIFY(DriverOrNull());
        // Showing the window creates the driver, and the driver writes the exchange suspension
        // once.
        QCOMPARE(fixture.Summary(), QStringList{"set OFDExchangeSuspended=true"});
        QCOMPARE(prompter.Records().size(), 0);
    }

    void noDriverInstalled()
    {
        TScriptedPrompter prompter;
        // The factory is empty only while the window is first shown. What the window shows
        // afterwards must stay as it was, even after the factory is restored.
        const ZentorBackendFactory saved = SetZentorBackendFactory({});
        TfmMain form;
        form.show();
        SetZentorBackendFactory(saved);
        QVERIFY(!Button(form, "btnNext")->isEnabled());
        QVERIFY(!form.findChild<QToolButton *>(QStringLiteral("btnMenu"))->isEnabled());
        auto *info = form.findChild<QLabel *>(QStringLiteral("lblInfo"));
        QVERIFY(info->isVisible());
        QVERIFY(info->text().startsWith(QStringLiteral("Внимание! Не установлен драйвер ФР")));
        QVERIFY(info->text().contains(QStringLiteral("не ниже 4.13.0.594 и перезапустите")));
    }

    void deviceNotAnswering()
    {
        TWizardFixture fixture;
        TScriptedPrompter prompter;
        // With GetECRStatus failing as -1, the connection stops on page 19, the TCP parameters
        // page. Next is disabled and the page's label reports the lost link without any prompt.
        fixture.Device->Always(Method::GetECRStatus, -1);
        TfmMain form;
        form.show();
        ThroughConnection(form);
        QCOMPARE(form.PageIndex(), 19);
        QVERIFY(!Button(form, "btnNext")->isEnabled());
        QCOMPARE(PageOf<TfmTCPParams>(form)->findChild<QLabel *>(QStringLiteral("lblInfo"))->text(),
                 QStringLiteral("Нет связи с устройством"));
        QCOMPARE(prompter.Records().size(), 0);
        // The driver disconnects both before and after the failed status query.
        QCOMPARE(fixture.Log->Calls(), QStringList({"Disconnect -> 0", "GetECRStatus -> -1", "Disconnect -> 0"}));
    }

    void caption_data()
    {
        QTest::addColumn<bool>("x5File");
        QTest::addColumn<QString>("ending");
        QTest::newRow("without X5.ini") << false << (sizeof(void *) == 8 ? " (64-bit)" : " (32-bit)");
        // A file named X5.ini in the program folder switches on X5 mode and the " [X5]" suffix. An
        // empty file is enough.
        QTest::newRow("with an empty X5.ini") << true << (sizeof(void *) == 8 ? " (64-bit) [X5]" : " (32-bit) [X5]");
    }

    void caption()
    {
        QFETCH(bool, x5File);
        QFETCH(QString, ending);
        QTemporaryDir folder;
        if (x5File) {
            // The file is created by opening it for writing, and it is closed when this block
            // ends.
            QFile file(folder.filePath(QStringLiteral("X5.ini")));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        SetProgramFolder(folder.path());
        TfmMain form(RegisterTestPages);
        QCOMPARE(form.windowTitle(), QStringLiteral("Регента ") + GetModuleVersion() + ending);
        QCOMPARE(Controller().X5Mode, x5File);
    }

    void nextThatRaisesKeepsThePage()
    {
        TScriptedPrompter prompter;
        TfmMain form(RegisterTestPages);
        form.show();
        Button(form, "btnNext")->click();
        TPage1 *page1 = PageOf<TPage1>(form);
        QCOMPARE(form.PageIndex(), 1);
        // Moving forward records the page it came from in PrevPage.
        QCOMPARE(page1->PrevPage, form.Pages().GetItem(0));

        // With this set, every press of Next raises. Each failure is reported as an error message,
        // and the page, the current page and PrevPage all stay as they were.
        page1->script.failNext = true;
        Button(form, "btnNext")->click();
        Button(form, "btnNext")->click();
        QCOMPARE(page1->script.nexts, 2);
        QCOMPARE(form.PageIndex(), 1);
        QCOMPARE(Controller().CurrentPage, page1);
        QCOMPARE(page1->PrevPage, form.Pages().GetItem(0));
        // Page 2 is never shown, even though Next had already named it.
        QCOMPARE(PageOf<TPage2>(form)->script.shown, 0);
        QCOMPARE(prompter.Messages(TPromptKind::Error), QStringList({"далее 1", "далее 1"}));
    }

    void backWalksThroughPrevPage()
    {
        TScriptedPrompter prompter;
        TfmMain form(RegisterTestPages);
        form.show();
        Button(form, "btnNext")->click();
        Button(form, "btnNext")->click();
        QCOMPARE(form.PageIndex(), 2);

        // Going back shows the previous page again, so page 1 counts its second showing.
        Button(form, "btnPrev")->click();
        QCOMPARE(form.PageIndex(), 1);
        QCOMPARE(PageOf<TPage1>(form)->script.shown, 2);  // shown again
        QVERIFY(Button(form, "btnPrev")->isEnabled());
        Button(form, "btnPrev")->click();
        QCOMPARE(form.PageIndex(), 0);
        QCOMPARE(Controller().CurrentPage, form.Pages().GetItem(0));
        QVERIFY(!Button(form, "btnPrev")->isEnabled());
        // Going back leaves the pages' own way back as it was.
        QCOMPARE(PageOf<TPage2>(form)->PrevPage, PageOf<TPage1>(form));
        QCOMPARE(prompter.Records().size(), 0);
    }

    void pageThatStays()
    {
        TfmMain form(RegisterTestPages);
        form.show();
        TPage0 *page0 = PageOf<TPage0>(form);
        // A page that names its own class stays in place. It is not shown a second time, but its
        // PrevPage becomes the page itself.
        page0->script.next = PageClass<TPage0>();
        Button(form, "btnNext")->click();
        QCOMPARE(form.PageIndex(), 0);
        QCOMPARE(page0->script.shown, 1);
        QCOMPARE(page0->PrevPage, page0);
    }

    void unknownNextPageShowsPage0()
    {
        TfmMain form(RegisterTestPages);
        form.show();
        Button(form, "btnNext")->click();
        // When the named class is not registered, the form falls back to page 0, and page 0
        // records page 1 as its PrevPage.
        PageOf<TPage1>(form)->script.next = PageClass<TfmFFD>();  // not registered here
        Button(form, "btnNext")->click();
        QCOMPARE(form.PageIndex(), 0);
        QCOMPARE(PageOf<TPage0>(form)->PrevPage, PageOf<TPage1>(form));
    }

    void showHandlerThatRaisesCompletesTheSwitch()
    {
        TScriptedPrompter prompter;
        TfmMain form(RegisterTestPages);
        form.show();
        // A PageShown that raises still completes the switch: the new page is visible, the old one
        // is hidden and the caption is updated. The error is reported once.
        PageOf<TPage1>(form)->script.failShow = true;
        Button(form, "btnNext")->click();
        QCOMPARE(form.PageIndex(), 1);
        QVERIFY(PageOf<TPage1>(form)->isVisible());
        QVERIFY(!PageOf<TPage0>(form)->isVisible());
        QCOMPARE(CaptionBand(form), QStringLiteral("Страница 1"));
        QCOMPARE(prompter.Messages(TPromptKind::Error), QStringList{"показ 1"});
    }

    void home()
    {
        TfmMain form(RegisterTestPages);
        form.show();
        Button(form, "btnNext")->click();
        Button(form, "btnNext")->click();
        // Home calls Home on the current page only, returns to page 0 and shows it again. It also
        // resets NextPageClass to the work types, so Prev is disabled.
        form.findChild<QToolButton *>(QStringLiteral("btnHome"))->click();
        QCOMPARE(PageOf<TPage2>(form)->script.homes, 1);
        QCOMPARE(form.PageIndex(), 0);
        QCOMPARE(Controller().CurrentPage, form.Pages().GetItem(0));
        QCOMPARE(Controller().NextPageClass, PageClass<TfmSelectWorkType>());
        QVERIFY(!Button(form, "btnPrev")->isEnabled());
        QCOMPARE(PageOf<TPage0>(form)->script.shown, 2);
    }

    void restoringTheWindowIsNoShowing()
    {
        TfmMain form(RegisterTestPages);
        form.show();
        Button(form, "btnNext")->click();
        // The window system shows the window again after it was minimised.
        QShowEvent restored;
        // A spontaneous show event is what the window system sends when it restores a minimised
        // window. It must not count as showing a page, so the page index and the show counts stay
        // the same.
        QSpontaneKeyEvent::setSpontaneous(&restored);
        // The cast reaches QObject::event, which is public.
        static_cast<QObject &>(form).event(&restored);  // as delivered, spontaneous
        QCOMPARE(form.PageIndex(), 1);
        QCOMPARE(PageOf<TPage1>(form)->script.shown, 1);
        QCOMPARE(PageOf<TPage0>(form)->script.shown, 1);
    }

    void registeredPages()
    {
        TWizardFixture fixture;
        TfmMain form;
        // Pages are numbered in registration order, and the checks below assert that each page's
        // Index matches its position.
        QCOMPARE(form.Pages().Count(), 31);
        // Several captions appear more than once ("Выберите тип работы" twice, "Проверка
        // состояния" three times), so pages are found by class rather than by caption.
        const QStringList captions = {
            "Подключите устройство", "Поиск устройств", "Выберите тип работы", "Выберите тип работы",
            "Введите заводской номер", "Настройки ОФД", "Настройки места установки ККТ",
            "Тип налогообложения и режим работы ККТ", "Введите ИНН и РНМ ККТ", "Регистрация ККТ",
            "Печать чека о фискализации", "Выберите тип подключения к ОФД", "Параметры Ethernet",
            "Настройки подключения RNDIS", "Настройки подключения WiFi", "Проверка связи по RNDIS",
            "Проверка отправки данных в ОФД", "Завершение", "Выберите тип подключения к ККТ",
            "Параметры подключения по TCP", "Проверка связи по Ethernet", "Закрытие архива ФН", "Версия ФФД",
            "Закрытие архива ФН", "Сохранить параметры ФР (X5)", "Открыть файл с парметрами (X5)",
            "Проверка состояния", "Параметры регистрации (X5)", "Отчет о текущем состоянии расчетов",
            "Проверка состояния", "Проверка состояния"};
        for (int i = 0; i < form.Pages().Count(); ++i) {
            QCOMPARE(form.Pages().GetItem(i)->Caption(), captions.at(i));
            QCOMPARE(form.Pages().GetItem(i)->Index(), i);
        }
        QCOMPARE(form.Pages().PageIndexByClass(PageClass<TfmSelectWorkType>()), 2);
        QCOMPARE(form.Pages().PageIndexByClass(PageClass<TFmCheckStatusBeforeReRegistration>()), 30);
    }

    void workTypes_data()
    {
        QTest::addColumn<QVariant>("operatorTable");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<bool>("ofdEnabled");
        QTest::addColumn<QString>("error");
        const QStringList five = {"Регистрация новой ККТ", "Перерегистрация ККТ без замены ФН",
                                  "Перерегистрация ККТ с заменой ФН", "Отчет о текущем состоянии расчетов",
                                  "Закрытие архива ФН"};
        // Model parameter 73 gives the operator table. A value of 0 leaves five kinds of work and
        // disables the operator settings.
        QTest::newRow("no operator table") << QVariant(0) << five << false << "";
        // Table 19 adds the sixth kind, the operator link, and enables the operator settings.
        QTest::newRow("operator table 19") << QVariant(19) << (five + QStringList{"Настройка связи с ОФД"}) << true
                                           << "";
        // A missing parameter still leaves five kinds, but the error is shown once and no row is
        // chosen.
        QTest::newRow("parameter not read") << QVariant() << five << false << "Ошибка 1, описание 1";
    }

    void workTypes()
    {
        QFETCH(QVariant, operatorTable);
        QFETCH(QStringList, offered);
        QFETCH(bool, ofdEnabled);
        QFETCH(QString, error);
        TWizardFixture fixture;
        TScriptedPrompter prompter;
        if (operatorTable.isValid())
            fixture.Device->ModelParams[73] = operatorTable;
        else
            fixture.Device->ModelParams.remove(73);
        // The padding around the model name and serial number checks that the device label trims
        // both of them.
        fixture.Device->Set(Prop::UDescription, QStringLiteral(" ККТ-Ф "));
        fixture.Device->Set(Prop::SerialNumber, QStringLiteral("0012345678 "));
        // These values are left over from an earlier device. Reaching the work types must
        // overwrite OFDEnabled and clear the FFD choice.
        Controller().RegParams.OFDEnabled = true;  // left from an earlier device
        Controller().RegParams.FFD = 2;

        auto form = AtWorkTypes();
        auto *page = PageOf<TfmSelectWorkType>(*form);
        QCOMPARE(form->PageIndex(), 2);
        auto *list = page->ListBox();
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        QCOMPARE(texts, offered);
        QCOMPARE(page->ChoiceIndex(), error.isEmpty() ? 0 : -1);
        QCOMPARE(Controller().RegParams.OFDEnabled, ofdEnabled);
        QVERIFY(!Controller().RegParams.FFD.IsChosen());
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("lblDevice"))->text(),
                 QStringLiteral("ККТ-Ф, зав. номер 0012345678"));
        QCOMPARE(prompter.Messages(TPromptKind::Error), error.isEmpty() ? QStringList() : QStringList{error});
        // After the device is read, the page leaves the device disconnected.
        QCOMPARE(fixture.Log->Calls().last(), QStringLiteral("Disconnect -> 0"));
        QCOMPARE(page->PrevPage, form->Pages().GetItem(0));
    }

    void workTypesOnTheEmulator()
    {
        TScriptedPrompter prompter;
        const ZentorBackendFactory saved = SetZentorBackendFactory({});
        auto world = TEmuWorld::CreateInMemory();
        InstallEmulator(world);
        {
            auto form = AtWorkTypes();
            auto *page = PageOf<TfmSelectWorkType>(*form);
            QCOMPARE(form->PageIndex(), 2);
            // The emulated device offers all six kinds of work, and the model name and serial
            // number are read from it.
            QCOMPARE(page->ListBox()->count(), 6);
            QVERIFY(Controller().RegParams.OFDEnabled);
            QVERIFY(!Controller().KKTName.isEmpty());
            QCOMPARE(Controller().KKTSN, world->Device()->SerialNumber());
            QCOMPARE(prompter.Records().size(), 0);
        }
        SetZentorBackendFactory(saved);
    }

    void workTypeFlow_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("x5");
        QTest::addColumn<int>("nextPage");
        QTest::addColumn<bool>("firstTime");
        QTest::addColumn<bool>("newFN");
        QTest::addColumn<bool>("ofdSetting");
        // The registration row expects FirstTime set and NewFN and the OFD setting mode cleared.
        QTest::newRow("registration") << 0 << false << 29 << true << false << false;
        QTest::newRow("registration, X5") << 0 << true << 29 << true << false << false;
        // A re-registration goes to page 30, or to page 24 in X5 mode, and clears both FirstTime
        // and NewFN.
        QTest::newRow("re-registration") << 1 << false << 30 << false << false << false;
        QTest::newRow("re-registration, X5") << 1 << true << 24 << false << false << false;
        // A new storage also goes to page 30 or 24, but it keeps NewFN set.
        QTest::newRow("new storage") << 2 << false << 30 << false << true << false;
        QTest::newRow("new storage, X5") << 2 << true << 24 << false << true << false;
        // The report and the archive closing leave FirstTime and NewFN as they were, so the values
        // preset below survive. Only the operator link keeps the OFD setting mode on.
        QTest::newRow("calculation state report") << 3 << false << 28 << true << true << false;
        QTest::newRow("archive closing") << 4 << false << 26 << true << true << false;
        QTest::newRow("operator link") << 5 << false << 5 << true << true << true;
    }

    void workTypeFlow()
    {
        QFETCH(int, choice);
        QFETCH(bool, x5);
        QFETCH(int, nextPage);
        QFETCH(bool, firstTime);
        QFETCH(bool, newFN);
        QFETCH(bool, ofdSetting);
        TWizardFixture fixture;
        // the operator page reports the cells the scripted device lacks
        TScriptedPrompter prompter;
        auto form = AtWorkTypes();
        Controller().X5Mode = x5;
        Controller().IsOFDSettingMode = true;
        // These values are preset so that kinds of work which do not touch them show it by keeping
        // them true.
        Controller().RegParams.FirstTime = true;  // left by the kinds that do not set them
        Controller().RegParams.NewFN = true;
        PageOf<TfmSelectWorkType>(*form)->ListBox()->setCurrentRow(choice);
        Button(*form, "btnNext")->click();
        QCOMPARE(form->PageIndex(), nextPage);
        QCOMPARE(Controller().RegParams.FirstTime, firstTime);
        QCOMPARE(Controller().RegParams.NewFN, newFN);
        QCOMPARE(Controller().IsOFDSettingMode, ofdSetting);
    }

    void registrationAfterOtherWork()
    {
        TWizardFixture fixture;
        // the operator page reports the cells the scripted device lacks
        TScriptedPrompter prompter;
        auto form = AtWorkTypes();
        auto *workTypes = PageOf<TfmSelectWorkType>(*form);
        auto *home = form->findChild<QToolButton *>(QStringLiteral("btnHome"));
        // New storage and then the operator link are done first, so the final registration must
        // clear the flags those two left behind. Home and ThroughConnection bring the wizard back
        // to the work types between runs.
        for (int choice : {2, 5, 0}) {
            if (form->PageIndex() != 2) {
                home->click();
                ThroughConnection(*form);
            }
            workTypes->ListBox()->setCurrentRow(choice);
            Button(*form, "btnNext")->click();
        }
        QCOMPARE(form->PageIndex(), 29);
        QVERIFY(Controller().RegParams.FirstTime);
        QVERIFY(!Controller().RegParams.NewFN);
        QVERIFY(!Controller().IsOFDSettingMode);
    }

    void doubleClickActsAsNext()
    {
        TWizardFixture fixture;
        auto form = AtWorkTypes();
        QListWidget *list = PageOf<TfmSelectWorkType>(*form)->ListBox();
        const QPoint choice = list->visualItemRect(list->item(3)).center();

        // A double-click acts as Next only while Next is enabled.
        Controller().EnableNext(false);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, choice);
        QCOMPARE(form->PageIndex(), 2);

        Controller().EnableNext(true);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, choice);
        // Row 3 is the calculation state report, which leads to page 28.
        QCOMPARE(form->PageIndex(), 28);
    }

    void clientType_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("yur");
        QTest::newRow("legal entity") << 0 << true;
        QTest::newRow("entrepreneur") << 1 << false;
    }

    void clientType()
    {
        QFETCH(int, choice);
        QFETCH(bool, yur);
        TfmSelectClientType page;
        // Whatever row is current beforehand, showing the page selects row 0.
        page.ListBox()->setCurrentRow(1 - choice);
        page.PageShown();
        QCOMPARE(page.ChoiceIndex(), 0);
        page.ListBox()->setCurrentRow(choice);
        // Yur is set to the opposite value, so Next has to assign it visibly: row 0 gives true and
        // row 1 gives false. Next always leads to the FFD page.
        Controller().Yur = !yur;
        Controller().NextPageClass = nullptr;
        page.Next();
        QCOMPARE(Controller().Yur, yur);
        QCOMPARE(Controller().NextPageClass, PageClass<TfmFFD>());
    }
};

QTEST_MAIN(TestWizardMain)
#include "tst_WizardMain.moc"
