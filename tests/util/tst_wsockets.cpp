// The socket layer on the loopback: opening, reading in pieces, the order of
// events, closing, datagrams and the error texts.

#include "ScriptedPrompter.h"
#include "WSockets.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>
#include <cerrno>
#include <sys/socket.h>

namespace {

// Bound in milliseconds on every connect, write and QTRY poll, so a step that hangs fails the test
// instead of stalling it.
constexpr int kWait = 10000;

// A client of the server on the loopback, connected.
std::unique_ptr<QTcpSocket> ConnectTo(const TTCPServer &server)
{
    // Connects to the port the server reports, so a server opened on port 0 is reached on the port
    // the system picked. Returns null when the connection is not made within kWait, and callers
    // turn that into a failed QVERIFY.
    auto client = std::make_unique<QTcpSocket>();
    client->connectToHost(QHostAddress::LocalHost, quint16(server.LocalPort().toInt()));
    if (!client->waitForConnected(kWait))
        return nullptr;
    return client;
}

// Resets the connection instead of closing it.
void Reset(QTcpSocket &client)
{
    // Linger on with a zero timeout makes the close send a reset instead of the orderly shutdown.
    // The option must be set before abort closes the descriptor.
    const linger hard{1, 0};
    ::setsockopt(int(client.socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    client.abort();
}

} // namespace

class TstWSockets : public QObject {
    Q_OBJECT

private slots:
    // QSignalSpy can record the QTcpSocket pointer arguments of OnAccept and OnClose only once
    // that type is registered.
    void initTestCase() { qRegisterMetaType<QTcpSocket *>(); }
    void secondOpenDoesNothing();
    void badPort_data();
    void badPort();
    void readsInPieces();
    void closeInListOrder();
    void clientsBeyondBound();
    void peerResetIsClose();
    void datagrams();
    void errorTexts_data();
    void errorTexts();
    void openError();
};

// Port 0 lets the system choose a free port, which LocalPort reads back. A second Open while
// listening must keep that port, and a second Close must do nothing.
void TstWSockets::secondOpenDoesNothing()
{
    TTCPServer server;
    QCOMPARE(server.SocketState(), TSocketState::ssClosed);
    // 6 is the IP protocol number of TCP; the UDP server reports 17.
    QCOMPARE(server.Protocol(), 6);
    server.SetPort(QStringLiteral("0"));
    server.Open();
    QCOMPARE(server.SocketState(), TSocketState::ssListening);
    const QString port = server.LocalPort();
    QVERIFY(port.toInt() > 0);
    server.Open();
    QCOMPARE(server.LocalPort(), port);
    QVERIFY(ConnectTo(server));
    server.Close();
    QCOMPARE(server.SocketState(), TSocketState::ssClosed);
    server.Close();   // closed already: nothing
}

void TstWSockets::badPort_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("code");   // 0: the conversion error
    QTest::newRow("letters") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("over 16 bits") << "65536" << 10022;
    // These rows are numbers but not ports. 69536 minus 65536 is 4000, so keeping only the low 16
    // bits would open port 4000 instead of failing.
    QTest::newRow("would wrap to 4000") << "69536" << 10022;
    QTest::newRow("negative") << "-1" << 10022;
}

// A port that is not a number, or not a port, leaves the server closed.
void TstWSockets::badPort()
{
    QFETCH(QString, port);
    QFETCH(int, code);
    TTCPServer tcp;
    TUDPServer udp;
    // Both server kinds go through their common base, so each row checks TCP and UDP with the same
    // port text.
    for (TCustomWSocket *server : {static_cast<TCustomWSocket *>(&tcp), static_cast<TCustomWSocket *>(&udp)}) {
        server->SetPort(port);
        if (code == 0) {
            QVERIFY_THROWS_EXCEPTION(EConvertError, server->Open());
        } else {
            try {
                server->Open();
                QFAIL("no error");
            } catch (const ESocketError &e) {
                QCOMPARE(e.Code(), code);
                QCOMPARE(server->LastError(), code);
                QCOMPARE(e.Message(), QStringLiteral("Invalid argument"));
            }
        }
        QCOMPARE(server->SocketState(), TSocketState::ssClosed);
    }
}

// 3000 bytes sent at once come in reads of at most 2048 bytes, in order,
// and the events come as accept, data, close.
void TstWSockets::readsInPieces()
{
    TTCPServer server;
    server.SetPort(QStringLiteral("0"));
    server.Open();
    QStringList events;
    QList<int> reads;
    QByteArray received;
    connect(&server, &TTCPServer::OnAccept, this, [&](TTCPServer *, QTcpSocket *) { events << "accept"; });
    // An empty read is skipped, so a notification with nothing pending adds no entry.
    connect(&server, &TTCPServer::OnData, this, [&](TTCPServer *sender, QTcpSocket *socket) {
        const QString data = sender->Read(socket);
        if (data.isEmpty())
            return;
        // Consecutive reads make one data entry, so events keeps the order of the event kinds
        // while reads keeps each size.
        if (events.last() != QLatin1String("data"))
            events << "data";
        reads << int(data.size());
        // The comparison with sent holds only if Read gives one character per byte, which toLatin1
        // turns back into that byte.
        received += data.toLatin1();
    });
    connect(&server, &TTCPServer::OnClose, this, [&](TTCPServer *, QTcpSocket *) { events << "close"; });

    QByteArray sent(3000, Qt::Uninitialized);
    // The pattern changes along the buffer, so a piece that comes out of order or twice breaks the
    // comparison.
    for (int i = 0; i < sent.size(); ++i)
        sent[i] = char(i * 7 + i / 256);
    auto client = ConnectTo(server);
    QVERIFY(client);
    QCOMPARE(client->write(sent), qint64(sent.size()));
    QVERIFY(client->waitForBytesWritten(kWait));
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), sent.size(), kWait);
    client->disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(events.size(), 3, kWait);
    QCOMPARE(events, (QStringList{"accept", "data", "close"}));
    QCOMPARE(received, sent);
    for (int size : reads)
        QVERIFY2(size <= 2048, qPrintable(QString::number(size)));
    // 3000 bytes in reads of at most 2048 need at least two reads, for example 2048 then 952.
    QVERIFY(reads.size() >= 2);
    QCOMPARE(server.Clients().Count(), 0);
}

void TstWSockets::closeInListOrder()
{
    TTCPServer server;
    server.SetPort(QStringLiteral("0"));
    server.Open();
    QList<QTcpSocket *> accepted;
    QList<QTcpSocket *> closed;
    connect(&server, &TTCPServer::OnAccept, this, [&](TTCPServer *, QTcpSocket *socket) {
        accepted << socket;
        // Records each accepted socket as it closes, so the order in which Close shuts them can be
        // compared with the accept order.
        connect(socket, &QIODevice::aboutToClose, this, [&closed, socket] { closed << socket; });
    });
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(ConnectTo(server));
        QVERIFY(clients.back());
        QTRY_COMPARE_WITH_TIMEOUT(accepted.size(), i + 1, kWait);   // one after the other
    }
    QCOMPARE(server.Clients().Count(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(server.Clients().Items(i), accepted[i]);
    server.Close();
    // Close must have closed every client, in list order, by the time it returns.
    QCOMPARE(closed, accepted);
    QCOMPARE(server.Clients().Count(), 0);
    QCOMPARE(server.SocketState(), TSocketState::ssClosed);
    for (auto &client : clients)
        QTRY_COMPARE_WITH_TIMEOUT(client->state(), QAbstractSocket::UnconnectedState, kWait);
}

// A client the list has no room for is closed at once.
void TstWSockets::clientsBeyondBound()
{
    // The second argument limits the list to two clients, as the checks below show.
    TTCPServer server(nullptr, 2);
    server.SetPort(QStringLiteral("0"));
    server.Open();
    QSignalSpy accepts(&server, &TTCPServer::OnAccept);
    std::vector<std::unique_ptr<QTcpSocket>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(ConnectTo(server));
        QVERIFY(clients.back());
    }
    // The third connect succeeds at the TCP level, and then the server closes it without emitting
    // OnAccept.
    QTRY_COMPARE_WITH_TIMEOUT(clients[2]->state(), QAbstractSocket::UnconnectedState, kWait);
    QCOMPARE(accepts.size(), 2);
    QCOMPARE(server.Clients().Count(), 2);
    QCOMPARE(clients[0]->state(), QAbstractSocket::ConnectedState);
}

// A peer that resets the connection closes the client without an error box.
void TstWSockets::peerResetIsClose()
{
    // The prompter records any message the server would show, so an empty record list means no
    // error box.
    TScriptedPrompter prompter;
    TTCPServer server;
    server.SetPort(QStringLiteral("0"));
    server.Open();
    QSignalSpy closes(&server, &TTCPServer::OnClose);
    QSignalSpy accepts(&server, &TTCPServer::OnAccept);
    auto client = ConnectTo(server);
    QVERIFY(client);
    QTRY_COMPARE_WITH_TIMEOUT(accepts.size(), 1, kWait);
    client->write("partial");
    client->waitForBytesWritten(kWait);
    Reset(*client);
    QTRY_COMPARE_WITH_TIMEOUT(closes.size(), 1, kWait);
    QCOMPARE(server.Clients().Count(), 0);
    QVERIFY(prompter.Records().isEmpty());
}

// Every datagram comes whole, with its sender, also one over 2048 bytes.
void TstWSockets::datagrams()
{
    TUDPServer server;
    // 17 is the IP protocol number of UDP.
    QCOMPARE(server.Protocol(), 17);
    server.SetPort(QStringLiteral("0"));
    server.Open();
    server.Open();
    QCOMPARE(server.SocketState(), TSocketState::ssListening);
    struct TDatagram {
        QByteArray data;
        TSockAddrIn from;
    };
    QList<TDatagram> got;
    connect(&server, &TUDPServer::OnData, this, [&](TUDPServer *sender, QUdpSocket *socket) {
        TSockAddrIn from;
        // Read also fills from with the address and port the datagram came from.
        const QString data = sender->Read(socket, from);
        if (!data.isEmpty())
            got.append({data.toLatin1(), from});
    });
    QUdpSocket peer;
    QVERIFY(peer.bind(QHostAddress::LocalHost, 0));
    // At 3000 bytes this is larger than a 2048-byte TCP read, yet it must arrive as one datagram.
    const QByteArray longOne(3000, 'x');
    const quint16 port = quint16(server.LocalPort().toInt());
    peer.writeDatagram("first", QHostAddress::LocalHost, port);
    peer.writeDatagram(longOne, QHostAddress::LocalHost, port);
    // The explicit size keeps the leading zero byte. This datagram checks that a zero byte and
    // bytes above 127 survive Read and toLatin1.
    peer.writeDatagram(QByteArray("\x00\xFF\x80", 3), QHostAddress::LocalHost, port);
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 3, kWait);
    QCOMPARE(got[0].data, QByteArray("first"));
    QCOMPARE(got[1].data, longOne);
    QCOMPARE(got[2].data, QByteArray("\x00\xFF\x80", 3));
    for (const TDatagram &d : got) {
        QCOMPARE(d.from.port, peer.localPort());
        QVERIFY(d.from.address.isLoopback());
    }
    server.Close();
    QCOMPARE(server.SocketState(), TSocketState::ssClosed);
}

void TstWSockets::errorTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("10004") << 10004 << "Interrupted system call";
    QTest::newRow("10035") << 10035 << "Operation would block";
    QTest::newRow("10048") << 10048 << "Address already in use";
    QTest::newRow("10059") << 10059 << "Too many references:can't splice";
    QTest::newRow("10071") << 10071 << "Too many levels of remote in path";
    QTest::newRow("10093") << 10093 << "Winsock not initialized";
    QTest::newRow("11004") << 11004 << "Valid name, no data record of requested type";
    // Codes outside the table give one shared text, including 0, negatives and 10072, which lies
    // between known codes.
    QTest::newRow("0") << 0 << "Not a Winsock error";
    QTest::newRow("10072") << 10072 << "Not a Winsock error";
    QTest::newRow("-1") << -1 << "Not a Winsock error";
}

void TstWSockets::errorTexts()
{
    QFETCH(int, code);
    QTEST(SocketErrorText(code), "text");
}

// A failure of Open keeps its code; the platform's errors map to the codes.
void TstWSockets::openError()
{
    QCOMPARE(SocketErrorCode(QAbstractSocket::AddressInUseError), 10048);
    QCOMPARE(SocketErrorCode(QAbstractSocket::RemoteHostClosedError), 10054);
    // A Qt error or errno value with no matching code maps to -1.
    QCOMPARE(SocketErrorCode(QAbstractSocket::ProxyAuthenticationRequiredError), -1);
    QCOMPARE(SocketErrorCodeOfErrno(ECONNRESET), 10054);
    QCOMPARE(SocketErrorCodeOfErrno(EWOULDBLOCK), 10035);
    QCOMPARE(SocketErrorCodeOfErrno(ENOTCONN), 10057);
    QCOMPARE(SocketErrorCodeOfErrno(ENOENT), -1);

    // A second listener on the port the first holds must fail with 10048, keep that code as
    // LastError and stay closed.
    TTCPServer first;
    first.SetPort(QStringLiteral("0"));
    first.Open();
    TTCPServer second;
    second.SetPort(first.LocalPort());
    try {
        second.Open();
        QFAIL("no error");
    } catch (const ESocketError &e) {
        QCOMPARE(e.Code(), 10048);
        QCOMPARE(e.Message(), QStringLiteral("Address already in use"));
    }
    QCOMPARE(second.LastError(), 10048);
    QCOMPARE(second.SocketState(), TSocketState::ssClosed);
}

QTEST_GUILESS_MAIN(TstWSockets)
#include "tst_wsockets.moc"
