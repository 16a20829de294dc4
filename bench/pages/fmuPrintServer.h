#pragma once
// "Сервер печати": the driver's remote print server (connecting to it,
// taking and releasing a serial port there) and destroying or re-creating
// the driver object itself.

#include "untPages.h"

class QComboBox;
class QLineEdit;
class QPushButton;

class TfmPrintServer : public TPage {
    Q_OBJECT
public:
    explicit TfmPrintServer(QWidget *parent = nullptr);

    void Initialize() override;
    void UpdatePage() override;

    QLineEdit *edtComputerName;
    QPushButton *btnComputerName;
    QComboBox *cbCOMNumber;
    QPushButton *btnServerConnect;
    QPushButton *btnServerDisconnect;
    QPushButton *btnLockPort;
    QPushButton *btnUnlockPort;
    QPushButton *btnAdminUnlockPort;
    QPushButton *btnAdminUnlockPorts;
    QPushButton *btnFreeDriver;
    QPushButton *btnCreateDriver;

private:
    void btnServerConnectClick();
    void btnLockPortClick();
    void btnFreeDriverClick();
    void btnCreateDriverClick();
    void btnComputerNameClick();
};
