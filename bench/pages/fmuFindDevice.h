#pragma once
// "Поиск устройства": the driver looks for a device on the serial ports.

#include "untPages.h"

class QPlainTextEdit;
class QPushButton;

class TfmFindDevice : public TPage {
    Q_OBJECT
public:
    explicit TfmFindDevice(QWidget *parent = nullptr);

    QPlainTextEdit *Memo;
    QPushButton *btnFindDevice;

private:
    void btnFindDeviceClick();
};
