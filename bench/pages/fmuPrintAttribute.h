#pragma once
// "Реквизиты": one attribute, or every attribute number in turn.

#include "untPages.h"

class QPlainTextEdit;
class QPushButton;
class QSpinBox;

class TfmPrintAttribute : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintAttribute(QWidget *parent = nullptr);

    QSpinBox *seAttributeNumber;
    QPlainTextEdit *memAttribute;
    QPushButton *btnPrintAttribute;
    QPushButton *btnPrintAttributes;
};
