// Several control instances on one emulated device, and the GUI thread and a
// worker reaching the device through the one TDriver at the same time. Built
// with ThreadSanitizer too (ZENTOR_SANITIZE=thread).

#include "EmuSchema.h"
#include "EmuWorld.h"
#include "Errors.h"
#include "untDriver.h"

#include <QTest>
#include <atomic>
#include <latch>
#include <thread>

namespace {

constexpr int PasswordField = 1;   // of the cashiers table

// Writes a cashier's password and reads it back the way a page does, with
// separate property sets and calls, all inside one operation. Returns whether
// the value read back is the one written.
bool WriteAndReadBack(TDriver &driver, int row, int value)
{
    TDriverOperation op(driver);
    driver.setTableNumber(emu::kCashiersTable);
    driver.setRowNumber(row);
    std::this_thread::yield();   // widens the window another thread would use without the lock
    driver.setFieldNumber(PasswordField);
    driver.setValueOfFieldInteger(value);
    TDriver::Check(driver.WriteTable());
    std::this_thread::yield();
    driver.setValueOfFieldInteger(-1);
    TDriver::Check(driver.ReadTable());
    return driver.ValueOfFieldInteger() == value && driver.RowNumber() == row;
}

} // namespace

class TestDriverThreads : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        FreeDriver();
        SetZentorBackendFactory({});
    }

    // Each instance keeps its own properties; the device state is one.
    void twoInstancesOneDevice()
    {
        auto world = TEmuWorld::CreateInMemory();
        TDriver a(CreateEmuBackend(world));
        TDriver b(CreateEmuBackend(world));
        a.setTableNumber(7);
        QCOMPARE(b.TableNumber(), PropDefault(Prop::TableNumber).toInt());

        a.WriteTableInt(emu::kCashiersTable, 3, PasswordField, 4321);
        QCOMPARE(b.ReadTableInt(emu::kCashiersTable, 3, PasswordField), 4321);
        a.PrintText("from a", 1);
        b.PrintText("from b", 1);
        const QList<TEmuPaperLine> paper = world->Device()->Paper();
        QCOMPARE(paper.size(), 2);
        QCOMPARE(paper.at(0).text, QString("from a"));
        QCOMPARE(paper.at(1).text, QString("from b"));
    }

    // The GUI thread and a worker use the one driver at once; each operation
    // sees only its own settings and values.
    void workerAndGuiThread()
    {
        auto world = TEmuWorld::CreateInMemory();
        InstallEmulator(world);
        const std::shared_ptr<TDriver> driver = DriverRef();
        constexpr int Rounds = 1000;
        std::atomic<int> workerFaults{0};
        std::atomic<bool> workerFailed{false};
        std::latch start(2);
        std::thread worker([driver, &workerFaults, &workerFailed, &start] {
            start.arrive_and_wait();
            try {
                for (int i = 0; i < Rounds; ++i) {
                    if (!WriteAndReadBack(*driver, 1, 100000 + i))
                        ++workerFaults;
                    driver->PrintText(QString("w%1").arg(i), 1);
                }
            } catch (...) {
                workerFailed = true;
            }
        });
        int guiFaults = 0;
        start.arrive_and_wait();
        for (int i = 0; i < Rounds; ++i) {
            if (!WriteAndReadBack(Driver(), 2, 200000 + i))
                ++guiFaults;
            Driver().PrintText(QString("g%1").arg(i), 2);
        }
        worker.join();
        QVERIFY(!workerFailed);
        QCOMPARE(workerFaults.load(), 0);
        QCOMPARE(guiFaults, 0);

        // Every chunk reached the paper once, in the font of its thread.
        int workerLines = 0, guiLines = 0;
        for (const TEmuPaperLine &line : world->Device()->Paper()) {
            if (line.text.startsWith('w')) {
                QCOMPARE(line.font, 1);
                ++workerLines;
            } else {
                QCOMPARE(line.font, 2);
                ++guiLines;
            }
        }
        QCOMPARE(workerLines, Rounds);
        QCOMPARE(guiLines, Rounds);
    }

    // Freeing the driver under a running worker: the worker finishes on its
    // instance, the GUI thread goes on with a fresh one.
    void freeUnderWorker()
    {
        auto world = TEmuWorld::CreateInMemory();
        InstallEmulator(world);
        std::atomic<bool> started{false};
        std::atomic<int> faults{0};
        std::thread worker([ref = DriverRef(), &started, &faults]() mutable {
            for (int i = 0; i < 200; ++i) {
                if (!WriteAndReadBack(*ref, 4, i))
                    ++faults;
                started = true;
            }
            ref.reset();
        });
        while (!started)
            std::this_thread::yield();
        for (int i = 0; i < 20; ++i) {
            FreeDriver();
            QVERIFY(!DriverExists());
            QVERIFY(WriteAndReadBack(Driver(), 5, i));
        }
        worker.join();
        QCOMPARE(faults.load(), 0);
        QCOMPARE(world->Device()->Cell(emu::PhysicalTable(ModelDef(TEmuModel::Classic), emu::kCashiersTable), 4,
                                       PasswordField)
                     .toInt(),
                 199);
    }
};

QTEST_GUILESS_MAIN(TestDriverThreads)
#include "tst_DriverThreads.moc"
