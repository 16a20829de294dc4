#pragma once
// The wizard page "Параметры подключения по TCP".

#include "untParamPage.h"

class TfmTCPParams : public TParamPage {
public:
    explicit TfmTCPParams(QWidget *parent = nullptr) : TParamPage(QStringLiteral("Параметры подключения по TCP"), parent) {}
};
