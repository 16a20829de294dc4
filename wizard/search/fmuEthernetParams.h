#pragma once
// The wizard page "Параметры Ethernet".

#include "untNetParamsPage.h"

class TfmEthernetParams : public TNetParamsPage {
public:
    explicit TfmEthernetParams(QWidget *parent = nullptr);

    void PageShown() override;
    void Next() override;
};
