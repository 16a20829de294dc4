#pragma once
// The wizard page "Выберите тип подключения к ККТ".

#include "untParamPage.h"

class TfmSelectPortType : public TParamPage {
public:
    explicit TfmSelectPortType(QWidget *parent = nullptr) : TParamPage(QStringLiteral("Выберите тип подключения к ККТ"), parent) {}
};
