#pragma once
// The wizard page "Версия ФФД": the fiscal data format the device registers in.

#include "untDataPage.h"

class QComboBox;

class TfmFFD : public TDataPage {
public:
    explicit TfmFFD(QWidget *parent = nullptr);

    void PageShown() override;
    void Next() override;

private:
    QComboBox *cbbFFD = nullptr;
};
