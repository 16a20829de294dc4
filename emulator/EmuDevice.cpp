/*
 * Holds one emulated device's state and endpoints behind locks, builds the factory and preset
 * states, and saves and loads the whole state as JSON. Every change goes through Modify, which
 * runs it under FLock and, when a store is attached, between the store's Begin and Commit, with
 * Abort on an exception. Readers take FLock and call RefreshLocked first, so they read the store's
 * current copy. Loading checks each value against the limits a call could produce through
 * TLoadCheck, which keeps the first failure reason, and lays table cells over factory tables.
 * Scripted result codes and call counts per method let a caller force results.
 */
#include "EmuDevice.h"

#include "DriverClock.h"
#include "EmuFiscalStorage.h"
#include "EmuLink.h"
#include "EmuNotifications.h"
#include "EmuRegisters.h"
#include "EmuSchema.h"
#include "EmuStore.h"
#include "FiscalNumbers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <utility>

namespace {

// Written into every saved state; StateFromJson rejects any other version outright, with no
// migration.
constexpr int kStateVersion = 1;

// Text key of a model in saved states; StateFromJson compares against these same keys, so changing
// one makes older files load as an unknown model. A value outside the enum gives an empty key.
QString ModelKey(TEmuModel model)
{
    switch (model) {
    case TEmuModel::Classic: return QStringLiteral("classic");
    case TEmuModel::CashCore: return QStringLiteral("cashcore");
    case TEmuModel::FiscalMemory: return QStringLiteral("fiscalmemory");
    }
    return QString();
}

// Always exactly width characters: longer text keeps its rightmost ones, shorter text is padded
// with leading zeros; Padded("123", 8) gives "00000123", Padded("0000000000000001", 8) gives
// "00000001".
QString Padded(const QString &text, int width)
{
    return text.size() >= width ? text.right(width) : text.rightJustified(width, QLatin1Char('0'));
}

// The value becomes a one-key object whose key names its kind: a TDateTime as days, a string as
// text, anything else as the decimal text of its unsigned 64-bit value, so large numbers are not
// rounded by JSON doubles.
QJsonValue TagValueToJson(const QVariant &value)
{
    QJsonObject o;
    if (value.metaType() == QMetaType::fromType<TDateTime>()) {
        o.insert(QStringLiteral("time"), value.value<TDateTime>().days);
    } else if (value.metaType().id() == QMetaType::QString) {
        o.insert(QStringLiteral("text"), value.toString());
    } else {
        o.insert(QStringLiteral("number"), QString::number(value.toULongLong()));
    }
    return o;
}

// Loading checks every value against what a call could have written, so
// that a damaged or foreign file cannot feed the arithmetic of the device
// with values no call makes (a fault is the reason, kept in error).
constexpr qint64 kMaxTimeMs = 253402300799999LL;      // 9999-12-31 23:59:59.999 UTC
constexpr double kMaxTagDays = 2958466.0;             // the same as a TDateTime
// 2^53 = 9007199254740992; beyond it a JSON double no longer holds every integer exactly, and the
// loaders compare values through doubles.
constexpr qint64 kMaxAmount = qint64(1) << 53;        // amounts and totals (raw)
// One below the largest int, so a counter loaded at the limit can still be counted up once without
// overflowing int.
constexpr qint64 kMaxCounter = 0x7FFFFFFE;            // numbers a call counts up
constexpr int kMaxTagDepth = 16;                      // STLV nesting

// Check helper shared by the loaders; it refers to the caller's error text, and Fail keeps only
// the first reason and always returns false, so a nested failure reports the earliest bad value.
struct TLoadCheck {
    QString &error;
    bool Fail(const QString &what)
    {
        if (error.isEmpty())
            error = what;
        return false;
    }
    // An integer kept as decimal text or as a JSON number; absent: fallback.
    bool Int64(const QJsonObject &o, const QString &key, qint64 min, qint64 max, qint64 fallback, qint64 &out)
    {
        out = fallback;
        // An absent key returns the fallback without any range check, so a fallback outside
        // min..max still loads.
        if (!o.contains(key))
            return true;
        const QJsonValue v = o.value(key);
        bool ok = false;
        // Decimal text is the form used for 64-bit times and amounts; toLongLong fails on
        // non-digits and on values beyond 64 bits.
        if (v.isString()) {
            out = v.toString().toLongLong(&ok);
        } else if (v.isDouble()) {
            const double d = v.toDouble();
            // A JSON number must be whole and within range before the cast, so 1.5 or 1e300 fails
            // instead of being cut or overflowing.
            ok = d >= double(min) && d <= double(max) && d == std::floor(d);
            if (ok)
                out = qint64(d);
        }
        // Any other JSON type (bool, array, null) leaves ok false; e.g. "mode": "300" against a
        // maximum of 0xFF fails with "\"mode\" out of range".
        if (!ok || out < min || out > max)
            return Fail(QStringLiteral("\"%1\" out of range").arg(key));
        return true;
    }
    // Same checks, narrowed to int; every caller here passes bounds within int, so the narrowing
    // keeps the value.
    bool Int(const QJsonObject &o, const QString &key, qint64 min, qint64 max, int fallback, int &out)
    {
        qint64 v = 0;
        if (!Int64(o, key, min, max, fallback, v))
            return false;
        out = int(v);
        return true;
    }
};

// Reverses TagValueToJson by which key is present; an object with none of the keys becomes the
// number 0.
bool TagValueFromJson(const QJsonObject &o, QVariant &value, TLoadCheck &check)
{
    if (o.contains(QStringLiteral("time"))) {
        const double days = o.value(QStringLiteral("time")).toDouble();
        // Written as a negated range test so that NaN, for which every comparison is false, also
        // fails.
        if (!(days >= -kMaxTagDays && days <= kMaxTagDays))
            return check.Fail(QStringLiteral("tag time out of range"));
        value = QVariant::fromValue(TDateTime{days});
    } else if (o.contains(QStringLiteral("text"))) {
        value = o.value(QStringLiteral("text")).toString();
    } else {
        bool ok = true;
        const QString text = o.value(QStringLiteral("number")).toString();
        // An absent or empty number is 0; a negative sign or non-digits fail through ok.
        value = text.isEmpty() ? qulonglong(0) : text.toULongLong(&ok);
        if (!ok)
            return check.Fail(QStringLiteral("tag value out of range"));
    }
    return true;
}

// Recurses over children, so a tag tree is saved as nested objects.
QJsonObject TagToJson(const TEmuTag &tag)
{
    QJsonObject o;
    o.insert(QStringLiteral("number"), tag.number);
    o.insert(QStringLiteral("type"), tag.type);
    o.insert(QStringLiteral("value"), TagValueToJson(tag.value));
    o.insert(QStringLiteral("operation"), tag.operation);
    QJsonArray children;
    for (const TEmuTag &child : tag.children)
        children.append(TagToJson(child));
    o.insert(QStringLiteral("children"), children);
    return o;
}

// depth is 0 for a top-level tag; a tag at depth 17 fails before its children are read, which
// bounds the recursion for a crafted file.
bool TagFromJson(const QJsonObject &o, TEmuTag &tag, TLoadCheck &check, int depth = 0)
{
    if (depth > kMaxTagDepth)
        return check.Fail(QStringLiteral("tags nested too deep"));
    // The tag type must lie between TagByte and TagSTLV; absent number and type load as 0.
    if (!check.Int(o, QStringLiteral("number"), 0, 0xFFFF, 0, tag.number)
        || !check.Int(o, QStringLiteral("type"), TagByte, TagSTLV, 0, tag.type)
        || !TagValueFromJson(o.value(QStringLiteral("value")).toObject(), tag.value, check))
        return false;
    // operation and children default to false and none when absent.
    tag.operation = o.value(QStringLiteral("operation")).toBool();
    for (const QJsonValue &child : o.value(QStringLiteral("children")).toArray()) {
        TEmuTag c;
        if (!TagFromJson(child.toObject(), c, check, depth + 1))
            return false;
        tag.children.append(c);
    }
    return true;
}

// Appends to tags, so callers start from an empty list; the first bad tag stops the load.
bool TagsFromJson(const QJsonArray &array, QList<TEmuTag> &tags, TLoadCheck &check)
{
    for (const QJsonValue &value : array) {
        TEmuTag tag;
        if (!TagFromJson(value.toObject(), tag, check))
            return false;
        tags.append(tag);
    }
    return true;
}

// withArchive false leaves the archive out; the 32-bit key and the expiry time go as decimal text,
// and the TLV reading position as the pair [document, tag].
QJsonObject FsToJson(const TEmuFsState &fs, bool withArchive)
{
    QJsonObject o;
    o.insert(QStringLiteral("phase"), int(fs.phase));
    o.insert(QStringLiteral("debug"), fs.debug);
    o.insert(QStringLiteral("key"), QString::number(fs.key));
    o.insert(QStringLiteral("currentDocument"), fs.currentDocument);
    o.insert(QStringLiteral("documentData"), fs.documentData);
    o.insert(QStringLiteral("exchangeSuspended"), fs.exchangeSuspended);
    o.insert(QStringLiteral("expires"), QString::number(fs.expires));
    o.insert(QStringLiteral("keysUpdated"), fs.keysUpdated);
    o.insert(QStringLiteral("osuStatus"), fs.osuStatus);
    QJsonArray registrations;
    for (int number : fs.registrations)
        registrations.append(number);
    o.insert(QStringLiteral("registrations"), registrations);
    if (withArchive) {
        QJsonArray archive;
        for (const TEmuFsDocument &doc : fs.archive)
            archive.append(emu::DocumentToJson(doc));
        o.insert(QStringLiteral("archive"), archive);
    }
    o.insert(QStringLiteral("notifications"), emu::NotificationsToJson(fs));
    o.insert(QStringLiteral("operatorError"), fs.operatorError);
    o.insert(QStringLiteral("tlvReading"), QJsonArray{fs.tlvDocument, fs.tlvTag});
    return o;
}

// Reads the shape FsToJson writes; absent numbers fall back to 0, and "debug" defaults to true.
bool FsFromJson(const QJsonObject &o, TEmuFsState &fs, TLoadCheck &check)
{
    int phase = 0;
    // phase is bounded by ArchiveClosed before the cast, so no value outside the enum is made.
    if (!check.Int(o, QStringLiteral("phase"), 0, int(TEmuFsPhase::ArchiveClosed), 0, phase)
        || !check.Int64(o, QStringLiteral("expires"), -kMaxTimeMs, kMaxTimeMs, 0, fs.expires)
        || !check.Int(o, QStringLiteral("currentDocument"), 0, 0xFF, 0, fs.currentDocument))
        return false;
    fs.phase = TEmuFsPhase(phase);
    fs.debug = o.value(QStringLiteral("debug")).toBool(true);
    qint64 key = 0;
    // Read through 64 bits so that the whole unsigned 32-bit range up to 0xFFFFFFFF fits before
    // narrowing.
    if (!check.Int64(o, QStringLiteral("key"), 0, 0xFFFFFFFFLL, 0, key))
        return false;
    fs.key = quint32(key);
    fs.documentData = o.value(QStringLiteral("documentData")).toBool();
    fs.exchangeSuspended = o.value(QStringLiteral("exchangeSuspended")).toBool();
    fs.keysUpdated = o.value(QStringLiteral("keysUpdated")).toBool();
    if (!check.Int(o, QStringLiteral("osuStatus"), 0, 0xFF, 0, fs.osuStatus))
        return false;
    // Each registration must be a number from 1 to kMaxCounter; a non-number reads as 0 and fails.
    for (const QJsonValue &number : o.value(QStringLiteral("registrations")).toArray()) {
        const double n = number.toDouble();
        if (!(n >= 1 && n <= kMaxCounter))
            return check.Fail(QStringLiteral("registration out of range"));
        fs.registrations.append(int(n));
    }
    // Archive documents go through DocumentFromJson, which writes into the same error text.
    for (const QJsonValue &value : o.value(QStringLiteral("archive")).toArray()) {
        TEmuFsDocument doc;
        if (!emu::DocumentFromJson(value.toObject(), doc, check.error))
            return false;
        fs.archive.append(doc);
    }
    // Notifications are parsed without a result, so their numbers, times and lastNotification are
    // range-checked afterwards.
    emu::NotificationsFromJson(o.value(QStringLiteral("notifications")).toObject(), fs);
    for (const TEmuNotification &n : fs.notifications)
        if (n.number < 1 || n.number > kMaxCounter || n.time < -kMaxTimeMs || n.time > kMaxTimeMs)
            return check.Fail(QStringLiteral("notification out of range"));
    if (fs.lastNotification < 0 || fs.lastNotification > kMaxCounter)
        return check.Fail(QStringLiteral("notification out of range"));
    if (!check.Int(o, QStringLiteral("operatorError"), 0, 255, 0, fs.operatorError))
        return false;
    // A missing array gives undefined entries that read as 0, so a state without a reading
    // position loads with 0, 0.
    const QJsonArray reading = o.value(QStringLiteral("tlvReading")).toArray();
    const double tlvDocument = reading.at(0).toDouble(), tlvTag = reading.at(1).toDouble();
    if (!(tlvDocument >= 0 && tlvDocument <= kMaxCounter && tlvTag >= 0 && tlvTag <= kMaxCounter))
        return check.Fail(QStringLiteral("TLV reading out of range"));
    fs.tlvDocument = int(tlvDocument);
    fs.tlvTag = int(tlvTag);
    return true;
}

// The device's clock is the driver's clock shifted by clockOffsetMs; every preset time below comes
// from it.
QDateTime DeviceNow(const TEmuState &s) { return DriverNow().addMSecs(s.clockOffsetMs); }

// Rebuilds the state from factory tables for a preset, keeping only the device serial; New stops
// after the storage preset, any other preset also writes the registration fields and the
// fiscal-memory preset, and ShiftOpen opens the shift as well.
void ApplyPresetTo(TEmuState &s, TEmuPreset preset)
{
    // Read before the tables are replaced, since FactoryTables would lose it.
    const QString serial = emu::LogicalCell(s, emu::kFsTable, 1, emu::kFsSerialField).toString();
    const TEmuModelDef &model = ModelDef(s.model);
    s.tables = emu::FactoryTables(model);
    s.mode = ModeShiftClosed;
    s.advancedMode = 0;
    s.sessionNumber = 0;
    s.documentNumber = 0;
    s.shiftOpenedAt = 0;
    s.registered = false;
    s.receiptPaper = true;
    s.drawerOpen = false;
    s.coverOpen = false;
    s.documentTags.clear();
    s.stlvOpen = false;
    s.stlv = TEmuTag();
    s.cashRegisters.clear();
    s.operationRegisters.clear();
    s.bufferedZReport.clear();
    s.receiptType = 0;
    s.receiptCorrection = false;
    s.receiptItems.clear();
    // The session and receipt parts are cleared; clockOffsetMs, softDate, link, firmware,
    // peripherals and payMan are kept as they were.
    s.nonClearable = {};
    s.receiptDiscounts = s.receiptCharges = 0;
    s.documentLines.clear();
    s.lastDocument.clear();
    s.lastDocumentQr.clear();
    s.service = {};
    s.fm = {};
    s.print = {};
    auto fs = [&s](int field, const QVariant &value) { emu::SetLogicalCell(s, emu::kFsTable, 1, field, value); };
    fs(emu::kFsSerialField, serial);
    // The storage serial is a fixed prefix plus the last 8 characters of the device serial; the
    // factory serial "0000000000000001" gives "9999000000000001".
    fs(emu::kFsStorageSerialField, QStringLiteral("99990000") + Padded(serial, 8));
    // New applies only the storage preset at the device time; the registration fields keep their
    // factory values.
    if (preset == TEmuPreset::New) {
        emu::FsApplyPreset(s, preset, DeviceNow(s));
        return;
    }
    const QString inn = QStringLiteral("7700000009");
    fs(emu::kFsInnField, inn);
    // The registration number is derived from "1", the INN above and the device serial.
    fs(emu::kFsRnmField, GenerateRNM(QStringLiteral("1"), inn, serial));
    fs(emu::kFsTaxSystemField, qlonglong(1));
    fs(emu::kFsWorkModeField, qlonglong(0));
    fs(7, QStringLiteral("ООО \"ЭМУЛЯЦИЯ\""));
    fs(8, QStringLiteral("СИС. АДМИНИСТРАТОР"));
    fs(9, QStringLiteral("г. Москва, ул. Тестовая, д. 1"));
    // Field 20 gets the device time as dd.MM.yyyy HH:mm:ss text.
    fs(20, DeviceNow(s).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    s.registered = true;
    // Only ShiftOpen opens the shift, stamped with the device time in milliseconds.
    if (preset == TEmuPreset::ShiftOpen) {
        s.mode = ModeShiftOpen;
        s.shiftOpenedAt = DeviceNow(s).toMSecsSinceEpoch();
    }
    // The storage and fiscal-memory presets run last, after the registration fields are written.
    emu::FsApplyPreset(s, preset, DeviceNow(s));
    emu::FmApplyPreset(s, DeviceNow(s));
}

} // namespace

// Starts with no store attached, so ApplyPresetTo runs straight on FState.
TEmuDevice::TEmuDevice(TEmuSerialPoint serial, TEmuTcpPoint tcp, TEmuModel model)
    : FSerial(serial), FTcp(std::move(tcp))
{
    FState.model = model;
    FState.tables = emu::FactoryTables(ModelDef(model));
    // The serial is set first because ApplyPresetTo reads it from the tables in order to keep it.
    emu::SetLogicalCell(FState, emu::kFsTable, 1, emu::kFsSerialField, QStringLiteral("0000000000000001"));
    ApplyPresetTo(FState, TEmuPreset::New);
}

// Endpoint getters take only FEndpointLock, so they do not wait on FLock.
TEmuSerialPoint TEmuDevice::SerialPoint() const { std::lock_guard l(FEndpointLock); return FSerial; }
TEmuTcpPoint TEmuDevice::TcpPoint() const { std::lock_guard l(FEndpointLock); return FTcp; }
// FEndpointLock is taken inside Modify, after FLock, so the change happens between the store's
// Begin and Commit; the lock order is FLock, then FEndpointLock.
void TEmuDevice::SetSerialPoint(const TEmuSerialPoint &point)
{
    Modify([&](TEmuState &) {
        std::lock_guard e(FEndpointLock);
        FSerial = point;
    });
}

void TEmuDevice::SetTcpPoint(const TEmuTcpPoint &point)
{
    Modify([&](TEmuState &) {
        std::lock_guard e(FEndpointLock);
        FTcp = point;
    });
}

// Takes only FEndpointLock; Deserialize calls it from inside Modify, with FLock already held.
void TEmuDevice::SetEndpointsLocked(const TEmuSerialPoint &serial, const TEmuTcpPoint &tcp)
{
    std::lock_guard e(FEndpointLock);
    FSerial = serial;
    FTcp = tcp;
}
bool TEmuDevice::Online() const { return FOnline; }
void TEmuDevice::SetOnline(bool online) { FOnline = online; }

void TEmuDevice::ApplyPreset(TEmuPreset preset)
{
    Modify([preset](TEmuState &s) { ApplyPresetTo(s, preset); });
}

// A model change returns to the New preset with the new model's factory tables, keeping only the
// serial, and clears the link state; graphics are cleared afterwards whatever Modify returned.
void TEmuDevice::SetModel(TEmuModel model)
{
    Modify([model](TEmuState &s) {
        const QVariant serial = emu::LogicalCell(s, emu::kFsTable, 1, emu::kFsSerialField);
        s.model = model;
        // Tables are rebuilt for the new model and the serial put back before ApplyPresetTo, which
        // reads the serial from the current tables.
        s.tables = emu::FactoryTables(ModelDef(model));
        emu::SetLogicalCell(s, emu::kFsTable, 1, emu::kFsSerialField, serial);
        ApplyPresetTo(s, TEmuPreset::New);
        s.link = TEmuLinkState();
    });
    std::lock_guard l(FLock);
    FGraphics.Clear();
}

// Getters refresh from the store before reading, so they return the store's current copy, not a
// stale FState.
TEmuModel TEmuDevice::Model() const { std::lock_guard l(FLock); RefreshLocked(); return FState.model; }
int TEmuDevice::ModelId() const { std::lock_guard l(FLock); RefreshLocked(); return ModelDef(FState.model).id; }

QString TEmuDevice::SerialNumber() const
{
    std::lock_guard l(FLock);
    RefreshLocked();
    return emu::LogicalCell(FState, emu::kFsTable, 1, emu::kFsSerialField).toString();
}

void TEmuDevice::SetSerialNumber(const QString &serial)
{
    Modify([&serial](TEmuState &s) {
        emu::SetLogicalCell(s, emu::kFsTable, 1, emu::kFsSerialField, serial);
        emu::SetLogicalCell(s, emu::kFsTable, 1, emu::kFsStorageSerialField,
                            QStringLiteral("99990000") + Padded(serial, 8));
    });
}

// Queues result codes for a method; each call then takes the next code through TakeScripted until
// the queue is empty.
void TEmuDevice::ScriptResults(Method method, std::initializer_list<int> codes)
{
    ScriptResults(method, QList<int>(codes));
}

// A new script replaces whatever was left of an earlier one.
void TEmuDevice::ScriptResults(Method method, const QList<int> &codes)
{
    std::lock_guard l(FLock);
    auto &script = FScripts[std::size_t(method)];
    script.assign(codes.begin(), codes.end());
}

int TEmuDevice::CallCount(Method method) const
{
    std::lock_guard l(FLock);
    return FCallCounts[std::size_t(method)];
}

void TEmuDevice::ResetCallCounts()
{
    std::lock_guard l(FLock);
    FCallCounts.fill(0);
}

QList<TEmuPaperLine> TEmuDevice::Paper() const { std::lock_guard l(FLock); return FPaper.Lines(); }
QList<int> TEmuDevice::Cuts() const { std::lock_guard l(FLock); return FPaper.Cuts(); }
QList<TEmuPaperItem> TEmuDevice::PaperItems() const { std::lock_guard l(FLock); return FPaper.Items(); }

void TEmuDevice::ClearPaper()
{
    std::lock_guard l(FLock);
    FPaper.Clear();
}

QByteArray TEmuDevice::GraphicsLine(int buffer, int index) const
{
    std::lock_guard l(FLock);
    return FGraphics.Line(buffer, index);
}

// The slice is read without refreshing from the store, and gets the current model's print width.
TEmuPaperSlice TEmuDevice::PaperSince(qint64 sequence) const
{
    std::lock_guard l(FLock);
    TEmuPaperSlice slice = FPaper.Since(sequence);
    slice.printWidth = ModelDef(FState.model).printWidth;
    return slice;
}

// Like PaperSince, but returns nothing instead of waiting while FLock is held elsewhere, for
// instance during a long Modify.
std::optional<TEmuPaperSlice> TEmuDevice::TryPaperSince(qint64 sequence) const
{
    std::unique_lock l(FLock, std::try_to_lock);
    if (!l.owns_lock())
        return std::nullopt;
    TEmuPaperSlice slice = FPaper.Since(sequence);
    slice.printWidth = ModelDef(FState.model).printWidth;
    return slice;
}

QList<TEmuTag> TEmuDevice::DocumentTags() const { std::lock_guard l(FLock); RefreshLocked(); return FState.documentTags; }

TEmuFsState TEmuDevice::FiscalStorage() const { std::lock_guard l(FLock); RefreshLocked(); return FState.fs; }

// Fits a fresh storage: the last 8 digits of its serial count up by one, 99999999 wrapping to
// 00000000 and non-digits giving 00000001, then the storage returns to the New preset and the
// device is unregistered.
void TEmuDevice::ReplaceFiscalStorage(bool debug)
{
    Modify([debug](TEmuState &s) {
        const QString serial = emu::LogicalCell(s, emu::kFsTable, 1, emu::kFsStorageSerialField).toString();
        // The new storage's number follows the old one.
        const qlonglong next = serial.right(8).toLongLong() + 1;
        emu::SetLogicalCell(s, emu::kFsTable, 1, emu::kFsStorageSerialField,
                            serial.left(8) + QString::number(next % 100000000).rightJustified(8, QLatin1Char('0')));
        emu::FsApplyPreset(s, TEmuPreset::New, DeviceNow(s));
        s.fs.debug = debug;
        s.registered = false;
        s.documentTags.clear();
    });
}

void TEmuDevice::SetOperatorExchangeSuspended(bool suspended)
{
    Modify([suspended](TEmuState &s) { s.fs.exchangeSuspended = suspended; });
}

// Codes outside 0..255 are clamped, e.g. 300 becomes 255, the range FsFromJson accepts.
void TEmuDevice::SetOperatorError(int code)
{
    Modify([code](TEmuState &s) { s.fs.operatorError = qBound(0, code, 255); });
}

void TEmuDevice::CloseDrawer()
{
    Modify([](TEmuState &s) { s.drawerOpen = false; });
}

// An invalid QVariant removes the override, any other value replaces the earlier one; overrides
// live outside FState and are changed without Modify, so they are not written through the store.
void TEmuDevice::SetModelParam(int number, const QVariant &value)
{
    std::lock_guard l(FLock);
    if (value.isValid())
        FParamOverrides.insert(number, value);
    else
        FParamOverrides.remove(number);
}

QVariant TEmuDevice::Cell(int table, int row, int field) const
{
    std::lock_guard l(FLock);
    RefreshLocked();
    return emu::CellOf(FState, table, row, field);
}

void TEmuDevice::SetCell(int table, int row, int field, const QVariant &value)
{
    Modify([&](TEmuState &s) { emu::SetCellOf(s, table, row, field, value); });
}

// A copy taken after refreshing; changes to it reach the device only through Modify.
TEmuState TEmuDevice::State() const { std::lock_guard l(FLock); RefreshLocked(); return FState; }

// Without a store the change always applies and returns true; with one, a failed Begin skips the
// change and returns false, an exception aborts the store and is rethrown, and the result is
// Commit's. Deserialize enters it with FLock already held.
bool TEmuDevice::Modify(const std::function<void(TEmuState &)> &change)
{
    std::lock_guard l(FLock);
    if (!FStore) {
        change(FState);
        return true;
    }
    if (!FStore->Begin(*this))
        return false;
    try {
        change(FState);
    } catch (...) {
        FStore->Abort(*this);
        throw;
    }
    return FStore->Commit(*this);
}

// Replaces any earlier store; from then on every Modify and every refreshing read goes through it.
void TEmuDevice::AttachStore(std::shared_ptr<TEmuStore> store)
{
    std::lock_guard l(FLock);
    FStore = std::move(store);
}

// Called with FLock held; the store updates FState through the non-const device, hence the
// const_cast.
void TEmuDevice::RefreshLocked() const
{
    if (FStore)
        FStore->Refresh(const_cast<TEmuDevice &>(*this));
}

// Counts every call, scripted or not, then pops the front code; false means no code is queued. It
// takes no lock itself.
bool TEmuDevice::TakeScripted(Method method, int &code)
{
    ++FCallCounts[std::size_t(method)];
    auto &script = FScripts[std::size_t(method)];
    if (script.empty())
        return false;
    code = script.front();
    script.pop_front();
    return true;
}

// The full state, archive and endpoints included, as compact JSON.
QByteArray TEmuDevice::Serialize() const
{
    std::lock_guard l(FLock);
    RefreshLocked();
    return QJsonDocument(emu::StateToJson(FState, SerialPoint(), TcpPoint(), true)).toJson(QJsonDocument::Compact);
}

// The file is parsed and checked into a fresh state, with the current endpoints as fallbacks,
// before the device is touched, so a rejected file leaves FState unchanged; the failure reason is
// dropped and only false is returned.
bool TEmuDevice::Deserialize(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    std::lock_guard l(FLock);
    TEmuState s;
    TEmuSerialPoint serial = SerialPoint();
    TEmuTcpPoint tcp = TcpPoint();
    QString reason;
    if (!emu::StateFromJson(doc.object(), s, serial, tcp, reason))
        return false;
    // State and endpoints are replaced in one Modify, so the store sees them as one change.
    return Modify([&](TEmuState &state) {
        state = std::move(s);
        SetEndpointsLocked(serial, tcp);
    });
}

// Deep comparison: QList's == compares the children with this same operator.
bool operator==(const TEmuTag &a, const TEmuTag &b)
{
    return a.number == b.number && a.type == b.type && a.value == b.value && a.operation == b.operation
           && a.children == b.children;
}

namespace emu {

// time and fiscalSign go as decimal text so the 64-bit and unsigned 32-bit values stay exact.
QJsonObject DocumentToJson(const TEmuFsDocument &doc)
{
    QJsonObject d;
    d.insert(QStringLiteral("number"), doc.number);
    d.insert(QStringLiteral("type"), doc.type);
    d.insert(QStringLiteral("time"), QString::number(doc.time));
    d.insert(QStringLiteral("session"), doc.session);
    d.insert(QStringLiteral("fiscalSign"), QString::number(doc.fiscalSign));
    d.insert(QStringLiteral("data"), QJsonObject::fromVariantMap(doc.data));
    QJsonArray tags;
    for (const TEmuTag &tag : doc.tags)
        tags.append(TagToJson(tag));
    d.insert(QStringLiteral("tags"), tags);
    d.insert(QStringLiteral("ticket"), doc.ticket);
    return d;
}

// A present number below 1 fails, but an absent one loads as 0, since fallbacks are not
// range-checked.
bool DocumentFromJson(const QJsonObject &d, TEmuFsDocument &doc, QString &error)
{
    TLoadCheck check{error};
    qint64 sign = 0;
    if (!check.Int(d, QStringLiteral("number"), 1, kMaxCounter, 0, doc.number)
        || !check.Int(d, QStringLiteral("type"), 0, 0xFF, 0, doc.type)
        || !check.Int64(d, QStringLiteral("time"), -kMaxTimeMs, kMaxTimeMs, 0, doc.time)
        || !check.Int(d, QStringLiteral("session"), 0, kMaxCounter, 0, doc.session)
        || !check.Int64(d, QStringLiteral("fiscalSign"), 0, 0xFFFFFFFFLL, 0, sign))
        return false;
    doc.fiscalSign = quint32(sign);
    doc.data = d.value(QStringLiteral("data")).toObject().toVariantMap();
    // Amounts and counts are used as integers: a number beyond what a call
    // writes is damage.
    for (auto it = doc.data.cbegin(); it != doc.data.cend(); ++it)
        if (const int type = it.value().metaType().id(); type == QMetaType::Double || type == QMetaType::LongLong
                                                         || type == QMetaType::ULongLong || type == QMetaType::Int) {
            // Only numeric entries are checked, each within plus or minus 2^53; texts, booleans
            // and nested objects pass as they are.
            const double v = it.value().toDouble();
            if (!(v >= -double(kMaxAmount) && v <= double(kMaxAmount)))
                return check.Fail(QStringLiteral("document %1: \"%2\" out of range").arg(doc.number).arg(it.key()));
        }
    if (!TagsFromJson(d.value(QStringLiteral("tags")).toArray(), doc.tags, check))
        return false;
    doc.ticket = d.value(QStringLiteral("ticket")).toBool();
    return true;
}

// Table cells go as text when they hold strings and as integers otherwise; 64-bit times and
// register values as decimal text; softDate only when valid.
QJsonObject StateToJson(const TEmuState &s, const TEmuSerialPoint &serial, const TEmuTcpPoint &tcp,
                        bool withArchive)
{
    QJsonObject o;
    o.insert(QStringLiteral("version"), kStateVersion);
    o.insert(QStringLiteral("comNumber"), serial.comNumber);
    o.insert(QStringLiteral("baudRate"), serial.baudRate);
    o.insert(QStringLiteral("ipAddress"), tcp.address);
    o.insert(QStringLiteral("tcpPort"), tcp.port);
    o.insert(QStringLiteral("model"), ModelKey(s.model));
    o.insert(QStringLiteral("mode"), s.mode);
    o.insert(QStringLiteral("advancedMode"), s.advancedMode);
    o.insert(QStringLiteral("sessionNumber"), s.sessionNumber);
    o.insert(QStringLiteral("documentNumber"), s.documentNumber);
    o.insert(QStringLiteral("shiftOpenedAt"), QString::number(s.shiftOpenedAt));
    o.insert(QStringLiteral("clockOffsetMs"), QString::number(s.clockOffsetMs));
    o.insert(QStringLiteral("registered"), s.registered);
    o.insert(QStringLiteral("receiptPaper"), s.receiptPaper);
    o.insert(QStringLiteral("drawerOpen"), s.drawerOpen);
    o.insert(QStringLiteral("coverOpen"), s.coverOpen);
    if (s.softDate.isValid())
        o.insert(QStringLiteral("softDate"), s.softDate.toString(Qt::ISODate));
    QJsonObject tables;
    for (auto it = s.tables.cbegin(); it != s.tables.cend(); ++it) {
        QJsonArray rows;
        for (const QVector<QVariant> &row : it.value()) {
            QJsonArray cells;
            for (const QVariant &cell : row)
                cells.append(cell.metaType().id() == QMetaType::QString ? QJsonValue(cell.toString())
                                                                        : QJsonValue(cell.toLongLong()));
            rows.append(cells);
        }
        tables.insert(QString::number(it.key()), rows);
    }
    o.insert(QStringLiteral("tables"), tables);
    QJsonArray tags;
    for (const TEmuTag &tag : s.documentTags)
        tags.append(TagToJson(tag));
    o.insert(QStringLiteral("documentTags"), tags);
    o.insert(QStringLiteral("stlvOpen"), s.stlvOpen);
    o.insert(QStringLiteral("stlv"), TagToJson(s.stlv));
    o.insert(QStringLiteral("fiscalStorage"), FsToJson(s.fs, withArchive));
    // Register maps are written with decimal-text keys and values, the form the loader reads back
    // through Int64.
    const auto registers = [](const QMap<int, qint64> &values) {
        QJsonObject r;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            r.insert(QString::number(it.key()), QString::number(it.value()));
        return r;
    };
    o.insert(QStringLiteral("cashRegisters"), registers(s.cashRegisters));
    o.insert(QStringLiteral("operationRegisters"), registers(s.operationRegisters));
    o.insert(QStringLiteral("bufferedZReport"), QJsonArray::fromStringList(s.bufferedZReport));
    {
        QJsonObject r;
        r.insert(QStringLiteral("type"), s.receiptType);
        r.insert(QStringLiteral("correction"), s.receiptCorrection);
        QJsonArray items, totals;
        for (qint64 amount : s.receiptItems)
            items.append(QString::number(amount));
        for (qint64 total : s.nonClearable)
            totals.append(QString::number(total));
        r.insert(QStringLiteral("items"), items);
        r.insert(QStringLiteral("nonClearable"), totals);
        // The older receipts' entries only when they hold something.
        if (s.receiptDiscounts)
            r.insert(QStringLiteral("discounts"), QString::number(s.receiptDiscounts));
        if (s.receiptCharges)
            r.insert(QStringLiteral("charges"), QString::number(s.receiptCharges));
        if (!s.documentLines.isEmpty())
            r.insert(QStringLiteral("lines"), QJsonArray::fromStringList(s.documentLines));
        if (!s.lastDocument.isEmpty()) {
            r.insert(QStringLiteral("lastDocument"), QJsonArray::fromStringList(s.lastDocument));
            r.insert(QStringLiteral("lastDocumentQr"), s.lastDocumentQr);
        }
        o.insert(QStringLiteral("receipt"), r);
    }
    o.insert(QStringLiteral("service"), emu::ServiceToJson(s.service));
    o.insert(QStringLiteral("fiscalMemory"), emu::FiscalMemoryToJson(s.fm));
    o.insert(QStringLiteral("link"), emu::LinkToJson(s.link));
    o.insert(QStringLiteral("firmware"), emu::FirmwareToJson(s.firmware));
    o.insert(QStringLiteral("print"), emu::PrintStateToJson(s.print));
    // Adds its own keys straight into o rather than into a sub-object.
    emu::RegisterStateToJson(s, o);
    o.insert(QStringLiteral("peripherals"), emu::PeripheralsToJson(s.peripherals));
    o.insert(QStringLiteral("payMan"), emu::PayManToJson(s.payMan));
    return o;
}

// Fills s, serial and tcp from a saved object; s is reset first, while serial and tcp keep their
// incoming values as fallbacks. On false, error holds the first reason and s may be partly filled.
bool StateFromJson(const QJsonObject &o, TEmuState &s, TEmuSerialPoint &serial, TEmuTcpPoint &tcp,
                   QString &error)
{
    TLoadCheck check{error};
    // A missing version reads as 0 and fails like any other version.
    if (o.value(QStringLiteral("version")).toInt() != kStateVersion)
        return check.Fail(QStringLiteral("not a device state of this version"));
    s = TEmuState();
    const QString model = o.value(QStringLiteral("model")).toString();
    if (model == ModelKey(TEmuModel::Classic))
        s.model = TEmuModel::Classic;
    else if (model == ModelKey(TEmuModel::CashCore))
        s.model = TEmuModel::CashCore;
    else if (model == ModelKey(TEmuModel::FiscalMemory))
        s.model = TEmuModel::FiscalMemory;
    else
        return check.Fail(QStringLiteral("unknown model"));
    // mode falls back to ModeShiftClosed when absent.
    if (!check.Int(o, QStringLiteral("mode"), 0, 0xFF, ModeShiftClosed, s.mode)
        || !check.Int(o, QStringLiteral("advancedMode"), 0, 0xFF, 0, s.advancedMode)
        || !check.Int(o, QStringLiteral("sessionNumber"), 0, kMaxCounter, 0, s.sessionNumber)
        || !check.Int(o, QStringLiteral("documentNumber"), 0, kMaxCounter, 0, s.documentNumber)
        || !check.Int64(o, QStringLiteral("shiftOpenedAt"), -kMaxTimeMs, kMaxTimeMs, 0, s.shiftOpenedAt)
        || !check.Int64(o, QStringLiteral("clockOffsetMs"), -kMaxTimeMs, kMaxTimeMs, 0, s.clockOffsetMs)
        || !check.Int(o, QStringLiteral("comNumber"), 0, 0xFFFF, serial.comNumber, serial.comNumber)
        || !check.Int(o, QStringLiteral("baudRate"), 0, 0xFF, serial.baudRate, serial.baudRate)
        || !check.Int(o, QStringLiteral("tcpPort"), 0, 0xFFFF, tcp.port, tcp.port))
        return false;
    // A missing address keeps the incoming one.
    tcp.address = o.value(QStringLiteral("ipAddress")).toString(tcp.address);
    s.registered = o.value(QStringLiteral("registered")).toBool();
    s.receiptPaper = o.value(QStringLiteral("receiptPaper")).toBool(true);
    s.drawerOpen = o.value(QStringLiteral("drawerOpen")).toBool();
    s.coverOpen = o.value(QStringLiteral("coverOpen")).toBool();
    // A missing or malformed softDate gives an invalid QDate, the case StateToJson leaves out.
    s.softDate = QDate::fromString(o.value(QStringLiteral("softDate")).toString(), Qt::ISODate);
    // Cells are laid over the factory tables, so that a table or field added
    // since the file was written starts at its factory value. A cell takes
    // only what writing the table would take.
    const TEmuModelDef &def = ModelDef(s.model);
    s.tables = FactoryTables(def);
    const QJsonObject tables = o.value(QStringLiteral("tables")).toObject();
    // Unknown table numbers, rows past the table's count and fields past its definition are
    // skipped, not failed.
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        const int number = it.key().toInt();
        const TEmuTableDef *table = TableDef(def, number);
        if (!table)
            continue;
        const QJsonArray rows = it.value().toArray();
        for (int r = 0; r < rows.size() && r < table->rows; ++r) {
            const QJsonArray cells = rows.at(r).toArray();
            for (int f = 0; f < cells.size() && f < table->fields.size(); ++f) {
                const QJsonValue cell = cells.at(f);
                const TEmuFieldDef &field = table->fields[f];
                QVariant stored;
                // A cell whose JSON type does not match the field, text for a number field or the
                // reverse, is skipped and keeps its factory value.
                if (field.isString && cell.isString()) {
                    // Any nonzero result of ConvertFieldValue is reported as a value too long for
                    // the field.
                    if (ConvertFieldValue(field, cell.toString(), stored) != 0)
                        return check.Fail(QStringLiteral("table %1 cell %2,%3 too long").arg(number).arg(r + 1).arg(f + 1));
                } else if (!field.isString && cell.isDouble()) {
                    const double v = cell.toDouble();
                    // Number cells must be whole and within the field's min and max, so 3.5 or
                    // max+1 fails.
                    if (!(v >= double(field.min) && v <= double(field.max)) || v != std::floor(v))
                        return check.Fail(QStringLiteral("table %1 cell %2,%3 out of range").arg(number).arg(r + 1).arg(f + 1));
                    stored = qlonglong(v);
                } else {
                    continue;
                }
                s.tables[number][r][f] = stored;
            }
        }
    }
    if (!TagsFromJson(o.value(QStringLiteral("documentTags")).toArray(), s.documentTags, check))
        return false;
    s.stlvOpen = o.value(QStringLiteral("stlvOpen")).toBool();
    // stlv is parsed only when present; otherwise it stays the empty tag from the reset.
    if (o.contains(QStringLiteral("stlv")) && !TagFromJson(o.value(QStringLiteral("stlv")).toObject(), s.stlv, check))
        return false;
    if (o.contains(QStringLiteral("fiscalStorage"))) {
        if (!FsFromJson(o.value(QStringLiteral("fiscalStorage")).toObject(), s.fs, check))
            return false;
    } else {
        // A file from before the fiscal storage was modelled: a storage that
        // matches the registration kept in the tables.
        const int mode = s.mode;
        const int documentNumber = s.documentNumber;
        const QList<TEmuTag> tags = std::exchange(s.documentTags, {});
        // The mode, document number and document tags are saved around FsApplyPreset and put back;
        // the document number keeps the larger of the two.
        FsApplyPreset(s, s.registered ? TEmuPreset::Registered : TEmuPreset::New, DeviceNow(s));
        s.mode = mode;
        s.documentNumber = qMax(documentNumber, s.documentNumber);
        s.documentTags = tags;
    }
    // Registers and the buffered report came later: a file without them loads with none.
    const auto registers = [&check](const QJsonObject &r, QMap<int, qint64> &values) {
        for (auto it = r.begin(); it != r.end(); ++it) {
            bool ok = false;
            const int number = it.key().toInt(&ok);
            qint64 value = 0;
            if (!ok || number < 0 || number >= kRegisterCount)
                return check.Fail(QStringLiteral("register %1 does not exist").arg(it.key()));
            // Int64 is reused on the same object by key, so the value read is r's entry for that
            // key.
            if (!check.Int64(r, it.key(), -kMaxAmount, kMaxAmount, 0, value))
                return false;
            values.insert(number, value);
        }
        return true;
    };
    if (!registers(o.value(QStringLiteral("cashRegisters")).toObject(), s.cashRegisters)
        || !registers(o.value(QStringLiteral("operationRegisters")).toObject(), s.operationRegisters))
        return false;
    for (const QJsonValue &line : o.value(QStringLiteral("bufferedZReport")).toArray())
        s.bufferedZReport.append(line.toString());
    {
        const QJsonObject r = o.value(QStringLiteral("receipt")).toObject();
        if (!check.Int(r, QStringLiteral("type"), 0, 0xFF, 0, s.receiptType))
            return false;
        s.receiptCorrection = r.value(QStringLiteral("correction")).toBool();
        // Wraps a bare value in a one-key object so Int64's text-or-number checks apply to array
        // entries; since the key is always present, null or other types fail instead of falling
        // back.
        const auto amount = [&check](const QJsonValue &v, qint64 &out) {
            QJsonObject one;
            one.insert(QStringLiteral("amount"), v);
            return check.Int64(one, QStringLiteral("amount"), -kMaxAmount, kMaxAmount, 0, out);
        };
        for (const QJsonValue &item : r.value(QStringLiteral("items")).toArray()) {
            qint64 value = 0;
            if (!amount(item, value))
                return false;
            s.receiptItems.append(value);
        }
        const QJsonArray totals = r.value(QStringLiteral("nonClearable")).toArray();
        // nonClearable has a fixed size: extra saved entries are ignored and missing ones keep
        // their reset value.
        for (int i = 0; i < int(s.nonClearable.size()) && i < totals.size(); ++i)
            if (!amount(totals[i], s.nonClearable[std::size_t(i)]))
                return false;
        if ((r.contains(QStringLiteral("discounts")) && !amount(r.value(QStringLiteral("discounts")), s.receiptDiscounts))
            || (r.contains(QStringLiteral("charges")) && !amount(r.value(QStringLiteral("charges")), s.receiptCharges)))
            return false;
        // Discounts and charges may be absent, being written only when nonzero, but never
        // negative.
        if (s.receiptDiscounts < 0 || s.receiptCharges < 0)
            return check.Fail(QStringLiteral("negative discounts or charges of the receipt"));
        for (const QJsonValue &line : r.value(QStringLiteral("lines")).toArray())
            s.documentLines.append(line.toString());
        for (const QJsonValue &line : r.value(QStringLiteral("lastDocument")).toArray())
            s.lastDocument.append(line.toString());
        s.lastDocumentQr = r.value(QStringLiteral("lastDocumentQr")).toString();
    }
    // These parsers report no failure, so whatever they read is taken.
    emu::ServiceFromJson(o.value(QStringLiteral("service")).toObject(), s.service);
    emu::FiscalMemoryFromJson(o.value(QStringLiteral("fiscalMemory")).toObject(), s.fm);
    // A state without exchange parameters loads with the defaults.
    s.link = emu::LinkFromJson(o.value(QStringLiteral("link")).toObject());
    // The remaining parsers write their reason straight into error, the same text check fills.
    if (!emu::FirmwareFromJson(o.value(QStringLiteral("firmware")).toObject(), s.firmware, error))
        return false;
    // A state without the printer's part loads with an empty buffer.
    if (!emu::PrintStateFromJson(o.value(QStringLiteral("print")).toObject(), s.print, error))
        return false;
    if (!emu::RegisterStateFromJson(o, s, error))
        return false;
    s.peripherals = emu::PeripheralsFromJson(o.value(QStringLiteral("peripherals")).toObject());
    // A state without the payment service loads with no link and no payments.
    if (!emu::PayManFromJson(o.value(QStringLiteral("payMan")).toObject(), s.payMan, error))
        return false;
    return true;
}

} // namespace emu
