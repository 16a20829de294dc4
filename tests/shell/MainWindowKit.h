#pragma once
// Page tests drive the real main window: created on first use and shown, a
// page brought into view by its class, the result panel read back.

#include "fmuMain.h"
#include "fmuTabbedPage.h"

#include <QLineEdit>
#include <QTabWidget>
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
