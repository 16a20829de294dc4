#pragma once
// A page group: a tab control with one test page on each tab.

#include "untPages.h"

#include <functional>

class QTabWidget;

class TfmTabbedPage : public TPage {
    Q_OBJECT
public:
    explicit TfmTabbedPage(QWidget *parent = nullptr);

    // Puts Page on a new tab, filling it; the tab's text is the page's caption.
    void AddTab(TPage *page);

    // The group's pages are made when it is first needed: when it is shown or
    // asked for its tabs. Builder makes them (with AddTab); it runs once.
    void SetBuilder(std::function<void(TfmTabbedPage *)> builder);
    void EnsureBuilt() const;
    bool Built() const { return !FBuilder; }

    QTabWidget *PageControl() const
    {
        EnsureBuilt();
        return FPageControl;
    }
    int TabCount() const;
    // The page on the tab Index, or on the active tab; null for an empty tab.
    TPage *TabPage(int index) const;
    TPage *ActivePage() const;

    // Forward to the page on the active tab.
    void UpdatePage() override;
    void UpdateObject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void TabChanged(int index);

    std::function<void(TfmTabbedPage *)> FBuilder;
    QTabWidget *FPageControl;
    int FTabIndex = -1;          // the tab shown before the current change
    bool FAddingTab = false;
};
