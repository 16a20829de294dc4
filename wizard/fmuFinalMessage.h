#pragma once
// The wizard page "Завершение": every step is done; "Далее >" leads back to
// the connection page.

#include "untParamPage.h"

class TfmFinalMessage : public TParamPage {
public:
    explicit TfmFinalMessage(QWidget *parent = nullptr);

    void Next() override;
};
