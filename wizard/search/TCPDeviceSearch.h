#pragma once
// The listener of UDP announcements of cash registers on the local network.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QUdpSocket;
class TTCPSearchItems;

class TTCPSearchItem {
public:
    TTCPSearchItem(TTCPSearchItems *owner, QString serial, QString ip, int port)
        : FOwner(owner), FSerial(std::move(serial)), FIP(std::move(ip)), FPort(port)
    {
    }
    TTCPSearchItems *Owner() const { return FOwner; }
    const QString &Serial() const { return FSerial; }
    const QString &IP() const { return FIP; }
    int Port() const { return FPort; }

private:
    TTCPSearchItems *FOwner;
    QString FSerial;
    QString FIP;
    int FPort;
};

// Owns its items.
class TTCPSearchItems {
public:
    TTCPSearchItem *Add(const QString &serial, const QString &ip, int port);
    TTCPSearchItem *FindBySerial(const QString &serial) const;
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    TTCPSearchItem *GetItem(int index) const { return FItems.at(std::size_t(index)).get(); }

private:
    std::vector<std::unique_ptr<TTCPSearchItem>> FItems;
};

// One announcement as a device sends it:
//   "SN", a separator, the serial, ";", "IP", a separator, the address, ";",
//   one character, "port", a separator, the port number.
struct TAnnouncement {
    QString Serial;
    QString IP;
    int Port = 0;
};
// False when the datagram is no announcement.
bool ParseAnnouncement(const QByteArray &datagram, TAnnouncement &announcement);

// Datagrams longer than this are no announcements.
constexpr int MaxAnnouncementSize = 512;
constexpr int DefaultAnnouncementPort = 16327;

class TTCPDeviceSearch : public QObject {
public:
    using TOnFoundProc = std::function<void(TTCPSearchItem *item)>;

    explicit TTCPDeviceSearch(QObject *parent = nullptr);
    ~TTCPDeviceSearch() override;

    // Listens on the port on every local IPv4 address; false when the port
    // cannot be bound (ErrorString() tells why). Port 0 takes a free port
    // (see Port()).
    bool Start(int port = DefaultAnnouncementPort);
    // Why the last Start failed; empty after a successful one.
    QString ErrorString() const { return FError; }
    // Stops listening and clears the items.
    void Stop();
    bool Active() const;
    // The port listened on, 0 when not listening.
    int Port() const;

    TTCPSearchItems &Items() { return FItems; }
    void SetOnFound(TOnFoundProc onFound) { FOnFound = std::move(onFound); }

private:
    void UDPRead();

    QUdpSocket *FServer = nullptr;
    TTCPSearchItems FItems;
    TOnFoundProc FOnFound;
    QString FError;
};
