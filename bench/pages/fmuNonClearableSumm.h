#pragma once
// "Необнуляемые суммы": the non-resettable totals of the fiscal storage, by
// receipt type and, extended, by payment type.

#include "untMemoLines.h"
#include "untPages.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;

class TfmNonClearableSumm : public TPage {
    Q_OBJECT
public:
    explicit TfmNonClearableSumm(QWidget *parent = nullptr);

    QComboBox *cbCheckType;
    QPlainTextEdit *Memo;
    QPushButton *btnFNGetNonClearableSumm;
    QPushButton *btnFNGetNonClearableSummEx;
    QPushButton *btnReadAllNonClearableSumm;

private:
    void btnFNGetNonClearableSummClick();
    void btnFNGetNonClearableSummExClick();
    void btnReadAllNonClearableSummClick();
    // The extended totals of receipt type T (1..5).
    void ReadNonClearableSummEx(int checkType);

    TMemoLines FLines;
};
