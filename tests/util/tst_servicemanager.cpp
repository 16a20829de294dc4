// Service queries against a private bus: a dbus-daemon of the test's own and
// a stand-in for the service manager on it, so no root and no system bus.

#include "ServiceManager.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <QMutex>

namespace {

// One unit as the service manager shows it.
class TFakeUnit : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Unit")
    Q_PROPERTY(QString LoadState READ LoadState)
    Q_PROPERTY(QString ActiveState READ ActiveState)
public:
    // The two states given here are returned as the unit's D-Bus properties.
    TFakeUnit(QString load, QString active) : FLoad(std::move(load)), FActive(std::move(active)) {}
    QString LoadState() const { return FLoad; }
    QString ActiveState() const { return FActive; }

private:
    QString FLoad;
    QString FActive;
};

// The manager: every unit name loads, unknown ones as "not-found", as
// systemd does. It remembers the names it was asked for.
class TFakeManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Manager")
public:
    // The connection is kept so units added later, including those made in LoadUnit, are
    // registered on the same bus.
    explicit TFakeManager(QDBusConnection bus) : FBus(std::move(bus)) {}
    // The unit object is parented to the manager and deleted with it. Exporting all properties
    // lets callers read both states over the bus.
    void AddUnit(const QString &unit, const QString &load, const QString &active)
    {
        auto *object = new TFakeUnit(load, active);
        object->setParent(this);
        const QString path = PathOf(unit);
        FBus.registerObject(path, object, QDBusConnection::ExportAllProperties);
        FKnown.insert(unit);
    }
    // The mutex is needed because LoadUnit appends on the manager's thread while the test thread
    // reads.
    QStringList Asked() const
    {
        QMutexLocker lock(&FMutex);
        return FAsked;
    }

public slots:
    // This exported slot is what callers reach over the bus. An unknown name is registered on the
    // spot as "not-found" and "inactive", so the path returned always leads to an object.
    QDBusObjectPath LoadUnit(const QString &unit)
    {
        {
            QMutexLocker lock(&FMutex);
            FAsked.append(unit);
        }
        if (!FKnown.contains(unit))
            AddUnit(unit, QStringLiteral("not-found"), QStringLiteral("inactive"));
        return QDBusObjectPath(PathOf(unit));
    }

private:
    static QString PathOf(QString unit)
    {
        // '.' becomes "_2e" and '-' becomes "_2d", while '_' is left alone. For example,
        // "my_svc-2.service" becomes "my_svc_2d2_2eservice".
        unit.replace(QLatin1Char('.'), QLatin1String("_2e")).replace(QLatin1Char('-'), QLatin1String("_2d"));
        return QStringLiteral("/org/freedesktop/systemd1/unit/") + unit;
    }
    QDBusConnection FBus;
    QSet<QString> FKnown;
    mutable QMutex FMutex;
    QStringList FAsked;
};

} // namespace

class TstServiceManager : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    QProcess FDaemon;
    QString FAddress;
    // The fake manager answers on this thread's event loop.
    QThread FThread;
    TFakeManager *FManager = nullptr;

private slots:
    void initTestCase()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        QVERIFY2(!daemon.isEmpty(), "dbus-daemon is missing");
        QVERIFY(FDir.isValid());
        const QString config = FDir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The bus listens on a socket in the temporary directory and lets any peer send anywhere
        // and own any name. That is needed to claim the service manager's well-known name.
        file.write(QStringLiteral(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>\n"
            "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                       .arg(FDir.path())
                       .toUtf8());
        file.close();
        // --nofork keeps the daemon a child process so kill() ends it. --print-address=1 writes
        // the bus address to standard output, where it is read below.
        FDaemon.start(daemon, {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                               QStringLiteral("--config-file=") + config});
        QVERIFY(FDaemon.waitForStarted());
        // This waits up to 10 seconds for the address line.
        QVERIFY(FDaemon.waitForReadyRead(10000));
        FAddress = QString::fromUtf8(FDaemon.readLine()).trimmed();
        QVERIFY(!FAddress.isEmpty());

        // The stand-in answers on a thread of its own: the queries block the
        // thread that asks.
        QDBusConnection bus = QDBusConnection::connectToBus(FAddress, QStringLiteral("fake-systemd"));
        QVERIFY(bus.isConnected());
        FManager = new TFakeManager(bus);
        FManager->AddUnit(QStringLiteral("running.service"), QStringLiteral("loaded"), QStringLiteral("active"));
        FManager->AddUnit(QStringLiteral("reloading.service"), QStringLiteral("loaded"), QStringLiteral("reloading"));
        FManager->AddUnit(QStringLiteral("starting.service"), QStringLiteral("loaded"), QStringLiteral("activating"));
        FManager->AddUnit(QStringLiteral("stopping.service"), QStringLiteral("loaded"), QStringLiteral("deactivating"));
        FManager->AddUnit(QStringLiteral("stopped.service"), QStringLiteral("loaded"), QStringLiteral("inactive"));
        FManager->AddUnit(QStringLiteral("broken.service"), QStringLiteral("loaded"), QStringLiteral("failed"));
        FManager->AddUnit(QStringLiteral("my_svc-2.service"), QStringLiteral("loaded"), QStringLiteral("active"));
        // Exporting all slots makes LoadUnit callable over the bus.
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/systemd1"), FManager, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.systemd1")));
        // The object is moved only after its units are registered. From then on its calls run on
        // FThread.
        FManager->moveToThread(&FThread);
        FThread.start();
        // This points the queries under test at the private bus.
        SetServiceBusAddress(FAddress);
    }

    void cleanupTestCase()
    {
        // The queries are pointed off the private bus before it goes away.
        SetServiceBusAddress(QString());
        FThread.quit();
        FThread.wait();
        // The manager is deleted only after its thread has stopped, and its unit objects go with
        // it.
        delete FManager;
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-systemd"));
        FDaemon.kill();
        FDaemon.waitForFinished();
    }

    void states_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<int>("status");
        // Names are given in mixed case. "reloading" counts as running, "failed" as stopped, and
        // an unknown name as not installed and stopped.
        QTest::newRow("active") << "Running" << true << int(kServiceRunning);
        QTest::newRow("reloading") << "reloading" << true << int(kServiceRunning);
        QTest::newRow("activating") << "STARTING" << true << int(kServiceStartPending);
        QTest::newRow("deactivating") << "stopping" << true << int(kServiceStopPending);
        QTest::newRow("inactive") << "stopped" << true << int(kServiceStopped);
        QTest::newRow("failed") << "broken" << true << int(kServiceStopped);
        QTest::newRow("underscore and dash") << "My_Svc-2" << true << int(kServiceRunning);
        QTest::newRow("not found") << "Pelvane" << false << int(kServiceStopped);
    }

    void states()
    {
        QFETCH(QString, name);
        QFETCH(bool, installed);
        QFETCH(int, status);
        QCOMPARE(ServiceInstalled(name), installed);
        QCOMPARE(ServiceGetStatus(name), status);
        QCOMPARE(ServiceRunning(name), status == kServiceRunning);
        // The unit asked for is the name in lower case with ".service".
        QCOMPARE(FManager->Asked().last(), name.toLower() + QStringLiteral(".service"));
    }

    // Names that are no unit name never reach the bus.
    void foreignNamesAreNotSent()
    {
        // This counts the calls so far, so any new LoadUnit call would show.
        const qsizetype before = FManager->Asked().size();
        for (const QString &name : {QStringLiteral("../etc"), QStringLiteral("a.service"), QStringLiteral("x y"),
                                    QStringLiteral("a;b"), QString(), QStringLiteral("сервис")}) {
            QVERIFY(!ServiceInstalled(name));
            QCOMPARE(ServiceGetStatus(name), int(kServiceStopped));
        }
        // No name in the list produced a call on the bus.
        QCOMPARE(FManager->Asked().size(), before);
    }

    // No bus, or no service manager on it: stopped and not installed, at once.
    void noManager()
    {
        // Nothing listens at this socket path.
        SetServiceBusAddress(QStringLiteral("unix:path=") + FDir.filePath(QStringLiteral("nothing-here")));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!ServiceInstalled(QStringLiteral("running")));
        QCOMPARE(ServiceGetStatus(QStringLiteral("running")), int(kServiceStopped));
        // Both queries fail fast, within 2.5 seconds together.
        QVERIFY(timer.elapsed() < 2500);
        SetServiceBusAddress(FAddress);
        // After the real address is set again, queries work without a restart.
        QVERIFY(ServiceRunning(QStringLiteral("running")));
    }
};

QTEST_GUILESS_MAIN(TstServiceManager)
#include "tst_servicemanager.moc"
