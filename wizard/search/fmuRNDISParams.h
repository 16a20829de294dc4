#pragma once
// The wizard page "Настройки подключения RNDIS".

#include "untParamPage.h"

class TfmRNDISParams : public TParamPage {
public:
    explicit TfmRNDISParams(QWidget *parent = nullptr) : TParamPage(QStringLiteral("Настройки подключения RNDIS"), parent) {}
};
