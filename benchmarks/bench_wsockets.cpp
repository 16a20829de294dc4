// TCP throughput on the loopback: a client thread sends a block, the server
// reads it through TTCPServer::Read (2048 bytes a read, text of one character
// per byte) and, for comparison, through a bare QTcpSocket::read loop.

#include "WSockets.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr qint64 kBlock = 16 * 1024 * 1024;

// Sends kBlock bytes to the port from a thread of its own.
std::thread Send(quint16 port)
{
    return std::thread([port] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
            const QByteArray chunk(64 * 1024, 'z');
            for (qint64 sent = 0; sent < kBlock;) {
                const ssize_t n = ::send(fd, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += n;
            }
        }
        ::close(fd);
    });
}

// Runs the loop until Done or a minute has passed.
void RunUntil(QEventLoop &loop)
{
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
}

// Arg 0: the handler reads once per OnData, as the pages do, and the layer
// raises OnData again for the rest (a posted event per 2048 bytes). Arg 1:
// the handler reads while bytes wait, as the bare loop does.
void BM_ThroughRead(benchmark::State &state)
{
    const bool drain = state.range(0) != 0;
    TTCPServer server;
    server.SetPort(QStringLiteral("0"));
    server.Open();
    for (auto _ : state) {
        qint64 received = 0;
        QEventLoop loop;
        const auto data = QObject::connect(&server, &TTCPServer::OnData, [&](TTCPServer *s, QTcpSocket *socket) {
            do
                received += s->Read(socket).size();
            while (drain && socket->bytesAvailable() > 0);
        });
        const auto close = QObject::connect(&server, &TTCPServer::OnClose, [&] { loop.quit(); });
        std::thread sender = Send(quint16(server.LocalPort().toInt()));
        RunUntil(loop);
        sender.join();
        QObject::disconnect(data);
        QObject::disconnect(close);
        if (received != kBlock)
            state.SkipWithError("bytes lost");
    }
    state.SetBytesProcessed(state.iterations() * kBlock);
}

void BM_BareRead(benchmark::State &state)
{
    QTcpServer server;
    server.listen(QHostAddress::Any, 0);
    for (auto _ : state) {
        qint64 received = 0;
        QEventLoop loop;
        const auto accept = QObject::connect(&server, &QTcpServer::newConnection, [&] {
            QTcpSocket *socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, [&received, socket] {
                char buffer[2048];
                for (qint64 n; (n = socket->read(buffer, sizeof buffer)) > 0;)
                    received += n;
            });
            QObject::connect(socket, &QTcpSocket::disconnected, [&loop, socket] {
                loop.quit();
                socket->deleteLater();
            });
        });
        std::thread sender = Send(server.serverPort());
        RunUntil(loop);
        sender.join();
        QObject::disconnect(accept);
        if (received != kBlock)
            state.SkipWithError("bytes lost");
    }
    state.SetBytesProcessed(state.iterations() * kBlock);
}

BENCHMARK(BM_ThroughRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
