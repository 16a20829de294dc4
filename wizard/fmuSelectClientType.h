#pragma once
// Whether the user is a legal entity or an individual entrepreneur.

#include "untChoicePage.h"

class TfmSelectClientType : public TChoicePage {
public:
    explicit TfmSelectClientType(QWidget *parent = nullptr);

    void PageShown() override;
    void Next() override;
};
