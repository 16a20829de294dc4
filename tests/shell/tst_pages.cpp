// The page base, the page registry and the group page.

#include "Errors.h"
#include "ScriptedPrompter.h"
#include "ShellTestKit.h"
#include "fmuTabbedPage.h"
#include "untDriver.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

// Covers what the page base, the page registry and the tabbed group page promise to the rest of
// the shell. That includes button states and focus around an operation, lookup by class in
// registration order, ownership and deletion of pages, the order of calls when tabs switch, and
// how RunOperation reports errors.
class TstPages : public QObject {
    Q_OBJECT

private slots:
    void enableButtons_data();
    void enableButtons();
    void enableButtonsLeavesQtInternalButtons();
    void pageByClass();
    void registryOwnsItsPages();
    void tabbedPageForwardsAndSwitchesInOrder();
    void runOperation_data();
    void runOperation();
    void runOperationRefusesASecondOneWhileRunning();
};

// A form of each kind with two buttons; Other is disabled before the operation.
void TstPages::enableButtons_data()
{
    // Each row picks the kind of form. otherEnabledAfter is the state of the Other button after
    // re-enabling, and notifications is how many OnChange signals must arrive.
    QTest::addColumn<bool>("isPage");
    QTest::addColumn<bool>("otherEnabledAfter");
    QTest::addColumn<int>("notifications");
    QTest::newRow("TPage enables every button and notifies") << true << true << 2;
    QTest::newRow("TBaseForm restores only its own and stays silent") << false << false << 0;
}

void TstPages::enableButtons()
{
    QFETCH(bool, isPage);
    QFETCH(bool, otherEnabledAfter);
    QFETCH(int, notifications);
    TShellTestEnv env;

    // The form owns both buttons, so run and other are valid only while form lives.
    std::unique_ptr<TBaseForm> form;
    QPushButton *run, *other;
    if (isPage) {
        auto *page = new TTestPage(QStringLiteral("A"));
        run = page->btnRun;
        other = page->btnOther;
        form.reset(page);
    } else {
        form = std::make_unique<TBaseForm>();
        run = new QPushButton(QStringLiteral("Run"), form.get());
        other = new QPushButton(QStringLiteral("Other"), form.get());
        auto *layout = new QVBoxLayout(form.get());
        layout->addWidget(run);
        layout->addWidget(other);
    }
    QList<bool> changes;
    // With the form as context object, the connection lives only as long as the form, and the
    // lambda writes into the local list changes.
    connect(&PageNotifier(), &TPageNotifier::OnChange, form.get(),
            [&](TPageNotifier *, bool value) { changes.append(value); });

    form->show();
    // Focus only moves inside an active window, so the focus checks below need the form to be
    // active first.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    run->setFocus();
    // Other starts disabled, which tells apart a form that enables every button from one that
    // restores each button's earlier state.
    other->setEnabled(false);

    form->EnableButtons(false);
    QVERIFY(!run->isEnabled());
    QVERIFY(!other->isEnabled());
    // Disabling the focused button takes focus from it, so EnableButtons(true) has to give focus
    // back to run.
    QVERIFY(!run->hasFocus());

    form->EnableButtons(true);
    QVERIFY(run->isEnabled());
    QCOMPARE(other->isEnabled(), otherEnabledAfter);
    QVERIFY(run->hasFocus());
    QCOMPARE(changes.size(), notifications);
    // A page sends its two notifications in this order: disable first, then enable.
    if (notifications)
        QCOMPARE(changes, (QList<bool>{false, true}));
}

// EnableButtons must not touch tool buttons that Qt widgets create for themselves, such as the
// scroll arrows of a tab bar.
void TstPages::enableButtonsLeavesQtInternalButtons()
{
    TShellTestEnv env;
    TTestPage page(QStringLiteral("A"));
    auto *tabs = new QTabWidget(&page);
    // Thirty long captions in a 300x200 page overflow the tab bar, which makes it show its scroll
    // arrows.
    for (int i = 0; i < 30; ++i)
        tabs->addTab(new QWidget, QStringLiteral("A long tab caption %1").arg(i));
    page.layout()->addWidget(tabs);
    page.resize(300, 200);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    // The tab bar disables its own scroll button at the first tab.
    const QList<QToolButton *> scroll = tabs->tabBar()->findChildren<QToolButton *>();
    QVERIFY(!scroll.isEmpty());
    QList<bool> before;
    for (QToolButton *b : scroll)
        before.append(b->isEnabled());
    // At least one arrow must start disabled. Otherwise blindly enabling every button would leave
    // after equal to before and the check would prove nothing.
    QVERIFY(before.contains(false));

    page.EnableButtons(false);
    page.EnableButtons(true);
    QList<bool> after;
    for (QToolButton *b : scroll)
        after.append(b->isEnabled());
    QCOMPARE(after, before);
    QVERIFY(page.btnRun->isEnabled());
}

void TstPages::pageByClass()
{
    TShellTestEnv env;
    TPages pages;
    auto *plain = new TfmTabbedPage;
    auto *derived = new TDerivedTestPage(QStringLiteral("derived"));
    auto *base = new TTestPage(QStringLiteral("base"));
    // The order of SetOwner is the registry order: plain, then derived, then base.
    for (TPage *page : {static_cast<TPage *>(plain), static_cast<TPage *>(derived), static_cast<TPage *>(base)})
        page->SetOwner(&pages);

    // PageByClass returns the first registered page that is a T or derives from it. plain is not a
    // TTestPage, so derived wins over base.
    QCOMPARE(pages.PageByClass<TTestPage>(), derived);        // a derived class counts, first in order
    QCOMPARE(pages.PageByClass<TDerivedTestPage>(), derived);
    QCOMPARE(pages.PageByClass<TPage>(), plain);
    // Deleting a registered page removes it from the registry. The lookup then falls through to
    // base, and no TDerivedTestPage is left.
    delete derived;
    QCOMPARE(pages.PageByClass<TTestPage>(), base);
    QCOMPARE(pages.PageByClass<TDerivedTestPage>(), nullptr);
}

void TstPages::registryOwnsItsPages()
{
    TShellTestEnv env;
    auto pages = std::make_unique<TPages>();
    auto *group = new TfmTabbedPage;
    group->SetOwner(pages.get());
    // QPointer becomes null when its page is deleted, so the end of the test can check deletion
    // without touching freed memory.
    QList<QPointer<TPage>> all{group};
    for (const char *name : {"A", "B", "C"}) {
        auto *page = new TTestPage(QLatin1String(name));
        group->AddTab(page);
        page->SetOwner(pages.get());
        all.append(page);
    }
    // The group plus three pages gives 4 entries.
    QCOMPARE(pages->Count(), 4);

    // One page destroyed leaves the registry; moving a page to another registry too.
    delete all[2].data();
    // The order was group, A, B, C. Once B is gone, C moves up to index 2.
    QCOMPARE(pages->Count(), 3);
    QCOMPARE(pages->Items(2), all[3].data());
    TPages other;
    // Setting another owner takes the page out of the first registry: 2 entries remain there and 1
    // is in other.
    all[3]->SetOwner(&other);
    QCOMPARE(pages->Count(), 2);
    QCOMPARE(other.Count(), 1);
    // C goes back to the first registry so that destroying it below also covers C.
    all[3]->SetOwner(pages.get());

    // Destroying the registry deletes every page it holds, the group included, so every QPointer
    // ends null.
    pages.reset();
    for (const QPointer<TPage> &page : all)
        QVERIFY(page.isNull());
}

void TstPages::tabbedPageForwardsAndSwitchesInOrder()
{
    TShellTestEnv env;
    TfmTabbedPage group;
    auto *a = new TTestPage(QStringLiteral("A"));
    auto *b = new TTestPage(QStringLiteral("B"));
    group.AddTab(a);
    group.AddTab(b);
    QCOMPARE(group.PageControl()->tabText(1), QStringLiteral("B"));
    // PageLog records calls made on test pages. Adding a tab must leave it empty.
    QVERIFY(PageLog().isEmpty());   // adding tabs calls nothing

    group.UpdatePage();
    group.UpdateObject();
    // Switching tabs calls UpdateObject on the page being left, then UpdatePage on the page
    // arriving. Both switches together add four entries to the two explicit calls.
    group.PageControl()->setCurrentIndex(1);
    group.PageControl()->setCurrentIndex(0);
    QCOMPARE(PageLog(), (QStringList{"UpdatePage:A", "UpdateObject:A", "UpdateObject:A", "UpdatePage:B",
                                     "UpdateObject:B", "UpdatePage:A"}));

    // A group with no tabs forwards nothing, so the log stays at six entries.
    TfmTabbedPage empty;
    empty.UpdatePage();
    empty.UpdateObject();
    QCOMPARE(PageLog().size(), 6);
}

void TstPages::runOperation_data()
{
    QTest::addColumn<int>("resultCode");      // the emulator's answer to ReadTable
    QTest::addColumn<QString>("raise");       // a non-driver error raised after the call
    QTest::addColumn<QStringList>("errors");  // error boxes shown
    QTest::newRow("success") << 0 << QString() << QStringList();
    QTest::newRow("failing code is silent") << 80 << QString() << QStringList();
    QTest::newRow("other error is shown") << 0 << QStringLiteral("Bad field") << QStringList{"Bad field"};
}

void TstPages::runOperation()
{
    QFETCH(int, resultCode);
    QFETCH(QString, raise);
    QFETCH(QStringList, errors);
    TShellTestEnv env;
    TScriptedPrompter prompter;
    // The emulator answers the next ReadTable with resultCode.
    env.World->Device()->ScriptResults(Method::ReadTable, {resultCode});

    TTestPage page(QStringLiteral("A"));
    bool reachedEnd = false;
    // Body runs inside the operation that the Run click starts. Run must already be disabled while
    // it runs.
    page.Body = [&] {
        QVERIFY(!page.btnRun->isEnabled());
        // With code 80, Check stops the body before reachedEnd is set, and according to the row no
        // error box appears.
        TPage::Check(Driver().ReadTable());
        if (!raise.isEmpty())
            throw Exception(raise);
        reachedEnd = true;
    };
    QList<bool> changes;
    connect(&PageNotifier(), &TPageNotifier::OnChange, &page,
            [&](TPageNotifier *, bool value) { changes.append(value); });

    // The click runs the whole operation before returning. In every row, success or failure, the
    // buttons come back enabled and the notifications arrive as false then true.
    page.btnRun->click();
    QCOMPARE(changes, (QList<bool>{false, true}));
    QCOMPARE(reachedEnd, resultCode == 0 && raise.isEmpty());
    QVERIFY(page.btnRun->isEnabled());
    QCOMPARE(prompter.Messages(TPromptKind::Error), errors);
    QCOMPARE(Driver().ResultCode(), resultCode);
}

void TstPages::runOperationRefusesASecondOneWhileRunning()
{
    TShellTestEnv env;
    TScriptedPrompter prompter;
    TTestPage page(QStringLiteral("A"));
    int runs = 0;
    bool nested = true;
    // The body tries to start a second operation. That attempt is refused, so nested becomes false
    // and the inner lambda never runs, which leaves runs at 1.
    page.Body = [&] {
        ++runs;
        nested = page.RunOperation([&] { ++runs; });
    };
    QVERIFY(page.RunOperation(page.Body));
    QCOMPARE(runs, 1);
    QVERIFY(!nested);
    // The running flag is cleared once the outer operation ends.
    QVERIFY(!OperationRunning());
}

QTEST_MAIN(TstPages)
#include "tst_pages.moc"
