#pragma once
// The kinds of work the wizard offers once a device is connected.

#include "untChoicePage.h"

class QLabel;

class TfmSelectWorkType : public TChoicePage {
public:
    explicit TfmSelectWorkType(QWidget *parent = nullptr);

    void PageShown() override;
    void Next() override;

protected:
    void ListPlaced() override;

private:
    QLabel *lblDevice = nullptr;
};
