#pragma once
// The call log of TravonTst: a backend wrapper that notes every method call of
// its control instance (with the properties set since the previous call, the
// result and the frames exchanged) into a bounded ring of the newest entries.
//
// Threads: every instance, on whatever thread it runs, adds its entries to the
// one ring under a short lock (an entry is built before, an entry pushed out
// is freed after). Readers poll Revision() and copy only the entries after the
// last one they hold; entries are immutable once added and shared, never
// copied. Nothing is formatted here: ids and values are kept as they come.

#include "BackendWrapper.h"

#include <QString>
#include <QVariant>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// A property written, or read while reads are kept, before a call.
struct TCallLogProp {
    Prop id = Prop::Count_;
    bool read = false;
    bool masked = false;     // a secret: its value never enters the log
    QVariant value;
};

struct TCallLogEntry {
    qint64 sequence = 0;     // given by the ring, from 1
    qint64 time = 0;         // the call's start, milliseconds since the epoch (UTC)
    qint64 duration = 0;     // microseconds
    int thread = 0;          // 0 the GUI thread, else the ring's number of the thread
    int instance = 0;        // the control instance, numbered as created
    Method method = Method::Count_;
    int result = 0;
    QString description;     // ResultCodeDescription
    bool exchanged = true;   // false: the call made no exchange with the device
    QString input;           // the frames, as the driver shows them (secrets masked)
    QString output;
    QString error;           // the automation error that ended the call, if any
    std::vector<TCallLogProp> props;
    int propsDropped = 0;    // beyond the limit of one entry

    bool Failed() const { return result != 0 || !error.isEmpty(); }
};

using TCallLogEntryPtr = std::shared_ptr<const TCallLogEntry>;

class TCallLogRing {
public:
    static constexpr int kDefaultCapacity = 100000;
    static constexpr int kMinCapacity = 100;
    static constexpr int kMaxCapacity = 10000000;
    // Properties kept for one call; more are counted only.
    static constexpr int kMaxProps = 500;

    // A capacity outside the limits is brought within them.
    explicit TCallLogRing(int capacity = kDefaultCapacity);

    int Capacity() const { return FCapacity; }
    // Changes with every entry added and with Clear.
    quint64 Revision() const { return FRevision.load(std::memory_order_acquire); }
    // Whether property reads are noted (off by default).
    bool KeepReads() const { return FKeepReads.load(std::memory_order_relaxed); }
    void SetKeepReads(bool keep) { FKeepReads.store(keep, std::memory_order_relaxed); }

    void Add(std::shared_ptr<TCallLogEntry> entry);
    // The entries kept after sequence After, oldest first; FirstKept gets the
    // sequence of the oldest entry kept (or of the next one when none is).
    std::vector<TCallLogEntryPtr> Since(qint64 after, qint64 *firstKept = nullptr) const;
    qsizetype Size() const;
    void Clear();

    // The number of the calling thread in the log: 0 for the GUI thread.
    static int ThreadNumber();
    int NextInstance() { return ++FInstances; }

private:
    mutable std::mutex FMutex;
    int FCapacity;
    // Grows up to the capacity as entries come, then is used round.
    std::vector<TCallLogEntryPtr> FSlots;
    qint64 FNext = 1;        // the sequence of the next entry
    qint64 FFirst = 1;       // the oldest kept
    std::atomic<quint64> FRevision{0};
    std::atomic<bool> FKeepReads{false};
    std::atomic<int> FInstances{0};
};

// Secrets never enter the log: passwords and keys appear masked.
bool IsSecretProperty(Prop id);

class TCallLogBackend : public TBackendWrapper {
public:
    TCallLogBackend(std::shared_ptr<IZentorBackend> inner, std::shared_ptr<TCallLogRing> ring);

    QVariant Get(Prop id) override;
    void Set(Prop id, const QVariant &value) override;
    int Call(Method id) override;

private:
    void Note(Prop id, bool read, const QVariant &value);

    std::shared_ptr<TCallLogRing> FRing;
    int FInstance;
    std::vector<TCallLogProp> FPending;   // since the previous call
    int FDropped = 0;
};

// Installs a factory that wraps every new control instance in the call log
// of the returned ring; the factory replaced goes to *previous when given.
std::shared_ptr<TCallLogRing> InstallCallLogFactory(int capacity = TCallLogRing::kDefaultCapacity,
                                                    ZentorBackendFactory *previous = nullptr);
