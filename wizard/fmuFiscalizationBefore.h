#pragma once
// The wizard page "Регистрация ККТ".

#include "untParamPage.h"

class TfmFiscalizationBefore : public TParamPage {
public:
    explicit TfmFiscalizationBefore(QWidget *parent = nullptr) : TParamPage(QStringLiteral("Регистрация ККТ"), parent) {}
};
