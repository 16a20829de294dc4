#pragma once
// The wizard page "Проверка связи по Ethernet".

#include "untCheckLinkPage.h"

class TfmCheckEthernet : public TCheckLinkPage {
public:
    explicit TfmCheckEthernet(QWidget *parent = nullptr) : TCheckLinkPage(QStringLiteral("Проверка связи по Ethernet"), parent) {}
};
