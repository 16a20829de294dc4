#pragma once
// The wizard page "Выберите тип подключения к ОФД".

#include "untChoicePage.h"

class TfmSelectNetType : public TChoicePage {
public:
    explicit TfmSelectNetType(QWidget *parent = nullptr);

    void PageShown() override;
    void Next() override;
};
