// Ping: the device pings a host over its own network link. No process runs
// and nothing goes on the network: the emulated network knows the loopback,
// the operator servers of the device's table and the world's devices; each
// answers in a time of its own that stays the same. Any other host does not
// answer (PingResult kTimedOut).

#include "EmuDispatch.h"
#include "EmuResultCodes.h"
#include "EmuSchema.h"
#include "EmuWorld.h"
#include "untCRC.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

using namespace emu;

namespace {

// The status of a ping whose host did not answer in time.
constexpr int kTimedOut = 11010;
constexpr int kOfdServerField = 1, kOismServerField = 5;

// The host of an address typed as a URL ("host", "host:port",
// "scheme://host:port/path"); none when it names no host.
std::optional<QString> HostOf(const QString &text)
{
    const QString url = text.trimmed();
    if (url.isEmpty() || url.contains(QLatin1Char(' ')))
        return std::nullopt;
    const QUrl parsed(url.contains(QStringLiteral("://")) ? url : QStringLiteral("ping://") + url, QUrl::StrictMode);
    const QString host = parsed.isValid() ? parsed.host() : QString();
    if (host.isEmpty())
        return std::nullopt;
    if (QHostAddress(host).protocol() != QAbstractSocket::UnknownNetworkLayerProtocol)
        return host;
    static const QRegularExpression name(
        QStringLiteral("^[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?(\\.[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?)*\\.?$"));
    if (!name.match(host).hasMatch())
        return std::nullopt;
    return host;
}

bool IsLoopback(const QString &host)
{
    return host == QStringLiteral("localhost") || QHostAddress(host).isLoopback();
}

// The hosts of the emulated network besides the loopback.
QStringList KnownHosts(TEmuCall &call)
{
    QStringList hosts;
    for (int field : {kOfdServerField, kOismServerField}) {
        const QString server = LogicalCell(call.State(), kOfdTable, 1, field).toString().trimmed().toLower();
        if (!server.isEmpty())
            hosts << server;
    }
    for (const std::shared_ptr<TEmuDevice> &device : call.World().Devices()) {
        const QString address = device->TcpPoint().address;
        if (QHostAddress(address) != QHostAddress::AnyIPv4)
            hosts << address;
    }
    return hosts;
}

QByteArray UrlRequest(TEmuCall &call) { return call.Str(Prop::URL).toLatin1(); }

int Ping(TEmuCall &call)
{
    const std::optional<QString> host = HostOf(call.Str(Prop::URL));
    if (!host)
        return ResBadParameter;
    if (!call.State().net.linkUp)
        return ResNetworkDown;
    if (IsLoopback(*host)) {
        call.Set(Prop::PingResult, 0);
        call.Set(Prop::PingTime, 0);
    } else if (KnownHosts(call).contains(*host)) {
        call.Set(Prop::PingResult, 0);
        call.Set(Prop::PingTime, 2 + CRCCITT16(host->toUtf8()) % 48);
    } else {
        call.Set(Prop::PingResult, kTimedOut);
        call.Set(Prop::PingTime, 0);
    }
    return ResOk;
}

const TEmuMethodDef kMethods[] = {
    {Method::Ping, 0xFE50, TEmuAccess::None, Ping, UrlRequest},
};

} // namespace

std::span<const TEmuMethodDef> EmuPingMethods() { return kMethods; }
