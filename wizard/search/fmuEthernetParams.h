#pragma once
// The wizard page "Параметры Ethernet".

#include "untParamPage.h"

class TfmEthernetParams : public TParamPage {
public:
    explicit TfmEthernetParams(QWidget *parent = nullptr) : TParamPage(QStringLiteral("Параметры Ethernet"), parent) {}
};
