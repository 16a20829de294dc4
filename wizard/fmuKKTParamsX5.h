#pragma once
// The wizard page "Сохранить параметры ФР (X5)".

#include "untParamPage.h"

class TfmKKTParamsX5 : public TParamPage {
public:
    explicit TfmKKTParamsX5(QWidget *parent = nullptr) : TParamPage(QStringLiteral("Сохранить параметры ФР (X5)"), parent) {}
};
