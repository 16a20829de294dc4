#pragma once
// The wizard page "Тип налогообложения и режим работы ККТ".

#include "untParamPage.h"

class TfmWorkMode : public TParamPage {
public:
    explicit TfmWorkMode(QWidget *parent = nullptr) : TParamPage(QStringLiteral("Тип налогообложения и режим работы ККТ"), parent) {}
};
