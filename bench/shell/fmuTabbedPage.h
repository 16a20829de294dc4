#pragma once
// A page group: a tab control with one test page on each tab.

#include "untPages.h"

class QTabWidget;

class TfmTabbedPage : public TPage {
    Q_OBJECT
public:
    explicit TfmTabbedPage(QWidget *parent = nullptr);

    // Puts Page on a new tab, filling it; the tab's text is the page's caption.
    void AddTab(TPage *page);

    QTabWidget *PageControl() const { return FPageControl; }
    int TabCount() const;
    // The page on the tab Index, or on the active tab; null for an empty tab.
    TPage *TabPage(int index) const;
    TPage *ActivePage() const;

    // Forward to the page on the active tab.
    void UpdatePage() override;
    void UpdateObject() override;

private:
    void TabChanged(int index);

    QTabWidget *FPageControl;
    int FTabIndex = -1;          // the tab shown before the current change
    bool FAddingTab = false;
};
