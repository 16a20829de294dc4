#pragma once
// The wizard page "Настройки ОФД".

#include "untParamPage.h"

class TfmOFDParams : public TParamPage {
public:
    explicit TfmOFDParams(QWidget *parent = nullptr) : TParamPage(QStringLiteral("Настройки ОФД"), parent) {}
};
