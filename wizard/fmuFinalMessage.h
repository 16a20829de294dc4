#pragma once
// The wizard page "Завершение".

#include "untParamPage.h"

class TfmFinalMessage : public TParamPage {
public:
    explicit TfmFinalMessage(QWidget *parent = nullptr) : TParamPage(QStringLiteral("Завершение"), parent) {}
};
