#pragma once
// Page tests drive the real main window: created on first use and shown, a
// page brought into view by its class, the result panel read back.

#include "DriverClock.h"
#include "ScriptedPrompter.h"
#include "ShellTestKit.h"
#include "fmuMain.h"
#include "fmuTabbedPage.h"

#include <QLineEdit>
#include <QPushButton>
#include <QDateTime>
#include <QTabWidget>
#include <QTest>
#include <memory>

inline TfmMain &ShownMain(std::unique_ptr<TfmMain> &main)
{
    if (!main) {
        main = std::make_unique<TfmMain>();
        main->show();
    }
    return *main;
}

// The page of the class, brought into view (its group shown, its tab active).
template <typename T> T *ShowPageOf(TfmMain &main)
{
    T *page = main.Pages().template PageByClass<T>();
    for (TfmTabbedPage *group : main.GroupPages()) {
        if (!group->isAncestorOf(page))
            continue;
        main.ShowPage(group);
        auto *tabs = group->findChild<QTabWidget *>();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i) == page || tabs->widget(i)->isAncestorOf(page))
                main.SetTab(i);
    }
    return page;
}

inline QString ResultText(TfmMain &main)
{
    return main.findChild<QLineEdit *>(QStringLiteral("edtResult"))->text();
}

// What a page test holds for each test function: its own settings and
// emulator, a scripted prompter, the driver's clock fixed, and the main window
// made on first use. EndSession fails the test on a prompt nobody expected.
class TMainWindowTest {
protected:
    void StartSession(const QDateTime &now)
    {
        FEnv = std::make_unique<TShellTestEnv>();
        FPrompter = std::make_unique<TScriptedPrompter>();
        SetDriverClock([now] { return now; });
    }

    void EndSession()
    {
        FMain.reset();
        const QStringList unexpected = FPrompter ? FPrompter->Unexpected() : QStringList();
        FPrompter.reset();
        FEnv.reset();
        SetDriverClock({});
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));
    }

    TfmMain &Main() { return ShownMain(FMain); }
    TEmuDevice &Device() { return *FEnv->World->Device(); }
    template <typename T> T *Page() { return ShowPageOf<T>(Main()); }
    QString Result() { return ResultText(Main()); }
    void Click(QWidget *page, const char *button)
    {
        auto *b = page->findChild<QPushButton *>(QLatin1String(button));
        QVERIFY2(b, button);
        QTest::mouseClick(b, Qt::LeftButton);
    }

    std::unique_ptr<TShellTestEnv> FEnv;
    std::unique_ptr<TScriptedPrompter> FPrompter;
    std::unique_ptr<TfmMain> FMain;
};
