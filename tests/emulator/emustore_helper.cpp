// A second program on a persistent emulated world, for the store's tests:
//   emustore_helper <state file> <receipts, -1 endless> [<documents to read>]
// prints "ok <document number>" after every receipt whose call answered 0,
// "fail <code>" otherwise (a receipt is made holding the port lock); then waits until the archive holds the documents
// to read, reads every one of them and prints "read <count>".

#include "EmuStoreKit.h"
#include "EmuWorld.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    auto world = TEmuWorld::CreatePersistent(args.at(1));
    TZentor ecr(CreateEmuBackend(world));
    const int receipts = args.at(2).toInt();
    for (int i = 0; receipts < 0 || i < receipts; ++i) {
        // The device has one open receipt: a program holds the port for
        // the whole of its receipt, the other waits.
        while (ecr.LockPort() == -4)
            QThread::usleep(200);
        const int code = SellTwoItems(ecr);
        ecr.UnlockPort();
        if (code == 0)
            std::printf("ok %d\n", ecr.DocumentNumber());
        else
            std::printf("fail %d\n", code);
        std::fflush(stdout);
    }
    if (args.size() < 4)
        return 0;
    const int documents = args.at(3).toInt();
    QElapsedTimer timer;
    timer.start();
    ecr.setDocumentNumber(documents);
    while (ecr.FNFindDocument() != 0 && timer.elapsed() < 120000)
        QThread::msleep(20);
    int read = 0;
    for (int number = 1; number <= documents; ++number) {
        ecr.setDocumentNumber(number);
        if (ecr.FNFindDocument() == 0 && ecr.DocumentNumber() == number)
            ++read;
    }
    std::printf("read %d\n", read);
    return 0;
}
