#pragma once
// The wizard page "Выберите тип подключения к ОФД".

#include "untParamPage.h"

class TfmSelectNetType : public TParamPage {
public:
    explicit TfmSelectNetType(QWidget *parent = nullptr) : TParamPage(QStringLiteral("Выберите тип подключения к ОФД"), parent) {}
};
