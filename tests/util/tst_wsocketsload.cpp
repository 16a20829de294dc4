// The TCP server under load: a thousand clients from another thread, at most
// a hundred open at once, a third of them resetting their connection while
// they send. Nothing sent by a client that closes normally is lost or read
// twice, and the server gives back its clients, descriptors and memory.

#include "ScriptedPrompter.h"
#include "WSockets.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>
#include <QTest>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <map>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kConnections = 1000;
constexpr int kOpenAtOnce = 100;
constexpr int kBytesPerClient = 8 * 1024 * 1024 / kConnections;
constexpr int kRoundTimeout = 120000;

int OpenDescriptors() { return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot).size()); }

qint64 ResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// What one client sends: its number (4 bytes), then random bytes.
QByteArray Payload(int id, std::mt19937 &random)
{
    QByteArray data(kBytesPerClient, Qt::Uninitialized);
    const quint32 n = quint32(id);
    memcpy(data.data(), &n, sizeof n);
    for (int i = int(sizeof n); i < data.size(); ++i)
        data[i] = char(random() & 0xFF);
    return data;
}

bool SendAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// The client thread: connections in batches of kOpenAtOnce; every third one
// sends half its data and resets. Fills Sent with what each client that
// closed normally sent.
// A client connects only while the listener's short queue (backlog 5) has
// room: it waits, a bounded time, for the server to accept the earlier ones.
bool WaitForRoom(int connecting, const std::atomic<int> &accepted)
{
    for (int waited = 0; connecting - accepted.load() >= TTCPServer::kBacklog; ++waited) {
        if (waited > 10000)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void RunClients(quint16 port, std::map<int, QByteArray> &sent, std::atomic<int> &failures,
                const std::atomic<int> &accepted, unsigned seed)
{
    std::mt19937 random(seed);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const timeval timeout{10, 0};
    for (int first = 0; first < kConnections; first += kOpenAtOnce) {
        std::vector<std::pair<int, int>> open;   // id, descriptor
        for (int id = first; id < first + kOpenAtOnce && id < kConnections; ++id) {
            if (!WaitForRoom(id, accepted)) {
                ++failures;
                continue;
            }
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
            if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
                ++failures;
                ::close(fd);
                continue;
            }
            open.emplace_back(id, fd);
        }
        for (const auto &[id, fd] : open) {
            const QByteArray data = Payload(id, random);
            if (id % 3 == 0) {
                SendAll(fd, data.constData(), data.size() / 2);
                const linger hard{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            } else if (SendAll(fd, data.constData(), data.size())) {
                sent[id] = data;
            } else {
                ++failures;
            }
        }
        for (const auto &[id, fd] : open)
            ::close(fd);
    }
}

} // namespace

class TstWSocketsLoad : public QObject {
    Q_OBJECT

private slots:
    void thousandClients();

private:
    // One round; returns false when it did not finish in time.
    void Round(TTCPServer &server, unsigned seed);
};

void TstWSocketsLoad::Round(TTCPServer &server, unsigned seed)
{
    std::map<QTcpSocket *, QByteArray> reading;
    std::map<int, QByteArray> received;   // by client number, of clients that closed
    int closes = 0;
    std::atomic<int> accepted{0};
    const auto accept = connect(&server, &TTCPServer::OnAccept, this, [&] { ++accepted; });
    const auto data = connect(&server, &TTCPServer::OnData, this, [&](TTCPServer *sender, QTcpSocket *socket) {
        reading[socket] += sender->Read(socket).toLatin1();
    });
    const auto close = connect(&server, &TTCPServer::OnClose, this, [&](TTCPServer *, QTcpSocket *socket) {
        ++closes;
        const QByteArray bytes = reading[socket];
        reading.erase(socket);
        if (bytes.size() >= 4) {
            quint32 id = 0;
            memcpy(&id, bytes.constData(), sizeof id);
            QVERIFY2(!received.count(int(id)), "a client closed twice");
            received[int(id)] = bytes;
        }
    });

    std::map<int, QByteArray> sent;
    std::atomic<int> failures{0};
    std::atomic<bool> done{false};
    std::thread clients([&] {
        RunClients(quint16(server.LocalPort().toInt()), sent, failures, accepted, seed);
        done = true;
    });
    struct TJoin {
        std::thread &thread;
        ~TJoin() { thread.join(); }
    } join{clients};
    QTRY_VERIFY_WITH_TIMEOUT(done && closes == kConnections, kRoundTimeout);
    disconnect(accept);
    disconnect(data);
    disconnect(close);

    QCOMPARE(failures.load(), 0);
    QCOMPARE(int(sent.size()), kConnections - (kConnections + 2) / 3);
    for (const auto &[id, bytes] : sent) {
        QVERIFY2(received.count(id), qPrintable(QStringLiteral("client %1 lost").arg(id)));
        QVERIFY2(received[id] == bytes, qPrintable(QStringLiteral("client %1 garbled").arg(id)));
    }
    QCOMPARE(server.Clients().Count(), 0);
    QVERIFY(reading.empty());
}

void TstWSocketsLoad::thousandClients()
{
    TScriptedPrompter prompter;
    TTCPServer server;
    server.SetPort(QStringLiteral("0"));
    // A first open and close: what the layer creates once is there before
    // the count starts.
    server.Open();
    server.Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const int descriptors = OpenDescriptors();

    server.Open();
    Round(server, 1);
    if (QTest::currentTestFailed())
        return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qint64 firstRss = ResidentKb();
    Round(server, 2);
    if (QTest::currentTestFailed())
        return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qint64 secondRss = ResidentKb();
    QVERIFY2(secondRss - firstRss < 6 * 1024,
             qPrintable(QStringLiteral("RSS %1 kB, then %2 kB").arg(firstRss).arg(secondRss)));

    // The listener still accepts.
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, quint16(server.LocalPort().toInt()));
    QVERIFY(probe.waitForConnected(10000));
    QTRY_COMPARE_WITH_TIMEOUT(server.Clients().Count(), 1, 10000);
    probe.abort();
    QTRY_COMPARE_WITH_TIMEOUT(server.Clients().Count(), 0, 10000);

    server.Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(OpenDescriptors(), descriptors);
    QVERIFY2(prompter.Records().isEmpty(), qPrintable(prompter.Messages(TPromptKind::Error).join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TstWSocketsLoad)
#include "tst_wsocketsload.moc"
