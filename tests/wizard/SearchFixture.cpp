/*
 * Builds the device search test fixture by replacing global hooks of the driver and putting the
 * saved ones back on destruction. The installed backend factory wraps each emulated backend of the
 * shared world in a recorder that appends the port and baud rate of every GetDeviceMetrics call to
 * the shared, mutex-guarded log. The system port source returns the fixture's SystemPorts, and the
 * emulated source returns one emulator entry per device of the world. The sleep hook counts waits
 * and blocks while HoldWaits is set, and the main window is built lazily on the first call to
 * Form.
 */
#include "SearchFixture.h"

#include "DriverClock.h"
#include "fmuConnectDevice.h"
#include "fmuSearchDevice.h"
#include "fmuSelectPortType.h"
#include "fmuSelectWorkType.h"
#include "fmuTCPParams.h"
#include "untController.h"

#include <QListWidget>
#include <QPushButton>
#include <QThread>
#include <QThreadPool>

namespace {

// Records the endpoint of every probe of the device metrics.
class TProbeRecorder : public IZentorBackend {
public:
    TProbeRecorder(std::shared_ptr<IZentorBackend> inner, std::shared_ptr<TProbeLog> log)
        : FInner(std::move(inner)), FLog(std::move(log))
    {
    }
    QVariant Get(Prop id) override { return FInner->Get(id); }
    void Set(Prop id, const QVariant &value) override { FInner->Set(id, value); }
    // ComNumber and BaudRate are read before the call is forwarded, so the entry shows the
    // settings under which the probe was made.
    int Call(Method id) override
    {
        if (id == Method::GetDeviceMetrics) {
            std::lock_guard lock(FLog->lock);
            FLog->probes.append({FInner->Get(Prop::ComNumber).toInt(), FInner->Get(Prop::BaudRate).toInt()});
        }
        return FInner->Call(id);
    }

private:
    std::shared_ptr<IZentorBackend> FInner;
    std::shared_ptr<TProbeLog> FLog;
};

} // namespace

QList<int> TProbeLog::RatesAt(int comNumber)
{
    // Each accessor takes the same mutex the recorder uses when it appends.
    std::lock_guard guard(lock);
    QList<int> rates;
    for (const auto &probe : probes)
        if (probe.first == comNumber)
            rates.append(probe.second);
    return rates;
}

void TProbeLog::Clear()
{
    std::lock_guard guard(lock);
    probes.clear();
}

// Gives each port once, sorted ascending, whatever the order of the probes; for example, probes on
// ports 3, 1 and 3 give 1, 3.
QList<int> TProbeLog::Ports()
{
    std::lock_guard guard(lock);
    QList<int> ports;
    for (const auto &probe : probes)
        if (!ports.contains(probe.first))
            ports.append(probe.first);
    std::sort(ports.begin(), ports.end());
    return ports;
}

TSearchFixture::TSearchFixture()
{
    // The lambdas copy the World and Log pointers, so backends created later keep them alive. The
    // system source captures this and reads SystemPorts at each call, so a test can change the
    // list after construction.
    FSavedFactory = SetZentorBackendFactory([world = World, log = Log] {
        return std::make_shared<TProbeRecorder>(CreateEmuBackend(world), log);
    });
    FSavedSystem = SetSystemPortSource([this] { return SystemPorts; });
    FSavedEmulated = SetEmulatedPortSource([world = World] {
        QList<TPortDescription> ports;
        for (const auto &device : world->Devices())
            ports.append({QStringLiteral("Эмулятор ККТ (COM%1)").arg(device->SerialPoint().comNumber),
                          QStringLiteral("EMULATOR")});
        return ports;
    });
    SetDriverSleepHook([this](int) {
        ++Waits;
        while (HoldWaits)
            QThread::msleep(1);
    });
}

TSearchFixture::~TSearchFixture()
{
    // Cleared first: a wait still blocked in the hook would keep the searches from stopping, and
    // the join in the next line would not return.
    HoldWaits = false;
    FForm.reset();  // stops and joins the searches
    SetDriverSleepHook({});
    SetSystemPortSource(FSavedSystem);
    SetEmulatedPortSource(FSavedEmulated);
    SetZentorBackendFactory(FSavedFactory);
}

Pelvane::TfmMain &TSearchFixture::Form()
{
    if (!FForm) {
        FForm = std::make_unique<Pelvane::TfmMain>([](Pelvane::TfmMain &form) {
            form.AddPage<TfmConnectDevice>();
            form.AddPage<TfmSearchDevice>();
            form.AddPage<TfmSelectWorkType>();
            form.AddPage<TfmSelectPortType>();
            form.AddPage<TfmTCPParams>();
        });
        // Shown for the wizard but not painted: Qt paints large images on
        // pooled threads whose locks the thread sanitizer cannot see.
        FForm->setAttribute(Qt::WA_DontShowOnScreen);
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        FForm->show();
    }
    return *FForm;
}

QPushButton *TSearchFixture::NextButton()
{
    return Form().findChild<QPushButton *>(QStringLiteral("btnNext"));
}

void TSearchFixture::GoToPortType(int choice)
{
    Form();
    NextButton()->click();
    // Index 3 is the port type page; choice selects its row, 0 for serial and 1 for TCP, and the
    // second click moves on from that page.
    auto *page = static_cast<TfmSelectPortType *>(Form().Pages().GetItem(3));
    page->ListBox()->setCurrentRow(choice);
    NextButton()->click();
}
