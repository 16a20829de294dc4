// The persistent world's database: what a call stores and when, the import
// of a JSON state file, damaged or out-of-range stored state, a full disk,
// port locks seen across programs, two programs on one device and a program
// killed in the middle of its receipts.

#include "EmuStoreKit.h"
#include "EmuTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <signal.h>
#include <sqlite3.h>

namespace {

// A query on the database from outside the world (a second connection).
qint64 Scalar(const QString &file, const char *sql)
{
    // Opens without SQLITE_OPEN_CREATE, so a missing database makes the open fail instead of
    // creating an empty file; a failed open, a failed prepare or a query with no row all give -1.
    // Only the first column of the first row is read.
    sqlite3 *db = nullptr;
    qint64 value = -1;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_int64(stmt, 0);
        // Finalizing and closing run on every path; both accept a null handle, so a failed prepare
        // or open needs no separate branch.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
}

bool Exec(const QString &file, const QByteArray &sql)
{
    // Unlike Scalar, sqlite3_open creates the file when it is missing, which is how the "foreign"
    // case makes a valid database holding only another program's table. sqlite3_exec runs every
    // semicolon-separated statement in turn, and false means the open or some statement failed.
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(file).constData(), &db) == SQLITE_OK
              && sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

QByteArray ReadAll(const QString &file)
{
    QFile f(file);
    // A file that cannot be opened reads as an empty array, so a missing file compares equal to an
    // empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString &file, const QByteArray &data)
{
    // WriteOnly truncates an existing file or creates a new one, so the bytes written replace
    // whatever was at the path.
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The archive is numbered 1, 2, ... without gaps.
bool NumberedWithoutGaps(const QList<TEmuFsDocument> &archive)
{
    // Entry i (from 0) must carry number i + 1: numbers 1, 2, 4 fail at index 2. An empty archive
    // passes.
    for (int i = 0; i < archive.size(); ++i)
        if (archive[i].number != i + 1)
            return false;
    return true;
}

} // namespace

// Each slot places its state file in its own QTemporaryDir, so the database and any ".bad" or
// ".imported" files vanish when the slot ends.
class TestEmuStore : public QObject {
    Q_OBJECT

    QString FixtureFile() const { return QStringLiteral(EMUSTORE_DATA "/state-v1.dat"); }

private slots:
    // A state file of the JSON format imports with all it held, once, and is
    // kept as ".imported".
    void stateFileImports()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("emulator-state.dat"));
        // The fixture is copied because the import removes the file at its path; the original
        // stays in place as the reference for the byte comparison below.
        QVERIFY(QFile::copy(FixtureFile(), file));
        // The JSON is parsed before the first world opens, while the copy still exists.
        const QJsonObject fixture = QJsonDocument::fromJson(ReadAll(file)).object();
        {
            // The inner scope destroys the first world before the second opens, so the second one
            // reads only what the import put in the database.
            auto world = TEmuWorld::CreatePersistent(file);
            QCOMPARE(world->StoreProblem(), QString());
            QVERIFY(!QFileInfo::exists(file));
            // The renamed file is byte for byte the fixture; with nothing left at the state-file
            // path, the second world cannot import it again.
            QCOMPARE(ReadAll(file + QStringLiteral(".imported")), ReadAll(FixtureFile()));
        }
        auto world = TEmuWorld::CreatePersistent(file);
        QCOMPARE(world->Devices().size(), std::size_t(2));
        // Everything the file held, archive and tickets included, serialises back the same.
        const QJsonArray devices = fixture.value(QStringLiteral("devices")).toArray();
        // (The paper is no longer part of the state; areas added since the file
        // was written load with their defaults.)
        for (std::size_t i = 0; i < 2; ++i) {
            // Each key the file held must come back unchanged from the stored device; keys the
            // file lacks are not checked here.
            const QJsonObject stored = QJsonDocument::fromJson(world->Devices()[i]->Serialize()).object();
            const QJsonObject held = devices[int(i)].toObject();
            for (auto it = held.begin(); it != held.end(); ++it) {
                if (it.key() == QStringLiteral("paper") || it.key() == QStringLiteral("cuts"))
                    continue;
                // Tables added since then start at their factory values.
                if (it.key() == QStringLiteral("tables")) {
                    // Tables are compared one table key at a time, so a table the file never held
                    // may hold any value.
                    const QJsonObject tables = it.value().toObject();
                    for (auto t = tables.begin(); t != tables.end(); ++t)
                        QCOMPARE(stored.value(it.key()).toObject().value(t.key()), t.value());
                    continue;
                }
                QCOMPARE(stored.value(it.key()), it.value());
            }
        }
        const TEmuFsState fs = world->Device()->FiscalStorage();
        // The fixture's archive holds 11 documents numbered 1 to 11; the receipt sold below gets
        // 12, so numbering continues after the imported documents.
        QCOMPARE(fs.archive.size(), 11);
        QVERIFY(NumberedWithoutGaps(fs.archive));
        TZentor ecr(CreateEmuBackend(world));
        QCOMPARE(ecr.GetECRStatus(), 0);
        QCOMPARE(ecr.LogicalNumber(), 7);
        QCOMPARE(ecr.ECRMode(), int(ModeShiftOpen));
        QCOMPARE(SellTwoItems(ecr), 0);
        QCOMPARE(ecr.DocumentNumber(), 12);
    }

    // Damaged, foreign or newer databases and stored values out of range are
    // moved aside untouched, reported, and a fresh world starts.
    void badStoredStateMovedAside_data()
    {
        QTest::addColumn<QString>("kind");
        // "db" means the database is expected to be moved aside, "dat" the JSON state file, which
        // is rejected on import before any database exists.
        QTest::addColumn<QString>("movedFile");   // "db" or "dat"
        QTest::newRow("not a database") << "garbage" << "db";
        QTest::newRow("another program's database") << "foreign" << "db";
        QTest::newRow("newer schema") << "newer" << "db";
        QTest::newRow("truncated") << "truncated" << "db";
        QTest::newRow("stored cell out of range") << "storedCell" << "db";
        QTest::newRow("file: cell 1e19") << "cell" << "dat";
        QTest::newRow("file: Summ1 -2^63") << "summ" << "dat";
        QTest::newRow("file: shift opened at -2^63") << "shift" << "dat";
        QTest::newRow("file: clock offset 2^62") << "clock" << "dat";
        QTest::newRow("file: tags nested 200 deep") << "nested" << "dat";
    }
    void badStoredStateMovedAside()
    {
        QFETCH(QString, kind);
        QFETCH(QString, movedFile);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("emulator-state.dat"));
        const QString db = TEmuWorld::DatabaseFileFor(file);
        QJsonObject fixture = QJsonDocument::fromJson(ReadAll(FixtureFile())).object();
        // Edits only the first device of the fixture and writes the whole JSON to the state-file
        // path, so those cases go through the import path.
        const auto editFirst = [&](const std::function<void(QJsonObject &)> &edit) {
            QJsonArray devices = fixture.value(QStringLiteral("devices")).toArray();
            QJsonObject device = devices[0].toObject();
            edit(device);
            devices[0] = device;
            fixture.insert(QStringLiteral("devices"), devices);
            WriteAll(file, QJsonDocument(fixture).toJson());
        };
        if (kind == QLatin1String("garbage")) {
            // 8192 bytes of 'x' carry no SQLite header, so the file is not a database at all.
            WriteAll(db, QByteArray(8192, 'x'));
        } else if (kind == QLatin1String("foreign")) {
            QVERIFY(Exec(db, "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('mine');"));
        } else if (kind == QLatin1String("newer") || kind == QLatin1String("truncated")
                   || kind == QLatin1String("storedCell")) {
            {
                // A real database is built first: a registered device with documents plus three
                // more devices (ids 10 to 12, ports 7000 to 7002). Closing the world at the end of
                // the scope lets the file be changed from outside afterwards.
                auto world = TEmuWorld::CreatePersistent(file);
                world->Device()->ApplyPreset(TEmuPreset::FsRegisteredWithDocuments);
                for (int i = 0; i < 3; ++i)
                    world->AddDevice({10 + i, 6}, {QStringLiteral("10.0.0.9"), 7000 + i});
            }
            if (kind == QLatin1String("newer")) {
                // The schema is raised to 2 both in the meta row and in user_version.
                QVERIFY(Exec(db, "UPDATE meta SET value = '2' WHERE key = 'schema'; PRAGMA user_version = 2;"));
            } else if (kind == QLatin1String("storedCell")) {
                // What another program could not have written: a cell of 1e19.
                QVERIFY(Exec(db, "UPDATE record SET value = replace(value, '[[', '[[1e19,') "
                                 "WHERE key = 'tables' AND device = 1"));
            } else {
                // The TRUNCATE checkpoint moves the write-ahead log into the main file and empties
                // the log, so cutting the main file to a third really loses committed pages
                // instead of leaving them recoverable from the log.
                QVERIFY(Exec(db, "PRAGMA wal_checkpoint(TRUNCATE)"));
                QFile f(db);
                QVERIFY(f.resize(f.size() / 3));
            }
        } else {
            editFirst([&kind](QJsonObject &device) {
                if (kind == QLatin1String("cell")) {
                    QJsonObject tables = device.value(QStringLiteral("tables")).toObject();
                    QJsonArray rows = tables.value(QStringLiteral("1")).toArray();
                    QJsonArray row = rows[0].toArray();
                    // 1e19 is above the qint64 maximum of about 9.22e18.
                    row[0] = 1e19;
                    rows[0] = row;
                    tables.insert(QStringLiteral("1"), rows);
                    device.insert(QStringLiteral("tables"), tables);
                } else if (kind == QLatin1String("summ")) {
                    QJsonObject fs = device.value(QStringLiteral("fiscalStorage")).toObject();
                    QJsonArray archive = fs.value(QStringLiteral("archive")).toArray();
                    QJsonObject doc = archive[2].toObject();
                    QJsonObject data = doc.value(QStringLiteral("data")).toObject();
                    // -9223372036854775808 is -2^63, exactly representable as a double; it is
                    // written into the third archive document's data.
                    data.insert(QStringLiteral("Summ1"), -9223372036854775808.0);
                    doc.insert(QStringLiteral("data"), data);
                    archive[2] = doc;
                    fs.insert(QStringLiteral("archive"), archive);
                    device.insert(QStringLiteral("fiscalStorage"), fs);
                } else if (kind == QLatin1String("shift")) {
                    device.insert(QStringLiteral("shiftOpenedAt"), QStringLiteral("-9223372036854775808"));
                } else if (kind == QLatin1String("clock")) {
                    // 1 << 62 is 4611686018427387904 ms, written as a decimal string.
                    device.insert(QStringLiteral("clockOffsetMs"), QString::number(qint64(1) << 62));
                } else {
                    QJsonObject tag{{QStringLiteral("number"), 1084}, {QStringLiteral("type"), 8}};
                    // Each pass wraps the previous tag as the only child of a new one, so 200
                    // passes over the starting tag give 201 levels.
                    for (int i = 0; i < 200; ++i)
                        tag = QJsonObject{{QStringLiteral("number"), 1084},
                                          {QStringLiteral("type"), 8},
                                          {QStringLiteral("children"), QJsonArray{tag}}};
                    device.insert(QStringLiteral("documentTags"), QJsonArray{tag});
                }
            });
        }
        const QString moved = movedFile == QLatin1String("db") ? db : file;
        // The bytes are taken before the world opens, so the ".bad" copy can be shown to be
        // exactly what was there.
        const QByteArray before = ReadAll(moved);

        auto world = TEmuWorld::CreatePersistent(file);
        // The problem text is printed when the check fails.
        QVERIFY2(world->StoreProblem().contains(QStringLiteral(".bad")), qPrintable(world->StoreProblem()));
        QCOMPARE(ReadAll(moved + QStringLiteral(".bad")), before);
        // A fresh world, kept in a fresh database.
        QCOMPARE(world->Devices().size(), std::size_t(1));
        QCOMPARE(world->Device()->FiscalStorage().phase, TEmuFsPhase::NotRegistered);
        // The settings dialog tells the user.
        QString shown;
        // The hook records what the settings dialog would show and returns false, and
        // ShowProperties still answers 0.
        SetEmuDialogHook([&shown](TEmuDialogData &data) {
            shown = data.storeProblem;
            return false;
        });
        TZentor ecr(CreateEmuBackend(world));
        QCOMPARE(ecr.ShowProperties(), 0);
        // The hook is removed here so later slots in this run do not see it.
        SetEmuDialogHook(nullptr);
        QCOMPARE(shown, world->StoreProblem());
        // A change to the fresh world, closed and reopened, is stored and comes back with no
        // problem reported, so the fresh database is the one in use.
        world->Device()->ApplyPreset(TEmuPreset::Registered);
        world.reset();
        auto again = TEmuWorld::CreatePersistent(file);
        QCOMPARE(again->StoreProblem(), QString());
        QCOMPARE(again->Device()->FiscalStorage().phase, TEmuFsPhase::Registered);
    }

    // A call that changes nothing writes nothing; a call that changes a
    // table writes that area's record only; a receipt appends its document.
    void callsWriteOnlyWhatChanged()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("emulator-state.dat"));
        const QString db = TEmuWorld::DatabaseFileFor(file);
        auto world = TEmuWorld::CreatePersistent(file);
        world->Device()->ApplyPreset(TEmuPreset::ShiftOpen);
        TZentor ecr(CreateEmuBackend(world));
        // The device row's gen counter is read from outside; each stored change of the device is
        // expected to raise it by exactly one.
        const auto gen = [&db] { return Scalar(db, "SELECT gen FROM device WHERE id = 1"); };
        const auto documents = [&db] { return Scalar(db, "SELECT count(*) FROM document WHERE device = 1"); };
        const qint64 start = gen();
        // Three rounds of status requests and table reads must leave gen where it started.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(ecr.GetECRStatus(), 0);
            QCOMPARE(ecr.GetShortECRStatus(), 0);
            ecr.setTableNumber(1);
            ecr.setRowNumber(1);
            ecr.setFieldNumber(1);
            QCOMPARE(ecr.ReadTable(), 0);
        }
        QCOMPARE(gen(), start);

        const qint64 docsBefore = documents();
        ecr.setTableNumber(1);
        ecr.setRowNumber(1);
        ecr.setFieldNumber(1);
        // Writes 9 to table 1, row 1, field 1; exactly one stored change follows, and no document
        // is added.
        ecr.setValueOfFieldInteger(9);
        QCOMPARE(ecr.WriteTable(), 0);
        QCOMPARE(gen(), start + 1);
        QCOMPARE(documents(), docsBefore);
        // The tables record is JSON text; instr() yields 1 when table "1"'s first row starts with
        // 9. If no record row exists, Scalar gives -1 and the check fails.
        QVERIFY(Scalar(db, "SELECT instr(value, '\"1\":[[9') > 0 FROM record WHERE device = 1 AND key = 'tables'") == 1);

        QCOMPARE(SellTwoItems(ecr), 0);
        QCOMPARE(documents(), docsBefore + 1);
        // The highest stored document number equals the one the driver reports for the receipt
        // just made.
        QCOMPARE(Scalar(db, "SELECT max(number) FROM document WHERE device = 1"), qint64(ecr.DocumentNumber()));
    }

    // A full disk: the call answers the link error, nothing of it is stored,
    // and the device in memory equals what is stored.
    void fullDiskChangesNothing()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("emulator-state.dat"));
        const QString db = TEmuWorld::DatabaseFileFor(file);
        auto world = TEmuWorld::CreatePersistent(file);
        world->Device()->ApplyPreset(TEmuPreset::ShiftOpen);
        TZentor ecr(CreateEmuBackend(world));
        QCOMPARE(SellTwoItems(ecr), 0);
        // The page limit is set to the file's current page count, so any write that needs more
        // pages fails as if the disk were full.
        world->Store()->SetPageLimit(int(Scalar(db, "PRAGMA page_count")));
        int code = 0;
        // Selling stops at the first nonzero answer; the cap of 200 bounds the loop, and if no
        // sale fails the code stays 0 and the next check fails.
        for (int i = 0; i < 200 && code == 0; ++i)
            code = SellTwoItems(ecr);
        QCOMPARE(code, -1);
        QCOMPARE(ecr.ResultCodeDescription(), QStringLiteral("Нет связи"));
        // Memory is captured before the limit is lifted (0) and the world is closed; the reopened
        // world must then match it field by field, so the failed receipt left nothing in memory
        // either.
        const TEmuState inMemory = world->Device()->State();
        world->Store()->SetPageLimit(0);
        world.reset();
        auto stored = TEmuWorld::CreatePersistent(file)->Device()->State();
        QCOMPARE(stored.fs.archive.size(), inMemory.fs.archive.size());
        QVERIFY(NumberedWithoutGaps(stored.fs.archive));
        QCOMPARE(stored.documentNumber, inMemory.documentNumber);
        QCOMPARE(stored.receiptItems, inMemory.receiptItems);
        QCOMPARE(stored.cashRegisters, inMemory.cashRegisters);
        QCOMPARE(stored.nonClearable, inMemory.nonClearable);
    }

    // Two worlds on one database are two programs: what one does, the other
    // sees at its next call; a port lock is seen by both and a lock of a
    // process that ended is free.
    void secondWorldSeesChangesAndLocks()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("emulator-state.dat"));
        auto a = TEmuWorld::CreatePersistent(file);
        auto b = TEmuWorld::CreatePersistent(file);
        TZentor ea(CreateEmuBackend(a)), eb(CreateEmuBackend(b));
        // The preset is applied through a; b sees the open shift at its very next call without
        // reopening.
        a->Device()->ApplyPreset(TEmuPreset::ShiftOpen);
        QCOMPARE(eb.GetECRStatus(), 0);
        QCOMPARE(eb.ECRMode(), int(ModeShiftOpen));
        QCOMPARE(SellTwoItems(ea), 0);
        QCOMPARE(SellTwoItems(eb), 0);
        // b's receipt takes the number after a's, so both draw numbers from the same stored
        // counter.
        QCOMPARE(eb.DocumentNumber(), ea.DocumentNumber() + 1);
        // b finds a's document by number, and both worlds report the same archive size.
        eb.setDocumentNumber(ea.DocumentNumber());
        QCOMPARE(eb.FNFindDocument(), 0);
        QCOMPARE(a->Device()->FiscalStorage().archive.size(), b->Device()->FiscalStorage().archive.size());

        QCOMPARE(ea.LockPort(), 0);
        // While one world holds the port lock, the other gets -4; after UnlockPort the lock passes
        // to b.
        QCOMPARE(eb.LockPort(), -4);
        QCOMPARE(ea.UnlockPort(), 0);
        QCOMPARE(eb.LockPort(), 0);
        QCOMPARE(ea.LockPort(), -4);
        // The holder's process has ended: the lock is free.
        QProcess ended;
        // "true" exits at once, so its pid names a process that has ended.
        ended.start(QStringLiteral("true"));
        QVERIFY(ended.waitForFinished());
        // Every port_lock row is given that pid, making the holder look dead; a then takes the
        // lock although b never released it.
        QVERIFY(Exec(TEmuWorld::DatabaseFileFor(file),
                     "UPDATE port_lock SET pid = " + QByteArray::number(ended.processId())));
        QCOMPARE(ea.LockPort(), 0);
    }

    // Two programs make 200 receipts each on one device, interleaved: all
    // 400 are in the archive without gaps, and each program reads the
    // other's.
    void twoProcessesInterleave()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("emulator-state.dat"));
        int before = 0;
        {
            auto world = TEmuWorld::CreatePersistent(file);
            world->Device()->ApplyPreset(TEmuPreset::ShiftOpen);
            // The preset may already hold documents, so the expected total counts from the archive
            // size before the helpers run.
            before = int(world->Device()->FiscalStorage().archive.size());
        }
        const int total = before + 400;
        QProcess one, two;
        for (QProcess *p : {&one, &two})
            p->start(QStringLiteral(EMUSTORE_HELPER), {file, QStringLiteral("200"), QString::number(total)});
        QSet<int> numbers;
        for (QProcess *p : {&one, &two}) {
            // Up to 240 s per helper for its 200 receipts.
            QVERIFY(p->waitForFinished(240000));
            QCOMPARE(p->exitCode(), 0);
            const QStringList lines = QString::fromLatin1(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QCOMPARE(lines.size(), 201);
            for (int i = 0; i < 200; ++i) {
                QVERIFY2(lines[i].startsWith(QLatin1String("ok ")), qPrintable(lines[i]));
                numbers.insert(lines[i].mid(3).toInt());
            }
            QCOMPARE(lines.last(), QStringLiteral("read %1").arg(total));
        }
        // 400 distinct numbers means no number was handed to both helpers.
        QCOMPARE(numbers.size(), 400);
        auto world = TEmuWorld::CreatePersistent(file);
        const TEmuFsState fs = world->Device()->FiscalStorage();
        QCOMPARE(fs.archive.size(), total);
        QVERIFY(NumberedWithoutGaps(fs.archive));
        for (int number : numbers)
            QCOMPARE(fs.archive[number - 1].type, 3);
    }

    // A program killed in the middle of its receipts leaves a database that
    // opens, with every receipt whose call answered 0 and nothing half-made.
    void killedProcessLosesNothing()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("emulator-state.dat"));
        {
            auto world = TEmuWorld::CreatePersistent(file);
            world->Device()->ApplyPreset(TEmuPreset::ShiftOpen);
        }
        QProcess p;
        // The count -1 is passed, and the test stops the helper itself by killing it.
        p.start(QStringLiteral(EMUSTORE_HELPER), {file, QStringLiteral("-1")});
        QByteArray out;
        // Reads until 60 lines have arrived; each wait lasts up to 30 s, and the loop also ends
        // when no more output comes.
        while (out.count('\n') < 60 && p.waitForReadyRead(30000))
            out += p.readAllStandardOutput();
        ::kill(pid_t(p.processId()), SIGKILL);
        QVERIFY(p.waitForFinished());
        // Output the helper wrote before it was killed is read too, so no confirmed receipt is
        // missed.
        out += p.readAllStandardOutput();
        QList<int> confirmed;
        for (const QByteArray &line : out.split('\n'))
            if (line.startsWith("ok "))
                confirmed.append(line.mid(3).toInt());
        QVERIFY(confirmed.size() >= 60);

        // The database opens with no problem reported: nothing had to be moved aside.
        auto world = TEmuWorld::CreatePersistent(file);
        QCOMPARE(world->StoreProblem(), QString());
        const TEmuState s = world->Device()->State();
        QVERIFY(NumberedWithoutGaps(s.fs.archive));
        for (int number : confirmed)
            QCOMPARE(s.fs.archive.at(number - 1).type, 3);
        // Nothing half-made: the device's counters match its archive, and at
        // most the receipt in progress is open.
        QCOMPARE(s.documentNumber, s.fs.archive.last().number);
        // At most one document lies beyond the last confirmed one: the receipt whose "ok" line was
        // never printed.
        QVERIFY(s.fs.archive.size() <= confirmed.last() + 1);
        TZentor ecr(CreateEmuBackend(world));
        // A receipt left open with items is cancelled before selling; the cancel runs only when
        // there are items.
        QVERIFY(s.receiptItems.isEmpty() || ecr.SysAdminCancelCheck() == 0);
        QCOMPARE(SellTwoItems(ecr), 0);
        // The next receipt takes the number right after the archive, e.g. 64 documents give 65.
        QCOMPARE(ecr.DocumentNumber(), int(s.fs.archive.size()) + 1);
    }
};

QTEST_MAIN(TestEmuStore)
#include "tst_emustore.moc"
