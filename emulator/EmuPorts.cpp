// Port area: LockPort and UnlockPort. A port is locked by one control
// instance at a time; the lock needs no device at the port.

#include "EmuDispatch.h"
#include "EmuResultCodes.h"
#include "EmuSearch.h"
#include "EmuWorld.h"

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
TPortKey PortOf(TEmuCall &call)
{
    if (call.Int(Prop::ConnectionType) != 6)
        return {&call.World(), QStringLiteral("COM%1").arg(call.Int(Prop::ComNumber))};
    const QString host = call.Str(call.Bool(Prop::UseIPAddress) ? Prop::IPAddress : Prop::ComputerName).trimmed();
    const QString port = QStringLiteral("TCP:%1:%2").arg(host).arg(call.Int(Prop::TCPPort));
    return {&call.World(), port};
}

int LockPort(TEmuCall &call)
{
    const void *owner = &call.Props();
    // A persistent world keeps its locks where every program sees them.
    if (TEmuStore *store = call.World().Store())
        return store->LockPort(PortOf(call).port, quintptr(owner));
    std::lock_guard guard(locksGuard);
    const auto [it, inserted] = locks.emplace(PortOf(call), owner);
    return inserted || it->second == owner ? emu::ResOk : emu::ResPortBusy;
}

int UnlockPort(TEmuCall &call)
{
    if (TEmuStore *store = call.World().Store()) {
        store->UnlockPort(PortOf(call).port, quintptr(&call.Props()));
        return emu::ResOk;
    }
    std::lock_guard guard(locksGuard);
    const auto it = locks.find(PortOf(call));
    if (it != locks.end() && it->second == &call.Props())
        locks.erase(it);
    return emu::ResOk;
}

const TEmuMethodDef kMethods[] = {
    {Method::LockPort, 0, TEmuAccess::None, LockPort, nullptr, false},
    {Method::UnlockPort, 0, TEmuAccess::None, UnlockPort, nullptr, false},
};

} // namespace

void EmuReleasePortLocks(const void *owner)
{
    std::lock_guard guard(locksGuard);
    for (auto it = locks.begin(); it != locks.end();)
        it = it->second == owner ? locks.erase(it) : std::next(it);
}

std::span<const TEmuMethodDef> EmuPortMethods() { return kMethods; }
