#pragma once
// The wizard page "Закрытие архива ФН".

#include "untParamPage.h"

class TfmBeforeCloseFN : public TParamPage {
public:
    explicit TfmBeforeCloseFN(QWidget *parent = nullptr) : TParamPage(QStringLiteral("Закрытие архива ФН"), parent) {}
};
