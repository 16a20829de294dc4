#include "EmuDevice.h"

#include "DriverClock.h"
#include "EmuFiscalStorage.h"
#include "EmuLink.h"
#include "EmuNotifications.h"
#include "EmuSchema.h"
#include "FiscalNumbers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <utility>

namespace {

constexpr int kStateVersion = 1;

QString ModelKey(TEmuModel model)
{
    switch (model) {
    case TEmuModel::Classic: return QStringLiteral("classic");
    case TEmuModel::CashCore: return QStringLiteral("cashcore");
    case TEmuModel::FiscalMemory: return QStringLiteral("fiscalmemory");
    }
    return QString();
}

QString Padded(const QString &text, int width)
{
    return text.size() >= width ? text.right(width) : text.rightJustified(width, QLatin1Char('0'));
}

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

QVariant TagValueFromJson(const QJsonObject &o)
{
    if (o.contains(QStringLiteral("time")))
        return QVariant::fromValue(TDateTime{o.value(QStringLiteral("time")).toDouble()});
    if (o.contains(QStringLiteral("text")))
        return o.value(QStringLiteral("text")).toString();
    return o.value(QStringLiteral("number")).toString().toULongLong();
}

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

TEmuTag TagFromJson(const QJsonObject &o)
{
    TEmuTag tag;
    tag.number = o.value(QStringLiteral("number")).toInt();
    tag.type = o.value(QStringLiteral("type")).toInt();
    tag.value = TagValueFromJson(o.value(QStringLiteral("value")).toObject());
    tag.operation = o.value(QStringLiteral("operation")).toBool();
    for (const QJsonValue &child : o.value(QStringLiteral("children")).toArray())
        tag.children.append(TagFromJson(child.toObject()));
    return tag;
}

QJsonObject FsToJson(const TEmuFsState &fs)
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
    QJsonArray registrations;
    for (int number : fs.registrations)
        registrations.append(number);
    o.insert(QStringLiteral("registrations"), registrations);
    QJsonArray archive;
    for (const TEmuFsDocument &doc : fs.archive) {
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
        archive.append(d);
    }
    o.insert(QStringLiteral("archive"), archive);
    o.insert(QStringLiteral("notifications"), emu::NotificationsToJson(fs));
    return o;
}

TEmuFsState FsFromJson(const QJsonObject &o)
{
    TEmuFsState fs;
    fs.phase = TEmuFsPhase(qBound(0, o.value(QStringLiteral("phase")).toInt(), int(TEmuFsPhase::ArchiveClosed)));
    fs.debug = o.value(QStringLiteral("debug")).toBool(true);
    fs.key = o.value(QStringLiteral("key")).toString().toUInt();
    fs.currentDocument = o.value(QStringLiteral("currentDocument")).toInt();
    fs.documentData = o.value(QStringLiteral("documentData")).toBool();
    fs.exchangeSuspended = o.value(QStringLiteral("exchangeSuspended")).toBool();
    fs.expires = o.value(QStringLiteral("expires")).toString().toLongLong();
    fs.keysUpdated = o.value(QStringLiteral("keysUpdated")).toBool();
    for (const QJsonValue &number : o.value(QStringLiteral("registrations")).toArray())
        fs.registrations.append(number.toInt());
    for (const QJsonValue &value : o.value(QStringLiteral("archive")).toArray()) {
        const QJsonObject d = value.toObject();
        TEmuFsDocument doc;
        doc.number = d.value(QStringLiteral("number")).toInt();
        doc.type = d.value(QStringLiteral("type")).toInt();
        doc.time = d.value(QStringLiteral("time")).toString().toLongLong();
        doc.session = d.value(QStringLiteral("session")).toInt();
        doc.fiscalSign = d.value(QStringLiteral("fiscalSign")).toString().toUInt();
        doc.data = d.value(QStringLiteral("data")).toObject().toVariantMap();
        for (const QJsonValue &tag : d.value(QStringLiteral("tags")).toArray())
            doc.tags.append(TagFromJson(tag.toObject()));
        doc.ticket = d.value(QStringLiteral("ticket")).toBool();
        fs.archive.append(doc);
    }
    emu::NotificationsFromJson(o.value(QStringLiteral("notifications")).toObject(), fs);
    return fs;
}

QDateTime DeviceNow(const TEmuState &s) { return DriverNow().addMSecs(s.clockOffsetMs); }

void ApplyPresetTo(TEmuState &s, TEmuPreset preset)
{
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
    s.nonClearable = {};
    s.service = {};
    s.fm = {};
    auto fs = [&s](int field, const QVariant &value) { emu::SetLogicalCell(s, emu::kFsTable, 1, field, value); };
    fs(emu::kFsSerialField, serial);
    fs(emu::kFsStorageSerialField, QStringLiteral("99990000") + Padded(serial, 8));
    if (preset == TEmuPreset::New) {
        emu::FsApplyPreset(s, preset, DeviceNow(s));
        return;
    }
    const QString inn = QStringLiteral("7700000009");
    fs(emu::kFsInnField, inn);
    fs(emu::kFsRnmField, GenerateRNM(QStringLiteral("1"), inn, serial));
    fs(emu::kFsTaxSystemField, qlonglong(1));
    fs(emu::kFsWorkModeField, qlonglong(0));
    fs(7, QStringLiteral("ООО \"ЭМУЛЯЦИЯ\""));
    fs(8, QStringLiteral("СИС. АДМИНИСТРАТОР"));
    fs(9, QStringLiteral("г. Москва, ул. Тестовая, д. 1"));
    fs(20, DeviceNow(s).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    s.registered = true;
    if (preset == TEmuPreset::ShiftOpen) {
        s.mode = ModeShiftOpen;
        s.shiftOpenedAt = DeviceNow(s).toMSecsSinceEpoch();
    }
    emu::FsApplyPreset(s, preset, DeviceNow(s));
    emu::FmApplyPreset(s, DeviceNow(s));
}

} // namespace

TEmuDevice::TEmuDevice(TEmuSerialPoint serial, TEmuTcpPoint tcp, TEmuModel model)
    : FSerial(serial), FTcp(std::move(tcp))
{
    FState.model = model;
    FState.tables = emu::FactoryTables(ModelDef(model));
    emu::SetLogicalCell(FState, emu::kFsTable, 1, emu::kFsSerialField, QStringLiteral("0000000000000001"));
    ApplyPresetTo(FState, TEmuPreset::New);
}

TEmuSerialPoint TEmuDevice::SerialPoint() const { std::lock_guard l(FEndpointLock); return FSerial; }
TEmuTcpPoint TEmuDevice::TcpPoint() const { std::lock_guard l(FEndpointLock); return FTcp; }
void TEmuDevice::SetSerialPoint(const TEmuSerialPoint &point)
{
    std::lock_guard l(FLock);
    {
        std::lock_guard e(FEndpointLock);
        FSerial = point;
    }
    PersistLocked();
}

void TEmuDevice::SetTcpPoint(const TEmuTcpPoint &point)
{
    std::lock_guard l(FLock);
    {
        std::lock_guard e(FEndpointLock);
        FTcp = point;
    }
    PersistLocked();
}
bool TEmuDevice::Online() const { return FOnline; }
void TEmuDevice::SetOnline(bool online) { FOnline = online; }

void TEmuDevice::ApplyPreset(TEmuPreset preset)
{
    Modify([preset](TEmuState &s) { ApplyPresetTo(s, preset); });
}

void TEmuDevice::SetModel(TEmuModel model)
{
    Modify([model](TEmuState &s) {
        const QVariant serial = emu::LogicalCell(s, emu::kFsTable, 1, emu::kFsSerialField);
        s.model = model;
        s.tables = emu::FactoryTables(ModelDef(model));
        emu::SetLogicalCell(s, emu::kFsTable, 1, emu::kFsSerialField, serial);
        ApplyPresetTo(s, TEmuPreset::New);
        s.link = TEmuLinkState();
    });
}

TEmuModel TEmuDevice::Model() const { std::lock_guard l(FLock); return FState.model; }
int TEmuDevice::ModelId() const { std::lock_guard l(FLock); return ModelDef(FState.model).id; }

QString TEmuDevice::SerialNumber() const
{
    std::lock_guard l(FLock);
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

void TEmuDevice::ScriptResults(Method method, std::initializer_list<int> codes)
{
    ScriptResults(method, QList<int>(codes));
}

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

TEmuPaperSlice TEmuDevice::PaperSince(qint64 sequence) const
{
    std::lock_guard l(FLock);
    TEmuPaperSlice slice = FPaper.Since(sequence);
    slice.printWidth = ModelDef(FState.model).printWidth;
    return slice;
}

std::optional<TEmuPaperSlice> TEmuDevice::TryPaperSince(qint64 sequence) const
{
    std::unique_lock l(FLock, std::try_to_lock);
    if (!l.owns_lock())
        return std::nullopt;
    TEmuPaperSlice slice = FPaper.Since(sequence);
    slice.printWidth = ModelDef(FState.model).printWidth;
    return slice;
}

QList<TEmuTag> TEmuDevice::DocumentTags() const { std::lock_guard l(FLock); return FState.documentTags; }

TEmuFsState TEmuDevice::FiscalStorage() const { std::lock_guard l(FLock); return FState.fs; }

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

void TEmuDevice::CloseDrawer()
{
    Modify([](TEmuState &s) { s.drawerOpen = false; });
}

QVariant TEmuDevice::Cell(int table, int row, int field) const
{
    std::lock_guard l(FLock);
    return emu::CellOf(FState, table, row, field);
}

void TEmuDevice::SetCell(int table, int row, int field, const QVariant &value)
{
    Modify([&](TEmuState &s) { emu::SetCellOf(s, table, row, field, value); });
}

TEmuState TEmuDevice::State() const { std::lock_guard l(FLock); return FState; }

void TEmuDevice::Modify(const std::function<void(TEmuState &)> &change)
{
    std::lock_guard l(FLock);
    change(FState);
    PersistLocked();
}

void TEmuDevice::SetPersistHook(std::function<void(const QByteArray &)> hook)
{
    std::lock_guard l(FLock);
    FPersistHook = std::move(hook);
    FLastSaved = SerializeLocked();
}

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

void TEmuDevice::PersistLocked()
{
    if (!FPersistHook)
        return;
    QByteArray state = SerializeLocked();
    if (state == FLastSaved)
        return;
    FLastSaved = state;
    FPersistHook(state);
}

QByteArray TEmuDevice::Serialize() const
{
    std::lock_guard l(FLock);
    return SerializeLocked();
}

QByteArray TEmuDevice::SerializeLocked() const
{
    const TEmuState &s = FState;
    QJsonObject o;
    o.insert(QStringLiteral("version"), kStateVersion);
    {
        std::lock_guard e(FEndpointLock);
        o.insert(QStringLiteral("comNumber"), FSerial.comNumber);
        o.insert(QStringLiteral("baudRate"), FSerial.baudRate);
        o.insert(QStringLiteral("ipAddress"), FTcp.address);
        o.insert(QStringLiteral("tcpPort"), FTcp.port);
    }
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
    o.insert(QStringLiteral("fiscalStorage"), FsToJson(s.fs));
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
        o.insert(QStringLiteral("receipt"), r);
    }
    o.insert(QStringLiteral("service"), emu::ServiceToJson(s.service));
    o.insert(QStringLiteral("fiscalMemory"), emu::FiscalMemoryToJson(s.fm));
    o.insert(QStringLiteral("link"), emu::LinkToJson(s.link));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

bool TEmuDevice::Deserialize(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("version")).toInt() != kStateVersion)
        return false;
    TEmuState s;
    const QString model = o.value(QStringLiteral("model")).toString();
    if (model == ModelKey(TEmuModel::Classic))
        s.model = TEmuModel::Classic;
    else if (model == ModelKey(TEmuModel::CashCore))
        s.model = TEmuModel::CashCore;
    else if (model == ModelKey(TEmuModel::FiscalMemory))
        s.model = TEmuModel::FiscalMemory;
    else
        return false;
    s.mode = o.value(QStringLiteral("mode")).toInt(ModeShiftClosed);
    s.advancedMode = o.value(QStringLiteral("advancedMode")).toInt();
    s.sessionNumber = o.value(QStringLiteral("sessionNumber")).toInt();
    s.documentNumber = o.value(QStringLiteral("documentNumber")).toInt();
    s.shiftOpenedAt = o.value(QStringLiteral("shiftOpenedAt")).toString().toLongLong();
    s.clockOffsetMs = o.value(QStringLiteral("clockOffsetMs")).toString().toLongLong();
    s.registered = o.value(QStringLiteral("registered")).toBool();
    s.receiptPaper = o.value(QStringLiteral("receiptPaper")).toBool(true);
    s.drawerOpen = o.value(QStringLiteral("drawerOpen")).toBool();
    s.coverOpen = o.value(QStringLiteral("coverOpen")).toBool();
    s.softDate = QDate::fromString(o.value(QStringLiteral("softDate")).toString(), Qt::ISODate);
    // Cells are laid over the factory tables, so that a table or field added
    // since the file was written starts at its factory value.
    const TEmuModelDef &def = ModelDef(s.model);
    s.tables = emu::FactoryTables(def);
    const QJsonObject tables = o.value(QStringLiteral("tables")).toObject();
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        const int number = it.key().toInt();
        const TEmuTableDef *table = emu::TableDef(def, number);
        if (!table)
            continue;
        const QJsonArray rows = it.value().toArray();
        for (int r = 0; r < rows.size() && r < table->rows; ++r) {
            const QJsonArray cells = rows.at(r).toArray();
            for (int f = 0; f < cells.size() && f < table->fields.size(); ++f) {
                const QJsonValue cell = cells.at(f);
                if (table->fields[f].isString && cell.isString())
                    s.tables[number][r][f] = cell.toString();
                else if (!table->fields[f].isString && cell.isDouble())
                    s.tables[number][r][f] = qlonglong(cell.toDouble());
            }
        }
    }
    for (const QJsonValue &tag : o.value(QStringLiteral("documentTags")).toArray())
        s.documentTags.append(TagFromJson(tag.toObject()));
    s.stlvOpen = o.value(QStringLiteral("stlvOpen")).toBool();
    s.stlv = TagFromJson(o.value(QStringLiteral("stlv")).toObject());
    if (o.contains(QStringLiteral("fiscalStorage"))) {
        s.fs = FsFromJson(o.value(QStringLiteral("fiscalStorage")).toObject());
    } else {
        // A file from before the fiscal storage was modelled: a storage that
        // matches the registration kept in the tables.
        const int mode = s.mode;
        const int documentNumber = s.documentNumber;
        const QList<TEmuTag> tags = std::exchange(s.documentTags, {});
        emu::FsApplyPreset(s, s.registered ? TEmuPreset::Registered : TEmuPreset::New, DeviceNow(s));
        s.mode = mode;
        s.documentNumber = qMax(documentNumber, s.documentNumber);
        s.documentTags = tags;
    }
    // Registers and the buffered report came later: a file without them loads with none.
    const auto registers = [](const QJsonObject &r) {
        QMap<int, qint64> values;
        for (auto it = r.begin(); it != r.end(); ++it)
            values.insert(it.key().toInt(), it.value().toString().toLongLong());
        return values;
    };
    s.cashRegisters = registers(o.value(QStringLiteral("cashRegisters")).toObject());
    s.operationRegisters = registers(o.value(QStringLiteral("operationRegisters")).toObject());
    for (const QJsonValue &line : o.value(QStringLiteral("bufferedZReport")).toArray())
        s.bufferedZReport.append(line.toString());
    {
        const QJsonObject r = o.value(QStringLiteral("receipt")).toObject();
        s.receiptType = r.value(QStringLiteral("type")).toInt();
        s.receiptCorrection = r.value(QStringLiteral("correction")).toBool();
        for (const QJsonValue &item : r.value(QStringLiteral("items")).toArray())
            s.receiptItems.append(item.toString().toLongLong());
        const QJsonArray totals = r.value(QStringLiteral("nonClearable")).toArray();
        for (int i = 0; i < int(s.nonClearable.size()) && i < totals.size(); ++i)
            s.nonClearable[std::size_t(i)] = totals[i].toString().toLongLong();
    }
    emu::ServiceFromJson(o.value(QStringLiteral("service")).toObject(), s.service);
    emu::FiscalMemoryFromJson(o.value(QStringLiteral("fiscalMemory")).toObject(), s.fm);
    // A file without exchange parameters loads with the defaults.
    s.link = emu::LinkFromJson(o.value(QStringLiteral("link")).toObject());

    std::lock_guard l(FLock);
    {
        std::lock_guard e(FEndpointLock);
        FSerial = {o.value(QStringLiteral("comNumber")).toInt(FSerial.comNumber),
                   o.value(QStringLiteral("baudRate")).toInt(FSerial.baudRate)};
        FTcp = {o.value(QStringLiteral("ipAddress")).toString(FTcp.address),
                o.value(QStringLiteral("tcpPort")).toInt(FTcp.port)};
    }
    FState = std::move(s);
    FLastSaved = SerializeLocked();
    return true;
}
