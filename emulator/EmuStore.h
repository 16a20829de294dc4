#pragma once
// The store of a persistent world: one SQLite database that every process
// using the world shares. A device keeps one compact record per area of its
// state (the top-level entries of its own serialisation), written only when
// a call changed it; the archive's documents and the operator's
// confirmations are appended as rows in the transaction of the call that
// made them. Before a call, what another process committed is read in.
//
// All of it runs on one connection owned by the store, under the store's
// lock: the device lock is taken first, then the store's.

#include "EmuDevice.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

struct sqlite3;

class TEmuStore : public std::enable_shared_from_this<TEmuStore> {
public:
    // Opens the database, creating it when missing. A file that is not a
    // database of ours, is damaged or comes from a newer schema is moved aside
    // to "<file>.bad" and a fresh one made; problem then says so. Null when no
    // database can be made at all (problem says why).
    static std::shared_ptr<TEmuStore> Open(const QString &file, QString &problem);
    ~TEmuStore();
    TEmuStore(const TEmuStore &) = delete;
    TEmuStore &operator=(const TEmuStore &) = delete;

    QString File() const { return FFile; }

    // The devices stored, in the order they were added, each with its state
    // (the archive is read on the device's first use). False with the reason
    // when one cannot be read: the caller moves the database aside.
    bool ReadDevices(std::vector<std::shared_ptr<TEmuDevice>> &devices, QString &error);
    // Moves the database aside to "<file>.bad" and starts an empty one.
    bool MoveAside(QString &problem);
    // Adds a device with its whole state; removes one with its rows.
    bool Add(TEmuDevice &device);
    void Remove(TEmuDevice &device);

    // A call on a device (its lock held). Begin opens the transaction and
    // brings the device up to what is stored; false: the database stays busy
    // beyond the timeout or cannot be read, and the call must not run.
    // Commit writes what the call changed and commits; false: nothing is
    // stored and the device is back at what is stored. Abort drops the call.
    // Calls nest: only the outermost commits.
    bool Begin(TEmuDevice &device);
    bool Commit(TEmuDevice &device);
    void Abort(TEmuDevice &device);
    // Brings the device up to date for reading (its lock held).
    void Refresh(TEmuDevice &device);

    // Port locks shared by the processes: a port is held by one control
    // instance of one process; the lock of a process that no longer runs is
    // free. LockPort answers 0, ResPortBusy or ResNoLink.
    int LockPort(const QString &port, quint64 instance);
    void UnlockPort(const QString &port, quint64 instance);
    void ReleasePorts(quint64 instance);
    // The administrator's unlock: frees the port, or every port whose name
    // starts with the prefix, whoever holds it.
    void FreePort(const QString &port);
    void FreePortsWithPrefix(const QString &prefix);

    // A value of the world kept beside the devices (the driver's own
    // settings): empty when absent. ChangeValue reads the stored value, lets
    // change make the new one and writes it, in one transaction; false when it
    // cannot be stored.
    QByteArray Value(const QString &key);
    bool ChangeValue(const QString &key, const std::function<QByteArray(const QByteArray &)> &change);

    // The last failure of the database, for the log.
    QString LastError() const;
    // Test hook: the database may hold at most this many pages (a full disk).
    void SetPageLimit(int pages);

private:
    struct TBook;
    explicit TEmuStore(QString file);
    bool OpenConnection(QString &problem);
    void CloseConnection();
    bool Exec(const char *sql);
    bool CheckSchema(QString &problem);
    bool ReadDevicesLocked(std::vector<std::shared_ptr<TEmuDevice>> &devices, QString &error);
    bool BeginTransaction();
    void EndTransaction(bool commit);
    TBook *BookOf(const TEmuDevice &device);
    bool SyncLocked(TEmuDevice &device, TBook &book);
    bool ReloadLocked(TEmuDevice &device, TBook &book, bool wholeArchive);
    bool ReadArchive(TBook &book, int from, QList<TEmuFsDocument> &docs);
    bool WriteChanges(TEmuDevice &device, TBook &book, bool &wrote);
    bool WriteDocuments(TBook &book, const QList<TEmuFsDocument> &archive, int from);
    void TakeImage(TEmuDevice &device, TBook &book);
    void RestoreLocked(TEmuDevice &device, TBook &book);
    qint64 DataVersion();

    QString FFile;
    sqlite3 *FDb = nullptr;
    std::recursive_mutex FLock;
    int FDepth = 0;                      // nested Begin calls of the open transaction
    bool FFailed = false;                // a nested call failed: the outermost rolls back
    std::vector<TEmuDevice *> FTouched;  // devices of the open transaction
    qint64 FDataVersion = -1;
    std::unordered_map<const TEmuDevice *, std::unique_ptr<TBook>> FBooks;
    QString FLastError;
};
