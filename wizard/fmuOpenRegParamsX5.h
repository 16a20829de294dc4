#pragma once
// The wizard page "Открыть файл с парметрами (X5)": the registration
// parameters read from the customer's file.

#include "untDataPage.h"

class TfmOpenRegParamsX5 : public TDataPage {
public:
    explicit TfmOpenRegParamsX5(QWidget *parent = nullptr);

    void Next() override;
};
