#pragma once
// What the emulated control offers for finding a device: the version the
// emulated driver reports, the lock of a port to one control instance, and
// the UDP announcement a network device sends on the local machine.

#include "EmuWorld.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

class QTimer;
class QUdpSocket;

// The version of the emulated driver (DriverMajorVersion, DriverMinorVersion,
// DriverRelease, DriverBuild, DriverVersion); a setting of the emulator that
// every control instance created afterwards reports. Starts at the control's
// defaults.
struct TEmuDriverVersion {
    int major = 0;
    int minor = 0;
    int release = 0;
    int build = 0;
};
TEmuDriverVersion EmuDriverVersion();
void SetEmuDriverVersion(const TEmuDriverVersion &version);
// The value of a version property, or false for any other property.
bool EmuDriverVersionProp(Prop id, QVariant &value);

// Ports locked by LockPort are held by one control instance (its owner key)
// until UnlockPort or until the instance goes away.
void EmuReleasePortLocks(const void *owner);

// The announcement of a network device: "SN=<serial>;IP=<address>;\nport=<port>".
QByteArray EmuAnnouncement(const QString &serial, const QString &address, int port);

// Sends the announcement of every device of the world to a UDP port of the
// local machine, now and then every interval (0: only when asked).
class TEmuAnnouncer : public QObject {
public:
    TEmuAnnouncer(std::shared_ptr<TEmuWorld> world, int udpPort, int intervalMs = 3000,
                  QObject *parent = nullptr);
    ~TEmuAnnouncer() override;

    void AnnounceNow();

private:
    std::shared_ptr<TEmuWorld> FWorld;
    QHostAddress FTarget;
    int FPort;
    QUdpSocket *FSocket = nullptr;
    QTimer *FTimer = nullptr;
};
