#pragma once
// A framed group of radio buttons that acts as one control with a selected
// index, like the radio groups of the pages.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QVBoxLayout;

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget *parent = nullptr);
    TRadioGroup(const QString &title, const QStringList &items, QWidget *parent = nullptr);

    void SetItems(const QStringList &items);
    QStringList Items() const;
    int Count() const;

    // The selected item, -1 for none. An index beyond the items is clamped.
    int ItemIndex() const;
    void SetItemIndex(int index);

signals:
    void ItemIndexChanged(int index);

private:
    QButtonGroup *FButtons;
    QVBoxLayout *FLayout;
};
