#pragma once
// The wizard page "Отчет о текущем состоянии расчетов".

#include "untParamPage.h"

class TfmCalculationStateReport : public TParamPage {
public:
    explicit TfmCalculationStateReport(QWidget *parent = nullptr) : TParamPage(QStringLiteral("Отчет о текущем состоянии расчетов"), parent) {}
};
