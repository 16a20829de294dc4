#pragma once
// "БД чеков": one fiscal document of the driver's receipt database, found by
// its number, shown or printed.

#include "untPages.h"
#include "untReceiptDB.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfmDB : public TPage {
    Q_OBJECT
public:
    explicit TfmDB(QWidget *parent = nullptr);

    TDBSearchKeys Keys;
    QLineEdit *edtDocumentNumber;
    QLineEdit *edtFiscalSign;
    QLineEdit *edtDateTime;
    QLineEdit *edtSessionNumber;
    QLineEdit *edtSumm;
    QPlainTextEdit *Memo;
    QPushButton *btnDBFindDocument;
    QPushButton *btnDBFindDocumentDBPrintDocument;

private:
    void btnDBFindDocumentClick();
    void btnDBFindDocumentDBPrintDocumentClick();
    void ClearResults();
    // Empties the results, then sets the search keys of the number typed.
    void SetSearchKeys();
};
