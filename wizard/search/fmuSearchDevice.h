#pragma once
// The wizard page "Поиск устройств": every serial port is probed at once,
// one thread each; the devices that answer are listed.

#include "ComportUtils.h"
#include "SearchDeviceIntf.h"
#include "untParamPage.h"

#include <QList>

class QLabel;
class QListWidget;
class QPushButton;
class TBusyIndicator;
class QTimer;

class TfmSearchDevice : public TParamPage {
public:
    explicit TfmSearchDevice(QWidget *parent = nullptr);
    // Stops every search and waits for its thread.
    ~TfmSearchDevice() override;

    void PageShown() override;
    void Next() override;
    void Prev() override;
    void Home() override;
    void CloseEvent() override;

    void Start();
    void Stop();
    void UpdateView();

    // Tests: the searches of the last Start.
    const QList<ISearchDevicePtr> &SearchDevices() const { return FSearchDevices; }

private:
    bool AllFinished() const;
    ISearchDevicePtr FindSearchDevice(int portNumber) const;
    void UpdateNext();

    QLabel *lblStatus = nullptr;
    QLabel *lblNext = nullptr;
    TBusyIndicator *gifProgress = nullptr;
    QListWidget *lvDevices = nullptr;
    QPushButton *btnStop = nullptr;
    QPushButton *btnStart = nullptr;
    QTimer *Timer = nullptr;

    TSerialPorts FPorts;
    QList<ISearchDevicePtr> FSearchDevices;
};
