#pragma once
// The wizard page "Проверка связи по Ethernet".

#include "untParamPage.h"

class TfmCheckEthernet : public TParamPage {
public:
    explicit TfmCheckEthernet(QWidget *parent = nullptr) : TParamPage(QStringLiteral("Проверка связи по Ethernet"), parent) {}
};
