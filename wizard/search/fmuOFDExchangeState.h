#pragma once
// The wizard page "Проверка отправки данных в ОФД".

#include "untParamPage.h"

class QLabel;
class QPushButton;

class TfmOFDExchangeState : public TParamPage {
public:
    explicit TfmOFDExchangeState(QWidget *parent = nullptr);

    void PageShown() override;
    void Next() override;

private:
    void UpdateState();
    // The page was reached from a link check that did not succeed.
    bool LinkCheckFailed() const;

    QLabel *lblInfo = nullptr;
    QPushButton *btnRefresh = nullptr;
};
