/*
 * Holds a group's test pages, one page on each tab of a tab control. The pages are made on demand
 * by a builder that runs once. It runs when the group is shown or asked for its tabs, and it may
 * call AddTab. When the tab changes, the page left writes its values and the page shown reads
 * them. UpdatePage and UpdateObject reach only the active tab's page.
 */
#include "fmuTabbedPage.h"
#include "Prompter.h"

#include <QTabWidget>
#include <QVBoxLayout>

TfmTabbedPage::TfmTabbedPage(QWidget *parent) : TPage(parent), FPageControl(new QTabWidget(this))
{
    setWindowTitle(QStringLiteral("TabbedPage"));
    FPageControl->setObjectName(QStringLiteral("PageControl"));
    FPageControl->setUsesScrollButtons(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FPageControl);
    connect(FPageControl, &QTabWidget::currentChanged, this, &TfmTabbedPage::TabChanged);
}

void TfmTabbedPage::AddTab(TPage *page)
{
    // The tab sheet is unnamed, as the sheets made at run time are.
    auto *sheet = new QWidget;
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    page->setParent(sheet);
    page->setWindowFlags(Qt::Widget);
    layout->addWidget(page);
    // The flag stops TabChanged from updating pages while a tab is added. The first tab added
    // becomes current and raises currentChanged.
    FAddingTab = true;
    FPageControl->addTab(sheet, page->windowTitle());
    FAddingTab = false;
    // The current index is taken again after adding, so the next real change knows which tab was
    // left.
    FTabIndex = FPageControl->currentIndex();
    page->setVisible(true);
}

void TfmTabbedPage::SetBuilder(std::function<void(TfmTabbedPage *)> builder)
{
    FBuilder = std::move(builder);
}

void TfmTabbedPage::EnsureBuilt() const
{
    if (!FBuilder)
        return;
    // Cleared first: the pages being made may ask for their tabs.
    const auto builder = std::exchange(const_cast<TfmTabbedPage *>(this)->FBuilder, nullptr);
    // The builder is already null while it runs, so TabCount or TabPage called from the pages it
    // makes see Built() as true and do not run it again.
    builder(const_cast<TfmTabbedPage *>(this));
}

void TfmTabbedPage::showEvent(QShowEvent *event)
{
    EnsureBuilt();
    TPage::showEvent(event);
}

int TfmTabbedPage::TabCount() const
{
    EnsureBuilt();
    return FPageControl->count();
}

TPage *TfmTabbedPage::TabPage(int index) const
{
    EnsureBuilt();
    QWidget *sheet = FPageControl->widget(index);
    if (!sheet)
        return nullptr;
    // The first widget child of a sheet is the page placed by AddTab. The sheet's layout is an
    // object but not a widget, so the loop skips it.
    for (QObject *child : sheet->children())
        if (auto *w = qobject_cast<QWidget *>(child))
            return qobject_cast<TPage *>(w);
    return nullptr;
}

TPage *TfmTabbedPage::ActivePage() const
{
    return TabPage(FPageControl->currentIndex());
}

void TfmTabbedPage::UpdatePage()
{
    if (TPage *page = ActivePage())
        page->UpdatePage();
}

void TfmTabbedPage::UpdateObject()
{
    if (TPage *page = ActivePage())
        page->UpdateObject();
}

void TfmTabbedPage::TabChanged(int index)
{
    const int previous = FTabIndex;
    FTabIndex = index;
    if (FAddingTab)
        return;
    // The change is always allowed; the page left writes its values first.
    if (TPage *left = TabPage(previous))
        Guarded([left] { left->UpdateObject(); }, this);
    // Each call is guarded, so an error in one page still lets the other page update.
    if (TPage *shown = TabPage(index))
        Guarded([shown] { shown->UpdatePage(); }, this);
}
