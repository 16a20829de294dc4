#pragma once
// The wizard page "Проверка связи по RNDIS".

#include "untParamPage.h"

class TfmCheckRNDIS : public TParamPage {
public:
    explicit TfmCheckRNDIS(QWidget *parent = nullptr) : TParamPage(QStringLiteral("Проверка связи по RNDIS"), parent) {}
};
