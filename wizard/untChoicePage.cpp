/*
 * Shows a fixed-size list of choices centred on the page and reports which one is selected. Pages
 * fill it with SetChoices or AddChoice. They place further controls in ListPlaced, which runs
 * after every resize once the list has moved.
 */
#include "untChoicePage.h"

#include "untController.h"

#include <QListWidget>
#include <QResizeEvent>

namespace {
constexpr int ChoiceHeight = 30;
constexpr int ListWidth = 420;
constexpr int ListTop = 60;
constexpr int VisibleChoices = 6;
} // namespace

TChoicePage::TChoicePage(const QString &caption, QWidget *parent) : TParamPage(caption, parent)
{
    listBox = new QListWidget(this);
    listBox->setObjectName(QStringLiteral("listBox"));
    listBox->setFrameShape(QFrame::NoFrame);
    listBox->setUniformItemSizes(true);
    listBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font = listBox->font();
    font.setPixelSize(15);
    listBox->setFont(font);
    // Six rows of 30 pixels plus 2, 182 pixels high in all.
    listBox->setFixedSize(ListWidth, ChoiceHeight * VisibleChoices + 2);
    connect(listBox, &QListWidget::itemDoubleClicked, this, [] { Controller().Next(); });
}

void TChoicePage::SetChoices(const QStringList &choices)
{
    listBox->clear();
    for (const QString &choice : choices)
        AddChoice(choice);
}

void TChoicePage::AddChoice(const QString &choice)
{
    auto *item = new QListWidgetItem(choice, listBox);
    item->setSizeHint(QSize(ListWidth, ChoiceHeight));
}

void TChoicePage::SelectFirstChoice()
{
    if (listBox->count() > 0)
        listBox->setCurrentRow(0);
    listBox->setFocus();
}

int TChoicePage::ChoiceIndex() const
{
    const QListWidgetItem *item = listBox->currentItem();
    // A current item that is not selected, as after SetChoices, counts as none.
    return item && item->isSelected() ? listBox->row(item) : -1;
}

void TChoicePage::resizeEvent(QResizeEvent *event)
{
    TParamPage::resizeEvent(event);
    // On a 600-pixel-wide page the list lands at x 90.
    listBox->move((width() - listBox->width()) / 2, ListTop);
    ListPlaced();
}
