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
#include "EmuStore.h"

#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class TEmuFirmwareTransfer;

class TEmuWorld : public std::enable_shared_from_this<TEmuWorld> {
public:
    // A fresh world with one default device at COM1, baud index 6, and at
    // TCP 127.0.0.1:7778 (the control's default endpoints).
    static std::shared_ptr<TEmuWorld> CreateInMemory();
    // The same, kept in the database beside the state file (DatabaseFileFor):
    // every change of a device is stored by the call that made it, and what
    // another process stored is read in before a call. A JSON state file
    // left by an older emulator is imported once and renamed
    // "<file>.imported". A database or file that cannot be read, or holds a
    // value out of range, is moved aside to "<file>.bad" and the world starts
    // fresh (StoreProblem says so).
    static std::shared_ptr<TEmuWorld> CreatePersistent(const QString &stateFile);
    // "<folder>/<name>.db" for "<folder>/<name>.<any suffix>".
    static QString DatabaseFileFor(const QString &stateFile);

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
    // The driver's background firmware update (one at a time); cancelled and
    // joined when the world goes.
    TEmuFirmwareTransfer &FirmwareTransfer() const { return *FFirmware; }
    // The world's database (null in memory).
    TEmuStore *Store() const { return FStore.get(); }
    // What went wrong with the stored state at start (empty: nothing); the
    // settings dialog shows it.
    QString StoreProblem() const { return FStoreProblem; }

    // The print servers of the network (EmuPrintServers.cpp): this computer
    // answers by its host name, "localhost" and "127.0.0.1"; tests add other
    // computers and take them down. Names compare without case.
    QStringList PrintServers() const;
    void AddPrintServer(const QString &name);
    void SetPrintServerUp(const QString &name, bool up);
    // The key of the server that answers by the name ("." for this
    // computer); none when no server answers.
    std::optional<QString> ReachPrintServer(const QString &name) const;

private:
    explicit TEmuWorld(QString stateFile);
    void Open();
    bool ImportStateFile(const QString &file);
    void Report(const QString &problem);
    // The driver's settings as stored (the store's lock is not held).
    TEmuDriverSettings StoredDriverSettings() const;

    QString FStateFile;
    mutable std::mutex FDevicesLock;                 // guards FDevices
    std::vector<std::shared_ptr<TEmuDevice>> FDevices;
    std::shared_ptr<TEmuStore> FStore;
    QString FStoreProblem;
    mutable std::mutex FReachedLock;                 // guards FLastReached
    std::weak_ptr<TEmuDevice> FLastReached;
    // The driver's settings (in memory; a persistent world keeps them in its
    // database, where another process may change them).
    mutable std::mutex FDriverLock;
    TEmuDriverSettings FDriver;
    std::unique_ptr<TEmuFirmwareTransfer> FFirmware;
    // The other computers' print servers and whether each answers.
    mutable std::mutex FServersLock;
    std::vector<std::pair<QString, bool>> FPrintServers;
};

// A control instance attached to the world (each call of the factory makes one).
std::shared_ptr<IZentorBackend> CreateEmuBackend(std::shared_ptr<TEmuWorld> world);
// Installs the control factory creating emulated instances attached to the world.
void InstallEmulator(std::shared_ptr<TEmuWorld> world);
// The world InstallEmulator installed last, while it lives (null otherwise).
std::shared_ptr<TEmuWorld> InstalledEmuWorld();
void EmuNoteInstalledWorld(const std::shared_ptr<TEmuWorld> &world);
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
    // Shown, not edited: what went wrong with the stored state at start.
    QString storeProblem;
    // The device's hardware settings (applied when accepted): the interface
    // its status reports (TEmuPortKind), its storage's version text, whether
    // an SD card is inserted.
    int reportedPort = -1;
    QString fnVersion = QStringLiteral("fn_v_1_2_17");
    bool sdCard = true;
    // Peripherals of the device: a presenter fitted, IBM printer mode.
    bool presenter = false;
    bool ibmMode = false;
    // The driver's settings: "Доп. параметры - БД чеков" (empty: the per-user
    // data folder) and its call log.
    QString receiptDbPath;
    bool callLog = false;
};
// Returns true when the user accepted (data then holds the new values).
using TEmuDialogHook = std::function<bool(TEmuDialogData &data)>;
// Installs the hook (empty: the real dialog); returns the previous one.
TEmuDialogHook SetEmuDialogHook(TEmuDialogHook hook);
