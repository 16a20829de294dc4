/*
 * Holds the emulated devices of one world, optionally persisted in a TEmuStore database beside a
 * state file. CreateInMemory starts with one default device. CreatePersistent opens the database,
 * loads its devices, imports an old JSON state file, and adds a default device only when none were
 * found. FDevicesLock guards the device list, and lookups copy the list before searching so no
 * device call runs under it. The driver settings live in FDriver in memory or under kDriverKey in
 * the store. InstallEmulator points the backend factory at the world.
 */
#include "EmuWorld.h"

#include "DriverTypes.h"
#include "EmuBackend.h"
#include "EmuFirmware.h"
#include "EmuLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtGlobal>
#include <algorithm>


namespace {

// The meta entry of the database holding the driver's own settings.
const QString kDriverKey = QStringLiteral("world.driver");

// Only JSON state files whose "version" equals this are imported.
constexpr int kWorldVersion = 1;

QString SerialFor(std::size_t index)
{
    // Index 0 gives "0000000000000001": one-based and zero-padded to 16 digits.
    return QString::number(qulonglong(index + 1)).rightJustified(16, QLatin1Char('0'));
}

} // namespace

// The store stays null until Open, so a world built without Open is in-memory.
TEmuWorld::TEmuWorld(QString stateFile)
    : FStateFile(std::move(stateFile)), FFirmware(std::make_unique<TEmuFirmwareTransfer>())
{
}

TEmuWorld::~TEmuWorld()
{
    // The firmware transfer is stopped before anything else is torn down.
    FFirmware->Shutdown();
    // The devices may outlive the world (tests keep them); they keep their
    // state in memory from now on.
    if (FStore)
        for (const auto &device : FDevices)
            device->AttachStore(nullptr);
}

std::shared_ptr<TEmuWorld> TEmuWorld::CreateInMemory()
{
    // The constructor is private, which rules out std::make_shared, so the world is built with
    // new.
    std::shared_ptr<TEmuWorld> world(new TEmuWorld(QString()));
    world->AddDevice(TEmuSerialPoint(), TEmuTcpPoint());
    return world;
}

std::shared_ptr<TEmuWorld> TEmuWorld::CreatePersistent(const QString &stateFile)
{
    std::shared_ptr<TEmuWorld> world(new TEmuWorld(stateFile));
    world->Open();
    // Also reached when the database could not be opened, leaving a working in-memory world with
    // one device.
    if (world->Devices().empty())
        world->AddDevice(TEmuSerialPoint(), TEmuTcpPoint());
    return world;
}

QString TEmuWorld::DatabaseFileFor(const QString &stateFile)
{
    const QFileInfo info(stateFile);
    // Only the last suffix is replaced: "a.b.dat" becomes "a.b.db".
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".db"));
}

void TEmuWorld::Report(const QString &problem)
{
    if (problem.isEmpty())
        return;
    qWarning("Emulator: %s", qPrintable(problem));
    // Problems accumulate one per line for StoreProblem.
    FStoreProblem = FStoreProblem.isEmpty() ? problem : FStoreProblem + QLatin1Char('\n') + problem;
}

void TEmuWorld::Open()
{
    QString problem;
    FStore = TEmuStore::Open(DatabaseFileFor(FStateFile), problem);
    Report(problem);
    if (!FStore) {
        // Nowhere to keep the state: the world lives in memory this time.
        Report(QStringLiteral("Состояние эмулируемых устройств не сохранится после выхода из программы"));
        return;
    }
    std::vector<std::shared_ptr<TEmuDevice>> devices;
    QString error;
    if (!FStore->ReadDevices(devices, error)) {
        QString aside;
        // When MoveAside makes room for a fresh database, the world continues with no devices;
        // otherwise it drops the store and runs in memory.
        const bool fresh = FStore->MoveAside(aside);
        Report(aside + QStringLiteral(" (") + error + QLatin1Char(')'));
        if (!fresh) {
            FStore.reset();
            return;
        }
    }
    {
        std::lock_guard lock(FDevicesLock);
        FDevices = devices;
    }
    if (QFileInfo::exists(FStateFile)) {
        // The state file of an older emulator: imported into an empty
        // database, then kept as "<file>.imported".
        if (!devices.empty() || ImportStateFile(FStateFile)) {
            // QFile::rename does not overwrite, so any earlier ".imported" file is removed first.
            QFile::remove(FStateFile + QStringLiteral(".imported"));
            QFile::rename(FStateFile, FStateFile + QStringLiteral(".imported"));
        }
    }
}

bool TEmuWorld::ImportStateFile(const QString &stateFile)
{
    QFile file(stateFile);
    std::vector<std::shared_ptr<TEmuDevice>> devices;
    // Preset for the case where the file cannot be opened; each entry clears it so StateFromJson
    // can fill in its own error.
    QString error = QStringLiteral("файл не открывается");
    QJsonObject driver;
    bool valid = file.open(QIODevice::ReadOnly);
    if (valid) {
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
        file.close();
        const QJsonObject o = doc.object();
        valid = doc.isObject() && o.value(QStringLiteral("version")).toInt() == kWorldVersion;
        if (!valid)
            error = QStringLiteral("не файл состояния эмулятора");
        driver = o.value(QStringLiteral("driver")).toObject();
        // Parsing stops at the first bad entry. Nothing reaches the store until every entry has
        // parsed.
        for (const QJsonValue &entry : o.value(QStringLiteral("devices")).toArray()) {
            if (!valid)
                break;
            TEmuState s;
            TEmuSerialPoint serial;
            TEmuTcpPoint tcp;
            error.clear();
            valid = entry.isObject() && emu::StateFromJson(entry.toObject(), s, serial, tcp, error);
            if (!valid)
                break;
            auto device = std::make_shared<TEmuDevice>(serial, tcp, s.model);
            device->StateLocked() = std::move(s);
            devices.push_back(device);
        }
    }
    if (!valid) {
        // Keep the unreadable file for inspection instead of overwriting it.
        const QString bad = stateFile + QStringLiteral(".bad");
        QFile::remove(bad);
        QFile::rename(stateFile, bad);
        Report(QStringLiteral("Файл состояния %1 не читается (%2) и отложен в файл %3")
                   .arg(QDir::toNativeSeparators(stateFile), error, QDir::toNativeSeparators(bad)));
        return false;
    }
    for (const auto &device : devices) {
        // Devices stored before a failing Add remain in the store and in FDevices.
        if (!FStore->Add(*device)) {
            Report(QStringLiteral("Файл состояния %1 не удалось перенести в базу данных: %2")
                       .arg(QDir::toNativeSeparators(stateFile), FStore->LastError()));
            return false;
        }
        std::lock_guard lock(FDevicesLock);
        FDevices.push_back(device);
    }
    if (!driver.isEmpty()) {
        // Passing through DriverSettingsFromJson and back stores only the fields those functions
        // know, written compactly.
        const QByteArray value = QJsonDocument(emu::DriverSettingsToJson(emu::DriverSettingsFromJson(driver)))
                                     .toJson(QJsonDocument::Compact);
        FStore->ChangeValue(kDriverKey, [&value](const QByteArray &) { return value; });
    }
    return true;
}

std::shared_ptr<TEmuDevice> TEmuWorld::Device() const
{
    std::lock_guard lock(FDevicesLock);
    // Null when the world has no devices.
    return FDevices.empty() ? nullptr : FDevices.front();
}

std::vector<std::shared_ptr<TEmuDevice>> TEmuWorld::Devices() const
{
    std::lock_guard lock(FDevicesLock);
    // A copy, so callers iterate without holding the lock.
    return FDevices;
}

std::shared_ptr<TEmuDevice> TEmuWorld::AddDevice(const TEmuSerialPoint &serial, const TEmuTcpPoint &tcp,
                                                 TEmuModel model)
{
    auto device = std::make_shared<TEmuDevice>(serial, tcp, model);
    // A device's lock is never taken under the world's (calls take them the
    // other way round).
    QString serialNumber;
    {
        std::lock_guard lock(FDevicesLock);
        serialNumber = SerialFor(FDevices.size());
    }
    device->SetSerialNumber(serialNumber);
    // A store failure is only logged, and the device is still added in memory.
    if (FStore && !FStore->Add(*device))
        qWarning("Emulator: the new device could not be stored: %s", qPrintable(FStore->LastError()));
    std::lock_guard lock(FDevicesLock);
    FDevices.push_back(device);
    return device;
}

void TEmuWorld::RemoveDevice(const std::shared_ptr<TEmuDevice> &device)
{
    {
        std::lock_guard lock(FDevicesLock);
        // Devices are matched by pointer, not by endpoint. The store is updated after the lock is
        // released.
        FDevices.erase(std::remove(FDevices.begin(), FDevices.end(), device), FDevices.end());
    }
    if (FStore)
        FStore->Remove(*device);
}

std::shared_ptr<TEmuDevice> TEmuWorld::FindSerial(const TEmuSerialPoint &point) const
{
    // The first device in list order whose endpoint matches wins.
    for (const auto &device : Devices())
        if (device->SerialPoint() == point)
            return device;
    return nullptr;
}

std::shared_ptr<TEmuDevice> TEmuWorld::FindTcp(const TEmuTcpPoint &point) const
{
    for (const auto &device : Devices())
        if (device->TcpPoint() == point)
            return device;
    return nullptr;
}

TEmuDriverSettings TEmuWorld::StoredDriverSettings() const
{
    // Requires FStore. A missing or unreadable value gives DriverSettingsFromJson an empty object.
    return emu::DriverSettingsFromJson(QJsonDocument::fromJson(FStore->Value(kDriverKey)).object());
}

TEmuDriverSettings TEmuWorld::DriverSettings() const
{
    std::lock_guard lock(FDriverLock);
    return FStore ? StoredDriverSettings() : FDriver;
}

void TEmuWorld::ModifyDriverSettings(const std::function<void(TEmuDriverSettings &)> &change)
{
    std::lock_guard lock(FDriverLock);
    if (!FStore) {
        change(FDriver);
        return;
    }
    // Read, changed and written in one transaction, so that two programs
    // changing the logical devices at once lose nothing.
    FStore->ChangeValue(kDriverKey, [&change](const QByteArray &stored) {
        TEmuDriverSettings settings = emu::DriverSettingsFromJson(QJsonDocument::fromJson(stored).object());
        const TEmuDriverSettings before = settings;
        change(settings);
        // Returning the stored bytes unchanged leaves the value exactly as it was when the change
        // made no difference.
        if (settings == before)
            return stored;
        return QJsonDocument(emu::DriverSettingsToJson(settings)).toJson(QJsonDocument::Compact);
    });
}

void InstallEmulator(std::shared_ptr<TEmuWorld> world)
{
    EmuNoteInstalledWorld(world);
    // The factory captures the world, keeping it alive for as long as the factory is installed,
    // and every backend it makes shares that same world.
    SetZentorBackendFactory([world]() { return CreateEmuBackend(world); });
}

std::shared_ptr<TEmuWorld> InstallDefaultEmulator()
{
    // An unset or empty variable falls back to the per-user data folder.
    QString file = qEnvironmentVariable("ZENTOR_EMULATOR_STATE");
    if (file.isEmpty())
        file = GetUserDataPath() + QStringLiteral("/emulator-state.dat");
    auto world = TEmuWorld::CreatePersistent(file);
    InstallEmulator(world);
    return world;
}

std::shared_ptr<TEmuDevice> TEmuWorld::LastReached() const
{
    std::lock_guard lock(FReachedLock);
    // FLastReached is a weak reference, so this becomes null once the device is destroyed.
    return FLastReached.lock();
}

void TEmuWorld::NoteReached(const std::shared_ptr<TEmuDevice> &device)
{
    std::lock_guard lock(FReachedLock);
    FLastReached = device;
}
