#pragma once
// The wizard page "Проверка состояния".

#include "untParamPage.h"

class TFmCheckStatusBeforeReRegistration : public TParamPage {
public:
    explicit TFmCheckStatusBeforeReRegistration(QWidget *parent = nullptr) : TParamPage(QStringLiteral("Проверка состояния"), parent) {}
};
