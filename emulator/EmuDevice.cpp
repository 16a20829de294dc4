#include "EmuDevice.h"

#include "DriverClock.h"
#include "EmuSchema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int kStateVersion = 1;

QString ModelKey(TEmuModel model)
{
    return model == TEmuModel::Classic ? QStringLiteral("classic") : QStringLiteral("cashcore");
}

// CRC-16/CCITT-FALSE of the registration number's check part.
quint16 Crc16(const QByteArray &data)
{
    quint16 crc = 0xFFFF;
    for (const char ch : data) {
        crc ^= quint16(quint8(ch)) << 8;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

QString Padded(const QString &text, int width)
{
    return text.size() >= width ? text.right(width) : text.rightJustified(width, QLatin1Char('0'));
}

// The registration number the tax service would give: ten digits and the
// check part over them, the INN and the serial number.
QString RegistrationNumberFor(const QString &number, const QString &inn, const QString &serial)
{
    const QString n = Padded(number, 10);
    const quint16 crc = Crc16((n + Padded(inn, 12) + Padded(serial, 20)).toLatin1());
    return n + QString::number(crc).rightJustified(6, QLatin1Char('0'));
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
    auto fs = [&s](int field, const QVariant &value) { emu::SetLogicalCell(s, emu::kFsTable, 1, field, value); };
    fs(emu::kFsSerialField, serial);
    fs(emu::kFsStorageSerialField, QStringLiteral("99990000") + Padded(serial, 8));
    if (preset == TEmuPreset::New)
        return;
    const QString inn = QStringLiteral("7700000009");
    fs(emu::kFsInnField, inn);
    fs(emu::kFsRnmField, RegistrationNumberFor(QStringLiteral("1"), inn, serial));
    fs(emu::kFsTaxSystemField, qlonglong(1));
    fs(emu::kFsWorkModeField, qlonglong(0));
    fs(7, QStringLiteral("ООО \"ЭМУЛЯЦИЯ\""));
    fs(8, QStringLiteral("СИС. АДМИНИСТРАТОР"));
    fs(9, QStringLiteral("г. Москва, ул. Тестовая, д. 1"));
    fs(19, qlonglong(1));
    fs(20, DeviceNow(s).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    s.registered = true;
    s.documentNumber = 1;
    if (preset == TEmuPreset::ShiftOpen) {
        s.mode = ModeShiftOpen;
        s.shiftOpenedAt = DeviceNow(s).toMSecsSinceEpoch();
        s.documentNumber = 2;
        fs(19, qlonglong(2));
    }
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

QList<TEmuPaperLine> TEmuDevice::Paper() const { std::lock_guard l(FLock); return FState.paper; }
QList<int> TEmuDevice::Cuts() const { std::lock_guard l(FLock); return FState.cuts; }

void TEmuDevice::ClearPaper()
{
    std::lock_guard l(FLock);
    FState.paper.clear();
    FState.cuts.clear();
}

QList<TEmuTag> TEmuDevice::DocumentTags() const { std::lock_guard l(FLock); return FState.documentTags; }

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

    std::lock_guard l(FLock);
    {
        std::lock_guard e(FEndpointLock);
        FSerial = {o.value(QStringLiteral("comNumber")).toInt(FSerial.comNumber),
                   o.value(QStringLiteral("baudRate")).toInt(FSerial.baudRate)};
        FTcp = {o.value(QStringLiteral("ipAddress")).toString(FTcp.address),
                o.value(QStringLiteral("tcpPort")).toInt(FTcp.port)};
    }
    s.paper = FState.paper;
    s.cuts = FState.cuts;
    FState = std::move(s);
    FLastSaved = SerializeLocked();
    return true;
}
