// The "Лента" view in the main window: the menu "Вид" that opens it, the paper
// growing as pages print and following its end, saving it as PNG, clearing
// it, its place kept in the settings, and a worker printing while it polls.

#include "DriverClock.h"
#include "EmuPaperRender.h"
#include "MainWindowKit.h"
#include "PaperTestSupport.h"
#include "ScriptedPrompter.h"
#include "ShellTestKit.h"
#include "fmuMain.h"
#include "fmuPaper.h"
#include "fmuReports.h"
#include "untDevicePages.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <atomic>
#include <thread>

namespace {

const QDateTime kNow(QDate(2026, 3, 2), QTime(10, 15));

QAction *MenuAction(QWidget &window, const QString &title)
{
    for (QAction *action : window.findChild<QMenuBar *>()->actions())
        if (action->text() == title)
            return action;
    return nullptr;
}

} // namespace

class TstPaperView : public QObject, private TMainWindowTest {
    Q_OBJECT

    TfmPaper *FView = nullptr;

    // The view docked in the main window, as TravonTst's entry does it.
    TfmPaper &View()
    {
        if (!FView) {
            FView = new TfmPaper(FEnv->World, &Main());
            Main().AddViewDock(FView);
        }
        return *FView;
    }
    QScrollBar *Bar() { return View().findChild<QScrollArea *>(QStringLiteral("sbPaper"))->verticalScrollBar(); }
    void PrintXReport()
    {
        Click(Page<TfmReports>(), "btnPrintReportWithoutCleaning");
        View().Poll();
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase() { RegisterDevicePages(); }
    void init()
    {
        StartSession(kNow);
        FView = nullptr;
    }
    void cleanup()
    {
        FView = nullptr;
        EndSession();
    }

    // "Вид" comes with the first view; "Лента" opens and closes it, and
    // closing only stops the polling. The view comes back where it was.
    void viewMenuOpensTheDock()
    {
        QVERIFY(!MenuAction(Main(), QStringLiteral("Вид")));
        View();
        QAction *menu = MenuAction(Main(), QStringLiteral("Вид"));
        QVERIFY(menu);
        const QList<QAction *> items = menu->menu()->actions();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0]->text(), QStringLiteral("Лента"));
        QCOMPARE(items[0]->objectName(), QStringLiteral("miPaper"));
        QVERIFY(items[0]->isCheckable());
        QVERIFY(!items[0]->isChecked());
        QVERIFY(!View().isVisible());
        // The menus keep their order: "Вид" before "Справка".
        const QList<QAction *> menus = Main().findChild<QMenuBar *>()->actions();
        QCOMPARE(menus.indexOf(menu) + 1, menus.indexOf(MenuAction(Main(), QStringLiteral("Справка"))));

        items[0]->trigger();
        QVERIFY(View().isVisible());
        QVERIFY(View().Polling());
        items[0]->trigger();
        QVERIFY(!View().isVisible());
        QVERIFY(!View().Polling());

        // Shown when the window closed: shown at the next start.
        items[0]->trigger();
        FMain.reset();
        FView = nullptr;
        QVERIFY(View().isVisible());
        QVERIFY(MenuAction(Main(), QStringLiteral("Вид"))->menu()->actions()[0]->isChecked());
    }

    // Pressing "Снять отчёт без гашения": the paper grows and shows its end;
    // scrolled up, it stays; saved, the PNG is the tape's picture; cleared,
    // it is empty.
    void paperGrowsSavesAndClears()
    {
        Main().resize(900, 500);
        View().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Main()));
        PrintXReport();
        const int first = View().Picture().height();
        QVERIFY(first > 0);
        // The window keeps at least the size of its largest page: print until
        // the paper no longer fits the view.
        int reports = 1;
        while (Bar()->maximum() == 0 && reports < 30) {
            PrintXReport();
            ++reports;
            QCOMPARE(View().Picture().height(), reports * first);
        }
        QVERIFY(Bar()->maximum() > 0);
        QCOMPARE(Bar()->value(), Bar()->maximum());

        Bar()->setValue(0);
        PrintXReport();
        QCOMPARE(View().Picture().height(), (reports + 1) * first);
        QCOMPARE(Bar()->value(), 0);

        const QList<TEmuPaperItem> items = Device().PaperItems();
        const QImage expected = EmuRenderPaper(items, 576);
        QCOMPARE(DifferingPixels(View().Picture(), expected), 0);
        const QString path = FEnv->Dir.filePath(QStringLiteral("tape.png"));
        FPrompter->AnswerFile(path);
        Click(&View(), "btnSave");
        QCOMPARE(DifferingPixels(QImage(path), expected), 0);

        // A folder that does not exist: a message and no file.
        const QString bad = FEnv->Dir.filePath(QStringLiteral("missing/tape.png"));
        FPrompter->AnswerFile(bad);
        Click(&View(), "btnSave");
        QCOMPARE(FPrompter->Messages(TPromptKind::Error).size(), 1);
        QVERIFY(FPrompter->Messages(TPromptKind::Error)[0].contains(bad));
        QVERIFY(!QFile::exists(bad));
        QCOMPARE(QDir(FEnv->Dir.path()).entryList({QStringLiteral("*.png*")}, QDir::Files),
                 QStringList{QStringLiteral("tape.png")});

        // Clearing asks first, Cancel by default.
        FPrompter->Answer(TPromptButton::No);
        Click(&View(), "btnClear");
        QCOMPARE(Device().PaperItems().size(), items.size());
        QCOMPARE(FPrompter->Records().last().defaultButton, std::optional(TPromptButton::No));
        FPrompter->Answer(TPromptButton::Yes);
        Click(&View(), "btnClear");
        QVERIFY(Device().PaperItems().isEmpty());
        QVERIFY(View().Picture().isNull());
        PrintXReport();
        QCOMPARE(View().Picture().height(), first);
    }

    // A call that reaches another device brings its paper into view.
    void followsTheDeviceReachedLast()
    {
        View().show();
        const auto second = FEnv->World->AddDevice({5, 6}, {QStringLiteral("127.0.0.1"), 7790}, TEmuModel::CashCore);
        TZentor ecr(CreateEmuBackend(FEnv->World));
        ecr.setComNumber(5);
        ecr.setStringForPrinting(QStringLiteral("второе"));
        QCOMPARE(ecr.PrintString(), 0);
        View().Poll();
        QCOMPARE(View().ShownDevice(), second);
        QCOMPARE(View().Picture().width(), 384);
        QCOMPARE(View().findChild<QComboBox *>(QStringLiteral("cbDevice"))->currentIndex(), 1);
    }

    // A worker prints while the view polls on its timer; clearing in between
    // keeps what comes later. Clean under the thread sanitizer.
    void workerPrintsWhileTheViewPolls()
    {
        View().show();
        constexpr int kLines = 300;
        std::atomic<bool> cleared{false};
        std::thread worker([this, &cleared] {
            TZentor ecr(CreateEmuBackend(FEnv->World));
            for (int i = 0; i < kLines; ++i) {
                while (i == kLines / 2 && !cleared)
                    std::this_thread::yield();
                ecr.setStringForPrinting(QString::number(i));
                ecr.PrintString();
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(View().Picture().height() > 0, 5000);
        FPrompter->Answer(TPromptButton::Yes);
        Click(&View(), "btnClear");
        cleared = true;
        QTRY_COMPARE_WITH_TIMEOUT(Device().Paper().size(), kLines / 2, 10000);
        worker.join();
        QTRY_COMPARE_WITH_TIMEOUT(View().Picture().height(), kLines / 2 * 24, 5000);
        QCOMPARE(DifferingPixels(View().Picture(), EmuRenderPaper(Device().PaperItems(), 576)), 0);
    }
};

QTEST_MAIN(TstPaperView)
#include "tst_paperview.moc"
