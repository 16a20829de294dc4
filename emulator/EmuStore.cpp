/*
 * Keeps emulated devices in an SQLite file that several processes can open at once. Each device
 * has a row with a generation counter and the number of its current fiscal storage, one record row
 * per state area holding a one-key JSON object, an append-only document archive, and confirmation
 * rows kept apart from the documents. A call on a device runs between Begin and Commit or Abort.
 * Begin holds the store lock, opens a write transaction and rereads the device if another
 * connection changed it. Commit writes only the areas whose JSON changed and the new documents,
 * then raises the generation. If the outermost commit fails, every device touched is reloaded from
 * the file. Port locks and meta values use short transactions of their own and are refused while a
 * call is running.
 */
#include "EmuStore.h"

#include "EmuResultCodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QtGlobal>
#include <cerrno>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// The file format: "ZEMU" as the application id, the schema version in the
// meta table and in user_version.
constexpr int kApplicationId = 0x5A454D55;
// This version is written both to the meta row 'schema' and to user_version. CheckSchema refuses a
// file where either value is higher, and requires the meta value to equal this one.
constexpr int kSchemaVersion = 1;
// Another process holding the write lock makes this connection wait up to five seconds before the
// statement fails as busy.
constexpr int kBusyTimeoutMs = 5000;

const char *const kSchema = R"(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE device(id INTEGER PRIMARY KEY, gen INTEGER NOT NULL DEFAULT 0,
                    storage INTEGER NOT NULL DEFAULT 1);
CREATE TABLE record(device INTEGER NOT NULL REFERENCES device(id) ON DELETE CASCADE,
                    key TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY(device, key)) WITHOUT ROWID;
CREATE TABLE document(device INTEGER NOT NULL REFERENCES device(id) ON DELETE CASCADE,
                      storage INTEGER NOT NULL, number INTEGER NOT NULL, type INTEGER NOT NULL,
                      time INTEGER NOT NULL, body TEXT NOT NULL,
                      PRIMARY KEY(device, storage, number)) WITHOUT ROWID;
CREATE TABLE confirmation(id INTEGER PRIMARY KEY,
                          device INTEGER NOT NULL REFERENCES device(id) ON DELETE CASCADE,
                          storage INTEGER NOT NULL, number INTEGER NOT NULL,
                          UNIQUE(device, storage, number));
CREATE TABLE port_lock(port TEXT PRIMARY KEY, pid INTEGER NOT NULL, instance INTEGER NOT NULL);
INSERT INTO meta(key, value) VALUES('schema', '1');
PRAGMA user_version = 1;
PRAGMA application_id = 1514491221;
)";

// A prepared statement, reset when it goes out of scope.
class TQuery {
public:
    // An owned statement is prepared for this one use and finalized when the object goes out of
    // scope. A failed prepare leaves it null, and Step then reports SQLITE_ERROR.
    TQuery(sqlite3 *db, const char *sql) : FOwned(true)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &FStmt, nullptr) != SQLITE_OK)
            FStmt = nullptr;
    }
    // Borrows a statement from the connection's cache without owning it. The destructor only
    // resets it and clears its bindings, so the next Cached user starts with a clean statement.
    explicit TQuery(sqlite3_stmt *cached) : FStmt(cached) {}
    ~TQuery()
    {
        if (FOwned)
            sqlite3_finalize(FStmt);
        else if (FStmt)
            sqlite3_reset(FStmt), sqlite3_clear_bindings(FStmt);
    }
    TQuery(const TQuery &) = delete;
    TQuery &operator=(const TQuery &) = delete;

    bool Valid() const { return FStmt != nullptr; }
    // Must be called between runs of one statement inside a loop, as in WriteDocuments and
    // WriteChanges; otherwise the next Step continues the finished execution.
    void Reset()
    {
        sqlite3_reset(FStmt);
        sqlite3_clear_bindings(FStmt);
    }
    TQuery &Bind(int i, qint64 v) { sqlite3_bind_int64(FStmt, i, v); return *this; }
    TQuery &Bind(int i, const QByteArray &v)
    {
        // With SQLITE_TRANSIENT SQLite copies the bytes, so the argument may be a temporary that
        // is destroyed before Step.
        sqlite3_bind_text(FStmt, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or the error.
    int Step() { return FStmt ? sqlite3_step(FStmt) : SQLITE_ERROR; }
    // A returned row also counts as success, so statements with RETURNING, and selects run only
    // for their effect, can use Run.
    bool Run()
    {
        const int rc = Step();
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }
    qint64 Int(int c) const { return sqlite3_column_int64(FStmt, c); }
    QByteArray Text(int c) const
    {
        // Copies the column's bytes; a NULL column gives an empty array.
        return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(FStmt, c)), sqlite3_column_bytes(FStmt, c));
    }

private:
    sqlite3_stmt *FStmt = nullptr;
    bool FOwned = false;
};

// Two documents are the same if number, time and fiscal sign all match. WriteChanges uses this on
// the first and last stored documents to tell a replaced archive from one that only grew.
bool SameDocument(const TEmuFsDocument &a, const TEmuFsDocument &b)
{
    return a.number == b.number && a.time == b.time && a.fiscalSign == b.fiscalSign;
}

bool ProcessRuns(qint64 pid)
{
    // The own pid always counts as running. Signal 0 only probes whether the process exists, and
    // EPERM means it exists under another user. A zero or negative pid counts as gone, so its lock
    // can be taken over.
    return pid == getpid() || (pid > 0 && (kill(pid_t(pid), 0) == 0 || errno == EPERM));
}

// Every stored value goes through this one compact form, so WriteChanges can detect an unchanged
// area by comparing bytes with book.record.
QByteArray Compact(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

} // namespace

// Per-device bookkeeping of what the file holds. It is kept in FBooks, keyed by the device's
// address, and only touched under FLock.
struct TEmuStore::TBook {
    qint64 id = 0;
    // -1 never equals a stored generation, so the next reload rereads every record row.
    qint64 gen = -1;             // generation of the device's rows as read or written
    // Documents of earlier storages stay in the table under lower storage numbers; reads and
    // writes use only this one.
    qint64 storage = 1;          // the fiscal storage the archive rows belong to
    // Set by SyncLocked for any device whose stored generation moved. Cleared only by a successful
    // ReloadLocked.
    bool stale = false;          // another process changed the device
    bool archiveLoaded = false;  // the archive is read on first use
    // The state as stored, without the archive and the paper: a call whose
    // state still equals it changed nothing. Shares its data with the
    // device's state until the call writes.
    TEmuState image;
    TEmuSerialPoint serial;
    TEmuTcpPoint tcp;
    QHash<QString, QByteArray> record;   // each area's record as stored
    // tickets[i] tells whether document i + 1 of the archive has a confirmation row; it has
    // exactly docs entries.
    int docs = 0;                        // documents stored
    std::vector<char> tickets;           // their confirmations as stored
    // Confirmations are looked for from here on, so a long, fully confirmed archive costs nothing
    // per call. Example: tickets 1, 1, 0, 1 give 2.
    int ticketFrom = 0;                  // every document before it is confirmed
    // Highest confirmation id already applied; ReloadLocked fetches only rows with a larger id.
    qint64 lastConfirmation = 0;         // the last confirmation row read
    TEmuFsDocument first, last;          // to tell an archive replaced from one grown
};

namespace {
// Statements are keyed by the address of their SQL text, so callers must pass string literals, and
// the same text in two different literals may get two statements. An unseen connection gets an
// empty cache on first lookup.
std::unordered_map<const char *, sqlite3_stmt *> &CacheOf(sqlite3 *db)
{
    // One cache per connection; connections live as long as their store.
    // Never destroyed: a world held by a static may close its store after
    // the other statics of the program are gone.
    static auto *guard = new std::mutex;
    static auto *caches = new std::unordered_map<sqlite3 *, std::unordered_map<const char *, sqlite3_stmt *>>;
    std::lock_guard l(*guard);
    // The reference outlives the guard; that is enough because references to map elements survive
    // rehashing, and each connection is only used under its own store's lock.
    return (*caches)[db];
}

// Finalizes every cached statement so that sqlite3_close_v2 can close the connection at once; the
// connection's entry stays as an empty map.
void DropCache(sqlite3 *db)
{
    auto &cache = CacheOf(db);
    for (auto &entry : cache)
        sqlite3_finalize(entry.second);
    cache.clear();
}

// Prepares each SQL once per connection as a persistent statement. A failed prepare is cached as
// null, so on this connection that SQL then fails at Step with SQLITE_ERROR and is not prepared
// again.
TQuery Cached(sqlite3 *db, const char *sql)
{
    auto &cache = CacheOf(db);
    auto it = cache.find(sql);
    if (it == cache.end()) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            stmt = nullptr;
        it = cache.emplace(sql, stmt).first;
    }
    return TQuery(it->second);
}
} // namespace

TEmuStore::TEmuStore(QString file) : FFile(std::move(file)) {}

TEmuStore::~TEmuStore() { CloseConnection(); }

// On success the store is returned with problem untouched. If the file exists but cannot be used,
// it is moved aside and a fresh store is returned, with problem explaining both why and where the
// file went. If the file never existed, or a fresh file cannot be made either, nullptr is
// returned.
std::shared_ptr<TEmuStore> TEmuStore::Open(const QString &file, QString &problem)
{
    std::shared_ptr<TEmuStore> store(new TEmuStore(file));
    // Creates the parent folder, because SQLITE_OPEN_CREATE makes the file but not its folder.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QString reason;
    if (store->OpenConnection(reason) && store->CheckSchema(reason))
        return store;
    store->CloseConnection();
    if (!QFileInfo::exists(file)) {
        problem = reason;
        return nullptr;
    }
    if (!store->MoveAside(problem))
        return nullptr;
    problem = QStringLiteral("%1 (%2)").arg(problem, reason);
    return store;
}

bool TEmuStore::OpenConnection(QString &problem)
{
    // NOMUTEX drops SQLite's own serialisation of the connection; FLock is what keeps two threads
    // off it.
    const int rc = sqlite3_open_v2(QFile::encodeName(FFile).constData(), &FDb,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        problem = QString::fromUtf8(FDb ? sqlite3_errmsg(FDb) : sqlite3_errstr(rc));
        return false;
    }
    // Limits the file to its owner each time it is opened, newly made or not.
    QFile::setPermissions(FFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    sqlite3_busy_timeout(FDb, kBusyTimeoutMs);
    return true;
}

void TEmuStore::CloseConnection()
{
    if (!FDb)
        return;
    DropCache(FDb);
    sqlite3_close_v2(FDb);
    FDb = nullptr;
}

// Runs one or more statements. On failure the error text is kept in FLastError and SQLite's
// message buffer is freed.
bool TEmuStore::Exec(const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(FDb, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    FLastError = QString::fromUtf8(message ? message : sqlite3_errmsg(FDb));
    sqlite3_free(message);
    return false;
}

bool TEmuStore::CheckSchema(QString &problem)
{
    const auto pragma = [this](const char *sql, qint64 &value) {
        TQuery q(FDb, sql);
        if (q.Step() != SQLITE_ROW)
            return false;
        value = q.Int(0);
        return true;
    };
    // A file just made is ours: it gets its journal before its schema, so
    // that making it costs one write-ahead commit, not a journal's syncs.
    // Switching the empty file's journal writes its first page alone; there
    // is nothing in it to keep yet, so that write is not synced (a file cut
    // short there is made afresh or moved aside at the next start).
    if (QFileInfo(FFile).size() == 0 && Exec("PRAGMA synchronous=OFF") && Exec("PRAGMA journal_mode=WAL"))
        Exec("PRAGMA synchronous=NORMAL");
    // Taking the write lock first means two processes opening the same new file cannot both see it
    // empty and both create the schema; the second waits and then finds the tables.
    if (!Exec("BEGIN IMMEDIATE")) {
        problem = FLastError;
        return false;
    }
    qint64 application = 0, version = 0, tables = 0;
    bool ok = pragma("PRAGMA application_id", application) && pragma("PRAGMA user_version", version)
              && pragma("SELECT count(*) FROM sqlite_master", tables);
    if (!ok) {
        problem = QString::fromUtf8(sqlite3_errmsg(FDb));
    } else if (application == 0 && version == 0 && tables == 0) {
        // Only a file with no id, no version and no tables counts as new and gets the schema,
        // inside the same transaction.
        ok = Exec(kSchema);
        if (!ok)
            problem = FLastError;
    } else if (application != kApplicationId) {
        ok = false;
        problem = QStringLiteral("не база данных эмулятора");
    } else {
        TQuery q(FDb, "SELECT value FROM meta WHERE key = 'schema'");
        // A file without the meta row reads as version 0 and is refused below as having no schema
        // version.
        const qint64 schema = q.Step() == SQLITE_ROW ? q.Text(0).toLongLong() : 0;
        // Example: a file whose user_version is 2 was written by a newer emulator and is refused,
        // even if its meta row still says 1.
        if (schema > kSchemaVersion || version > kSchemaVersion) {
            ok = false;
            problem = QStringLiteral("записана более новой версией эмулятора (схема %1)").arg(qMax(schema, version));
        } else if (schema != kSchemaVersion) {
            ok = false;
            problem = QStringLiteral("нет версии схемы");
        }
    }
    // The outcome of the check decides between commit and rollback, so a refused file is left
    // exactly as it was found.
    Exec(ok ? "COMMIT" : "ROLLBACK");
    // Only a database of ours is switched to its journal and settings.
    if (ok && !(Exec("PRAGMA journal_mode=WAL") && Exec("PRAGMA foreign_keys=ON") && Exec("PRAGMA synchronous=NORMAL"))) {
        problem = FLastError;
        return false;
    }
    return ok;
}

// Closes the file, forgets every book and resets the data version so all devices are reread, then
// renames the database and its -wal and -shm files to .bad names, replacing any earlier .bad set.
// A fresh database is then made under the original name.
bool TEmuStore::MoveAside(QString &problem)
{
    std::lock_guard l(FLock);
    CloseConnection();
    FBooks.clear();
    FDataVersion = -1;
    const QString bad = FFile + QStringLiteral(".bad");
    // The write-ahead log and shared-memory files are moved together with the main file, so a new
    // database under the old name cannot pick up the old log.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile::remove(bad + suffix);
        if (QFileInfo::exists(FFile + suffix))
            QFile::rename(FFile + suffix, bad + suffix);
    }
    problem = QStringLiteral("База данных эмулятора не читается и отложена в файл %1; "
                             "начато новое эмулируемое состояние").arg(QDir::toNativeSeparators(bad));
    QString reason;
    if (OpenConnection(reason) && CheckSchema(reason))
        return true;
    CloseConnection();
    problem += QStringLiteral("; новую базу данных создать нельзя: ") + reason;
    return false;
}

QString TEmuStore::LastError() const { return FLastError; }

// A non-positive count restores the large limit of 1073741823 pages. A failure is only recorded in
// FLastError.
void TEmuStore::SetPageLimit(int pages)
{
    std::lock_guard l(FLock);
    Exec(QByteArray("PRAGMA max_page_count=" + QByteArray::number(pages > 0 ? pages : 1073741823)).constData());
}

// The value changes whenever another connection commits. Failure gives -1, which differs from any
// real value and so forces SyncLocked to scan the devices again.
qint64 TEmuStore::DataVersion()
{
    TQuery q = Cached(FDb, "PRAGMA data_version");
    return q.Step() == SQLITE_ROW ? q.Int(0) : -1;
}

// nullptr for a device this store has not read or added; callers then skip writing it.
TEmuStore::TBook *TEmuStore::BookOf(const TEmuDevice &device)
{
    const auto it = FBooks.find(&device);
    return it == FBooks.end() ? nullptr : it->second.get();
}

// BEGIN IMMEDIATE takes the write lock up front, so a call cannot fail as busy halfway through its
// writes. On a read-only file a plain BEGIN is used, so calls that change nothing still work.
bool TEmuStore::BeginTransaction()
{
    TQuery begin = Cached(FDb, "BEGIN IMMEDIATE");
    int rc = begin.Step();
    if (rc == SQLITE_READONLY) {
        // A database that cannot be written still answers what does not change it.
        TQuery read = Cached(FDb, "BEGIN");
        rc = read.Step();
    }
    if (rc != SQLITE_DONE) {
        FLastError = QString::fromUtf8(sqlite3_errmsg(FDb));
        return false;
    }
    return true;
}

// A COMMIT that fails falls through to ROLLBACK, keeping the commit's error in FLastError.
void TEmuStore::EndTransaction(bool commit)
{
    if (commit) {
        TQuery q = Cached(FDb, "COMMIT");
        if (q.Step() == SQLITE_DONE)
            return;
        FLastError = QString::fromUtf8(sqlite3_errmsg(FDb));
    }
    TQuery q = Cached(FDb, "ROLLBACK");
    q.Step();
}

// The device's store is attached only after ReadDevicesLocked has released FLock, keeping the
// device-then-store lock order.
bool TEmuStore::ReadDevices(std::vector<std::shared_ptr<TEmuDevice>> &devices, QString &error)
{
    if (!ReadDevicesLocked(devices, error))
        return false;
    // A device's lock comes before the store's (as in every call): the
    // devices read are given their store once the store's lock is released.
    for (const auto &device : devices)
        device->AttachStore(shared_from_this());
    return true;
}

// Reads every device in one read transaction, which is always rolled back. Each record row must
// hold an object containing its own key; otherwise the whole read fails.
bool TEmuStore::ReadDevicesLocked(std::vector<std::shared_ptr<TEmuDevice>> &devices, QString &error)
{
    std::lock_guard l(FLock);
    if (!FDb || !BeginTransaction()) {
        error = FLastError;
        return false;
    }
    bool ok = true;
    TQuery rows(FDb, "SELECT id, gen, storage FROM device ORDER BY id");
    int rc = SQLITE_ROW;
    while (ok && (rc = rows.Step()) == SQLITE_ROW) {
        auto book = std::make_unique<TBook>();
        book->id = rows.Int(0);
        book->gen = rows.Int(1);
        book->storage = rows.Int(2);
        QJsonObject o;
        TQuery records(FDb, "SELECT key, value FROM record WHERE device = ?");
        records.Bind(1, book->id);
        while (records.Step() == SQLITE_ROW) {
            const QByteArray value = records.Text(1);
            const QJsonObject part = QJsonDocument::fromJson(value).object();
            const QString key = QString::fromUtf8(records.Text(0));
            // A record whose JSON lacks its own key counts as damaged and stops the whole read,
            // not only this device.
            if (!part.contains(key)) {
                error = QStringLiteral("device %1: record \"%2\" damaged").arg(book->id).arg(key);
                ok = false;
                break;
            }
            o.insert(key, part.value(key));
            book->record.insert(key, value);
        }
        TEmuState s;
        TEmuSerialPoint serial;
        TEmuTcpPoint tcp;
        if (ok && !emu::StateFromJson(o, s, serial, tcp, error)) {
            error = QStringLiteral("device %1: %2").arg(book->id).arg(error);
            ok = false;
        }
        if (!ok)
            break;
        // The state is assigned without the device lock because the device is not yet visible to
        // any other thread.
        auto device = std::make_shared<TEmuDevice>(serial, tcp, s.model);
        device->StateLocked() = std::move(s);
        // Books made here leave archiveLoaded false, so the first Begin on the device reads its
        // archive through SyncLocked.
        TakeImage(*device, *book);
        FBooks[device.get()] = std::move(book);
        devices.push_back(device);
    }
    if (ok && rc != SQLITE_DONE) {
        error = QString::fromUtf8(sqlite3_errmsg(FDb));
        ok = false;
    }
    EndTransaction(false);
    // Books created during a failed read are dropped, so no book points at a device that was never
    // returned.
    if (!ok) {
        for (const auto &device : devices)
            FBooks.erase(device.get());
        devices.clear();
    }
    return ok;
}

// Locks the device before the store, the same order every call uses. The device row is inserted
// with generation 0 and storage 1.
bool TEmuStore::Add(TEmuDevice &device)
{
    std::lock_guard d(device.Lock());
    std::lock_guard l(FLock);
    if (!FDb || !BeginTransaction())
        return false;
    TQuery insert(FDb, "INSERT INTO device(gen, storage) VALUES(0, 1)");
    bool ok = insert.Run();
    auto book = std::make_unique<TBook>();
    book->id = sqlite3_last_insert_rowid(FDb);
    book->gen = 0;
    book->archiveLoaded = true;
    // With mode -1 the comparison in WriteChanges always fails, so every area is written, along
    // with every document from index 0.
    book->image.mode = -1;   // differs from any state: every record is written
    TBook *raw = book.get();
    FBooks[&device] = std::move(book);
    bool wrote = false;
    ok = ok && WriteChanges(device, *raw, wrote);
    EndTransaction(ok);
    if (!ok) {
        FBooks.erase(&device);
        return false;
    }
    // The store is attached only after the commit succeeded; on failure the book is dropped and
    // the device stays unstored.
    device.AttachStore(shared_from_this());
    return true;
}

// Deleting the device row cascades to its records, documents and confirmations. The book is
// dropped and the store detached even if the delete fails.
void TEmuStore::Remove(TEmuDevice &device)
{
    std::lock_guard d(device.Lock());
    std::lock_guard l(FLock);
    TBook *book = BookOf(device);
    if (book && FDb && BeginTransaction()) {
        TQuery remove(FDb, "DELETE FROM device WHERE id = ?");
        EndTransaction(remove.Bind(1, book->id).Run());
    }
    FBooks.erase(&device);
    device.AttachStore(nullptr);
}

// FLock stays held from here until the matching Commit or Abort. Nested Begins share one
// transaction counted by FDepth, and only the outermost one opens it.
bool TEmuStore::Begin(TEmuDevice &device)
{
    FLock.lock();
    if (FDepth == 0 && (!FDb || !BeginTransaction())) {
        FLock.unlock();
        return false;
    }
    ++FDepth;
    TBook *book = BookOf(device);
    // On a failed sync Abort already undoes the depth and unlocks, so the caller must not call
    // Commit or Abort after a false return.
    if (book && !SyncLocked(device, *book)) {
        FFailed = true;
        Abort(device);
        return false;
    }
    // Each device is listed once, so a failed outer transaction reloads every device the call
    // touched.
    if (std::find(FTouched.begin(), FTouched.end(), &device) == FTouched.end())
        FTouched.push_back(&device);
    return true;
}

// Every level writes its own device's changes. A failure at any level marks the whole call failed,
// and the outermost level then rolls back.
bool TEmuStore::Commit(TEmuDevice &device)
{
    TBook *book = BookOf(device);
    bool wrote = false;
    bool ok = !FFailed && (!book || WriteChanges(device, *book, wrote));
    if (!ok)
        FFailed = true;
    // Only the outermost level ends the transaction.
    if (--FDepth == 0) {
        if (ok)
            EndTransaction(true);
        // A commit that failed leaves the transaction open: roll it back.
        ok = ok && sqlite3_get_autocommit(FDb);
        // A nonzero autocommit means no transaction is open. A COMMIT that failed but left its
        // transaction open is caught here and rolled back.
        if (!ok) {
            if (!sqlite3_get_autocommit(FDb))
                EndTransaction(false);
            qWarning("Emulator: the state could not be stored: %s", qPrintable(FLastError));
            // Each touched device is reread from the file, so memory again matches what is stored
            // and no unsaved change survives.
            for (TEmuDevice *touched : FTouched)
                if (TBook *touchedBook = BookOf(*touched))
                    RestoreLocked(*touched, *touchedBook);
        }
        FTouched.clear();
        FFailed = false;
    }
    // Releases the lock taken by the matching Begin.
    FLock.unlock();
    return ok;
}

// Marks the whole call failed, so outer levels will not commit. The outermost level rolls back and
// reloads every touched device.
void TEmuStore::Abort(TEmuDevice &)
{
    FFailed = true;
    if (--FDepth == 0) {
        if (!sqlite3_get_autocommit(FDb))
            EndTransaction(false);
        for (TEmuDevice *touched : FTouched)
            if (TBook *book = BookOf(*touched))
                RestoreLocked(*touched, *book);
        FTouched.clear();
        FFailed = false;
    }
    FLock.unlock();
}

// Inside a call this syncs within the transaction already open. Otherwise it uses a short read
// transaction; a failure only logs and leaves the state in memory as it was.
void TEmuStore::Refresh(TEmuDevice &device)
{
    std::lock_guard l(FLock);
    TBook *book = BookOf(device);
    if (!book || !FDb)
        return;
    if (FDepth > 0) {
        SyncLocked(device, *book);
        return;
    }
    TQuery begin = Cached(FDb, "BEGIN");
    if (begin.Step() != SQLITE_DONE)
        return;
    if (!SyncLocked(device, *book))
        qWarning("Emulator: the stored state could not be read: %s", qPrintable(FLastError));
    EndTransaction(false);
}

// A change in data_version means another connection committed. Every book whose generation differs
// from its row is then marked stale, not only this device's. Example: another process committed
// generation 5 while the book holds 4.
bool TEmuStore::SyncLocked(TEmuDevice &device, TBook &book)
{
    const qint64 version = DataVersion();
    if (version != FDataVersion) {
        // Another connection committed: find the devices it changed.
        TQuery q = Cached(FDb, "SELECT id, gen FROM device");
        while (q.Step() == SQLITE_ROW)
            for (auto &entry : FBooks)
                if (entry.second->id == q.Int(0) && entry.second->gen != q.Int(1))
                    entry.second->stale = true;
        FDataVersion = version;
    }
    // A stale book, or one whose archive was never read, is reloaded; otherwise nothing is read at
    // all.
    if (book.stale || !book.archiveLoaded)
        return ReloadLocked(device, book, false);
    return true;
}

// Appends the documents numbered after from, which must run on without gaps. Example: from 3 with
// rows 4, 5, 7 fails at 7, where 6 was expected. A document without a confirmation row gets a NULL
// id, which reads as 0 and means unconfirmed.
bool TEmuStore::ReadArchive(TBook &book, int from, QList<TEmuFsDocument> &docs)
{
    TQuery q = Cached(FDb, "SELECT d.body, c.id FROM document d LEFT JOIN confirmation c "
                           "ON c.device = d.device AND c.storage = d.storage AND c.number = d.number "
                           "WHERE d.device = ? AND d.storage = ? AND d.number > ? ORDER BY d.number");
    q.Bind(1, book.id).Bind(2, book.storage).Bind(3, from);
    int rc;
    while ((rc = q.Step()) == SQLITE_ROW) {
        TEmuFsDocument doc;
        QString error;
        if (!emu::DocumentFromJson(QJsonDocument::fromJson(q.Text(0)).object(), doc, error)
            || doc.number != from + docs.size() + 1) {
            FLastError = error.isEmpty() ? QStringLiteral("the archive is not numbered without gaps") : error;
            return false;
        }
        doc.ticket = q.Int(1) != 0;
        docs.append(doc);
    }
    if (rc != SQLITE_DONE) {
        FLastError = QString::fromUtf8(sqlite3_errmsg(FDb));
        return false;
    }
    return true;
}

// Record rows are read only when the generation moved; otherwise the state in memory is kept. The
// archive is read whole or only what was added since. Marking, network and firmware-run state are
// always kept from memory.
bool TEmuStore::ReloadLocked(TEmuDevice &device, TBook &book, bool)
{
    TQuery row = Cached(FDb, "SELECT gen, storage FROM device WHERE id = ?");
    row.Bind(1, book.id);
    if (row.Step() != SQLITE_ROW) {
        FLastError = QStringLiteral("the device was removed by another program");
        return false;
    }
    const qint64 gen = row.Int(0), storage = row.Int(1);
    TEmuState &current = device.StateLocked();
    TEmuState s;
    TEmuSerialPoint serial = device.SerialPoint();
    TEmuTcpPoint tcp = device.TcpPoint();
    QHash<QString, QByteArray> record = book.record;
    const bool recordChanged = gen != book.gen;
    if (recordChanged) {
        QJsonObject o;
        record.clear();
        TQuery q = Cached(FDb, "SELECT key, value FROM record WHERE device = ?");
        q.Bind(1, book.id);
        while (q.Step() == SQLITE_ROW) {
            const QString key = QString::fromUtf8(q.Text(0));
            o.insert(key, QJsonDocument::fromJson(q.Text(1)).object().value(key));
            record.insert(key, q.Text(1));
        }
        if (!emu::StateFromJson(o, s, serial, tcp, FLastError))
            return false;
    } else {
        s = current;
        // The copied archive is dropped because the archive is rebuilt below.
        s.fs.archive = {};
    }
    // The archive: read whole on first use or after the storage was
    // replaced, otherwise only what was appended and confirmed since.
    QList<TEmuFsDocument> archive;
    // A storage number changed by another process means a new archive, so it is read from document
    // 1.
    const bool whole = !book.archiveLoaded || storage != book.storage;
    qint64 lastConfirmation = book.lastConfirmation;
    if (whole) {
        book.storage = storage;
        TQuery last = Cached(FDb, "SELECT coalesce(max(id), 0) FROM confirmation WHERE device = ?");
        last.Bind(1, book.id);
        lastConfirmation = last.Step() == SQLITE_ROW ? last.Int(0) : 0;
        if (!ReadArchive(book, 0, archive))
            return false;
    } else {
        archive = current.fs.archive;
        // The archive in memory may differ in length from what the file holds, for example after a
        // failed call; it is cut or padded to the number of documents already stored before the
        // new rows are appended.
        if (archive.size() != book.docs)
            archive.resize(book.docs);
        QList<TEmuFsDocument> added;
        if (!ReadArchive(book, book.docs, added))
            return false;
        archive.append(added);
        // Confirmation rows added since the last id applied mark their documents; a number outside
        // the archive is ignored.
        TQuery q = Cached(FDb, "SELECT id, number FROM confirmation WHERE device = ? AND storage = ? AND id > ?");
        q.Bind(1, book.id).Bind(2, book.storage).Bind(3, book.lastConfirmation);
        while (q.Step() == SQLITE_ROW) {
            lastConfirmation = qMax(lastConfirmation, q.Int(0));
            const qint64 number = q.Int(1);
            if (number >= 1 && number <= archive.size())
                archive[number - 1].ticket = true;
        }
    }
    s.fs.archive = std::move(archive);
    s.marking = current.marking;
    s.net = current.net;
    s.fwRun = current.fwRun;
    current = std::move(s);
    device.SetEndpointsLocked(serial, tcp);

    book.gen = gen;
    book.record = record;
    book.lastConfirmation = lastConfirmation;
    book.stale = false;
    book.archiveLoaded = true;
    const QList<TEmuFsDocument> &a = current.fs.archive;
    book.docs = int(a.size());
    // Tickets and ticketFrom are rebuilt from the archive as it now stands, so WriteChanges starts
    // from the file's view.
    book.tickets.assign(std::size_t(a.size()), 0);
    for (int i = 0; i < a.size(); ++i)
        book.tickets[std::size_t(i)] = a[i].ticket;
    book.ticketFrom = 0;
    while (book.ticketFrom < book.docs && book.tickets[std::size_t(book.ticketFrom)])
        ++book.ticketFrom;
    book.first = a.isEmpty() ? TEmuFsDocument() : a.first();
    book.last = a.isEmpty() ? TEmuFsDocument() : a.last();
    // A fresh image makes the next comparison in WriteChanges see the reloaded state as unchanged.
    TakeImage(device, book);
    return true;
}

// The image leaves out the archive. Copying the state shares its containers with the device's copy
// until a call writes them, which keeps this copy cheap.
void TEmuStore::TakeImage(TEmuDevice &device, TBook &book)
{
    book.image = device.StateLocked();
    book.image.fs.archive = {};
    book.serial = device.SerialPoint();
    book.tcp = device.TcpPoint();
}

// Expects book.tickets to hold exactly from entries. Each body is stored with its ticket cleared,
// so a confirmation lives only in its own row; a document that is already confirmed gets its row
// right away.
bool TEmuStore::WriteDocuments(TBook &book, const QList<TEmuFsDocument> &archive, int from)
{
    TQuery insert = Cached(FDb, "INSERT INTO document(device, storage, number, type, time, body) "
                                "VALUES(?, ?, ?, ?, ?, ?)");
    // OR IGNORE makes a confirmation row that already exists a no-op rather than an error.
    TQuery confirm = Cached(FDb, "INSERT OR IGNORE INTO confirmation(device, storage, number) VALUES(?, ?, ?)");
    for (int i = from; i < archive.size(); ++i) {
        TEmuFsDocument doc = archive[i];
        const bool ticket = std::exchange(doc.ticket, false);
        insert.Reset();
        if (!insert.Bind(1, book.id).Bind(2, book.storage).Bind(3, doc.number).Bind(4, doc.type).Bind(5, doc.time)
                 .Bind(6, Compact(emu::DocumentToJson(doc)))
                 .Run())
            return false;
        if (ticket) {
            confirm.Reset();
            if (!confirm.Bind(1, book.id).Bind(2, book.storage).Bind(3, doc.number).Run())
                return false;
        }
        book.tickets.push_back(ticket);
    }
    book.docs = int(archive.size());
    return true;
}

bool TEmuStore::WriteChanges(TEmuDevice &device, TBook &book, bool &wrote)
{
    wrote = false;
    TEmuState &s = device.StateLocked();
    const TEmuSerialPoint serial = device.SerialPoint();
    const TEmuTcpPoint tcp = device.TcpPoint();
    // What the call did not change still shares its data with the image:
    // comparing it costs next to nothing. The archive and the paper are
    // left out (the archive is compared by its length and ends; the paper
    // is not part of the state).
    QList<TEmuFsDocument> archive = std::exchange(s.fs.archive, {});
    // The archive is moved out only for this comparison and then put back; it is compared below by
    // its length and its ends instead.
    const bool same = s == book.image && serial == book.serial && tcp == book.tcp;
    s.fs.archive = std::move(archive);
    const auto fail = [this] {
        FLastError = QString::fromUtf8(sqlite3_errmsg(FDb));
        return false;
    };
    if (!same) {
        const QJsonObject o = emu::StateToJson(s, serial, tcp, false);
        TQuery put = Cached(FDb, "INSERT OR REPLACE INTO record(device, key, value) VALUES(?, ?, ?)");
        for (auto it = o.begin(); it != o.end(); ++it) {
            QJsonObject part;
            part.insert(it.key(), it.value());
            const QByteArray value = Compact(part);
            const auto stored = book.record.constFind(it.key());
            // An area whose JSON bytes equal the stored ones is skipped, so a call that changed
            // one area writes one row.
            if (stored != book.record.constEnd() && *stored == value)
                continue;
            put.Reset();
            if (!put.Bind(1, book.id).Bind(2, it.key().toUtf8()).Bind(3, value).Run())
                return fail();
            book.record.insert(it.key(), value);
            wrote = true;
        }
        // Areas the state no longer produces have their rows deleted, so a later read cannot bring
        // them back.
        for (auto it = book.record.begin(); it != book.record.end();) {
            if (o.contains(it.key())) {
                ++it;
                continue;
            }
            TQuery drop = Cached(FDb, "DELETE FROM record WHERE device = ? AND key = ?");
            if (!drop.Bind(1, book.id).Bind(2, it.key().toUtf8()).Run())
                return fail();
            it = book.record.erase(it);
            wrote = true;
        }
    }
    // Taken again even when nothing changed: a call that only detached a
    // container compares by pointer again next time.
    TakeImage(device, book);

    const QList<TEmuFsDocument> &a = s.fs.archive;
    // Example: 10 stored documents while the archive now holds 8, or a first or tenth document
    // that no longer matches the stored one, counts as a new archive.
    const bool replaced = a.size() < book.docs
                          || (book.docs > 0 && (!SameDocument(a.first(), book.first)
                                                || !SameDocument(a[book.docs - 1], book.last)));
    if (replaced) {
        // A new fiscal storage (or a preset): its archive starts anew; the
        // rows of the old one stay.
        TQuery next = Cached(FDb, "UPDATE device SET storage = storage + 1 WHERE id = ? RETURNING storage");
        // The new storage number comes back through RETURNING; the documents of the old storage
        // stay in their rows.
        if (next.Bind(1, book.id).Step() != SQLITE_ROW)
            return fail();
        book.storage = next.Int(0);
        book.docs = 0;
        book.tickets.clear();
        book.ticketFrom = 0;
        wrote = true;
    } else {
        // Confirmations of documents stored before.
        TQuery confirm = Cached(FDb, "INSERT OR IGNORE INTO confirmation(device, storage, number) VALUES(?, ?, ?)");
        // Only documents already stored can get a confirmation here; new ones get theirs in
        // WriteDocuments.
        for (int i = book.ticketFrom; i < book.docs; ++i) {
            if (!a[i].ticket || book.tickets[std::size_t(i)])
                continue;
            confirm.Reset();
            if (!confirm.Bind(1, book.id).Bind(2, book.storage).Bind(3, a[i].number).Run())
                return fail();
            book.tickets[std::size_t(i)] = 1;
            wrote = true;
        }
        while (book.ticketFrom < book.docs && book.tickets[std::size_t(book.ticketFrom)])
            ++book.ticketFrom;
    }
    // After a replacement book.docs is 0, so the whole new archive is written under the new
    // storage number.
    if (a.size() > book.docs) {
        if (!WriteDocuments(book, a, book.docs))
            return fail();
        wrote = true;
    }
    book.first = a.isEmpty() ? TEmuFsDocument() : a.first();
    book.last = a.isEmpty() ? TEmuFsDocument() : a.last();
    // The generation moves only when something was written, so other processes' SyncLocked marks
    // this device stale only after a real change.
    if (wrote) {
        TQuery gen = Cached(FDb, "UPDATE device SET gen = gen + 1 WHERE id = ? RETURNING gen");
        if (gen.Bind(1, book.id).Step() != SQLITE_ROW)
            return fail();
        book.gen = gen.Int(0);
    }
    return true;
}

void TEmuStore::RestoreLocked(TEmuDevice &device, TBook &book)
{
    // -1 and an unloaded archive force ReloadLocked to reread every record and the whole archive,
    // discarding anything held in memory.
    book.gen = -1;
    book.archiveLoaded = false;
    if (!ReloadLocked(device, book, true))
        qWarning("Emulator: the stored state could not be read back: %s", qPrintable(FLastError));
}

// Refused while a call holds the transaction. A port held by a running process, or by another
// instance of this process, answers busy. A port held by the same instance, or by a process that
// is gone, is taken over.
int TEmuStore::LockPort(const QString &port, quint64 instance)
{
    std::lock_guard l(FLock);
    if (!FDb || FDepth > 0 || !BeginTransaction())
        return emu::ResNoLink;
    TQuery holder(FDb, "SELECT pid, instance FROM port_lock WHERE port = ?");
    holder.Bind(1, port.toUtf8());
    if (holder.Step() == SQLITE_ROW && !(holder.Int(0) == getpid() && quint64(holder.Int(1)) == instance)
        && ProcessRuns(holder.Int(0))) {
        EndTransaction(false);
        return emu::ResPortBusy;
    }
    TQuery take(FDb, "INSERT OR REPLACE INTO port_lock(port, pid, instance) VALUES(?, ?, ?)");
    const bool ok = take.Bind(1, port.toUtf8()).Bind(2, getpid()).Bind(3, qint64(instance)).Run();
    EndTransaction(ok);
    // Success only if the commit left no transaction open.
    return ok && sqlite3_get_autocommit(FDb) ? emu::ResOk : emu::ResNoLink;
}

// A missing key and a closed store both give an empty value, the same as an empty stored value.
QByteArray TEmuStore::Value(const QString &key)
{
    std::lock_guard l(FLock);
    if (!FDb)
        return {};
    TQuery q(FDb, "SELECT value FROM meta WHERE key = ?");
    q.Bind(1, key.toUtf8());
    if (q.Step() != SQLITE_ROW)
        return {};
    return q.Text(0);
}

// Reads, changes and writes the value under one write transaction, so processes changing the same
// key take turns. A value the change returns unchanged is not written.
bool TEmuStore::ChangeValue(const QString &key, const std::function<QByteArray(const QByteArray &)> &change)
{
    std::lock_guard l(FLock);
    if (!FDb || FDepth > 0 || !BeginTransaction())
        return false;
    QByteArray stored;
    {
        TQuery q(FDb, "SELECT value FROM meta WHERE key = ?");
        q.Bind(1, key.toUtf8());
        if (q.Step() == SQLITE_ROW)
            stored = q.Text(0);
    }
    const QByteArray value = change(stored);
    bool ok = true;
    if (value != stored) {
        TQuery put(FDb, "INSERT OR REPLACE INTO meta(key, value) VALUES(?, ?)");
        ok = put.Bind(1, key.toUtf8()).Bind(2, value).Run();
    }
    EndTransaction(ok);
    return ok && sqlite3_get_autocommit(FDb);
}

// Deletes the lock only when this process and this instance hold it; the lock of another holder
// stays.
void TEmuStore::UnlockPort(const QString &port, quint64 instance)
{
    std::lock_guard l(FLock);
    if (!FDb || FDepth > 0)
        return;
    TQuery q(FDb, "DELETE FROM port_lock WHERE port = ? AND pid = ? AND instance = ?");
    q.Bind(1, port.toUtf8()).Bind(2, getpid()).Bind(3, qint64(instance)).Run();
}

// Frees every port this process's instance holds, whatever their names.
void TEmuStore::ReleasePorts(quint64 instance)
{
    std::lock_guard l(FLock);
    if (!FDb || FDepth > 0)
        return;
    TQuery q(FDb, "DELETE FROM port_lock WHERE pid = ? AND instance = ?");
    q.Bind(1, getpid()).Bind(2, qint64(instance)).Run();
}

// Frees the port whoever holds it, including a running process.
void TEmuStore::FreePort(const QString &port)
{
    std::lock_guard l(FLock);
    if (!FDb || FDepth > 0)
        return;
    TQuery q(FDb, "DELETE FROM port_lock WHERE port = ?");
    q.Bind(1, port.toUtf8()).Run();
}

void TEmuStore::FreePortsWithPrefix(const QString &prefix)
{
    std::lock_guard l(FLock);
    if (!FDb || FDepth > 0)
        return;
    // substr counts characters.
    TQuery q(FDb, "DELETE FROM port_lock WHERE substr(port, 1, ?) = ?");
    // The prefix length is counted in code points, so a character outside the Basic Multilingual
    // Plane counts as one, matching SQLite's count. Example: "COM" deletes every port whose name
    // starts with those three characters.
    q.Bind(1, qint64(prefix.toUcs4().size())).Bind(2, prefix.toUtf8()).Run();
}
