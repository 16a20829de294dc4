#pragma once
// The wizard page "Настройки места установки ККТ".

#include "untParamPage.h"

class TfmUserParams : public TParamPage {
public:
    explicit TfmUserParams(QWidget *parent = nullptr) : TParamPage(QStringLiteral("Настройки места установки ККТ"), parent) {}
};
