#pragma once
// The wizard page "Закрытие архива ФН".

#include "untParamPage.h"

class TfmCloseFN : public TParamPage {
public:
    explicit TfmCloseFN(QWidget *parent = nullptr) : TParamPage(QStringLiteral("Закрытие архива ФН"), parent) {}
};
