#pragma once
// The bit set pages of table 17: "Печать реквизитов" (field 12, which
// receipt attributes are printed) and "Минимизация ЭФ" (field 28, which tags
// the device leaves out of the electronic form). Each check box carries its
// bit number in its tag.

#include "untPages.h"

#include <QList>
#include <QPair>

class QCheckBox;
class QLineEdit;
class QPushButton;

class TfmBitSetPage : public TPage {
    Q_OBJECT
public:
    // The value of the checked boxes, and the bits of the last value read
    // that have no box (kept so that writing does not lose them).
    quint32 GetValue() const;
    // Shows a value and sets the boxes from it without running their handler.
    void SetValue(quint32 value);

    QLineEdit *edtValue;
    QPushButton *btnRead;
    QPushButton *btnWrite;

protected:
    using TBits = QList<QPair<int, const char *>>;
    TfmBitSetPage(QWidget *parent, const char *name, const char *title, int field, const char *valueLabel,
                  const TBits &bits);

private:
    QList<QCheckBox *> Boxes() const;
    void CheckBoxClick();

    int FField;
    quint32 FOtherBits = 0;
};

class TfmPrintCheckAttributeParams : public TfmBitSetPage {
    Q_OBJECT
public:
    explicit TfmPrintCheckAttributeParams(QWidget *parent = nullptr);
};

class TfmMinimizeEF : public TfmBitSetPage {
    Q_OBJECT
public:
    explicit TfmMinimizeEF(QWidget *parent = nullptr);
};
