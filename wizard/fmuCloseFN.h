#pragma once
// The wizard page "Закрытие архива ФН" that closes the archive each time it
// is shown and tells how it went; in X5 mode the closing report can then be
// saved as an X5 file.

#include "untParamPage.h"
#include "untX5Files.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TfmCloseFN : public TParamPage {
public:
    explicit TfmCloseFN(QWidget *parent = nullptr);

    void PageShown() override;
    void Next() override;

    // "Сохранить в формате X5...".
    void btnSaveX5Click();

private:
    // The closing document and the registration data it closed.
    void ReadX5Params();
    void ShowX5Controls(bool visible);

    QLabel *lblStatus = nullptr;
    QLabel *lblX5FactoryCode = nullptr;
    QLineEdit *edtX5FactoryCode = nullptr;
    QPushButton *btnSaveX5 = nullptr;
    TX5CloseFNRec FX5Params;
};
