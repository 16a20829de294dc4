/*
 * Wraps a QButtonGroup of radio buttons whose IDs are their item indexes, so checkedId is the
 * selected index and -1 means none.
 */
#include "RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(QWidget *parent)
    : QGroupBox(parent), FButtons(new QButtonGroup(this)), FLayout(new QVBoxLayout(this))
{
    FButtons->setExclusive(true);
    // Only the checked side of a toggle is reported, so one change emits one signal.
    connect(FButtons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            emit ItemIndexChanged(id);
    });
}

TRadioGroup::TRadioGroup(const QString &title, const QStringList &items, QWidget *parent)
    : TRadioGroup(parent)
{
    setTitle(title);
    SetItems(items);
}

void TRadioGroup::SetItems(const QStringList &items)
{
    // The old buttons are removed and deleted before the new ones get IDs 0 to n-1, which Items
    // relies on.
    const auto old = FButtons->buttons();
    for (QAbstractButton *b : old) {
        FButtons->removeButton(b);
        delete b;
    }
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], this);
        FButtons->addButton(b, i);
        FLayout->addWidget(b);
    }
}

QStringList TRadioGroup::Items() const
{
    QStringList items;
    for (int i = 0; i < Count(); ++i)
        items.append(FButtons->button(i)->text());
    return items;
}

int TRadioGroup::Count() const
{
    return int(FButtons->buttons().size());
}

int TRadioGroup::ItemIndex() const
{
    return FButtons->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    // With 3 items, 7 becomes 2 and -5 becomes -1; with no items, any index becomes -1.
    index = qBound(-1, index, Count() - 1);
    if (index == ItemIndex())
        return;
    if (index < 0) {
        // An exclusive group will not uncheck its checked button, so exclusivity is lifted for the
        // uncheck; -1 is emitted by hand because the unchecked side of a toggle is not reported.
        FButtons->setExclusive(false);
        FButtons->checkedButton()->setChecked(false);
        FButtons->setExclusive(true);
        emit ItemIndexChanged(-1);
    } else {
        FButtons->button(index)->setChecked(true);
    }
}
