#pragma once
// A listening TCP or UDP endpoint that reports arriving data to the GUI
// thread: TTCPServer accepts clients and reads what they send, TUDPServer
// reads datagrams. Events come one at a time on the thread that owns the
// server, through queued signals. Errors are ESocketError with the socket
// library's text for the code.

#include "Errors.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QAbstractSocket>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QUdpSocket;

enum class TSocketState { ssNotStarted, ssClosed, ssConnected, ssListening, ssOpen };

// A failure of the socket layer; Code() is the socket library's error code.
class ESocketError : public Exception {
public:
    ESocketError(int code, const QString &message) : Exception(message), FCode(code) {}
    int Code() const { return FCode; }

private:
    int FCode;
};

// The text of a socket library error code ("Not a Winsock error" for a code
// it does not have).
QString SocketErrorText(int code);
// The socket library's code for a Qt socket error and for an errno value
// (-1 when it has none).
int SocketErrorCode(QAbstractSocket::SocketError error);
int SocketErrorCodeOfErrno(int error);

// The clients of a TCP server in acceptance order; holds at most Capacity.
class TClientList {
public:
    explicit TClientList(int capacity) : FCapacity(capacity) {}
    int Count() const { return int(FItems.size()); }
    int Capacity() const { return FCapacity; }
    QTcpSocket *Items(int index) const { return FItems.at(std::size_t(index)); }
    int IndexOf(const QTcpSocket *socket) const;
    // False (and nothing added) when the list is full.
    bool Add(QTcpSocket *socket);
    void Remove(QTcpSocket *socket);
    void Clear() { FItems.clear(); }

private:
    int FCapacity;
    std::vector<QTcpSocket *> FItems;
};

// The sender of a datagram.
struct TSockAddrIn {
    QHostAddress address;
    quint16 port = 0;
};

class TCustomWSocket : public QObject {
    Q_OBJECT
public:
    static constexpr int kReadBufferSize = 2048;

    ~TCustomWSocket() override;

    TSocketState SocketState() const { return FSocketState; }
    int LastError() const { return FLastError; }
    QString Version() const { return FVersion; }
    QString Description() const { return FDescription; }
    QString SystemStatus() const { return FSystemStatus; }
    int MaxSockets() const { return FMaxSockets; }
    int MaxUDPSize() const { return FMaxUDPSize; }
    int Protocol() const { return FProtocol; }

    // The port to listen on, as text (a decimal number).
    QString Port() const { return FPort; }
    void SetPort(const QString &port) { FPort = port; }

    virtual void Open() = 0;
    virtual void Close() = 0;

    // Name and address queries: text, never an error.
    QString LocalHostName() const;
    virtual QString LocalAddress() const = 0;
    virtual QString LocalPort() const = 0;

protected:
    TCustomWSocket(int protocol, QObject *parent);
    // Raises the error of the code and keeps the code in LastError.
    [[noreturn]] void RaiseError(int code);
    // The port number of Port: a non-number raises the conversion error, a
    // number outside 0..65535 the socket error "Invalid argument".
    quint16 PortNumber();
    // Shows an error raised while an event was handled; while one such box
    // is open, further errors are dropped.
    void ShowEventError(const std::exception_ptr &error);

    TSocketState FSocketState = TSocketState::ssNotStarted;
    int FLastError = 0;
    QString FPort;

private:
    QString FVersion, FDescription, FSystemStatus;
    int FMaxSockets = 0;
    int FMaxUDPSize = 0;
    int FProtocol;
};

class TTCPServer : public TCustomWSocket {
    Q_OBJECT
public:
    static constexpr int kBacklog = 5;
    static constexpr int kMaxClients = 256;

    explicit TTCPServer(QObject *parent = nullptr, int maxClients = kMaxClients);
    ~TTCPServer() override;

    // Listens on Port at any address (only when closed; otherwise nothing).
    void Open() override;
    // Closes every client in list order, then the listener.
    void Close() override;
    // At most 2048 bytes waiting on the client, one character per byte;
    // empty when nothing waits. When more bytes wait, OnData comes again.
    QString Read(QTcpSocket *socket);
    // Forgets and closes one client.
    void Disconnect(QTcpSocket *socket);

    const TClientList &Clients() const { return FClients; }
    QString LocalAddress() const override;
    QString LocalPort() const override;
    static QString PeerAddress(const QTcpSocket *socket);
    static QString PeerPort(const QTcpSocket *socket);

signals:
    void OnAccept(TTCPServer *sender, QTcpSocket *socket);
    void OnData(TTCPServer *sender, QTcpSocket *socket);
    void OnClose(TTCPServer *sender, QTcpSocket *socket);

private:
    void Accept();
    void ClientData(QTcpSocket *socket);
    void ClientClosed(QTcpSocket *socket);
    void ClientError(QTcpSocket *socket, QAbstractSocket::SocketError error);
    void PostData(QTcpSocket *socket);
    void CloseSocket(QTcpSocket *socket);

    QTcpServer *FServer = nullptr;
    TClientList FClients;
    std::vector<QTcpSocket *> FDataPosted;   // clients with a repeated OnData on its way
};

class TUDPServer : public TCustomWSocket {
    Q_OBJECT
public:
    explicit TUDPServer(QObject *parent = nullptr);
    ~TUDPServer() override;

    void Open() override;
    void Close() override;
    // The next waiting datagram, one character per byte, and its sender;
    // empty when none waits. When more wait, OnData comes again.
    QString Read(QUdpSocket *socket, TSockAddrIn &sender);

    QUdpSocket *Socket() const { return FSocket; }
    QString LocalAddress() const override;
    QString LocalPort() const override;

signals:
    void OnData(TUDPServer *sender, QUdpSocket *socket);

private:
    QUdpSocket *FSocket = nullptr;
    bool FDataPosted = false;
};
