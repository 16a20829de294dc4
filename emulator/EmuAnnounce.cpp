// The version of the emulated driver and the UDP announcements of its devices.

#include "EmuSearch.h"

#include <QNetworkProxy>
#include <QTimer>
#include <QUdpSocket>
#include <mutex>

namespace {

// Guards the one version shared by every caller. Both accessors lock it, so a reader never sees a
// half-written version.
std::mutex versionGuard;

TEmuDriverVersion DefaultVersion()
{
    return {PropDefault(Prop::DriverMajorVersion).toInt(), PropDefault(Prop::DriverMinorVersion).toInt(),
            PropDefault(Prop::DriverRelease).toInt(), PropDefault(Prop::DriverBuild).toInt()};
}

TEmuDriverVersion &CurrentVersion()
{
    // Initialized once, on first use, from the property defaults; SetEmuDriverVersion overwrites
    // it for all later reads.
    static TEmuDriverVersion version = DefaultVersion();
    return version;
}

} // namespace

TEmuDriverVersion EmuDriverVersion()
{
    std::lock_guard guard(versionGuard);
    return CurrentVersion();
}

void SetEmuDriverVersion(const TEmuDriverVersion &version)
{
    std::lock_guard guard(versionGuard);
    CurrentVersion() = version;
}

bool EmuDriverVersionProp(Prop id, QVariant &value)
{
    // Every other property returns false and leaves Value untouched, so the caller can look it up
    // elsewhere.
    const TEmuDriverVersion v = EmuDriverVersion();
    switch (id) {
    case Prop::DriverMajorVersion: value = v.major; return true;
    case Prop::DriverMinorVersion: value = v.minor; return true;
    case Prop::DriverRelease: value = v.release; return true;
    case Prop::DriverBuild: value = v.build; return true;
    case Prop::DriverVersion:
        value = QStringLiteral("%1.%2.%3.%4").arg(v.major).arg(v.minor).arg(v.release).arg(v.build);
        return true;
    default:
        return false;
    }
}

QByteArray EmuAnnouncement(const QString &serial, const QString &address, int port)
{
    return QStringLiteral("SN=%1;IP=%2;\nport=%3").arg(serial, address).arg(port).toLatin1();
}

TEmuAnnouncer::TEmuAnnouncer(std::shared_ptr<TEmuWorld> world, int udpPort, int intervalMs, QObject *parent)
    : QObject(parent), FWorld(std::move(world)), FTarget(QHostAddress::LocalHost), FPort(udpPort),
      FSocket(new QUdpSocket(this))
{
    // The datagram leaves from the device's own address, as the listener checks.
    FSocket->setProxy(QNetworkProxy::NoProxy);
    // Port 0 lets the system choose the source port.
    FSocket->bind(FTarget, 0);
    // With a zero or negative interval, no timer is created and announcements go out only when
    // AnnounceNow is called.
    if (intervalMs > 0) {
        FTimer = new QTimer(this);
        connect(FTimer, &QTimer::timeout, this, &TEmuAnnouncer::AnnounceNow);
        FTimer->start(intervalMs);
    }
}

TEmuAnnouncer::~TEmuAnnouncer() = default;

void TEmuAnnouncer::AnnounceNow()
{
    for (const auto &device : FWorld->Devices()) {
        const TEmuTcpPoint point = device->TcpPoint();
        // Only devices at an address of this machine can send from it.
        if (QHostAddress(point.address) != FTarget || !device->Online())
            continue;
        FSocket->writeDatagram(EmuAnnouncement(device->SerialNumber(), point.address, point.port), FTarget, FPort);
    }
}
