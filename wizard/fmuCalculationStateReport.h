#pragma once
// The wizard page "Отчет о текущем состоянии расчетов": prints the report on
// the state of settlements.

#include "untParamPage.h"

class TfmCalculationStateReport : public TParamPage {
public:
    explicit TfmCalculationStateReport(QWidget *parent = nullptr);

    void Next() override;
};
