/*
 * Declares the page that restarts the device with its single button.
 */
#pragma once
// "Перезагрузка": restarts the device.

#include "untPages.h"

class QPushButton;

class TfmReboot : public TPage {
    Q_OBJECT
public:
    explicit TfmReboot(QWidget *parent = nullptr);

    QPushButton *btnReboot;
};
