#pragma once
// Fixture of the device search tests: an emulated world installed as the
// control, every probe recorded (port and baud rate code), the serial ports
// taken from the world plus a list of system ports, waits that return at once
// unless a test holds them, and a main window with the pages of the search.

#include "ComportUtils.h"
#include "EmuWorld.h"
#include "ScriptedPrompter.h"
#include "fmuWizardMain.h"

#include <QList>
#include <QPair>
#include <atomic>
#include <memory>
#include <mutex>

class QPushButton;

struct TProbeLog {
    std::mutex lock;
    QList<QPair<int, int>> probes;  // (ComNumber, BaudRate) of each GetDeviceMetrics
    QList<int> RatesAt(int comNumber);
    QList<int> Ports();
    void Clear();
};

class TSearchFixture {
public:
    TSearchFixture();
    ~TSearchFixture();
    TSearchFixture(const TSearchFixture &) = delete;
    TSearchFixture &operator=(const TSearchFixture &) = delete;

    // Pages: 0 connection, 1 search, 2 work types, 3 port type, 4 TCP.
    Pelvane::TfmMain &Form();
    QPushButton *NextButton();
    // From the connection page through the port type (0 serial, 1 TCP).
    void GoToPortType(int choice);

    std::shared_ptr<TEmuWorld> World = TEmuWorld::CreateInMemory();
    std::shared_ptr<TProbeLog> Log = std::make_shared<TProbeLog>();
    QList<TPortDescription> SystemPorts;
    // While set, a wait of the driver blocks until it is cleared.
    std::atomic<bool> HoldWaits{false};
    std::atomic<int> Waits{0};
    TScriptedPrompter Prompter;

private:
    ZentorBackendFactory FSavedFactory;
    TPortSource FSavedSystem, FSavedEmulated;
    std::unique_ptr<Pelvane::TfmMain> FForm;
};
