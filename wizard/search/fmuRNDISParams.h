#pragma once
// The wizard page "Настройки подключения RNDIS".

#include "untNetParamsPage.h"

class TfmRNDISParams : public TNetParamsPage {
public:
    explicit TfmRNDISParams(QWidget *parent = nullptr);

    void PageShown() override;
    void Next() override;
};
