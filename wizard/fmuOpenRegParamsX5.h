#pragma once
// The wizard page "Открыть файл с парметрами (X5)".

#include "untParamPage.h"

class TfmOpenRegParamsX5 : public TParamPage {
public:
    explicit TfmOpenRegParamsX5(QWidget *parent = nullptr) : TParamPage(QStringLiteral("Открыть файл с парметрами (X5)"), parent) {}
};
