/*
 * Implements listening TCP and UDP endpoints on Qt sockets, and maps Qt and errno failures to the
 * socket library's numeric codes and texts. TTCPServer owns a QTcpServer and a capacity-limited
 * TClientList. Accept registers each new client and wires its readyRead, disconnected and
 * errorOccurred signals to ClientData, ClientClosed and ClientError, which re-check list
 * membership before emitting OnData or OnClose. Read takes a bounded chunk and, when bytes remain,
 * queues one repeat OnData per client through PostData, tracked in FDataPosted. CloseSocket is the
 * one teardown path for a client; TUDPServer follows the same pattern with one bound socket and a
 * single repeat flag.
 */
#include "WSockets.h"

#include "Prompter.h"
#include "SysUtils.h"

#include <QHostInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <algorithm>
#include <cerrno>
#include <sys/socket.h>

namespace {

// What one client may hold unread in the layer; the rest waits in the system.
constexpr qint64 kClientBufferSize = 64 * 1024;
// Closing a client discards at most this much of what is still waiting.
constexpr qint64 kDrainLimit = 64 * 1024;
// The largest UDP payload over IPv4, reported through MaxUDPSize.
constexpr int kMaxUdpSize = 65507;
// Codes from kErrorTexts used by name: CloseSocket ignores kNotConnected from shutdown, PortNumber
// raises kInvalidArgument, and both Read methods raise kNotSocket for a socket this server does
// not hold.
constexpr int kNotConnected = 10057;
constexpr int kInvalidArgument = 10022;
constexpr int kNotSocket = 10038;

struct TErrorText {
    int code;
    const char *text;
};

// Searched linearly by SocketErrorText; a code that is not listed gets the fallback text.
const TErrorText kErrorTexts[] = {
    {10004, "Interrupted system call"}, {10009, "Bad file number"}, {10013, "Permission denied"},
    {10014, "Bad address"}, {10022, "Invalid argument"}, {10024, "Too many open files"},
    {10035, "Operation would block"}, {10036, "Operation now in progress"},
    {10037, "Operation already in progress"}, {10038, "Socket operation on nonsocket"},
    {10039, "Destination address required"}, {10040, "Message too long"},
    {10041, "Protocol wrong type for socket"}, {10042, "Protocol not available"},
    {10043, "Protocol not supported"}, {10044, "Socket not supported"},
    {10045, "Operation not supported on socket"}, {10046, "Protocol family not supported"},
    {10047, "Address family not supported"}, {10048, "Address already in use"},
    {10049, "Can't assign requested address"}, {10050, "Network is down"}, {10051, "Network is unreachable"},
    {10052, "Network dropped connection on reset"}, {10053, "Software caused connection abort"},
    {10054, "Connection reset by peer"}, {10055, "No buffer space available"},
    {10056, "Socket is already connected"}, {10057, "Socket is not connected"},
    {10058, "Can't send after socket shutdown"}, {10059, "Too many references:can't splice"},
    {10060, "Connection timed out"}, {10061, "Connection refused"}, {10062, "Too many levels of symbolic links"},
    {10063, "File name is too long"}, {10064, "Host is down"}, {10065, "No route to host"},
    {10066, "Directory is not empty"}, {10067, "Too many processes"}, {10068, "Too many users"},
    {10069, "Disk quota exceeded"}, {10070, "Stale NFS file handle"},
    {10071, "Too many levels of remote in path"}, {10091, "Network subsystem is unusable"},
    {10092, "Winsock DLL cannot support this application"}, {10093, "Winsock not initialized"},
    {11001, "Host not found"}, {11002, "Non authoritative - host not found"}, {11003, "Non recoverable error"},
    {11004, "Valid name, no data record of requested type"},
};

// Set while ShowEventError has a box open, so an error reported meanwhile is dropped, not stacked.
// It is one flag for every server in the process.
bool eventErrorShown = false;

} // namespace

QString SocketErrorText(int code)
{
    for (const TErrorText &e : kErrorTexts)
        if (e.code == code)
            return QString::fromLatin1(e.text);
    return QStringLiteral("Not a Winsock error");
}

// Qt errors without a counterpart, such as UnknownSocketError, give -1, and SocketErrorText
// reports -1 with its fallback text.
int SocketErrorCode(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return 10061;
    case QAbstractSocket::RemoteHostClosedError: return 10054;
    case QAbstractSocket::HostNotFoundError: return 11001;
    case QAbstractSocket::SocketAccessError: return 10013;
    case QAbstractSocket::SocketResourceError: return 10055;
    case QAbstractSocket::SocketTimeoutError: return 10060;
    case QAbstractSocket::DatagramTooLargeError: return 10040;
    case QAbstractSocket::NetworkError: return 10050;
    case QAbstractSocket::AddressInUseError: return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError: return 10049;
    case QAbstractSocket::UnsupportedSocketOperationError: return 10045;
    case QAbstractSocket::UnfinishedSocketOperationError: return 10036;
    case QAbstractSocket::OperationError: return 10022;
    case QAbstractSocket::TemporaryError: return 10035;
    default: return -1;
    }
}

// EUSERS maps to 10068 and nothing maps to 10067; an errno missing from the table gives -1.
int SocketErrorCodeOfErrno(int error)
{
    static const std::pair<int, int> map[] = {
        {EINTR, 10004}, {EBADF, 10009}, {EACCES, 10013}, {EFAULT, 10014}, {EINVAL, 10022},
        {EMFILE, 10024}, {EWOULDBLOCK, 10035}, {EINPROGRESS, 10036}, {EALREADY, 10037},
        {ENOTSOCK, 10038}, {EDESTADDRREQ, 10039}, {EMSGSIZE, 10040}, {EPROTOTYPE, 10041},
        {ENOPROTOOPT, 10042}, {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045},
        {EPFNOSUPPORT, 10046}, {EAFNOSUPPORT, 10047}, {EADDRINUSE, 10048}, {EADDRNOTAVAIL, 10049},
        {ENETDOWN, 10050}, {ENETUNREACH, 10051}, {ENETRESET, 10052}, {ECONNABORTED, 10053},
        {ECONNRESET, 10054}, {ENOBUFS, 10055}, {EISCONN, 10056}, {ENOTCONN, 10057}, {ESHUTDOWN, 10058},
        {ETOOMANYREFS, 10059}, {ETIMEDOUT, 10060}, {ECONNREFUSED, 10061}, {ELOOP, 10062},
        {ENAMETOOLONG, 10063}, {EHOSTDOWN, 10064}, {EHOSTUNREACH, 10065}, {ENOTEMPTY, 10066},
        {EUSERS, 10068}, {EDQUOT, 10069}, {ESTALE, 10070}, {EREMOTE, 10071},
    };
    for (const auto &[errnoValue, code] : map)
        if (errnoValue == error)
            return code;
    return -1;
}

// TClientList

int TClientList::IndexOf(const QTcpSocket *socket) const
{
    // Linear search by pointer identity.
    const auto it = std::find(FItems.begin(), FItems.end(), socket);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

bool TClientList::Add(QTcpSocket *socket)
{
    // Capacity is enforced only here, so a capacity of 0 or less refuses every client.
    if (Count() >= FCapacity)
        return false;
    FItems.push_back(socket);
    return true;
}

void TClientList::Remove(QTcpSocket *socket)
{
    // Removes every occurrence; removing a socket that is not in the list does nothing.
    FItems.erase(std::remove(FItems.begin(), FItems.end(), socket), FItems.end());
}

// TCustomWSocket

TCustomWSocket::TCustomWSocket(int protocol, QObject *parent) : QObject(parent), FProtocol(protocol)
{
    // The socket layer of the platform is always there: started, it reports
    // itself as version 1.1.
    FVersion = QStringLiteral("1.1");
    // The description carries the run-time Qt version.
    FDescription = QStringLiteral("Qt Network %1").arg(QString::fromLatin1(qVersion()));
    FSystemStatus = QStringLiteral("Running");
    // Every server reports the default TCP client limit here, whatever limit a TTCPServer was
    // built with, and a UDP server reports it too.
    FMaxSockets = TTCPServer::kMaxClients;
    FMaxUDPSize = kMaxUdpSize;
    FSocketState = TSocketState::ssClosed;
}

TCustomWSocket::~TCustomWSocket() = default;

QString TCustomWSocket::LocalHostName() const { return QHostInfo::localHostName(); }

// The code is stored before the throw so that LastError still holds it inside a catch.
void TCustomWSocket::RaiseError(int code)
{
    FLastError = code;
    throw ESocketError(code, SocketErrorText(code));
}

quint16 TCustomWSocket::PortNumber()
{
    // Text that is not a number raises EConvertError from StrToInt64. E.g. " 8080 " is trimmed and
    // gives 8080, while "70000" parses but lies outside 0..65535 and raises Invalid argument. Port
    // 0 passes; the system then picks the port, which LocalPort reports.
    const qint64 port = StrToInt64(FPort.trimmed());
    if (port < 0 || port > 65535)
        RaiseError(kInvalidArgument);
    return quint16(port);
}

void TCustomWSocket::ShowEventError(const std::exception_ptr &error)
{
    // Reentrancy guard: an error reported while an earlier one is being shown is dropped, not
    // queued.
    if (eventErrorShown)
        return;
    const std::optional<QString> message = ExceptionMessage(error);
    // An exception for which ExceptionMessage yields no text is not shown.
    if (!message)
        return;
    eventErrorShown = true;
    // Errors raised while showing the box are swallowed, so the flag is always reset and nothing
    // escapes into the signal dispatch.
    try {
        ShowError(*message);
    } catch (...) {
    }
    eventErrorShown = false;
}

// TTCPServer

TTCPServer::TTCPServer(QObject *parent, int maxClients)
    : TCustomWSocket(6, parent), FClients(maxClients)
{
}

// Close can throw from CloseSocket, and a destructor must not let that escape.
TTCPServer::~TTCPServer()
{
    try {
        Close();
    } catch (...) {
    }
}

void TTCPServer::Open()
{
    // The constructor leaves the state ssClosed, so a new server can open; a server that is
    // already listening is left as it is.
    if (FSocketState != TSocketState::ssClosed)
        return;
    // The port is parsed before the QTcpServer exists, so a bad port creates nothing.
    const quint16 port = PortNumber();
    auto *server = new QTcpServer(this);
    server->setListenBacklogSize(kBacklog);
    // On failure the QTcpServer is deleted before the error is raised, so a failed Open leaves
    // FServer null and the state closed.
    if (!server->listen(QHostAddress::Any, port)) {
        const int code = SocketErrorCode(server->serverError());
        delete server;
        RaiseError(code);
    }
    connect(server, &QTcpServer::newConnection, this, &TTCPServer::Accept);
    // An accept failure only sets LastError and shows the error; the server keeps listening.
    connect(server, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError error) {
        FLastError = SocketErrorCode(error);
        ShowEventError(std::make_exception_ptr(ESocketError(FLastError, SocketErrorText(FLastError))));
    });
    FServer = server;
    FSocketState = TSocketState::ssListening;
}

void TTCPServer::Close()
{
    if (FSocketState != TSocketState::ssListening)
        return;
    // The clients are copied first and the list is emptied, so any handler reached during teardown
    // finds no client: ClientData, ClientClosed and Disconnect all check membership.
    const std::vector<QTcpSocket *> clients = [this] {
        std::vector<QTcpSocket *> list;
        for (int i = 0; i < FClients.Count(); ++i)
            list.push_back(FClients.Items(i));
        return list;
    }();
    FClients.Clear();
    // Pending repeat reads are cancelled; a queued lambda that still runs finds no entry and
    // returns.
    FDataPosted.clear();
    // Only the first failure is kept and rethrown after the listener is closed, so one failing
    // client leaves neither the other clients nor the listener open.
    std::exception_ptr failure;
    for (QTcpSocket *socket : clients) {
        try {
            CloseSocket(socket);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    FServer->close();
    // Deleted when control returns to the event loop: a handler of one of
    // its sockets may be running.
    FServer->disconnect(this);
    FServer->deleteLater();
    FServer = nullptr;
    // The state is closed before any rethrow, so Open works again even after a failed Close.
    FSocketState = TSocketState::ssClosed;
    if (failure)
        std::rethrow_exception(failure);
}

void TTCPServer::Accept()
{
    // FServer is re-checked on each round because an OnAccept handler may Close the server, which
    // nulls it.
    while (FServer && FServer->hasPendingConnections()) {
        QTcpSocket *socket = FServer->nextPendingConnection();
        // A full list refuses the client: it is aborted and deleted with no signal wired and no
        // OnAccept emitted.
        if (!FClients.Add(socket)) {
            // No room: the client goes at once.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A limited read buffer makes Qt stop taking data from the system once 64 KiB are held, so
        // the rest stays in the kernel.
        socket->setReadBufferSize(kClientBufferSize);
        // Each lambda captures the raw pointer; the membership checks in the handlers ignore a
        // socket that has already been removed.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { ClientData(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { ClientClosed(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this,
                [this, socket](QAbstractSocket::SocketError error) { ClientError(socket, error); });
        // A throwing OnAccept handler is reported, but the client stays accepted.
        try {
            emit OnAccept(this, socket);
        } catch (...) {
            ShowEventError(std::current_exception());
        }
        // The client may have sent and closed before it was accepted.
        if (FClients.IndexOf(socket) >= 0 && socket->state() != QAbstractSocket::ConnectedState)
            ClientClosed(socket);
    }
}

void TTCPServer::ClientData(QTcpSocket *socket)
{
    // Signals can still arrive for a socket already removed, e.g. one queued before Disconnect;
    // those are ignored.
    if (FClients.IndexOf(socket) < 0)
        return;
    try {
        emit OnData(this, socket);
    } catch (...) {
        ShowEventError(std::current_exception());
    }
}

void TTCPServer::ClientClosed(QTcpSocket *socket)
{
    if (FClients.IndexOf(socket) < 0)
        return;
    try {
        // What the client sent before it closed comes first, as long as the
        // handlers read it.
        for (qint64 waiting = socket->bytesAvailable(); waiting > 0;) {
            emit OnData(this, socket);
            // A handler that removed the client yields 0 here, which ends the loop.
            const qint64 now = FClients.IndexOf(socket) >= 0 ? socket->bytesAvailable() : 0;
            if (now >= waiting)
                break;
            waiting = now;
        }
        // OnClose is skipped when a handler has already removed the client.
        if (FClients.IndexOf(socket) >= 0)
            emit OnClose(this, socket);
    } catch (...) {
        ShowEventError(std::current_exception());
    }
    // Re-checked because a handler may have called Disconnect, which already removed the client
    // and closed its socket.
    if (FClients.IndexOf(socket) < 0)
        return;
    // The client is removed before CloseSocket, so it stays forgotten even if CloseSocket raises.
    FClients.Remove(socket);
    try {
        CloseSocket(socket);
    } catch (...) {
        ShowEventError(std::current_exception());
    }
}

void TTCPServer::ClientError(QTcpSocket *socket, QAbstractSocket::SocketError error)
{
    // A peer that closes or resets its end closes the client; that is no error.
    if (error == QAbstractSocket::RemoteHostClosedError || FClients.IndexOf(socket) < 0)
        return;
    // Other errors are shown. Only a socket that is already unconnected is also closed, so an
    // error on a live connection leaves the client open.
    FLastError = SocketErrorCode(error);
    ShowEventError(std::make_exception_ptr(ESocketError(FLastError, SocketErrorText(FLastError))));
    if (socket->state() == QAbstractSocket::UnconnectedState)
        ClientClosed(socket);
}

QString TTCPServer::Read(QTcpSocket *socket)
{
    // A null socket, or one this server does not hold, raises "Socket operation on nonsocket".
    if (!socket || FClients.IndexOf(socket) < 0)
        RaiseError(kNotSocket);
    // Returns at most kReadBufferSize bytes, and empty data when nothing waits.
    const QByteArray data = socket->read(kReadBufferSize);
    // Qt emits readyRead only when new data arrives, so bytes left in the buffer get a queued
    // repeat OnData instead.
    if (socket->bytesAvailable() > 0)
        PostData(socket);
    // Latin-1 maps each byte to one character, so binary data passes through QString unchanged.
    return QString::fromLatin1(data);
}

void TTCPServer::PostData(QTcpSocket *socket)
{
    // At most one repeat per client is in flight.
    if (std::find(FDataPosted.begin(), FDataPosted.end(), socket) != FDataPosted.end())
        return;
    FDataPosted.push_back(socket);
    QMetaObject::invokeMethod(
        this,
        [this, socket, alive = QPointer<QTcpSocket>(socket)] {
            const auto it = std::find(FDataPosted.begin(), FDataPosted.end(), socket);
            if (it == FDataPosted.end())
                return;
            // The entry is erased before ClientData runs, so a Read inside it can queue the next
            // repeat.
            FDataPosted.erase(it);
            if (alive && FClients.IndexOf(socket) >= 0 && socket->bytesAvailable() > 0)
                ClientData(socket);
        },
        Qt::QueuedConnection);
}

void TTCPServer::Disconnect(QTcpSocket *socket)
{
    // A socket that is not in the list, including one already closed, is ignored.
    if (FClients.IndexOf(socket) < 0)
        return;
    FClients.Remove(socket);
    // Unlike ClientClosed, this emits no OnClose, and a CloseSocket failure reaches the caller.
    CloseSocket(socket);
}

void TTCPServer::CloseSocket(QTcpSocket *socket)
{
    // Any queued repeat read for this socket is cancelled.
    FDataPosted.erase(std::remove(FDataPosted.begin(), FDataPosted.end(), socket), FDataPosted.end());
    // Its signals are disconnected first, so abort and any late disconnected or errorOccurred
    // never call back into this server.
    socket->disconnect(this);
    int failure = 0;
    const qintptr fd = socket->socketDescriptor();
    // Half-closes the sending side so the peer sees the end of the stream; ENOTCONN, meaning the
    // peer is already gone, does not count as a failure.
    if (fd >= 0 && ::shutdown(int(fd), SHUT_WR) != 0) {
        const int code = SocketErrorCodeOfErrno(errno);
        if (code != kNotConnected)
            failure = code;
    }
    // Discard what is waiting, but never more than a bounded amount: a peer
    // that keeps sending must not hold the thread.
    socket->read(socket->bytesAvailable());
    // recv with MSG_DONTWAIT reads straight from the descriptor, past Qt's buffer, in 4096-byte
    // steps until the data is empty, the peer closes, or kDrainLimit is reached. E.g. with 200 KiB
    // waiting, it stops after sixteen reads of 64 KiB in all.
    if (fd >= 0) {
        char buffer[4096];
        for (qint64 drained = 0; drained < kDrainLimit;) {
            const ssize_t n = ::recv(int(fd), buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0)
                break;
            drained += n;
        }
    }
    // abort drops the connection at once; deletion is deferred because a handler of this socket
    // may still be on the stack.
    socket->abort();
    socket->deleteLater();
    // A shutdown failure is raised only after the socket has been scheduled for deletion, so the
    // socket is freed either way.
    if (failure)
        RaiseError(failure);
}

QString TTCPServer::LocalAddress() const
{
    // Before Open, this is the text of the any address.
    return FServer ? FServer->serverAddress().toString() : QHostAddress(QHostAddress::Any).toString();
}

// Before Open, this is the port text as set; once open, it is the port actually bound.
QString TTCPServer::LocalPort() const { return FServer ? QString::number(FServer->serverPort()) : FPort; }

// A null socket gives empty text; the same holds for PeerPort.
QString TTCPServer::PeerAddress(const QTcpSocket *socket) { return socket ? socket->peerAddress().toString() : QString(); }

QString TTCPServer::PeerPort(const QTcpSocket *socket)
{
    return socket ? QString::number(socket->peerPort()) : QString();
}

// TUDPServer

TUDPServer::TUDPServer(QObject *parent) : TCustomWSocket(17, parent) {}

TUDPServer::~TUDPServer()
{
    // Close can throw, and a destructor must not let that escape.
    try {
        Close();
    } catch (...) {
    }
}

void TUDPServer::Open()
{
    if (FSocketState != TSocketState::ssClosed)
        return;
    // The port is parsed before the socket exists, as in the TCP Open.
    const quint16 port = PortNumber();
    auto *socket = new QUdpSocket(this);
    // Binds IPv4 only, at any address; on failure the socket is deleted before the error is
    // raised.
    if (!socket->bind(QHostAddress::AnyIPv4, port)) {
        const int code = SocketErrorCode(socket->error());
        delete socket;
        RaiseError(code);
    }
    const int on = 1;
    // Sets SO_BROADCAST on the bound descriptor; a failure deletes the socket and raises the code
    // for errno.
    if (::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        const int code = SocketErrorCodeOfErrno(errno);
        delete socket;
        RaiseError(code);
    }
    connect(socket, &QUdpSocket::readyRead, this, [this, socket] {
        try {
            // A throwing handler is reported, and the socket stays open.
            emit OnData(this, socket);
        } catch (...) {
            ShowEventError(std::current_exception());
        }
    });
    FSocket = socket;
    FSocketState = TSocketState::ssListening;
}

void TUDPServer::Close()
{
    if (FSocketState != TSocketState::ssListening)
        return;
    // Signals are disconnected before close, so closing emits nothing into this server.
    FSocket->disconnect(this);
    FSocket->close();
    FSocket->deleteLater();
    FSocket = nullptr;
    // Clearing the flag lets a later Open queue repeats; a repeat still queued finds FSocket null
    // and does nothing.
    FDataPosted = false;
    FSocketState = TSocketState::ssClosed;
}

QString TUDPServer::Read(QUdpSocket *socket, TSockAddrIn &sender)
{
    // Only the server's own socket is accepted; anything else raises "Socket operation on
    // nonsocket".
    if (!socket || socket != FSocket)
        RaiseError(kNotSocket);
    // No pending datagram returns empty text and leaves sender untouched.
    if (!socket->hasPendingDatagrams())
        return {};
    // A datagram comes whole, however long.
    QByteArray data(qMax<qint64>(socket->pendingDatagramSize(), 0), Qt::Uninitialized);
    // A negative pending size becomes an empty buffer.
    QHostAddress address;
    quint16 port = 0;
    // readDatagram gives the datagram's actual length, and the buffer is cut to that length.
    const qint64 size = socket->readDatagram(data.data(), data.size(), &address, &port);
    if (size < 0)
        RaiseError(SocketErrorCode(socket->error()));
    data.truncate(size);
    sender = {address, port};
    // As with TCP Read, one repeat OnData is queued while datagrams remain, guarded by
    // FDataPosted.
    if (socket->hasPendingDatagrams() && !FDataPosted) {
        FDataPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The flag is cleared first, so a Read inside the handler can queue the next
                // repeat.
                FDataPosted = false;
                if (FSocket && FSocket->hasPendingDatagrams()) {
                    try {
                        emit OnData(this, FSocket);
                    } catch (...) {
                        ShowEventError(std::current_exception());
                    }
                }
            },
            Qt::QueuedConnection);
    }
    // Latin-1 keeps one character per byte, as in the TCP Read.
    return QString::fromLatin1(data);
}

QString TUDPServer::LocalAddress() const
{
    // Before Open, this is the text of the IPv4 any address.
    return FSocket ? FSocket->localAddress().toString() : QHostAddress(QHostAddress::AnyIPv4).toString();
}

// Before Open, this is the port text as set; once open, it is the port actually bound.
QString TUDPServer::LocalPort() const { return FSocket ? QString::number(FSocket->localPort()) : FPort; }
