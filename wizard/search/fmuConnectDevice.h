#pragma once
// The first page: the user connects the device; the wizard creates its
// driver control.

#include "untParamPage.h"

class QLabel;

class TfmConnectDevice : public TParamPage {
public:
    explicit TfmConnectDevice(QWidget *parent = nullptr);

    void PageShown() override;
    void Next() override;

private:
    QLabel *lbl1 = nullptr;
    QLabel *lblInfo = nullptr;
};
