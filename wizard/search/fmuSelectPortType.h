#pragma once
// The wizard page "Выберите тип подключения к ККТ": the system administrator
// password and the choice between a serial port and TCP.

#include "untChoicePage.h"

class QLabel;
class TPasswordEdit;

class TfmSelectPortType : public TChoicePage {
public:
    explicit TfmSelectPortType(QWidget *parent = nullptr);

    void PageShown() override;
    void Next() override;

protected:
    void ListPlaced() override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QLabel *lbl1 = nullptr;
    TPasswordEdit *edtSysAdminPassword = nullptr;
};
