// The main window driven offscreen with test pages, the emulator and a
// scripted prompter.

#include "Errors.h"
#include "ScriptedPrompter.h"
#include "ShellTestKit.h"
#include "SysUtils.h"
#include "fmuMain.h"
#include "fmuTabbedPage.h"
#include "untPasswordEdit.h"
#include "LangUtils.h"
#include "untRegistry.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

namespace {

// Value name of cbList on fmDeviceStatus, a page of the first group. The first group's tabbed page
// is "fmTabbedPage", and the second group's is "fmTabbedPage_1".
const QString kPageList = QStringLiteral("fmMain.pnlMain.pnlSite.fmTabbedPage.PageControl..fmDeviceStatus.cbList");

// Twelve groups: two pages in the first, one in the second, the rest empty.
QList<TPageGroup> TestGroups()
{
    // Turns a page name into a factory that makes a TTestPage with that object name inside the
    // given owner.
    auto page = [](const char *name) {
        return [name](QWidget *owner) -> TPage * { return new TTestPage(QLatin1String(name), owner); };
    };
    QList<TPageGroup> groups{{QStringLiteral("Состояние"), {page("fmDeviceStatus"), page("fmFullStatus")}},
                             {QStringLiteral("ФН сервис"), {page("fmFN")}}};
    // Groups 3 to 12 are named G3 to G12 and hold no pages.
    for (int i = 3; i <= 12; ++i)
        groups.append({QStringLiteral("G%1").arg(i), {}});
    return groups;
}

} // namespace

class TstMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startUpOrder();
    void savedPlace_data();
    void savedPlace();
    void switchingGroupsAndTabs();
    void tabOrder();
    void resultPanel_data();
    void resultPanel();
    void resultPanelShowsThisOperation_data();
    void resultPanelShowsThisOperation();
    void caption_data();
    void caption();
    void passwordKeys();
    void passwordPaste_data();
    void passwordPaste();
    void passwordKeptInSecretStoreOnly();
    void propertiesButton();
    void languageMenu();
    void startUpErrorIsShown();
    void closeWaitsForTheOperation();

private:
    // Builds and shows the window on first use, so a test can store settings or secrets before
    // start-up reads them. After FMain.reset(), the next call starts a new window, which is how
    // the tests stage a restart. A window that never becomes active only logs a warning.
    TfmMain &Main()
    {
        if (!FMain) {
            FMain = std::make_unique<TfmMain>(TestGroups());
            FMain->show();
            if (!QTest::qWaitForWindowActive(FMain.get()))
                qWarning("main window not active");
        }
        return *FMain;
    }
    // Calls Main(), so looking up a widget also creates the window if needed.
    template <typename T> T *Find(const char *name) { return Main().findChild<T *>(QLatin1String(name)); }
    TTestPage *Page(const char *name) { return Find<TTestPage>(name); }
    QString Text(const char *name) { return Find<QLineEdit>(name)->text(); }
    void Store(const std::function<void(TRegistry &)> &write)
    {
        TRegistry reg;
        QVERIFY(reg.OpenKey(TfmMain::ParamKey(), true));
        write(reg);
    }
    // Clicks the centre of the row's rectangle in the list's viewport, as a user's click would.
    void ClickRow(int row)
    {
        auto *list = Find<QListWidget>("ListBox");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }

    std::unique_ptr<TShellTestEnv> FEnv;
    std::unique_ptr<TScriptedPrompter> FPrompter;
    std::unique_ptr<TfmMain> FMain;
};

void TstMainWindow::init()
{
    FEnv = std::make_unique<TShellTestEnv>();
    FPrompter = std::make_unique<TScriptedPrompter>();
}

void TstMainWindow::cleanup()
{
    // The window is destroyed first, so whatever it stores or prompts on closing happens while the
    // environment and the prompter still exist. The test then fails if any prompt was not
    // scripted.
    FMain.reset();
    QVERIFY2(FPrompter->Unexpected().isEmpty(), qPrintable(FPrompter->Unexpected().join('\n')));
    FPrompter.reset();
    FEnv.reset();
}

// The pages of the group shown at start are made and initialised, in
// registration order, before their saved values are applied; then the group
// is shown. Another group's pages are made when it is first needed, with
// their saved values.
void TstMainWindow::startUpOrder()
{
    // Saved values for a page of the first group and for the second group's only page. The second
    // value can only be applied when that group is built.
    Store([](TRegistry &reg) {
        reg.WriteInteger(QStringLiteral("fmMain.pnlMain.pnlSite.fmTabbedPage.PageControl..fmFullStatus.cbList"), 2);
        reg.WriteInteger(QStringLiteral("fmMain.pnlMain.pnlSite.fmTabbedPage_1.PageControl..fmFN.cbList"), 1);
    });
    Main();
    // Both pages of the shown group are initialised, but only its current tab, fmDeviceStatus,
    // gets UpdatePage.
    QCOMPARE(PageLog(), (QStringList{"Initialize:fmDeviceStatus", "Initialize:fmFullStatus",
                                     "UpdatePage:fmDeviceStatus"}));
    QCOMPARE(Page("fmFullStatus")->cbList->currentIndex(), 2);
    QCOMPARE(Page("fmDeviceStatus")->cbList->currentIndex(), 0);
    QVERIFY(!Main().GroupPages().at(1)->Built());
    PageLog().clear();
    // Looking for a page of a class not made yet makes the others.
    QVERIFY(Main().Pages().PageByClass<TfmTabbedPage>());
    QVERIFY(!Main().GroupPages().at(1)->Built());
    QVERIFY(!Main().Pages().PageByClass(QDialog::staticMetaObject));
    QVERIFY(Main().GroupPages().at(1)->Built());
    QCOMPARE(PageLog(), QStringList{"Initialize:fmFN"});
    QCOMPARE(Page("fmFN")->cbList->currentIndex(), 1);
    auto *list = Find<QListWidget>("ListBox");
    QCOMPARE(list->count(), 12);
    // Rows read as two spaces, a two-digit group number, a period and the group name.
    QCOMPARE(list->item(0)->text(), QStringLiteral("  01. Состояние"));
    QCOMPARE(list->item(11)->text(), QStringLiteral("  12. G12"));
    QCOMPARE(Main().GroupPages().at(1)->objectName(), QStringLiteral("fmTabbedPage_1"));
    QCOMPARE(Main().GroupPages().at(1)->PageControl()->tabText(0), QStringLiteral("fmFN"));
}

void TstMainWindow::savedPlace_data()
{
    // An invalid pageIndex means the row stores nothing, so the window starts with no settings key
    // at all.
    QTest::addColumn<QVariant>("pageIndex");   // null: no settings at all
    QTest::addColumn<QVariant>("tabIndex");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("tab");
    QTest::newRow("no settings key") << QVariant() << QVariant() << 0 << 0;
    // Only rows 0 to 11 exist, so a stored page of 12 or -1 falls back to row 0. Likewise a tab
    // index of 2, on a group with two tabs, falls back to tab 0.
    QTest::newRow("page 12 of 12") << QVariant(12) << QVariant(0) << 0 << 0;
    QTest::newRow("page -1") << QVariant(-1) << QVariant(0) << 0 << 0;
    QTest::newRow("second page") << QVariant(1) << QVariant(0) << 1 << 0;
    QTest::newRow("second tab") << QVariant(0) << QVariant(1) << 0 << 1;
    QTest::newRow("tab beyond the tabs is ignored") << QVariant(0) << QVariant(2) << 0 << 0;
}

void TstMainWindow::savedPlace()
{
    QFETCH(QVariant, pageIndex);
    QFETCH(QVariant, tabIndex);
    QFETCH(int, row);
    QFETCH(int, tab);
    if (pageIndex.isValid())
        Store([&](TRegistry &reg) {
            reg.WriteInteger(QStringLiteral("PageIndex"), pageIndex.toInt());
            reg.WriteInteger(QStringLiteral("TabIndex"), tabIndex.toInt());
        });
    QCOMPARE(Find<QListWidget>("ListBox")->currentRow(), row);
    QCOMPARE(Main().ShownPage(), Main().GroupPages().at(row));
    QVERIFY(Main().GroupPages().at(row)->isVisible());
    QCOMPARE(Main().GetTabIndex(), tab);

    // What is shown at the end is stored for the next start.
    const QPoint place = Main().pos();
    // Destroying the window stores the group, tab and window position just checked.
    FMain.reset();
    TRegistry reg;
    QVERIFY(reg.OpenKey(TfmMain::ParamKey(), false));
    QCOMPARE(reg.ReadInteger(QStringLiteral("PageIndex")), row);
    QCOMPARE(reg.ReadInteger(QStringLiteral("TabIndex")), tab);
    QCOMPARE(reg.ReadInteger(QStringLiteral("MPLeft")), place.x());
    // The values of the pages made (those of the group shown).
    QCOMPARE(reg.GetDataType(row == 0 ? kPageList
                                      : QStringLiteral("fmMain.pnlMain.pnlSite.fmTabbedPage_1.PageControl..fmFN.cbList")),
             TRegDataType::Integer);
}

void TstMainWindow::switchingGroupsAndTabs()
{
    Main();
    PageLog().clear();
    // Clicking the row that is already shown calls no page.
    ClickRow(0);
    QCOMPARE(PageLog(), QStringList());
    ClickRow(1);
    // Leaving a group calls UpdateObject on the page left. The second group is built on first
    // show, so fmFN is initialised and then updated.
    QCOMPARE(PageLog(), (QStringList{"UpdateObject:fmDeviceStatus", "Initialize:fmFN", "UpdatePage:fmFN"}));
    QVERIFY(!Main().GroupPages().at(0)->isVisible());
    ClickRow(0);
    PageLog().clear();
    QTabWidget *tabs = Main().GroupPages().at(0)->PageControl();
    QTabBar *bar = tabs->tabBar();
    // Switching tabs follows the same pattern: UpdateObject on the tab left, then UpdatePage on
    // the tab shown.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QCOMPARE(tabs->currentIndex(), 1);
    QCOMPARE(PageLog(), (QStringList{"UpdateObject:fmDeviceStatus", "UpdatePage:fmFullStatus"}));
    // On an empty group the tab index reads 0.
    ClickRow(2);   // an empty group
    QCOMPARE(PageLog().last(), QStringLiteral("UpdateObject:fmFullStatus"));
    QCOMPARE(Main().GetTabIndex(), 0);
}

// The list, the site, the result fields, the password, the buttons.
void TstMainWindow::tabOrder()
{
    const QStringList expected{"ListBox",   "btnRun",      "btnOther",    "cbList", "edtResult",
                               "edtInput",  "edtOutput",   "edtTime",     "edtOperator",
                               "edtPassword", "btnProperties", "btnClose"};
    QStringList order;
    QWidget *w = Find<QWidget>("ListBox");
    // Walks the focus chain from the list for at most 500 steps, so the loop ends even if a name
    // is never reached. Each expected widget is recorded at its first visible, tab-focusable
    // visit.
    for (int i = 0; i < 500 && order.size() < expected.size(); ++i, w = w->nextInFocusChain()) {
        if (w->isVisible() && w->focusPolicy() & Qt::TabFocus && expected.contains(w->objectName())
            && !order.contains(w->objectName()))
            order.append(w->objectName());
    }
    QCOMPARE(order, expected);
}

void TstMainWindow::resultPanel_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("failed with 80") << 80;
    QTest::newRow("success") << 0;
}

void TstMainWindow::resultPanel()
{
    QFETCH(int, code);
    // The emulated device answers the next ReadTable with this code.
    FEnv->World->Device()->ScriptResults(Method::ReadTable, {code});
    TTestPage *page = Page("fmDeviceStatus");
    // btnRun runs Body, which here makes one ReadTable call through the driver.
    page->Body = [] { TPage::Check(Driver().ReadTable()); };
    // Stale text shows whether the operation rewrote the panel.
    Find<QLineEdit>("edtResult")->setText(QStringLiteral("stale"));
    QTest::mouseClick(page->btnRun, Qt::LeftButton);

    const QString description = Driver().ResultCodeDescription();
    QVERIFY(!description.isEmpty());
    // The panel shows the code in brackets followed by the driver's description, for example "(80)
    // " plus the description.
    QCOMPARE(Text("edtResult"), QStringLiteral("(%1) %2").arg(code).arg(description));
    QCOMPARE(Text("edtInput"), Driver().ECRInput());
    QCOMPARE(Text("edtOutput"), Driver().ECROutput());
    QCOMPARE(Find<QLineEdit>("edtOutput")->cursorPosition(), 0);  // a long frame shows its start
    // The time field must be whole digits followed by " мс".
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d+ мс$")).match(Text("edtTime")).hasMatch(),
             qPrintable(Text("edtTime")));
    QCOMPARE(Text("edtOperator"), QString::number(Driver().OperatorNumber()));
    // Even code 80 raises no prompt: the result appears only in the panel.
    QVERIFY(FPrompter->Records().isEmpty());
    QVERIFY(page->btnRun->isEnabled());
}

// The panel never shows an earlier operation's code: an operation that did
// not reach the driver shows only the error that ended it, if any.
void TstMainWindow::resultPanelShowsThisOperation_data()
{
    QTest::addColumn<bool>("callFirst");
    QTest::addColumn<QString>("error");   // thrown by the body; empty: none
    QTest::addColumn<bool>("abort");      // the silent abort instead
    QTest::addColumn<QString>("result");  // empty: the call's own "(0) ..."
    const QString conversion = QStringLiteral("\"1a\" не является целым числом");
    QTest::newRow("conversion error before any call") << false << conversion << false << conversion;
    QTest::newRow("no driver call") << false << QString() << false << QString();
    QTest::newRow("cancelled before any call") << false << QString() << true << QString();
    QTest::newRow("conversion error after a call") << true << conversion << false << QString("(0) ");
}

void TstMainWindow::resultPanelShowsThisOperation()
{
    QFETCH(bool, callFirst);
    QFETCH(QString, error);
    QFETCH(bool, abort);
    QFETCH(QString, result);
    TTestPage *page = Page("fmDeviceStatus");
    // The first operation leaves "(93) ..." in the panel, so the second operation shows whether an
    // earlier code survives.
    FEnv->World->Device()->ScriptResults(Method::ReadTable, {93});
    page->Body = [] { TPage::Check(Driver().ReadTable()); };
    QTest::mouseClick(page->btnRun, Qt::LeftButton);
    QVERIFY2(Text("edtResult").startsWith(QStringLiteral("(93) ")), qPrintable(Text("edtResult")));

    page->Body = [&] {
        if (callFirst)
            Driver().GetShortECRStatus();
        if (abort)
            throw EAbort();
        if (!error.isEmpty())
            StrToInt(QStringLiteral("1a"));
    };
    QTest::mouseClick(page->btnRun, Qt::LeftButton);
    // A thrown conversion error is shown once as an error prompt. EAbort and a body that throws
    // nothing show no prompt.
    QCOMPARE(FPrompter->Messages(TPromptKind::Error), error.isEmpty() ? QStringList() : QStringList{error});
    // After a driver call, the panel shows that call's own code, "(0) ", even if the body then
    // throws.
    if (callFirst) {
        QVERIFY2(Text("edtResult").startsWith(result), qPrintable(Text("edtResult")));
        QVERIFY(!Text("edtTime").isEmpty());
        return;
    }
    QCOMPARE(Text("edtResult"), result);
    // Without a driver call, the input, output, time and operator fields are all emptied.
    for (const char *field : {"edtInput", "edtOutput", "edtTime", "edtOperator"})
        QVERIFY2(Text(field).isEmpty(), field);
}

void TstMainWindow::caption_data()
{
    QTest::addColumn<int>("connectionType");
    QTest::addColumn<QString>("suffix");
    // COM number 3, baud rate index 6 and TCP port 500 give the expected captions. Connection type
    // 4 adds no suffix.
    QTest::newRow("serial") << 0 << " [Serial: COM3 Baudrate 115200]";
    QTest::newRow("DCOM") << 2 << " [DCOM:host COM3 Baudrate 115200]";
    QTest::newRow("TCP") << 6 << " [TCP: 10.0.0.5: 500]";
    QTest::newRow("other") << 4 << "";
}

void TstMainWindow::caption()
{
    QFETCH(int, connectionType);
    QFETCH(QString, suffix);
    Driver().setConnectionType(connectionType);
    Driver().setComNumber(3);
    Driver().setBaudRate(6);
    Driver().setComputerName(QStringLiteral("host"));
    Driver().setIPAddress(QStringLiteral("10.0.0.5"));
    Driver().setTCPPort(500);
    Main().UpdateCaption();
    QCOMPARE(Main().windowTitle(), Main().GetDefCaption() + suffix);
    QVERIFY(Main().GetDefCaption().startsWith(QStringLiteral("Тест драйвера кассовой техники ")));
    // The bit width comes from the pointer size: eight bytes means " (64-bit)".
    QVERIFY(Main().GetDefCaption().endsWith(sizeof(void *) == 8 ? " (64-bit)" : " (32-bit)"));
}

// Typed characters: only digits reach the field; each change sets the
// driver's password; an unparsable text is reported and reset on leaving.
void TstMainWindow::passwordKeys()
{
    // The field starts masked, showing the driver's password, and becomes plain text while it has
    // focus.
    auto *edit = Find<TPasswordEdit>("edtPassword");
    QCOMPARE(edit->text(), QString::number(Driver().Password()));
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QCOMPARE(edit->echoMode(), QLineEdit::Normal);

    edit->clear();
    // Of "1a2 -3", only the digits get through, giving "123" and password 123.
    QTest::keyClicks(edit, QStringLiteral("1a2 -3"));
    QCOMPARE(edit->text(), QStringLiteral("123"));
    QCOMPARE(Driver().Password(), 123);
    QVERIFY(FPrompter->Records().isEmpty());

    // Emptying the field on the way to another password is no error; the
    // driver keeps the last password typed.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QString());
    QVERIFY(FPrompter->Records().isEmpty());
    QCOMPARE(Driver().Password(), 1);
    QTest::keyClicks(edit, QStringLiteral("123"));
    QCOMPARE(Driver().Password(), 123);

    // A period does reach the field as "123.". It is reported as not an integer, and the driver
    // keeps 123.
    QTest::keyClick(edit, Qt::Key_Period);
    QCOMPARE(edit->text(), QStringLiteral("123."));
    QCOMPARE(FPrompter->Messages(TPromptKind::Error), QStringList{"\"123.\" не является целым числом"});
    QCOMPARE(Driver().Password(), 123);

    // Leaving the field puts back the last valid password and masks it again.
    Find<QPushButton>("btnClose")->setFocus(Qt::TabFocusReason);
    QCOMPARE(edit->text(), QStringLiteral("123"));
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
}

void TstMainWindow::passwordPaste_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // A paste of 1025 digits is refused with the field-value error, while "12a" is refused as not
    // an integer.
    const QString tooLong(1025, QLatin1Char('1'));
    const QString lengthError = QStringLiteral("Некорректное значение в поле \"Password\"");
    // Four routes times three texts gives twelve rows.
    for (const char *route : {"Ctrl+V", "Shift+Insert", "context menu", "drop"}) {
        QTest::addRow("%s, two digits and a letter", route) << route << "12a" << "\"12a\" не является целым числом";
        QTest::addRow("%s, 1025 digits", route) << route << tooLong << lengthError;
        QTest::addRow("%s, digits", route) << route << "45" << "";
    }
}

void TstMainWindow::passwordPaste()
{
    QFETCH(QString, route);
    QFETCH(QString, text);
    QFETCH(QString, error);
    auto *edit = Find<TPasswordEdit>("edtPassword");
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    // The field holds "30" with the cursor at its end, so a paste is appended. For example, "45"
    // gives "3045" and password 3045.
    edit->setText(QStringLiteral("30"));
    edit->end(false);
    QApplication::clipboard()->setText(text);

    if (route == QLatin1String("Ctrl+V")) {
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else if (route == QLatin1String("Shift+Insert")) {
        QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    } else if (route == QLatin1String("context menu")) {
        // Sends a context menu event, finds the visible QMenu among the top-level widgets, and
        // triggers its action named "edit-paste".
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), edit->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(edit, &event);
        QMenu *menu = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *m = qobject_cast<QMenu *>(w); m && m->isVisible())
                menu = m;
        QVERIFY(menu);
        auto *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
        QVERIFY(paste);
        paste->trigger();
        menu->close();
    } else {
        QMimeData mime;
        mime.setText(text);
        // The drop point lies near the right edge of the field, so the dropped text lands after
        // "30".
        const QPoint at(edit->width() - 2, edit->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &drop);
    }

    if (error.isEmpty()) {
        QCOMPARE(edit->text(), QStringLiteral("30") + text);
        QCOMPARE(Driver().Password(), (QStringLiteral("30") + text).toInt());
        QVERIFY(FPrompter->Records().isEmpty());
    } else {
        // A refused paste leaves "30" in the field, and exactly one error prompt is shown.
        QCOMPARE(edit->text(), QStringLiteral("30"));
        QCOMPARE(FPrompter->Messages(TPromptKind::Error), QStringList{error});
    }
}

// The password comes from the secret store and goes back to it; the
// settings file never holds it.
void TstMainWindow::passwordKeptInSecretStoreOnly()
{
    // Put in the secret store before the window exists, so start-up reads it.
    FEnv->Secrets.Values.insert(QStringLiteral("Password"), QStringLiteral("4321"));
    QCOMPARE(Text("edtPassword"), QStringLiteral("4321"));
    QCOMPARE(Driver().Password(), 4321);

    auto *edit = Find<TPasswordEdit>("edtPassword");
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("77"));
    // Destroying the window writes "77" back to the secret store. No settings value name may
    // contain "Password", and no string value may equal "77".
    FMain.reset();
    QCOMPARE(FEnv->Secrets.Values.value(QStringLiteral("Password")), QStringLiteral("77"));
    TRegistry reg;
    QVERIFY(reg.OpenKey(TfmMain::ParamKey(), false));
    for (const QString &name : reg.GetValueNames()) {
        QVERIFY2(!name.contains(QLatin1String("Password")), qPrintable(name));
        if (reg.GetDataType(name) == TRegDataType::String)
            QVERIFY2(reg.ReadString(name) != QLatin1String("77"), qPrintable(name));
    }

    // Closing with the password as the store holds it writes nothing.
    const int writes = FEnv->Secrets.Writes;
    QCOMPARE(Text("edtPassword"), QStringLiteral("77"));
    FMain.reset();
    QCOMPARE(FEnv->Secrets.Writes, writes);

    // A stored value that is no password is ignored quietly.
    FEnv->Secrets.Values.insert(QStringLiteral("Password"), QStringLiteral("abc"));
    QCOMPARE(Text("edtPassword"), QString::number(Driver().Password()));
    QVERIFY(FPrompter->Records().isEmpty());
}

void TstMainWindow::propertiesButton()
{
    // The hook stands in for the emulator's properties dialog: it sets password 45 and accepts.
    // The previous hook is restored right after the click.
    const TEmuDialogHook previous = SetEmuDialogHook([](TEmuDialogData &data) {
        data.password = 45;
        return true;
    });
    Main();
    PageLog().clear();
    QTest::mouseClick(Find<QPushButton>("btnProperties"), Qt::LeftButton);
    SetEmuDialogHook(previous);
    QCOMPARE(Text("edtPassword"), QStringLiteral("45"));
    // Accepting the properties updates only the shown page.
    QCOMPARE(PageLog(), QStringList{"UpdatePage:fmDeviceStatus"});
}

// Every click on a language shows the restart message; the running program
// keeps its language.
void TstMainWindow::languageMenu()
{
    auto *english = Find<QAction>("miEnglish");
    auto *russian = Find<QAction>("miRussian");
    QVERIFY(russian->isChecked());
    // Two clicks give two restart messages. English stays checked, but the running program keeps
    // RU and its Russian texts.
    english->trigger();
    english->trigger();
    const QString message = QStringLiteral("Для измения языка необходимо перезапустить приложение");
    QCOMPARE(FPrompter->Messages(TPromptKind::Information), (QStringList{message, message}));
    QCOMPARE(FPrompter->Records().at(0).caption, QStringLiteral("Внимание"));
    QVERIFY(english->isChecked());
    QVERIFY(!russian->isChecked());
    QCOMPARE(GetLanguage(), QStringLiteral("RU"));
    QCOMPARE(Find<QPushButton>("btnClose")->text(), QStringLiteral("Закрыть"));

    // The next start reads the new language.
    FMain.reset();
    // A new window reads EN. Setting RU and resetting again leaves RU for the tests that follow.
    ResetLanguageForTests();
    QCOMPARE(GetLanguage(), QStringLiteral("EN"));
    QVERIFY(Find<QAction>("miEnglish")->isChecked());
    SetLanguage(QStringLiteral("RU"));
    ResetLanguageForTests();
}

// A stored value of the wrong type stops the start-up with the read error;
// the window opens all the same.
void TstMainWindow::startUpErrorIsShown()
{
    // A string stored where an integer is read. Start-up must report it once, naming the value,
    // and still show the window.
    Store([](TRegistry &reg) { reg.WriteString(kPageList, QStringLiteral("x")); });
    Main();
    const QStringList errors = FPrompter->Messages(TPromptKind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(kPageList), qPrintable(errors[0]));
    QVERIFY(Main().isVisible());
    QCOMPARE(Main().windowTitle(), QStringLiteral("Тест драйвера"));
}

void TstMainWindow::closeWaitsForTheOperation()
{
    TTestPage *page = Page("fmDeviceStatus");
    bool openDuringOperation = false;
    // The body closes the window during the operation. The window must still be visible then, and
    // must close once the operation ends.
    page->Body = [&] {
        Main().close();
        openDuringOperation = Main().isVisible();
    };
    QTest::mouseClick(page->btnRun, Qt::LeftButton);
    QVERIFY(openDuringOperation);
    QTRY_VERIFY(!Main().isVisible());
}

QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
