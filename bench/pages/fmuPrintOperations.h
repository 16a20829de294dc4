#pragma once
// "Операции": feeding, continuing after the paper ran out, the test run,
// cutting and the control tape.

#include "untPages.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

class TfmPrintOperations : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintOperations(QWidget *parent = nullptr);

    QCheckBox *chbUseReceiptRibbon2;
    QCheckBox *chbUseJournalRibbon2;
    QCheckBox *chkUseSlipDocument;
    QSpinBox *seStringQuantity;
    QSpinBox *sePeriod;
    QComboBox *cbCutType;
    QComboBox *cbJrnOperationType;
    QPushButton *btnFeedDocument;
    QPushButton *btnContinuePrint;
    QPushButton *btnStartTechTest;
    QPushButton *btnStopTechTest;
    QPushButton *btnCutCheck;
    QPushButton *btnJournalOperation;
};
