#pragma once
// The wizard page "Введите ИНН и РНМ ККТ".

#include "untParamPage.h"

class TfmINN : public TParamPage {
public:
    explicit TfmINN(QWidget *parent = nullptr) : TParamPage(QStringLiteral("Введите ИНН и РНМ ККТ"), parent) {}
};
