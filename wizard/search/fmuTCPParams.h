#pragma once
// The wizard page "Параметры подключения по TCP": the address of the device,
// the devices that announce themselves on the network, and the connection check.

#include "untParamPage.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TBusyIndicator;
class QTreeWidget;
class TTCPDeviceSearch;
class TTCPSearchItem;

class TfmTCPParams : public TParamPage {
public:
    explicit TfmTCPParams(QWidget *parent = nullptr);
    ~TfmTCPParams() override;

    void PageShown() override;
    void Next() override;
    void Prev() override;
    void Home() override;
    void CloseEvent() override;

    TTCPDeviceSearch &Search() { return *FSearch; }

private:
    void DeviceFound(TTCPSearchItem *item);
    void btnCheckConnectionClick();
    void StopListening();

    QLabel *lblIP = nullptr;
    QLineEdit *edtIP = nullptr;
    QLabel *lblTCPPort = nullptr;
    QLineEdit *edtTCPPort = nullptr;
    QPushButton *btnCheckConnection = nullptr;
    QLabel *lblInfo = nullptr;
    QLabel *lblDevices = nullptr;
    QTreeWidget *ListView = nullptr;
    TBusyIndicator *gifProgress = nullptr;
    TTCPDeviceSearch *FSearch = nullptr;
};
