#pragma once
// The emulated world: the cash registers that control instances reach,
// keyed by their endpoints, and the installation of the emulated control.
//
//   auto world = TEmuWorld::CreateInMemory();   // tests
//   InstallEmulator(world);                     // TZentor() now talks to it
//   world->Device()->ApplyPreset(TEmuPreset::ShiftOpen);
//
// The programs call InstallDefaultEmulator() in main().

#include "EmuDevice.h"

#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TEmuWorld : public std::enable_shared_from_this<TEmuWorld> {
public:
    // A fresh world with one default device at COM1, baud index 6, and at
    // TCP 127.0.0.1:7778 (the control's default endpoints).
    static std::shared_ptr<TEmuWorld> CreateInMemory();
    // The same, but the devices are loaded from the file when it exists and
    // the file is rewritten (atomically, readable by the user alone) after
    // every change of a device's state. A file that cannot be read is moved
    // aside to "<file>.bad" and the world starts fresh.
    static std::shared_ptr<TEmuWorld> CreatePersistent(const QString &stateFile);

    ~TEmuWorld();

    // The default (first) device.
    std::shared_ptr<TEmuDevice> Device() const;
    std::vector<std::shared_ptr<TEmuDevice>> Devices() const;
    // Adds a device at the endpoints; returns it.
    std::shared_ptr<TEmuDevice> AddDevice(const TEmuSerialPoint &serial, const TEmuTcpPoint &tcp,
                                          TEmuModel model = TEmuModel::Classic);
    void RemoveDevice(const std::shared_ptr<TEmuDevice> &device);
    // The device answering at an endpoint, or null.
    std::shared_ptr<TEmuDevice> FindSerial(const TEmuSerialPoint &point) const;
    std::shared_ptr<TEmuDevice> FindTcp(const TEmuTcpPoint &point) const;

    // The device a call reached last (null before any): the paper view
    // follows it.
    std::shared_ptr<TEmuDevice> LastReached() const;
    void NoteReached(const std::shared_ptr<TEmuDevice> &device);
    // The driver's own settings kept with the world (the logical devices);
    // a change is saved at once.
    TEmuDriverSettings DriverSettings() const;
    void ModifyDriverSettings(const std::function<void(TEmuDriverSettings &)> &change);

    QString StateFile() const { return FStateFile; }
    // Writes every device's state to the state file now (no-op in memory).
    void Save();

private:
    explicit TEmuWorld(QString stateFile);
    void Load();
    void LoadDriverSettings(const QJsonObject &saved);
    void Attach(const std::shared_ptr<TEmuDevice> &device);
    void StoreSnapshot(const TEmuDevice *device, const QByteArray &state);
    void WriteLocked();

    QString FStateFile;
    mutable std::mutex FDevicesLock;                 // guards FDevices
    std::vector<std::shared_ptr<TEmuDevice>> FDevices;
    std::mutex FSaveLock;                            // guards the snapshots and the file
    std::vector<std::pair<const TEmuDevice *, QByteArray>> FSnapshots;
    mutable std::mutex FReachedLock;                 // guards FLastReached
    std::weak_ptr<TEmuDevice> FLastReached;
    // The driver's settings; their lock is taken before the save lock.
    mutable std::mutex FDriverLock;
    TEmuDriverSettings FDriver;
    QByteArray FDriverSnapshot;                      // under the save lock
};

// A control instance attached to the world (each call of the factory makes one).
std::shared_ptr<IZentorBackend> CreateEmuBackend(std::shared_ptr<TEmuWorld> world);
// Installs the control factory creating emulated instances attached to the world.
void InstallEmulator(std::shared_ptr<TEmuWorld> world);
// What the programs call in main(): a persistent world whose state file is
// GetUserDataPath() + "/emulator-state.dat", or the file named by the
// environment variable ZENTOR_EMULATOR_STATE. Returns the world.
std::shared_ptr<TEmuWorld> InstallDefaultEmulator();

// The emulator's settings dialog (ShowProperties) edits these; tests install
// a hook that answers in place of the dialog.
struct TEmuDialogData {
    int connectionType = 0;
    int comNumber = 1;
    int baudRate = 6;
    QString ipAddress;
    int tcpPort = 7778;
    int timeout = 150;
    int password = 30;
    // Applied to the device at the endpoint when accepted.
    bool applyPreset = false;
    TEmuPreset preset = TEmuPreset::New;
    bool resetDevice = false;   // a fresh device of the chosen model
    bool restartDevice = false; // restarts: the network tables take effect
    TEmuModel model = TEmuModel::Classic;
};
// Returns true when the user accepted (data then holds the new values).
using TEmuDialogHook = std::function<bool(TEmuDialogData &data)>;
// Installs the hook (empty: the real dialog); returns the previous one.
TEmuDialogHook SetEmuDialogHook(TEmuDialogHook hook);
