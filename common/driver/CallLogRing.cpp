/*
 * Call-log backends collect the properties written between method calls, and the properties read
 * when the ring keeps reads. At each method call they build one entry with timing, result,
 * description and frames, and push it into the shared ring. The ring numbers entries by a growing
 * sequence and stores entry N in slot N mod capacity, so the window FFirst..FNext-1 is what is
 * kept. Since copies shared pointers out of that window under the same mutex. Secret properties
 * are masked before they are stored.
 */
#include "CallLogRing.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

// For example, a capacity of 5 becomes 100 and 20000000 becomes 10000000.
TCallLogRing::TCallLogRing(int capacity)
    : FCapacity(std::clamp(capacity, kMinCapacity, kMaxCapacity))
{
}

void TCallLogRing::Add(std::shared_ptr<TCallLogEntry> entry)
{
    // The entry pushed out is freed after the lock.
    TCallLogEntryPtr out;
    {
        std::lock_guard lock(FMutex);
        const qint64 sequence = FNext++;
        entry->sequence = sequence;
        out = std::move(entry);
        // With capacity 100, sequence 250 lands in slot 50 and pushes out entry 150; FFirst then
        // becomes 250-100+1 = 151.
        const auto slot = std::size_t(sequence % FCapacity);
        // After Clear the vector is empty while sequences go on, so the new size covers at least
        // slot+1; otherwise it doubles, never past the capacity.
        if (slot >= FSlots.size())
            FSlots.resize(std::min(std::size_t(FCapacity), std::max(slot + 1, FSlots.size() * 2)));
        // The swap puts the new entry in and takes the old one into out, which is destroyed only
        // when the block ends, after the lock is released.
        FSlots[slot].swap(out);
        FFirst = std::max(FFirst, sequence - FCapacity + 1);
        FRevision.fetch_add(1, std::memory_order_release);
    }
}

std::vector<TCallLogEntryPtr> TCallLogRing::Since(qint64 after, qint64 *firstKept) const
{
    std::vector<TCallLogEntryPtr> entries;
    std::lock_guard lock(FMutex);
    // With after 40 and FFirst 151 the copy starts at 151, and firstKept tells the caller that
    // 41..150 were lost; after Clear FFirst equals FNext and nothing is returned.
    const qint64 from = std::max(after + 1, FFirst);
    if (firstKept)
        *firstKept = FFirst;
    if (from < FNext) {
        entries.reserve(std::size_t(FNext - from));
        for (qint64 sequence = from; sequence < FNext; ++sequence)
            entries.push_back(FSlots[std::size_t(sequence % FCapacity)]);
    }
    return entries;
}

qsizetype TCallLogRing::Size() const
{
    std::lock_guard lock(FMutex);
    return FNext - FFirst;
}

void TCallLogRing::Clear()
{
    std::vector<TCallLogEntryPtr> gone;
    {
        std::lock_guard lock(FMutex);
        // The old slots are swapped out so they are freed after the lock; setting FFirst to FNext
        // drops every earlier sequence while numbering continues.
        FSlots.swap(gone);
        FFirst = FNext;
        FRevision.fetch_add(1, std::memory_order_release);
    }
}

// Threads other than the GUI thread get 1, 2, ... in the order of their first call, kept per
// thread in the thread_local; without an application object every thread, the main one included,
// is numbered.
int TCallLogRing::ThreadNumber()
{
    static std::atomic<int> threads{0};
    thread_local int number = 0;
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread())
        return 0;
    if (number == 0)
        number = ++threads;
    return number;
}

bool IsSecretProperty(Prop id)
{
    // The table is built once; an id beyond the table counts as not secret.
    static const auto secrets = [] {
        std::array<bool, PropCount> table{};
        for (Prop secret : {Prop::Password, Prop::SysAdminPassword, Prop::SCPassword, Prop::NewSCPassword,
                            Prop::NewPasswordTI, Prop::EnteredTaxPassword, Prop::AuthKey})
            table[std::size_t(secret)] = true;
        return table;
    }();
    return std::size_t(id) < secrets.size() && secrets[std::size_t(id)];
}

TCallLogBackend::TCallLogBackend(std::shared_ptr<IZentorBackend> inner, std::shared_ptr<TCallLogRing> ring)
    : TBackendWrapper(std::move(inner)), FRing(std::move(ring)), FInstance(FRing ? FRing->NextInstance() : 0)
{
    if (!FRing)
        throw EOleError(QStringLiteral("TCallLogBackend: no ring"));
}

void TCallLogBackend::Note(Prop id, bool read, const QVariant &value)
{
    // Beyond kMaxProps, properties are only counted, and the count goes into the next entry's
    // propsDropped.
    if (int(FPending.size()) >= TCallLogRing::kMaxProps) {
        ++FDropped;
        return;
    }
    const bool masked = IsSecretProperty(id);
    // A masked property keeps its id and flags but stores an invalid QVariant in place of its
    // value.
    FPending.push_back({id, read, masked, masked ? QVariant() : value});
}

QVariant TCallLogBackend::Get(Prop id)
{
    QVariant value = FInner->Get(id);
    // The KeepReads flag is checked at each Get, so switching it takes effect on the next read.
    if (FRing->KeepReads())
        Note(id, true, value);
    return value;
}

void TCallLogBackend::Set(Prop id, const QVariant &value)
{
    FInner->Set(id, value);
    // The set is noted only after the inner set returns; a set that throws is not noted.
    Note(id, false, value);
}

int TCallLogBackend::Call(Method id)
{
    auto entry = std::make_shared<TCallLogEntry>();
    entry->time = QDateTime::currentMSecsSinceEpoch();
    entry->thread = TCallLogRing::ThreadNumber();
    entry->instance = FInstance;
    entry->method = id;
    // The pending properties move into the entry and the list starts empty for the next call; the
    // dropped count is reset to 0 at the same time.
    entry->props.swap(FPending);
    entry->propsDropped = std::exchange(FDropped, 0);
    const auto start = std::chrono::steady_clock::now();
    // Watched runs the completion lambda exactly once; when the inner call throws, result stays 0,
    // error holds the message, description and frames are skipped, the entry is still added, and
    // the exception passes on.
    return Watched([&] { return entry->result = FInner->Call(id); },
                   [&](const QString &error) {
                       entry->duration = std::chrono::duration_cast<std::chrono::microseconds>(
                                             std::chrono::steady_clock::now() - start)
                                             .count();
                       entry->error = error;
                       if (error.isEmpty()) {
                           // These reads go to the inner instance directly, not through this
                           // wrapper, so they are never noted as properties of the next call.
                           entry->description = FInner->Get(Prop::ResultCodeDescription).toString();
                           // When the inner instance reports no last exchange, the frames come
                           // from the ECRInput and ECROutput properties and exchanged keeps its
                           // default of true; when it does report one, exchanged is false if both
                           // frames are empty.
                           if (!LastExchange(entry->input, entry->output)) {
                               entry->input = FInner->Get(Prop::ECRInput).toString();
                               entry->output = FInner->Get(Prop::ECROutput).toString();
                           } else {
                               entry->exchanged = !entry->input.isEmpty() || !entry->output.isEmpty();
                           }
                       }
                       FRing->Add(std::move(entry));
                   });
}

std::shared_ptr<TCallLogRing> InstallCallLogFactory(int capacity, ZentorBackendFactory *previous)
{
    auto ring = std::make_shared<TCallLogRing>(capacity);
    // Every instance created from then on gets its own call-log backend and its own instance
    // number, and all of them share this ring.
    ZentorBackendFactory replaced = WrapZentorBackendFactory([ring](std::shared_ptr<IZentorBackend> backend) {
        return std::make_shared<TCallLogBackend>(std::move(backend), ring);
    });
    if (previous)
        *previous = std::move(replaced);
    return ring;
}
