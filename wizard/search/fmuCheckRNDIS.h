#pragma once
// The wizard page "Проверка связи по RNDIS".

#include "untCheckLinkPage.h"

class TfmCheckRNDIS : public TCheckLinkPage {
public:
    explicit TfmCheckRNDIS(QWidget *parent = nullptr) : TCheckLinkPage(QStringLiteral("Проверка связи по RNDIS"), parent) {}
};
