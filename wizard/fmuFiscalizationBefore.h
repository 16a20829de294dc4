#pragma once
// The wizard page "Регистрация ККТ": the parameters about to be registered,
// and the registration itself on "Далее >".

#include "slip.h"
#include "untParamPage.h"

class QLabel;
class QPlainTextEdit;

class TfmFiscalizationBefore : public TParamPage {
public:
    explicit TfmFiscalizationBefore(QWidget *parent = nullptr);

    void PageShown() override;
    void Next() override;

private:
    QLabel *lblInfo = nullptr;
    QPlainTextEdit *mmReport = nullptr;
    TSlip FSlip;
};
