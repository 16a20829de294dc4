#include "EmuWorld.h"

#include "DriverTypes.h"
#include "EmuBackend.h"
#include "EmuLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QtGlobal>
#include <algorithm>

namespace {

constexpr int kWorldVersion = 1;

QString SerialFor(std::size_t index)
{
    return QString::number(qulonglong(index + 1)).rightJustified(16, QLatin1Char('0'));
}

} // namespace

TEmuWorld::TEmuWorld(QString stateFile) : FStateFile(std::move(stateFile)) {}

TEmuWorld::~TEmuWorld()
{
    // The devices may outlive the world (tests keep them); they must not call back.
    for (const auto &device : FDevices)
        device->SetPersistHook(nullptr);
}

std::shared_ptr<TEmuWorld> TEmuWorld::CreateInMemory()
{
    std::shared_ptr<TEmuWorld> world(new TEmuWorld(QString()));
    world->AddDevice(TEmuSerialPoint(), TEmuTcpPoint());
    return world;
}

std::shared_ptr<TEmuWorld> TEmuWorld::CreatePersistent(const QString &stateFile)
{
    std::shared_ptr<TEmuWorld> world(new TEmuWorld(stateFile));
    world->Load();
    if (world->Devices().empty())
        world->AddDevice(TEmuSerialPoint(), TEmuTcpPoint());
    return world;
}

void TEmuWorld::Load()
{
    QFile file(FStateFile);
    if (!file.exists())
        return;
    std::vector<std::shared_ptr<TEmuDevice>> devices;
    QJsonObject driver;
    bool valid = file.open(QIODevice::ReadOnly);
    if (valid) {
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
        file.close();
        const QJsonObject o = doc.object();
        valid = doc.isObject() && o.value(QStringLiteral("version")).toInt() == kWorldVersion;
        driver = o.value(QStringLiteral("driver")).toObject();
        for (const QJsonValue &entry : o.value(QStringLiteral("devices")).toArray()) {
            if (!valid)
                break;
            auto device = std::make_shared<TEmuDevice>(TEmuSerialPoint(), TEmuTcpPoint());
            valid = entry.isObject()
                    && device->Deserialize(QJsonDocument(entry.toObject()).toJson(QJsonDocument::Compact));
            devices.push_back(device);
        }
    }
    if (!valid) {
        // Keep the unreadable file for inspection instead of overwriting it.
        const QString bad = FStateFile + QStringLiteral(".bad");
        QFile::remove(bad);
        QFile::rename(FStateFile, bad);
        return;
    }
    for (const auto &device : devices) {
        std::lock_guard lock(FDevicesLock);
        FDevices.push_back(device);
    }
    LoadDriverSettings(driver);
    for (const auto &device : devices)
        Attach(device);
}

std::shared_ptr<TEmuDevice> TEmuWorld::Device() const
{
    std::lock_guard lock(FDevicesLock);
    return FDevices.empty() ? nullptr : FDevices.front();
}

std::vector<std::shared_ptr<TEmuDevice>> TEmuWorld::Devices() const
{
    std::lock_guard lock(FDevicesLock);
    return FDevices;
}

std::shared_ptr<TEmuDevice> TEmuWorld::AddDevice(const TEmuSerialPoint &serial, const TEmuTcpPoint &tcp,
                                                 TEmuModel model)
{
    auto device = std::make_shared<TEmuDevice>(serial, tcp, model);
    {
        std::lock_guard lock(FDevicesLock);
        device->SetSerialNumber(SerialFor(FDevices.size()));
        FDevices.push_back(device);
    }
    Attach(device);
    return device;
}

void TEmuWorld::RemoveDevice(const std::shared_ptr<TEmuDevice> &device)
{
    {
        std::lock_guard lock(FDevicesLock);
        FDevices.erase(std::remove(FDevices.begin(), FDevices.end(), device), FDevices.end());
    }
    device->SetPersistHook(nullptr);
    if (FStateFile.isEmpty())
        return;
    std::lock_guard lock(FSaveLock);
    FSnapshots.erase(std::remove_if(FSnapshots.begin(), FSnapshots.end(),
                                    [&](const auto &s) { return s.first == device.get(); }),
                     FSnapshots.end());
    WriteLocked();
}

std::shared_ptr<TEmuDevice> TEmuWorld::FindSerial(const TEmuSerialPoint &point) const
{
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

void TEmuWorld::Attach(const std::shared_ptr<TEmuDevice> &device)
{
    if (FStateFile.isEmpty())
        return;
    const TEmuDevice *key = device.get();
    StoreSnapshot(key, device->Serialize());
    // The hook runs under the device lock; it takes only the save lock.
    std::weak_ptr<TEmuWorld> weak = weak_from_this();
    device->SetPersistHook([weak, key](const QByteArray &state) {
        if (auto world = weak.lock())
            world->StoreSnapshot(key, state);
    });
}

void TEmuWorld::StoreSnapshot(const TEmuDevice *device, const QByteArray &state)
{
    std::lock_guard lock(FSaveLock);
    auto it = std::find_if(FSnapshots.begin(), FSnapshots.end(),
                           [device](const auto &s) { return s.first == device; });
    if (it == FSnapshots.end())
        FSnapshots.emplace_back(device, state);
    else
        it->second = state;
    WriteLocked();
}

void TEmuWorld::Save()
{
    if (FStateFile.isEmpty())
        return;
    for (const auto &device : Devices())
        StoreSnapshot(device.get(), device->Serialize());
}

void TEmuWorld::WriteLocked()
{
    QJsonArray devices;
    for (const auto &snapshot : FSnapshots)
        devices.append(QJsonDocument::fromJson(snapshot.second).object());
    QJsonObject o;
    o.insert(QStringLiteral("version"), kWorldVersion);
    o.insert(QStringLiteral("devices"), devices);
    if (!FDriverSnapshot.isEmpty())
        o.insert(QStringLiteral("driver"), QJsonDocument::fromJson(FDriverSnapshot).object());

    QDir().mkpath(QFileInfo(FStateFile).absolutePath());
    QSaveFile file(FStateFile);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ok = file.write(QJsonDocument(o).toJson(QJsonDocument::Indented)) >= 0 && file.commit();
    }
    if (ok)
        QFile::setPermissions(FStateFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    else
        qWarning("Emulator: cannot write the state file %s", qPrintable(FStateFile));
}

// The driver's settings: kept in memory, and in the state file beside the
// devices (a file without them loads with none).

void TEmuWorld::LoadDriverSettings(const QJsonObject &saved)
{
    std::lock_guard lock(FDriverLock);
    FDriver = emu::DriverSettingsFromJson(saved);
    std::lock_guard save(FSaveLock);
    FDriverSnapshot = QJsonDocument(emu::DriverSettingsToJson(FDriver)).toJson(QJsonDocument::Compact);
}

TEmuDriverSettings TEmuWorld::DriverSettings() const
{
    std::lock_guard lock(FDriverLock);
    return FDriver;
}

void TEmuWorld::ModifyDriverSettings(const std::function<void(TEmuDriverSettings &)> &change)
{
    std::lock_guard lock(FDriverLock);
    const TEmuDriverSettings before = FDriver;
    change(FDriver);
    if (FStateFile.isEmpty() || FDriver == before)
        return;
    std::lock_guard save(FSaveLock);
    FDriverSnapshot = QJsonDocument(emu::DriverSettingsToJson(FDriver)).toJson(QJsonDocument::Compact);
    WriteLocked();
}

void InstallEmulator(std::shared_ptr<TEmuWorld> world)
{
    SetZentorBackendFactory([world]() { return CreateEmuBackend(world); });
}

std::shared_ptr<TEmuWorld> InstallDefaultEmulator()
{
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
    return FLastReached.lock();
}

void TEmuWorld::NoteReached(const std::shared_ptr<TEmuDevice> &device)
{
    std::lock_guard lock(FReachedLock);
    FLastReached = device;
}
