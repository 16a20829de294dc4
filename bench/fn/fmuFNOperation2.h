#pragma once
// "Чек коррекции (ФФД 1.05)": correction receipts in the older single-call
// form and in the FFD 1.05 form with all sums, optionally with the tags of
// the correction basis.

#include "untMemoLines.h"
#include "untPages.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

class TfmFNOperation2 : public TPage {
    Q_OBJECT
public:
    explicit TfmFNOperation2(QWidget *parent = nullptr);

    // The amount edits by property: Summ1 to Summ12, Summ17 to Summ20.
    QLineEdit *SummEdit(int summ) const;

    QCheckBox *chkAddTaxes;
    QComboBox *cbCorrectionType;
    QComboBox *cbCalculationSign;
    QComboBox *cbTaxSystem;
    QLineEdit *edtDocNumber;
    QDateEdit *dtpDate;
    QPlainTextEdit *Memo;

private:
    int CalculationSign() const;
    void CorrectionSequence();
    void ResultLines();
    void BasisTags();

    QList<QPair<int, QLineEdit *>> FSumms;
    TMemoLines FLines;
};
