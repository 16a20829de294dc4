#pragma once
// The wizard page "Проверка отправки данных в ОФД".

#include "untParamPage.h"

class TfmOFDExchangeState : public TParamPage {
public:
    explicit TfmOFDExchangeState(QWidget *parent = nullptr) : TParamPage(QStringLiteral("Проверка отправки данных в ОФД"), parent) {}
};
