#pragma once
// The wizard page "Проверка состояния".

#include "untParamPage.h"

class TFmCheckStatusBeforeCloseFN : public TParamPage {
public:
    explicit TFmCheckStatusBeforeCloseFN(QWidget *parent = nullptr) : TParamPage(QStringLiteral("Проверка состояния"), parent) {}
};
