#pragma once
// The recording backend of tests: wraps any control instance and records every
// property set and get and every method call, in order, into a log shared with
// the test, so that a test asserts the exact sequence a page sends.

#include "BackendWrapper.h"

#include <QList>
#include <QStringList>
#include <memory>
#include <mutex>

struct TCallRecord {
    enum class Kind { Set, Get, Call };
    Kind kind = Kind::Call;
    QString name;        // property or method name
    QVariant value;      // the value set or read
    int result = 0;      // the result code of a call
    QString error;       // the message of a failed access, empty on success
};

// The log, shared by every recording instance that writes into it (worker
// threads create instances of their own); safe to use from several threads.
class TCallLog {
public:
    void Add(TCallRecord record);
    QList<TCallRecord> Records() const;
    void Clear();

    // Compact text lines, one a record: "set TableNumber=18",
    // "set StringForPrinting=\"A\"", "get ValueOfFieldInteger" (with
    // getValues: "get ValueOfFieldInteger=5"), "call ReadTable -> 0". A failed
    // access ends in " !" and the error message.
    QStringList Lines(bool getValues = false) const;
    // Only the method calls: "ReadTable -> 0".
    QStringList Calls() const;

    static QString FormatValue(const QVariant &value);
    static QString FormatRecord(const TCallRecord &record, bool getValues = false);

private:
    mutable std::mutex FMutex;
    QList<TCallRecord> FRecords;
};

class TRecordingBackend : public TBackendWrapper {
public:
    TRecordingBackend(std::shared_ptr<IZentorBackend> inner, std::shared_ptr<TCallLog> log);

    QVariant Get(Prop id) override;
    void Set(Prop id, const QVariant &value) override;
    int Call(Method id) override;

    const std::shared_ptr<TCallLog> &Log() const { return FLog; }

private:
    // Runs one access and records it, also when it fails.
    template <typename Access> auto Recorded(TCallRecord record, Access &&access);

    std::shared_ptr<TCallLog> FLog;
};

// Installs a factory that wraps whatever the current factory creates in a
// recording backend writing into the returned log. The factory it replaced is
// stored in *previous when given, so the test can put it back.
std::shared_ptr<TCallLog> InstallRecordingFactory(ZentorBackendFactory *previous = nullptr);
