// The call log of the driver seam: one entry a call with the properties set
// before it, secrets masked, reads only when asked for, failures noted; the
// ring bounded and cleared; instances on several threads logging at once.

#include "CallLogRing.h"
#include "Errors.h"
#include "FakeBackend.h"

#include <QCoreApplication>
#include <QTest>
#include <thread>

namespace {

std::shared_ptr<TFakeBackend> Fake()
{
    auto fake = std::make_shared<TFakeBackend>();
    // The fake keeps what a call sets: the description and the frames.
    fake->On(Method::ReadTable, [](TFakeBackend &self) {
        self.Set(Prop::ResultCodeDescription, QStringLiteral("Ошибок нет"));
        self.Set(Prop::ECRInput, QStringLiteral("1F ** ** ** ** 01"));
        self.Set(Prop::ECROutput, QStringLiteral("1F 00 05"));
        return 0;
    });
    return fake;
}

QStringList PropLines(const TCallLogEntry &entry)
{
    QStringList lines;
    for (const TCallLogProp &prop : entry.props)
        lines << QStringLiteral("%1%2=%3").arg(prop.read ? "get " : "", PropName(prop.id),
                                               prop.masked ? QStringLiteral("*") : prop.value.toString());
    return lines;
}

} // namespace

class TestCallLogRing : public QObject {
    Q_OBJECT

private slots:
    // Sets since the previous call of the instance go with the call; reads
    // only while they are kept; the result, description and frames come
    // from the control; an automation error is noted and still raised.
    void entryPerCall()
    {
        auto ring = std::make_shared<TCallLogRing>();
        auto fake = Fake();
        TZentor zentor(std::make_shared<TCallLogBackend>(fake, ring));
        zentor.setTableNumber(2);
        zentor.setRowNumber(1);
        QCOMPARE(zentor.ReadTable(), 0);
        (void)zentor.ValueOfFieldInteger();
        ring->SetKeepReads(true);
        (void)zentor.ResultCode();
        fake->Script(Method::WriteTable, {80});
        QCOMPARE(zentor.WriteTable(), 80);
        fake->On(Method::Connect, [](TFakeBackend &) -> int { throw EOleError(QStringLiteral("RPC failed")); });
        QVERIFY_THROWS_EXCEPTION(EOleError, zentor.Connect());

        const auto entries = ring->Since(0);
        QCOMPARE(entries.size(), std::size_t(3));
        const TCallLogEntry &read = *entries[0];
        QCOMPARE(read.sequence, 1);
        QCOMPARE(read.method, Method::ReadTable);
        QCOMPARE(PropLines(read), QStringList({"TableNumber=2", "RowNumber=1"}));
        QCOMPARE(read.description, QStringLiteral("Ошибок нет"));
        QCOMPARE(read.input, QStringLiteral("1F ** ** ** ** 01"));
        QCOMPARE(read.output, QStringLiteral("1F 00 05"));
        QVERIFY(read.exchanged);
        QVERIFY(!read.Failed());
        QCOMPARE(read.thread, 0);
        QVERIFY(read.time > 0);
        QCOMPARE(PropLines(*entries[1]), QStringList({"get ResultCode=0"}));
        QCOMPARE(entries[1]->result, 80);
        QVERIFY(entries[1]->Failed());
        QCOMPARE(entries[2]->method, Method::Connect);
        QCOMPARE(entries[2]->error, QStringLiteral("RPC failed"));
        QVERIFY(entries[2]->Failed());
    }

    // No secret enters the log, whichever way it is written or read.
    void secretsMasked_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("Password") << "Password" << QVariant(918273);
        QTest::newRow("SysAdminPassword") << "SysAdminPassword" << QVariant(918274);
        QTest::newRow("SCPassword") << "SCPassword" << QVariant(918275);
        QTest::newRow("NewSCPassword") << "NewSCPassword" << QVariant(918276);
        QTest::newRow("NewPasswordTI") << "NewPasswordTI" << QVariant(918277);
        QTest::newRow("EnteredTaxPassword") << "EnteredTaxPassword" << QVariant(918278);
        QTest::newRow("AuthKey") << "AuthKey" << QVariant(QStringLiteral("00112233445566778899AABBCCDDEEFF"));
    }
    void secretsMasked()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        auto ring = std::make_shared<TCallLogRing>();
        ring->SetKeepReads(true);
        TZentor zentor(std::make_shared<TCallLogBackend>(Fake(), ring));
        zentor.SetPropertyByName(name, value);
        QCOMPARE(zentor.GetPropertyByName(name).toString(), value.toString());
        zentor.setTableNumber(7);
        zentor.ReadTable();
        const TCallLogEntry &entry = *ring->Since(0).at(0);
        QCOMPARE(PropLines(entry), QStringList({name + "=*", "get " + name + "=*", "TableNumber=7"}));
        for (const TCallLogProp &prop : entry.props)
            QVERIFY(prop.masked ? !prop.value.isValid() : prop.value == 7);
    }

    // The newest entries only, numbered on; a reader asks for what is new;
    // clearing empties the ring and counts as a change.
    void ringBoundedAndCleared()
    {
        TCallLogRing ring(1);
        QCOMPARE(ring.Capacity(), TCallLogRing::kMinCapacity);
        QCOMPARE(TCallLogRing(TCallLogRing::kMaxCapacity + 1).Capacity(), TCallLogRing::kMaxCapacity);
        const quint64 revision = ring.Revision();
        for (int i = 0; i < 250; ++i)
            ring.Add(std::make_shared<TCallLogEntry>());
        QVERIFY(ring.Revision() != revision);
        QCOMPARE(ring.Size(), 100);
        qint64 first = 0;
        auto kept = ring.Since(0, &first);
        QCOMPARE(first, 151);
        QCOMPARE(kept.size(), std::size_t(100));
        QCOMPARE(kept.front()->sequence, 151);
        QCOMPARE(kept.back()->sequence, 250);
        kept = ring.Since(240);
        QCOMPARE(kept.size(), std::size_t(10));
        QCOMPARE(kept.front()->sequence, 241);
        QVERIFY(ring.Since(250).empty());

        const quint64 beforeClear = ring.Revision();
        ring.Clear();
        QVERIFY(ring.Revision() != beforeClear);
        QCOMPARE(ring.Size(), 0);
        QVERIFY(ring.Since(0, &first).empty());
        QCOMPARE(first, 251);
        ring.Add(std::make_shared<TCallLogEntry>());
        QCOMPARE(ring.Since(0).at(0)->sequence, 251);
        // An entry pushed out is freed, not kept by the ring.
        std::weak_ptr<TCallLogEntry> gone;
        {
            auto entry = std::make_shared<TCallLogEntry>();
            gone = entry;
            ring.Add(std::move(entry));
        }
        for (int i = 0; i < 100; ++i)
            ring.Add(std::make_shared<TCallLogEntry>());
        QVERIFY(gone.expired());
    }

    // Instances the factory makes on two worker threads and the GUI thread
    // log at once into one ring while a reader takes what is new, as the
    // view does: each entry carries its thread, each thread's calls keep
    // their order, the reader gets every entry once, in order.
    void threadsLogTogether()
    {
        const auto original = SetZentorBackendFactory([] { return Fake(); });
        ZentorBackendFactory previous;
        const auto ring = InstallCallLogFactory(TCallLogRing::kMinCapacity * 100, &previous);
        constexpr int kCalls = 300;
        auto work = [](int base) {
            TZentor zentor;
            for (int i = 0; i < kCalls; ++i) {
                zentor.setTableNumber(base + i);
                zentor.ReadTable();
            }
        };
        std::atomic<bool> written{false};
        std::vector<TCallLogEntryPtr> read;
        std::thread reader([&] {
            quint64 revision = 0;
            for (bool last = false; !last;) {
                last = written.load();
                if (const quint64 now = ring->Revision(); now != revision || last) {
                    revision = now;
                    for (TCallLogEntryPtr &entry : ring->Since(read.empty() ? 0 : read.back()->sequence))
                        read.push_back(std::move(entry));
                }
                std::this_thread::yield();
            }
        });
        std::thread first(work, 10000);
        std::thread second(work, 20000);
        work(0);
        first.join();
        second.join();
        written = true;
        reader.join();
        SetZentorBackendFactory(original);

        const auto entries = ring->Since(0);
        QCOMPARE(int(entries.size()), 3 * kCalls);
        QVERIFY(read == entries);
        QMap<int, QList<int>> byThread;   // thread -> table numbers in log order
        QMap<int, int> baseOfThread;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            QCOMPARE(entries[i]->sequence, qint64(i + 1));
            const int table = entries[i]->props.at(0).value.toInt();
            byThread[entries[i]->thread].append(table);
            baseOfThread[entries[i]->thread] = table / 10000 * 10000;
        }
        QCOMPARE(byThread.size(), 3);
        QCOMPARE(baseOfThread.value(0), 0);      // the GUI thread
        const QList<int> bases = baseOfThread.values();
        QCOMPARE(QSet<int>(bases.begin(), bases.end()), QSet<int>({0, 10000, 20000}));
        for (auto it = byThread.begin(); it != byThread.end(); ++it) {
            QList<int> expected;
            for (int i = 0; i < kCalls; ++i)
                expected << baseOfThread.value(it.key()) + i;
            QCOMPARE(it.value(), expected);
        }
    }
};

QTEST_GUILESS_MAIN(TestCallLogRing)
#include "tst_CallLogRing.moc"
