/*
 * Listens for UDP datagrams in which cash registers on the local network announce their serial,
 * address and TCP port, and keeps one item per serial. Start binds the socket and connects
 * readyRead to UDPRead on the object's thread. UDPRead drains every pending datagram and parses it
 * with ParseAnnouncement, dropping it unless the announced address is the sender's own. It adds a
 * device to FItems and reports it through FOnFound only the first time its serial is seen. Stop,
 * which Start and the destructor also call, deletes the socket and clears the items, so item
 * pointers handed out earlier are no longer valid after it.
 */
#include "TCPDeviceSearch.h"

#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QUdpSocket>

TTCPSearchItem *TTCPSearchItems::Add(const QString &serial, const QString &ip, int port)
{
    // Items are held by unique_ptr, so the pointer returned stays valid while the vector grows,
    // until Clear.
    FItems.push_back(std::make_unique<TTCPSearchItem>(this, serial, ip, port));
    return FItems.back().get();
}

TTCPSearchItem *TTCPSearchItems::FindBySerial(const QString &serial) const
{
    // Linear scan that returns the first match; UDPRead calls this before each Add, so serials
    // stay distinct.
    for (const auto &item : FItems)
        if (item->Serial() == serial)
            return item.get();
    return nullptr;
}

namespace {

// The value after a key and its separator, up to the first ";" after it (or
// the end).
QString ValueAfter(const QString &text, int keyAt, int keyLength)
{
    // The +1 skips the one separator character after the key, whatever that character is.
    const int start = keyAt + keyLength + 1;
    const int end = int(text.indexOf(QLatin1Char(';'), start));
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

// The text after the first ";" and skip more characters.
QString AfterSemicolon(const QString &text, int skip)
{
    // With no ";" indexOf gives -1, so the text from position skip onward is returned.
    return text.mid(text.indexOf(QLatin1Char(';')) + 1 + skip);
}

} // namespace

bool ParseAnnouncement(const QByteArray &datagram, TAnnouncement &announcement)
{
    QString text = QString::fromLatin1(datagram);  // one character per byte
    const QString sn = QStringLiteral("SN"), ip = QStringLiteral("IP"), port = QStringLiteral("port");
    if (!text.contains(sn) || !text.contains(ip) || !text.contains(port))
        return false;
    TAnnouncement result;
    // Example: for "SN:A1;IP:<address>; port:7778" the serial is "A1". The cut below leaves
    // "IP:<address>; port:7778", and the address is read up to the next ";". The second cut, with
    // skip 1, drops the space and leaves "port:7778", so the port is 7778.
    result.Serial = ValueAfter(text, int(text.indexOf(sn)), 2);
    text = AfterSemicolon(text, 0);
    // The contains checks above looked at the whole datagram; after the cut the key may be gone,
    // hence this second check.
    const int ipAt = int(text.indexOf(ip));
    if (ipAt < 0)
        return false;
    result.IP = ValueAfter(text, ipAt, 2);
    text = AfterSemicolon(text, 1);
    const int portAt = int(text.indexOf(port));
    if (portAt < 0)
        return false;
    bool ok = false;
    // Everything after "port" and its separator must be a number apart from surrounding
    // whitespace; any trailing text makes toInt fail.
    result.Port = text.mid(portAt + port.size() + 1).trimmed().toInt(&ok);
    if (!ok)
        return false;
    // The output parameter is written only on success.
    announcement = result;
    return true;
}

TTCPDeviceSearch::TTCPDeviceSearch(QObject *parent) : QObject(parent) {}

TTCPDeviceSearch::~TTCPDeviceSearch()
{
    Stop();
}

bool TTCPDeviceSearch::Start(int port)
{
    // Stop comes first, so a restart drops the old socket and the old items.
    Stop();
    FError.clear();
    FServer = new QUdpSocket(this);
    FServer->setProxy(QNetworkProxy::NoProxy);  // devices of the local network only
    // ShareAddress and ReuseAddressHint allow other sockets to bind the same port alongside this
    // one.
    if (!FServer->bind(QHostAddress::AnyIPv4, quint16(port), QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        FError = FServer->errorString();
        delete FServer;
        FServer = nullptr;
        return false;
    }
    // Datagrams arrive on the GUI thread.
    connect(FServer, &QUdpSocket::readyRead, this, &TTCPDeviceSearch::UDPRead);
    return true;
}

void TTCPDeviceSearch::Stop()
{
    delete FServer;
    FServer = nullptr;
    FItems.Clear();
}

bool TTCPDeviceSearch::Active() const
{
    return FServer != nullptr;
}

int TTCPDeviceSearch::Port() const
{
    return FServer ? FServer->localPort() : 0;
}

void TTCPDeviceSearch::UDPRead()
{
    // FServer is checked on each pass: if the callback calls Stop, the socket is gone and the loop
    // ends.
    while (FServer && FServer->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = FServer->receiveDatagram();
        if (datagram.data().size() > MaxAnnouncementSize)
            continue;
        TAnnouncement announcement;
        if (!ParseAnnouncement(datagram.data(), announcement))
            continue;
        // A device announces its own address; anything else is not believed.
        const QHostAddress named(announcement.IP.trimmed());
        if (named.isNull() || !named.isEqual(datagram.senderAddress(), QHostAddress::ConvertV4MappedToIPv4))
            continue;
        // A device that keeps announcing is listed and reported only once.
        if (FItems.FindBySerial(announcement.Serial))
            continue;
        TTCPSearchItem *item = FItems.Add(announcement.Serial, announcement.IP, announcement.Port);
        if (FOnFound)
            FOnFound(item);
    }
}
