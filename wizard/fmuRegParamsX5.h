#pragma once
// The wizard page "Параметры регистрации (X5)".

#include "untParamPage.h"

class TfmRegParamsX5 : public TParamPage {
public:
    explicit TfmRegParamsX5(QWidget *parent = nullptr) : TParamPage(QStringLiteral("Параметры регистрации (X5)"), parent) {}
};
