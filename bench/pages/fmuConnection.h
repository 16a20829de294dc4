#pragma once
// "Связь": connects and disconnects the driver, reads and sets the exchange
// parameters of the device's interfaces, and waits for the device.

#include "untPages.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TDriver;

class TfmConnection : public TPage {
    Q_OBJECT
public:
    explicit TfmConnection(QWidget *parent = nullptr);

    void Initialize() override;
    void UpdatePage() override;

    QComboBox *cbPortNumber;
    QComboBox *cbCOMNumber;
    QComboBox *cbBaudRate;
    QSpinBox *seTimeout;
    QLabel *lblTCPPortCode;
    QSpinBox *seTCPPortCode;
    QLabel *lblTCPPortReal;
    QLineEdit *edtTCPPortReal;
    QCheckBox *chkConnected;
    QSpinBox *seConnectionTimeout;
    QPushButton *btnConnect;
    QPushButton *btnDisconnect;
    QPushButton *btnGetExchangeParam;
    QPushButton *btnSetExchangeParam;
    QPushButton *btnWaitConnection;
    QPushButton *btnWaitForPrinting;
    QPushButton *btnWaitForCheckClose;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void btnConnectClick();
    void btnDisconnectClick();
    void btnGetExchangeParamClick();
    void btnSetExchangeParamClick();
    void chkConnectedClick();
    void Wait(int (TDriver::*method)());
    void cbPortNumberChange();
    // The page comes into view: the fields show the driver's settings.
    void FormShow();

    int InterfaceCode() const;
    // Shows the port's code; the code field counts as not edited again.
    void ShowTCPPort(int port);
    // TCPPort from the code field, unless the driver's port has no exact
    // one-byte code and the user left the field as it was shown.
    void SendTCPPort();

    bool FTCPPortCodeEdited = false;
    bool FShowingTCPPort = false;
};
