#pragma once
// The wizard page "Печать чека о фискализации".

#include "untParamPage.h"

class TfmFiscalizationInfo : public TParamPage {
public:
    explicit TfmFiscalizationInfo(QWidget *parent = nullptr) : TParamPage(QStringLiteral("Печать чека о фискализации"), parent) {}
};
