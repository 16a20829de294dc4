/*
 * Records every property get, property set and method call of a wrapped instance into a shared
 * TCallLog, and turns records into the compact text lines that tests compare. Each access goes
 * through Recorded, which builds the record, runs the inner access, and adds the record on success
 * or on failure with the error filled in. The log is a mutex-guarded list; Lines and Calls format
 * the snapshot returned by Records, so formatting runs without the lock.
 */
#include "RecordingBackend.h"
#include "Errors.h"

void TCallLog::Add(TCallRecord record)
{
    std::lock_guard<std::mutex> lock(FMutex);
    FRecords.append(std::move(record));
}

QList<TCallRecord> TCallLog::Records() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return FRecords;
}

void TCallLog::Clear()
{
    std::lock_guard<std::mutex> lock(FMutex);
    FRecords.clear();
}

QString TCallLog::FormatValue(const QVariant &value)
{
    // An invalid QVariant has an invalid metatype, which is why validity is tested before any type
    // comparison.
    const int id = value.metaType().id();
    if (!value.isValid())
        return QStringLiteral("<empty>");
    if (id == QMetaType::QString)
        return QLatin1Char('"') + value.toString() + QLatin1Char('"');
    if (id == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Currency is shown with four decimals, so 12.5 becomes "12.5000"; a TDateTime is shown with
    // 17 significant digits of its day count.
    if (id == qMetaTypeId<Currency>())
        return QString::number(value.value<Currency>().ToDouble(), 'f', 4);
    if (id == qMetaTypeId<TDateTime>())
        return QStringLiteral("TDateTime(%1)").arg(value.value<TDateTime>().days, 0, 'g', 17);
    return value.toString();
}

QString TCallLog::FormatRecord(const TCallRecord &record, bool getValues)
{
    QString line;
    switch (record.kind) {
    case TCallRecord::Kind::Set:
        line = QStringLiteral("set %1=%2").arg(record.name, FormatValue(record.value));
        break;
    case TCallRecord::Kind::Get:
        line = QStringLiteral("get ") + record.name;
        // A get shows its value only when values are asked for and the get succeeded; a failed
        // call omits " -> result".
        if (getValues && record.error.isEmpty())
            line += QLatin1Char('=') + FormatValue(record.value);
        break;
    case TCallRecord::Kind::Call:
        line = QStringLiteral("call ") + record.name;
        if (record.error.isEmpty())
            line += QStringLiteral(" -> ") + QString::number(record.result);
        break;
    }
    // A failure appends its message, as in "call ReadTable !" followed by the message.
    if (!record.error.isEmpty())
        line += QStringLiteral(" !") + record.error;
    return line;
}

QStringList TCallLog::Lines(bool getValues) const
{
    QStringList lines;
    for (const TCallRecord &record : Records())
        lines << FormatRecord(record, getValues);
    return lines;
}

QStringList TCallLog::Calls() const
{
    QStringList lines;
    for (const TCallRecord &record : Records())
        if (record.kind == TCallRecord::Kind::Call)
            lines << FormatRecord(record).mid(5);
    return lines;
}

TRecordingBackend::TRecordingBackend(std::shared_ptr<IZentorBackend> inner,
                                     std::shared_ptr<TCallLog> log)
    : TBackendWrapper(std::move(inner)), FLog(std::move(log))
{
    if (!FLog)
        throw EOleError(QStringLiteral("TRecordingBackend: no log"));
}

template <typename Access> auto TRecordingBackend::Recorded(TCallRecord record, Access &&access)
{
    // The record is passed to the access by reference, so the inner result lands in it before the
    // completion moves it into the log; on failure the record is added with its error and the
    // exception continues.
    return Watched([&] { return access(record); },
                   [&](const QString &error) {
                       record.error = error;
                       FLog->Add(std::move(record));
                   });
}

QVariant TRecordingBackend::Get(Prop id)
{
    // A get's value stays empty until the inner get returns, so a failed get records an invalid
    // value; a set records the value as the caller passed it.
    return Recorded({TCallRecord::Kind::Get, PropName(id), {}, 0, {}}, [&](TCallRecord &record) {
        record.value = FInner->Get(id);
        return record.value;
    });
}

void TRecordingBackend::Set(Prop id, const QVariant &value)
{
    Recorded({TCallRecord::Kind::Set, PropName(id), value, 0, {}},
             [&](TCallRecord &) { FInner->Set(id, value); });
}

int TRecordingBackend::Call(Method id)
{
    return Recorded({TCallRecord::Kind::Call, MethodName(id), {}, 0, {}}, [&](TCallRecord &record) {
        record.result = FInner->Call(id);
        return record.result;
    });
}

std::shared_ptr<TCallLog> InstallRecordingFactory(ZentorBackendFactory *previous)
{
    auto log = std::make_shared<TCallLog>();
    // The log is shared by every instance created from then on, including instances created on
    // other threads.
    ZentorBackendFactory replaced = WrapZentorBackendFactory([log](std::shared_ptr<IZentorBackend> backend) {
        return std::make_shared<TRecordingBackend>(std::move(backend), log);
    });
    if (previous)
        *previous = std::move(replaced);
    return log;
}
