#pragma once
// "Контрольная лента": the documents of one shift from the driver's receipt
// database, printed one after another as a control tape or listed with their
// totals.

#include "untPageWait.h"
#include "untReceiptDB.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfmDBSession : public TLoopPage {
    Q_OBJECT
public:
    explicit TfmDBSession(QWidget *parent = nullptr);

    TDBSearchKeys Keys;
    QLineEdit *edtSessionNumber;
    QPlainTextEdit *Memo;
    QPushButton *btnDBPrintKL;
    QPushButton *btn1;
    QPushButton *btnStopPrintKL;

private:
    void btnDBPrintKLClick();
    void btn1Click();
    // Sets the search keys of the shift typed and starts the query.
    void QueryShift();
    // The walk's end: -41 ends it normally and is cleared.
    void EndWalk(int result);
};
