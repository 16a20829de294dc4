#pragma once
// The wizard page "Печать чека о фискализации": the registration read back
// from the fiscal storage, printed on the receipt printer or saved as text.

#include "slip.h"
#include "untParamPage.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

// Characters per line of the device's font 1; 40 when the device gives no
// usable width.
int PrinterLineWidth();

class TfmFiscalizationInfo : public TParamPage {
public:
    explicit TfmFiscalizationInfo(QWidget *parent = nullptr);

    void PageShown() override;
    void Next() override;

    void btnPrintClick();
    void btnSaveClick();
    // "Сохранить в формате X5...": the report as an X5 file.
    void btnSaveX5Click();

private:
    void ReadResult();

    QLabel *lbl1 = nullptr;
    QPlainTextEdit *mmReport = nullptr;
    QPushButton *btnSaveX5 = nullptr;
    TSlip FSlip;
};
