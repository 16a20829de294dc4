#pragma once
// The wizard page "Проверка состояния".

#include "untParamPage.h"

class TFmCheckStatusBeforeRegistration : public TParamPage {
public:
    explicit TFmCheckStatusBeforeRegistration(QWidget *parent = nullptr) : TParamPage(QStringLiteral("Проверка состояния"), parent) {}
};
