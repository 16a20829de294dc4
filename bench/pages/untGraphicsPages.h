#pragma once
// The graphics printing pages of TravonTst, and what they share: the five
// print flag check boxes and the question after a failed loading step.

#include <QString>

class QCheckBox;
class QWidget;
class TTextForm;

void RegisterGraphicsPages();

// "Чековая лента", "Контрольная лента", "ПД" (on), "Слип-чек", "Отложенная
// печать" (off), each a wide row of the form.
struct TGraphicsPrintFlags {
    QCheckBox *chbUseReceiptRibbon = nullptr;
    QCheckBox *chbUseJournalRibbon = nullptr;
    QCheckBox *chbUseSlipDocument = nullptr;
    QCheckBox *chkUseSlipCheck = nullptr;
    QCheckBox *chbDelayedPrint = nullptr;

    void Create(TTextForm &form);
    // UseReceiptRibbon, UseJournalRibbon, UseSlipDocument, DelayedPrint,
    // UseSlipCheck from the boxes.
    void Apply() const;
};

// After a failed step: "Error %d: %s\n\rContinue?" of the driver's result,
// Yes or No; true to go on.
bool ContinueExecution(QWidget *parent);
