#pragma once
// The search for a cash register on one serial port: a thread of its own
// probes the port at each baud rate in turn with a driver control instance of
// its own.

#include "NotifyThread.h"
#include "SearchDeviceIntf.h"
#include "Zentor.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

// Baud rates and the driver's BaudRate codes.
namespace TZentorBaudrate {
// 2400 -> 0 ... 921600 -> 9; any other rate -> 6.
int BaudRateToCode(int baudRate);
// Any other code -> 115200.
int CodeToBaudRate(int code);
} // namespace TZentorBaudrate

class TZentorSearchDevice : public ISearchDevice {
public:
    TZentorSearchDevice();
    // Cancels the search and waits for its thread.
    ~TZentorSearchDevice() override;
    TZentorSearchDevice(const TZentorSearchDevice &) = delete;
    TZentorSearchDevice &operator=(const TZentorSearchDevice &) = delete;

    void Search() override;
    void Stop() override;
    void Added() override;
    QString GetName() const override;
    QString GetSerial() const override;
    TSearchState GetState() const override;
    TSearchParamsRec GetParams() const override;
    void SetParams(const TSearchParamsRec &params) override;
    QList<int> GetBaudrates() const override { return FBaudrates; }

    // The rates probed, in this order.
    static const QList<int> &SearchBaudrates();

private:
    void SearchProc();
    void SetText(const QString &text);
    // Waits until the thread no longer touches this object.
    void WaitForThread();

    const QList<int> FBaudrates;
    std::unique_ptr<TZentor> FDevice;  // used by the thread while it runs
    std::unique_ptr<TNotifyThread> FThread;
    std::atomic<bool> FCancel{false};
    // Guards what the GUI reads while the thread writes.
    mutable std::mutex FLock;
    std::condition_variable FThreadDone;
    bool FRunning = false;
    TSearchParamsRec FParams;
    TSearchState FState;
    QString FName;
    QString FSerial;
};
