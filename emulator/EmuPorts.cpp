// Port area: LockPort and UnlockPort, and the administrator's unlocks. A
// port is locked by one control instance at a time; the lock needs no device
// at the port. The ports are those of the computer whose print server the
// instance is connected to (this computer's while it is connected to none).

#include "EmuDispatch.h"
#include "EmuPrintServers.h"
#include "EmuResultCodes.h"
#include "EmuSearch.h"
#include "EmuWorld.h"

#include "DriverClock.h"

#include <map>
#include <mutex>

namespace {

struct TPortKey {
    const TEmuWorld *world;
    QString port;
    friend bool operator<(const TPortKey &a, const TPortKey &b)
    {
        return a.world != b.world ? std::less<const TEmuWorld *>()(a.world, b.world) : a.port < b.port;
    }
};

std::mutex locksGuard;
std::map<TPortKey, const void *> locks;  // port -> owner instance

// The port the instance is set to: the serial port, or the network endpoint.
QString PortName(TEmuCall &call)
{
    if (call.Int(Prop::ConnectionType) != 6)
        return QStringLiteral("COM%1").arg(call.Int(Prop::ComNumber));
    const QString host = call.Str(call.Bool(Prop::UseIPAddress) ? Prop::IPAddress : Prop::ComputerName).trimmed();
    return QStringLiteral("TCP:%1:%2").arg(host).arg(call.Int(Prop::TCPPort));
}

// The lock key of the instance's port on its server; none (after the
// driver's timeout) when that server no longer answers.
std::optional<TPortKey> PortOf(TEmuCall &call)
{
    const std::optional<QString> server = EmuPortServerPrefix(call);
    if (!server) {
        DriverSleep(call.Int(Prop::Timeout));
        return std::nullopt;
    }
    return TPortKey{&call.World(), *server + PortName(call)};
}

int LockPort(TEmuCall &call)
{
    const std::optional<TPortKey> port = PortOf(call);
    if (!port)
        return emu::ResNoLink;
    const void *owner = &call.Props();
    // A persistent world keeps its locks where every program sees them.
    if (TEmuStore *store = call.World().Store())
        return store->LockPort(port->port, quintptr(owner));
    std::lock_guard guard(locksGuard);
    const auto [it, inserted] = locks.emplace(*port, owner);
    return inserted || it->second == owner ? emu::ResOk : emu::ResPortBusy;
}

int UnlockPort(TEmuCall &call)
{
    const std::optional<TPortKey> port = PortOf(call);
    if (!port)
        return emu::ResNoLink;
    if (TEmuStore *store = call.World().Store()) {
        store->UnlockPort(port->port, quintptr(&call.Props()));
        return emu::ResOk;
    }
    std::lock_guard guard(locksGuard);
    const auto it = locks.find(*port);
    if (it != locks.end() && it->second == &call.Props())
        locks.erase(it);
    return emu::ResOk;
}

// Frees the instance's port on its server, whoever holds it.
int AdminUnlockPort(TEmuCall &call)
{
    const std::optional<TPortKey> port = PortOf(call);
    if (!port)
        return emu::ResNoLink;
    if (TEmuStore *store = call.World().Store()) {
        store->FreePort(port->port);
        return emu::ResOk;
    }
    std::lock_guard guard(locksGuard);
    locks.erase(*port);
    return emu::ResOk;
}

// Frees every port of the instance's server, whoever holds it.
int AdminUnlockPorts(TEmuCall &call)
{
    const std::optional<QString> server = EmuPortServerPrefix(call);
    if (!server) {
        DriverSleep(call.Int(Prop::Timeout));
        return emu::ResNoLink;
    }
    if (TEmuStore *store = call.World().Store()) {
        store->FreePortsWithPrefix(*server);
        return emu::ResOk;
    }
    std::lock_guard guard(locksGuard);
    for (auto it = locks.begin(); it != locks.end();)
        it = it->first.world == &call.World() && it->first.port.startsWith(*server) ? locks.erase(it) : std::next(it);
    return emu::ResOk;
}

const TEmuMethodDef kMethods[] = {
    {Method::LockPort, 0, TEmuAccess::None, LockPort, nullptr, false},
    {Method::UnlockPort, 0, TEmuAccess::None, UnlockPort, nullptr, false},
    {Method::AdminUnlockPort, 0, TEmuAccess::None, AdminUnlockPort, nullptr, false},
    {Method::AdminUnlockPorts, 0, TEmuAccess::None, AdminUnlockPorts, nullptr, false},
};

} // namespace

void EmuReleasePortLocks(const void *owner)
{
    EmuForgetServerLink(owner);
    std::lock_guard guard(locksGuard);
    for (auto it = locks.begin(); it != locks.end();)
        it = it->second == owner ? locks.erase(it) : std::next(it);
}

std::span<const TEmuMethodDef> EmuPortMethods() { return kMethods; }
