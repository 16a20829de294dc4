/*
 * Answers service queries by asking systemd over D-Bus: each query loads the unit for a checked
 * name, then reads the unit's LoadState and ActiveState properties. Bus picks either the system
 * bus or a named private connection, using the address that SetServiceBusAddress stores under
 * busMutex. All calls of one query share a single deadline. Any failure along the way yields the
 * default state: not installed and stopped.
 */
#include "ServiceManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QMutex>
#include <QRegularExpression>

#include <optional>

namespace {

const QString kSystemd = QStringLiteral("org.freedesktop.systemd1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/systemd1");
const QString kManager = QStringLiteral("org.freedesktop.systemd1.Manager");
const QString kUnit = QStringLiteral("org.freedesktop.systemd1.Unit");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// Connection name of the private bus; Bus reuses it and SetServiceBusAddress drops it.
const QString kPrivateBus = QStringLiteral("zentor-services");
// A service manager that does not answer within this time counts as absent.
constexpr int kAnswerMs = 2000;

// Guards busAddress, which SetServiceBusAddress writes while queries may read it.
QMutex busMutex;
QString busAddress;

struct TUnitState {
    bool installed = false;
    int status = kServiceStopped;
};

// connectToBus with a connection name that already exists returns that connection, so the private
// bus is opened once per address.
QDBusConnection Bus()
{
    QMutexLocker lock(&busMutex);
    if (busAddress.isEmpty())
        return QDBusConnection::systemBus();
    return QDBusConnection::connectToBus(busAddress, kPrivateBus);
}

// A call that gives up when the time left runs out; nullopt on any error.
std::optional<QList<QVariant>> Call(QDBusConnection &bus, QDBusMessage message, const QDeadlineTimer &deadline)
{
    // The deadline is shared, so each call gets only what earlier calls left; e.g. if LoadUnit
    // takes 1500 ms, 500 ms remain for both property reads.
    const qint64 left = deadline.remainingTime();
    if (left <= 0)
        return std::nullopt;
    const QDBusMessage reply = bus.call(message, QDBus::Block, int(left));
    if (reply.type() != QDBusMessage::ReplyMessage)
        return std::nullopt;
    return reply.arguments();
}

std::optional<QString> UnitProperty(QDBusConnection &bus, const QString &path, const QString &name,
                                    const QDeadlineTimer &deadline)
{
    QDBusMessage get = QDBusMessage::createMethodCall(kSystemd, path, kProperties, QStringLiteral("Get"));
    get << kUnit << name;
    const auto answer = Call(bus, get, deadline);
    if (!answer || answer->isEmpty())
        return std::nullopt;
    // Properties.Get wraps the value in a D-Bus variant; anything but a string counts as no
    // answer.
    const QVariant value = answer->first().value<QDBusVariant>().variant();
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// "reloading" counts as running; any other state, including "inactive" and "failed", gives
// stopped.
int StatusOf(const QString &activeState)
{
    if (activeState == QLatin1String("active") || activeState == QLatin1String("reloading"))
        return kServiceRunning;
    if (activeState == QLatin1String("activating"))
        return kServiceStartPending;
    if (activeState == QLatin1String("deactivating"))
        return kServiceStopPending;
    return kServiceStopped;
}

TUnitState QueryUnit(const QString &name)
{
    // The name is checked before any bus traffic, so e.g. "a.b" or "" yields not installed and no
    // message is sent.
    static const QRegularExpression kName(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (!kName.match(name).hasMatch())
        return {};
    QDBusConnection bus = Bus();
    if (!bus.isConnected())
        return {};
    const QDeadlineTimer deadline(kAnswerMs);
    QDBusMessage load = QDBusMessage::createMethodCall(kSystemd, kManagerPath, kManager, QStringLiteral("LoadUnit"));
    // E.g. "MyService" loads the unit "myservice.service".
    load << name.toLower() + QStringLiteral(".service");
    const auto loaded = Call(bus, load, deadline);
    if (!loaded || loaded->isEmpty())
        return {};
    const QString path = loaded->first().value<QDBusObjectPath>().path();
    if (path.isEmpty())
        return {};
    const auto loadState = UnitProperty(bus, path, QStringLiteral("LoadState"), deadline);
    // A unit that systemd loads but cannot find reports "not-found", which counts as not
    // installed.
    if (!loadState || *loadState == QLatin1String("not-found"))
        return {};
    TUnitState state;
    state.installed = true;
    // If ActiveState cannot be read, the unit stays installed but stopped.
    if (const auto active = UnitProperty(bus, path, QStringLiteral("ActiveState"), deadline))
        state.status = StatusOf(*active);
    return state;
}

} // namespace

int ServiceGetStatus(const QString &name)
{
    return QueryUnit(name).status;
}

bool ServiceInstalled(const QString &name)
{
    return QueryUnit(name).installed;
}

bool ServiceRunning(const QString &name)
{
    return ServiceGetStatus(name) == kServiceRunning;
}

void SetServiceBusAddress(const QString &address)
{
    QMutexLocker lock(&busMutex);
    if (address == busAddress)
        return;
    // Dropping the old private connection makes the next Bus call connect to the new address;
    // setting the same address again keeps the existing connection.
    if (!busAddress.isEmpty())
        QDBusConnection::disconnectFromBus(kPrivateBus);
    busAddress = address;
}
