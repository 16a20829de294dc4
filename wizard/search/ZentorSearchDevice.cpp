/*
 * Probes one serial port for a cash register on a worker thread, trying each rate of the search
 * list in turn with a driver instance owned by this object. Search resets the shared state and
 * starts the thread. SearchProc writes progress and the result into FState, FName, FSerial and
 * FParams under FLock, and the GUI reads them through getters that return unshared copies.
 * FRunning and FThreadDone let Search, SetParams and the destructor wait until the thread no
 * longer touches the object, and FCancel is polled before each rate.
 */
#include "ZentorSearchDevice.h"

#include "Errors.h"

namespace {

// A rate's index in this table is its driver code, so codes run from 0 to 9.
const int kRates[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};
// Code 6 is 115200 in the table above.
constexpr int kDefaultCode = 6;

// A copy that shares no data with the original: texts handed between the
// GUI and the search thread are never shared between them.
QString Detached(const QString &text)
{
    // Building from raw characters allocates a new buffer, so no reference count is ever shared
    // between the two threads.
    return QString(text.constData(), text.size());
}

// The probe's own failure: "<code>, <description>".
[[noreturn]] void RaiseDriverError(TZentor &device)
{
    // The code and the description are both read from the instance whose call failed.
    throw Exception(QStringLiteral("%1, %2").arg(device.ResultCode()).arg(device.ResultCodeDescription()));
}

} // namespace

namespace TZentorBaudrate {

int BaudRateToCode(int baudRate)
{
    // Example: 19200 gives code 3; a rate not in the table, such as 1000, falls back to code 6.
    for (int code = 0; code < int(std::size(kRates)); ++code)
        if (kRates[code] == baudRate)
            return code;
    return kDefaultCode;
}

int CodeToBaudRate(int code)
{
    return code >= 0 && code < int(std::size(kRates)) ? kRates[code] : kRates[kDefaultCode];
}

} // namespace TZentorBaudrate

const QList<int> &TZentorSearchDevice::SearchBaudrates()
{
    // 115200 is tried first; 2400 is in the code table but is never probed.
    static const QList<int> rates{115200, 4800, 230400, 460800, 921600, 57600, 19200, 9600, 38400};
    return rates;
}

TZentorSearchDevice::TZentorSearchDevice() : FBaudrates(SearchBaudrates()), FDevice(std::make_unique<TZentor>())
{
    FDevice->setOFDExchangeSuspended(true);
    // This stays until SetParams replaces it; SearchProc sets the driver's timeouts itself before
    // each rate.
    FParams.Timeout = 600;
}

TZentorSearchDevice::~TZentorSearchDevice()
{
    // Cancelling first makes the probe loop stop at its next check, so the wait covers only the
    // probe in progress.
    FCancel = true;
    WaitForThread();  // the probe that runs completes
    FThread.reset();
}

void TZentorSearchDevice::WaitForThread()
{
    std::unique_lock lock(FLock);
    // Returns at once when no thread has been started, since FRunning is then false.
    FThreadDone.wait(lock, [this] { return !FRunning; });
}

void TZentorSearchDevice::Search()
{
    // A previous thread must be done before its handle is reset and the state is reused.
    WaitForThread();
    FThread.reset();
    // Reset here, not on the thread: a Stop right after Search is not lost.
    FCancel = false;
    {
        std::lock_guard lock(FLock);
        FState.Finished = false;
        FState.Succeded = false;
        FState.Added = false;
        FState.Text.clear();
        // FRunning is set before the thread exists, so a WaitForThread right after Search cannot
        // miss it.
        FRunning = true;
    }
    // FRunning is cleared under the lock only after SearchProc returns, so a waiter wakes only
    // once the thread is through with the fields.
    FThread = TNotifyThread::CreateThread([this](TNotifyThread *) {
        SearchProc();
        std::lock_guard lock(FLock);
        FRunning = false;
        FThreadDone.notify_all();
    });
    FThread->Resume();
}

void TZentorSearchDevice::Stop()
{
    // Does not wait: the thread sees the flag at the start of its next rate.
    FCancel = true;
}

void TZentorSearchDevice::Added()
{
    std::lock_guard lock(FLock);
    FState.Added = true;
}

QString TZentorSearchDevice::GetName() const
{
    std::lock_guard lock(FLock);
    // Copied under the lock because the thread may be writing FName at the same time.
    return Detached(FName);
}

QString TZentorSearchDevice::GetSerial() const
{
    std::lock_guard lock(FLock);
    return Detached(FSerial);
}

TSearchState TZentorSearchDevice::GetState() const
{
    std::lock_guard lock(FLock);
    // Copying the struct shares Text, so Text is replaced by a detached copy before the lock is
    // released.
    TSearchState state = FState;
    state.Text = Detached(FState.Text);
    return state;
}

TSearchParamsRec TZentorSearchDevice::GetParams() const
{
    std::lock_guard lock(FLock);
    return FParams;
}

void TZentorSearchDevice::SetParams(const TSearchParamsRec &params)
{
    // Only between searches: the control belongs to the thread while it runs.
    WaitForThread();
    {
        std::lock_guard lock(FLock);
        FParams = params;
    }
    // The driver instance is reconfigured on the calling thread, which is valid only once the wait
    // above has returned.
    FDevice->Disconnect();
    FDevice->setPortNumber(params.PortNumber);
    FDevice->setTimeout(params.Timeout);
    FDevice->setConnectionType(0);
    FDevice->setProtocolType(0);
}

void TZentorSearchDevice::SetText(const QString &text)
{
    std::lock_guard lock(FLock);
    FState.Text = Detached(text);
}

void TZentorSearchDevice::SearchProc()
{
    TZentor &device = *FDevice;
    // Rates are tried in FBaudrates order, and the first one that answers ends the search.
    for (int i = 0; i < FBaudrates.size(); ++i) {
        const int rate = FBaudrates.at(i);
        try {
            // After Stop, every remaining rate throws here at once, so the loop runs on to the
            // last rate, which reports the cancel.
            if (FCancel)
                throw EAbort();
            SetText(QStringLiteral("Поиск: %1").arg(rate));
            device.Disconnect();
            device.setConnectionType(0);
            device.setProtocolType(0);
            device.setComNumber(device.PortNumber());
            device.setTimeout(1000);
            device.setSearchTimeout(600);
            device.setMaxCommandSendCount(1);
            device.setMaxAnswerReadCount(1);
            device.setBaudRate(TZentorBaudrate::BaudRateToCode(rate));
            // A non-zero LockPort result means the port could not be taken; the driver's code and
            // description become the error.
            if (device.LockPort() != 0)
                RaiseDriverError(device);
            // Unlocks the port on every exit from this try block, including the success return.
            // Its own exceptions are swallowed so that none escapes a destructor.
            struct TUnlock {
                TZentor &device;
                ~TUnlock()
                {
                    try {
                        device.UnlockPort();
                    } catch (...) {  // the port is freed with the instance at the latest
                    }
                }
            } unlock{device};

            const int metrics = device.GetDeviceMetrics();
            // A negative value is a failure; a positive value is kept and appended to the result
            // text.
            if (metrics < 0)
                RaiseDriverError(device);
            // Read right after GetDeviceMetrics, before the serial number call below replaces the
            // driver's result description.
            const QString description = device.ResultCodeDescription();
            const int model = device.UModel();
            // When ReadSerialNumber fails, its error description is shown in place of the serial.
            const QString serialText =
                device.ReadSerialNumber() != 0 ? device.ResultCodeDescription() : device.SerialNumber();
            QString text = QStringLiteral("%1, COM%2, %3, ЗН: %4")
                               .arg(device.UDescription().trimmed())
                               .arg(device.PortNumber())
                               .arg(rate)
                               .arg(serialText);
            if (metrics > 0)
                text += QStringLiteral(": %1, %2").arg(metrics).arg(description);
            {
                // All result fields are written under one lock, so GetState never sees Succeded
                // without the matching text and model.
                std::lock_guard lock(FLock);
                FName = device.UDescription().trimmed();
                FSerial = serialText.trimmed();
                // The rate that answered; the search page later connects at this rate.
                FParams.Baudrate = rate;
                FState.DeviceID = model;
                FState.Text = text;
                FState.Succeded = true;
                FState.Finished = true;
            }
            device.Disconnect();
            return;
        } catch (const std::exception &e) {
            // A failure at any rate but the last only moves on to the next rate; the state is
            // marked finished only after the last one.
            device.Disconnect();
            if (i == FBaudrates.size() - 1) {
                // Example: with nine rates, a Stop during the third probe makes rates four to nine
                // throw EAbort, and the ninth reports the cancel. A driver error at the ninth
                // reports not found instead.
                const bool aborted = dynamic_cast<const EAbort *>(&e) != nullptr;
                std::lock_guard lock(FLock);
                FState.Succeded = false;
                FState.Text = aborted ? QStringLiteral("Поиск отменен") : QStringLiteral("Не найдено");
                FState.Finished = true;
            }
        }
    }
}
