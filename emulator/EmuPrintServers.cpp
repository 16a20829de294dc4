// Print servers: the computers whose serial ports a control instance can
// lock through ServerConnect. This computer always answers; other computers
// exist only while a test adds them. A server that does not answer costs the
// driver its timeout, as any link that does not answer.

#include "EmuPrintServers.h"

#include "DriverClock.h"
#include "EmuDispatch.h"
#include "EmuResultCodes.h"
#include "EmuWorld.h"

#include <QHostInfo>
#include <map>
#include <mutex>

namespace {

const QString kThisComputer = QStringLiteral(".");

bool IsThisComputer(const QString &name)
{
    return name.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0
           || name == QStringLiteral("127.0.0.1")
           || name.compare(QHostInfo::localHostName(), Qt::CaseInsensitive) == 0;
}

std::mutex installedGuard;
// A weak pointer, so noting a world does not keep it alive; InstalledEmuWorld returns null once
// the world is gone.
std::weak_ptr<TEmuWorld> installed;

// The server each control instance is connected to, by its owner key.
struct TServerLink {
    // The world the link was made in. EmuPortServerPrefix ignores a link from another world, so a
    // properties address reused under a new world falls back to this computer.
    const TEmuWorld *world;
    QString server;     // the server's key
};
std::mutex linksGuard;
// Keyed by the address of the instance's properties. An entry stays until ServerDisconnect, a
// failed ServerConnect or EmuForgetServerLink removes it.
std::map<const void *, TServerLink> links;

int ServerConnect(TEmuCall &call)
{
    // The name is trimmed before the lookup, and the lookup runs before linksGuard is taken.
    const std::optional<QString> server = call.World().ReachPrintServer(call.Str(Prop::ComputerName).trimmed());
    std::lock_guard guard(linksGuard);
    // A failed connect also drops any earlier link, so the instance falls back to this computer
    // after waiting out the call's Timeout.
    if (!server) {
        links.erase(&call.Props());
        DriverSleep(call.Int(Prop::Timeout));
        return emu::ResNoLink;
    }
    // The stored key is the lowered name, so connecting to "SRV" stores "srv".
    links[&call.Props()] = {&call.World(), *server};
    return emu::ResOk;
}

int ServerDisconnect(TEmuCall &call)
{
    std::lock_guard guard(linksGuard);
    links.erase(&call.Props());
    return emu::ResOk;
}

const TEmuMethodDef kMethods[] = {
    {Method::ServerConnect, 0, TEmuAccess::None, ServerConnect, nullptr, false},
    {Method::ServerDisconnect, 0, TEmuAccess::None, ServerDisconnect, nullptr, false},
};

} // namespace

QStringList TEmuWorld::PrintServers() const
{
    // This computer is listed first under two names, followed by every added server whether it is
    // up or down.
    QStringList names{QHostInfo::localHostName(), QStringLiteral("localhost")};
    std::lock_guard lock(FServersLock);
    for (const auto &[name, up] : FPrintServers)
        names << name;
    return names;
}

void TEmuWorld::AddPrintServer(const QString &name)
{
    // Names of this computer are never added, because ReachPrintServer answers them before it
    // looks at the list.
    if (IsThisComputer(name.trimmed()))
        return;
    std::lock_guard lock(FServersLock);
    // Adding a known name again, in any case, brings it back up without a duplicate and keeps its
    // first spelling.
    for (auto &[known, up] : FPrintServers)
        if (known.compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
            up = true;
            return;
        }
    FPrintServers.emplace_back(name.trimmed(), true);
}

void TEmuWorld::SetPrintServerUp(const QString &name, bool up)
{
    std::lock_guard lock(FServersLock);
    // An unknown name changes nothing.
    for (auto &[known, isUp] : FPrintServers)
        if (known.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            isUp = up;
}

std::optional<QString> TEmuWorld::ReachPrintServer(const QString &name) const
{
    if (IsThisComputer(name))
        return kThisComputer;
    std::lock_guard lock(FServersLock);
    for (const auto &[known, up] : FPrintServers)
        if (up && !name.isEmpty() && known.compare(name, Qt::CaseInsensitive) == 0)
            return known.toLower();
    return std::nullopt;
}

std::shared_ptr<TEmuWorld> InstalledEmuWorld()
{
    std::lock_guard guard(installedGuard);
    return installed.lock();
}

void EmuNoteInstalledWorld(const std::shared_ptr<TEmuWorld> &world)
{
    std::lock_guard guard(installedGuard);
    installed = world;
}

std::optional<QString> EmuPortServerPrefix(TEmuCall &call)
{
    QString server = kThisComputer;
    {
        std::lock_guard guard(linksGuard);
        const auto it = links.find(&call.Props());
        if (it != links.end() && it->second.world == &call.World())
            server = it->second.server;
    }
    // The server must still answer.
    if (server != kThisComputer && call.World().ReachPrintServer(server) != server)
        return std::nullopt;
    // The server "srv" gives the prefix "\\srv\".
    return QStringLiteral("\\\\%1\\").arg(server);
}

void EmuForgetServerLink(const void *owner)
{
    std::lock_guard guard(linksGuard);
    links.erase(owner);
}

std::span<const TEmuMethodDef> EmuPrintServerMethods() { return kMethods; }
