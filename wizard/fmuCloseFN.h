#pragma once
// The wizard page "Закрытие архива ФН" that closes the archive each time it
// is shown and tells how it went.

#include "untParamPage.h"

class QLabel;

class TfmCloseFN : public TParamPage {
public:
    explicit TfmCloseFN(QWidget *parent = nullptr);

    void PageShown() override;
    void Next() override;

private:
    QLabel *lblStatus = nullptr;
};
