// The network search: announcements of devices over UDP and the connection
// check over TCP, against the emulated device.

#include "EmuSearch.h"
#include "SearchFixture.h"
#include "TCPDeviceSearch.h"
#include "fmuTCPParams.h"
#include "untController.h"
#include "untRegistry.h"
#include "untWizardDriver.h"

#include <QLabel>
#include <QLineEdit>
#include <QNetworkProxy>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUdpSocket>
#include <QtTest>

using namespace Pelvane;

namespace {

// Page 4 is the TCP parameters page. The static_cast relies on that page being a TfmTCPParams.
TfmTCPParams *TCPPage(TSearchFixture &fixture)
{
    return static_cast<TfmTCPParams *>(fixture.Form().Pages().GetItem(4));
}

template <class T> T *Child(TSearchFixture &fixture, const char *name)
{
    return TCPPage(fixture)->findChild<T *>(QLatin1String(name));
}

// Each list row as its three columns: serial, address and port.
QList<QStringList> Rows(TSearchFixture &fixture)
{
    QList<QStringList> rows;
    auto *view = Child<QTreeWidget>(fixture, "ListView");
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = view->topLevelItem(i);
        rows.append({item->text(0), item->text(1), item->text(2)});
    }
    return rows;
}

// Binding to port 0 lets the system pick a free port. The socket closes on return, so the port is
// free for the search page to bind.
int FreeUdpPort()
{
    QUdpSocket probe;
    probe.setProxy(QNetworkProxy::NoProxy);
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

} // namespace

class TestTCPSearch : public QObject {
    Q_OBJECT

    QTemporaryDir FSettingsDir;
    int FPort = 0;

private slots:
    // The settings file is redirected to the temporary directory before any registry access, and
    // the chosen port is stored as UDPPort, which the search page then listens on.
    void initTestCase()
    {
        QVERIFY(FSettingsDir.isValid());
        qputenv("ZENTOR_SETTINGS_FILE", FSettingsDir.filePath(QStringLiteral("settings.dat")).toUtf8());
        FPort = FreeUdpPort();
        TRegistry registry;
        QVERIFY(registry.OpenKey(QStringLiteral("\\SOFTWARE\\QZ\\Pelvane\\Search"), true));
        registry.WriteInteger(QStringLiteral("UDPPort"), FPort);
        registry.CloseKey();
    }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<int>("port");
        // Accepted forms include "=" or ":" as separators and spaces around the port value. A
        // missing or non-numeric port, a missing serial, or a lower-case "sn" key is rejected.
        QTest::newRow("emulator") << EmuAnnouncement("0000000000000001", "127.0.0.1", 7778) << true
                                  << "0000000000000001" << "127.0.0.1" << 7778;
        QTest::newRow("other separators") << QByteArray("SN:00105678;IP:192.168.1.5; port: 7778 ") << true
                                          << "00105678" << "192.168.1.5" << 7778;
        QTest::newRow("no port") << QByteArray("SN=1;IP=127.0.0.1;\n") << false << "" << "" << 0;
        QTest::newRow("port not a number") << QByteArray("SN=1;IP=127.0.0.1;\nport=77x") << false << "" << "" << 0;
        QTest::newRow("no serial") << QByteArray("IP=127.0.0.1;\nport=7778") << false << "" << "" << 0;
        QTest::newRow("lower case key") << QByteArray("sn=1;IP=127.0.0.1;\nport=7778") << false << "" << "" << 0;
    }

    void parse()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, accepted);
        TAnnouncement announcement;
        QCOMPARE(ParseAnnouncement(datagram, announcement), accepted);
        if (!accepted)
            return;
        QTEST(announcement.Serial, "serial");
        QTEST(announcement.IP, "ip");
        QTEST(announcement.Port, "port");
    }

    // One row per serial; announcements without a port, naming another
    // address or too long are ignored.
    void announcements()
    {
        TSearchFixture fixture;
        fixture.GoToPortType(1);
        QCOMPARE(fixture.Form().PageIndex(), 4);
        QCOMPARE(TCPPage(fixture)->Search().Port(), FPort);

        QUdpSocket sender;
        sender.setProxy(QNetworkProxy::NoProxy);
        QVERIFY(sender.bind(QHostAddress::LocalHost, 0));
        const auto send = [&](const QByteArray &datagram) {
            QVERIFY(sender.writeDatagram(datagram, QHostAddress::LocalHost, quint16(FPort)) == datagram.size());
        };
        // The same serial twice keeps the first port, 7000. The next three are dropped for no
        // port, another address and the 480-space padding.
        send("SN=00105678;IP=127.0.0.1;\nport=7000");
        send("SN=00105678;IP=127.0.0.1;\nport=7001");
        send("SN=00200000;IP=127.0.0.1;\n");
        send("SN=00300000;IP=10.11.12.13;\nport=7000");
        send("SN=00400000;IP=127.0.0.1;\nport=7000" + QByteArray(480, ' '));
        TEmuAnnouncer announcer(fixture.World, FPort, 0);
        announcer.AnnounceNow();

        const QString serial = fixture.World->Device()->SerialNumber();
        // QTRY_COMPARE spins the event loop until the datagrams are processed. The emulator's own
        // announcement becomes the second row with port 7778.
        QTRY_COMPARE(Rows(fixture).size(), 2);
        QCOMPARE(Rows(fixture), (QList<QStringList>{{"00105678", "127.0.0.1", "7000"}, {serial, "127.0.0.1", "7778"}}));
        QCOMPARE(TCPPage(fixture)->Search().Items().Count(), 2);
    }

    // A port held by another program: the page says so beside the list and
    // the rest of the page works.
    void announcementPortBusy()
    {
        QUdpSocket holder;
        holder.setProxy(QNetworkProxy::NoProxy);
        // Binding first without sharing makes the page's own bind fail, so the search must stay
        // inactive with the error shown in lblDevices and no prompt raised.
        QVERIFY(holder.bind(QHostAddress::AnyIPv4, quint16(FPort), QUdpSocket::DontShareAddress));
        TSearchFixture fixture;
        fixture.GoToPortType(1);
        QCOMPARE(fixture.Form().PageIndex(), 4);
        QVERIFY(!TCPPage(fixture)->Search().Active());
        const QString text = Child<QLabel>(fixture, "lblDevices")->text();
        QVERIFY2(text.contains(QStringLiteral("не удалось открыть UDP порт %1: ").arg(FPort)), qPrintable(text));
        QVERIFY(!Child<QWidget>(fixture, "gifProgress")->isVisible());
        QCOMPARE(fixture.Prompter.Records().size(), 0);
    }

    // "Домой" stops the listener: the port is free again.
    void homeStopsListening()
    {
        TSearchFixture fixture;
        fixture.GoToPortType(1);
        QVERIFY(TCPPage(fixture)->Search().Active());
        fixture.Form().findChild<QToolButton *>(QStringLiteral("btnHome"))->click();
        QCOMPARE(fixture.Form().PageIndex(), 0);
        QVERIFY(!TCPPage(fixture)->Search().Active());
        QUdpSocket other;
        other.setProxy(QNetworkProxy::NoProxy);
        // This bind without sharing succeeds only if the page released the port.
        QVERIFY(other.bind(QHostAddress::AnyIPv4, quint16(FPort), QUdpSocket::DontShareAddress));
    }

    // The port field takes 1 to 65535: anything else is refused before the
    // driver is asked.
    void connectionCheckPort()
    {
        TSearchFixture fixture;
        fixture.GoToPortType(1);
        Child<QLineEdit>(fixture, "edtIP")->setText(QStringLiteral("127.0.0.1"));
        // Port 0 is outside 1 to 65535: an error prompt appears, Next stays disabled and the
        // driver never connects.
        Child<QLineEdit>(fixture, "edtTCPPort")->setText(QStringLiteral("0"));
        Child<QPushButton>(fixture, "btnCheckConnection")->click();
        QCOMPARE(fixture.Prompter.Messages(TPromptKind::Error),
                 QStringList{QStringLiteral("Введите в поле \"Порт\" число от 1 до 65535")});
        QVERIFY(!fixture.NextButton()->isEnabled());
        QVERIFY(!Driver().Connected());
    }

    void connectionCheck_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("found");
        QTest::newRow("the emulated device") << 7778 << true;
        QTest::newRow("nothing at the port") << 7999 << false;
    }

    void connectionCheck()
    {
        QFETCH(int, port);
        QFETCH(bool, found);
        TSearchFixture fixture;
        // Cleared so that values left by an earlier row cannot satisfy the checks below.
        Controller().KKTName.clear();
        Controller().KKTSN.clear();
        fixture.GoToPortType(1);
        QVERIFY(!fixture.NextButton()->isEnabled());
        TEmuAnnouncer announcer(fixture.World, FPort, 0);
        announcer.AnnounceNow();
        QTRY_COMPARE(Rows(fixture).size(), 1);
        auto *view = Child<QTreeWidget>(fixture, "ListView");
        // Clicking the row copies its address and port into the fields.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(view->topLevelItem(0)).center());
        QCOMPARE(Child<QLineEdit>(fixture, "edtIP")->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(Child<QLineEdit>(fixture, "edtTCPPort")->text(), QStringLiteral("7778"));

        Child<QLineEdit>(fixture, "edtTCPPort")->setText(QString::number(port));
        Child<QPushButton>(fixture, "btnCheckConnection")->click();
        const auto device = fixture.World->Device();
        const QString info = Child<QLabel>(fixture, "lblInfo")->text();
        // Either way the check leaves the driver disconnected, with connection type 6 and the
        // typed address as computer name.
        QCOMPARE(fixture.NextButton()->isEnabled(), found);
        QVERIFY(!Driver().Connected());
        QCOMPARE(Driver().ConnectionType(), 6);
        QCOMPARE(Driver().ComputerName(), QStringLiteral("127.0.0.1"));
        if (!found) {
            QCOMPARE(info, QStringLiteral("Нет связи с устройством"));
            QVERIFY(Controller().KKTSN.isEmpty());
            return;
        }
        QVERIFY(!Controller().KKTName.isEmpty());
        QCOMPARE(Controller().KKTSN, device->SerialNumber());
        QCOMPARE(info, QStringLiteral("Найдено устройство %1, Зав. номер: %2\r\nДля продолжения нажмите \"Далее\"")
                           .arg(Controller().KKTName, Controller().KKTSN));
        // Next moves to page 2 and stops the UDP listener.
        fixture.NextButton()->click();
        QCOMPARE(fixture.Form().PageIndex(), 2);
        QVERIFY(!TCPPage(fixture)->Search().Active());
        QCOMPARE(fixture.Prompter.Records().size(), 0);
    }
};

QTEST_MAIN(TestTCPSearch)
#include "tst_TCPSearch.moc"
