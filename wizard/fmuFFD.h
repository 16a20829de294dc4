#pragma once
// The wizard page "Версия ФФД".

#include "untParamPage.h"

class TfmFFD : public TParamPage {
public:
    explicit TfmFFD(QWidget *parent = nullptr) : TParamPage(QStringLiteral("Версия ФФД"), parent) {}
};
