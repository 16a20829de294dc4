/*
 * Describes the device's settings tables and works on their cells. Tables() builds one static
 * list, once: each table's logical number, name, row count, field definitions (name, string or
 * number, size, range), factory value function and model flags. OnModel filters that list for a
 * model, and PhysicalTable renumbers the tables that sit elsewhere on it. TableDef, TableNumbers
 * and FactoryTables all read the list this way. ConvertFieldValue checks a text against a field.
 * CellOf and SetCellOf read and write state.tables with 1-based rows and fields; the classic
 * model's service FFD version field is sent to the regional table instead.
 */
#include "EmuSchema.h"

#include "EmuBytes.h"
#include "EmuResultCodes.h"

#include <algorithm>
#include <iterator>

namespace emu {

namespace {

// A numeric field of size bytes, accepted in min..max, both bounds included.
TEmuFieldDef Num(const char *name, int size, qint64 min, qint64 max)
{
    return {QString::fromUtf8(name), false, size, min, max};
}

// A string field whose size is its maximum length in device text; ConvertFieldValue measures text
// with ToDeviceText. Its range stays 0.
TEmuFieldDef Str(const char *name, int size)
{
    return {QString::fromUtf8(name), true, size, 0, 0};
}

// The largest 4-byte unsigned value. ConvertFieldValue treats a field of size 4 with this maximum
// as unsigned.
constexpr qint64 kMax32 = 0xFFFFFFFFLL;

// The print form settings: table 1 up to field 29 (fields 16 and 29 choose
// the form), table 8 (how each part of a receipt is laid out, fields 1 to
// 24), table 17 fields 18 and 56; and in table 17 the receipt attributes
// printed (field 12, a 32-bit set) and the tags left out of the electronic
// form (field 28, a 16-bit set). The factory values are the classic form.
constexpr int kPrintFormTable = 8;
// The type table is padded up to field 29 and the print form table up to field 24.
constexpr int kTypeTableFields = 29;
constexpr int kPrintFormFields = 24;
constexpr int kPrintAttributesField = 12;
constexpr int kMinimizeFormField = 28;

// Appends reserved 1-byte fields (0..255), numbered on from the last given field, up to 29 for the
// type table or 24 otherwise. The type table's 6 given fields gain fields 7..29, and the empty
// print form list gains fields 1..24. Because of this padding, indices 15 and 28 always exist when
// fields 16 and 29 are renamed.
QVector<TEmuFieldDef> WithPrintFormFields(int table, QVector<TEmuFieldDef> fields)
{
    const int count = table == kTypeTable ? kTypeTableFields : kPrintFormFields;
    for (int f = int(fields.size()) + 1; f <= count; ++f)
        fields.append(TEmuFieldDef{QStringLiteral("Резерв %1").arg(f), false, 1, 0, 255});
    if (table == kTypeTable) {
        fields[15].name = QStringLiteral("Форма печати чека");
        fields[28].name = QStringLiteral("Шаблон печати чека");
    }
    return fields;
}

// Factory values of the print form fields: in the type table field 16 is 1, field 29 is 4 and the
// rest 0; in the print form table field 18 is 2, field 24 is 5 and every other field 1.
qlonglong PrintFormFactory(int table, int field)
{
    if (table == kTypeTable)
        return field == 16 ? 1 : field == 29 ? 4 : 0;
    if (table == kPrintFormTable)
        return field == 18 ? 2 : field == 24 ? 5 : 1;
    return 0;
}

// Every table of the device with its factory values; logical numbers.
const QList<TEmuTableDef> &Tables()
{
    // A function-local static, built on the first call and shared afterwards, so the TableDef
    // pointers that are handed out stay valid. The flags after the factory function select the
    // models, as OnModel reads them.
    static const QList<TEmuTableDef> tables = {
        {kTypeTable, QStringLiteral("Тип и режим кассы"), 1,
         WithPrintFormFields(kTypeTable,
                             {Num("Номер кассы в магазине", 1, 1, 99),
                              Num("Автоматическое обнуление денежной наличности", 1, 0, 1),
                              Num("Звуковой сигнал", 1, 0, 1),
                              Num("Печать рекламного текста", 1, 0, 1),
                              Num("Отрезка чека", 1, 0, 2),
                              Num("Яркость печати", 1, 1, 5)}),
         [](int, int field) -> QVariant {
             // Fields 1..6 take their values from this array by field - 1; from field 7 on,
             // PrintFormFactory supplies them.
             static const qlonglong values[] = {1, 1, 1, 0, 2, 3};
             return field <= 6 ? values[field - 1] : PrintFormFactory(kTypeTable, field);
         }},
        {kCashiersTable, QStringLiteral("Пароли кассиров и администраторов"), kSysAdminRow,
         {Num("Пароль", 4, 0, 99999999), Str("Имя", 21)},
         [](int row, int field) -> QVariant {
             // The factory password of row r is r itself (FactoryPassword). The names depend on
             // the row: the system administrator and administrator rows have their own names, and
             // any other row is "КАССИР r".
             if (field == 1)
                 return qlonglong(FactoryPassword(row));
             if (row == kSysAdminRow)
                 return QStringLiteral("СИС. АДМИНИСТРАТОР");
             if (row == kAdminRow)
                 return QStringLiteral("АДМИНИСТРАТОР");
             return QStringLiteral("КАССИР %1").arg(row);
         }},
        {kFsTable, QStringLiteral("Фискальный накопитель"), 1,
         {Str("Заводской номер ККТ", 20), Str("ИНН", 12), Str("РНМ", 20),
          Str("Заводской номер ФН", 16), Num("Система налогообложения", 1, 0, 255),
          Num("Режим работы", 1, 0, 255), Str("Пользователь", 256), Str("Кассир", 64),
          Str("Адрес расчетов", 256), Str("Наименование ОФД", 256), Str("Адрес сайта ОФД", 64),
          Str("ИНН ОФД", 12), Str("Адрес сайта ФНС", 64), Str("Место расчетов", 256),
          Str("Адрес электронной почты отправителя чека", 64), Num("Признак агента", 1, 0, 255),
          Num("Версия ФФД ККТ", 1, 0, 255), Num("Версия ФФД ФН", 1, 0, 255),
          Num("Номер последнего ФД", 4, 0, kMax32), Str("Дата и время регистрации", 19),
          Num("Дополнительный режим работы", 1, 0, 255),
          Num("Коды причин изменения сведений", 4, 0, kMax32)},
         [](int, int field) -> QVariant {
             // These are exactly the numeric fields of this table (5, 6, 16 to 19, 21, 22). They
             // start at 0, and every string field starts as empty text, so each factory value
             // matches its field's kind.
             static const int numbers[] = {5, 6, 16, 17, 18, 19, 21, 22};
             if (std::find(std::begin(numbers), std::end(numbers), field) != std::end(numbers))
                 return qlonglong(0);
             return QString();
         }},
        {kOfdTable, QStringLiteral("Параметры ОФД"), 1,
         {Str("Сервер", 64), Num("Порт", 2, 0, 65535), Num("Таймаут чтения ответа, с", 1, 1, 255),
          Num("Таймер ФН, с", 2, 0, 65535), Str("Сервер ОИСМ", 64), Num("Порт ОИСМ", 2, 0, 65535)},
         [](int, int field) -> QVariant {
             switch (field) {
             case 1: case 5: return QString();
             // The read timeout has a minimum of 1, so its factory value is 10 and not 0.
             case 3: return qlonglong(10);
             case 4: return qlonglong(60);
             default: return qlonglong(0);
             }
         }},
        // Regional settings: the FFD version the device works in (field 17)
        // and the time zone of the place of settlement (field 66).
        {kRegionalTable, QStringLiteral("Региональные настройки"), 1,
         [] {
             QVector<TEmuFieldDef> fields;
             // Fields run from 1 to kTimeZoneField. In the ternary chain the first matching
             // constant wins, and any field not named becomes a reserved byte.
             for (int f = 1; f <= kTimeZoneField; ++f)
                 fields.append(f == kFfdVersionField ? Num("Версия ФФД", 1, 0, 4)
                               : f == kTimeZoneField ? Num("Часовая зона", 1, 0, 11)
                               : f == kPrintAttributesField ? Num("Печать реквизитов", 4, 0, kMax32)
                               : f == kMinimizeFormField ? Num("Минимизация электронной формы", 2, 0, 0xFFFF)
                                                     : TEmuFieldDef{QStringLiteral("Резерв %1").arg(f), false, 1, 0, 255});
             return fields;
         }(),
         [](int, int field) -> QVariant { return qlonglong(field == kFfdVersionField ? 4 : 0); }},
        // The automatic device's number, then the state of the exchange
        // with the operator the device keeps: its log (fields 2 to 17).
        {kAutomatTable, QStringLiteral("Параметры автомата"), 1,
         [] {
             QVector<TEmuFieldDef> fields{Str("Номер автомата", 20), Num("Соединение с ОФД", 1, 0, 1),
                                          Num("Сообщений для ОФД", 4, 0, kMax32),
                                          Num("Первый ФД в очереди", 4, 0, kMax32),
                                          Str("Последний обмен с ОФД", 19), Num("Признак ошибки ОФД", 1, 0, 1),
                                          Num("Код ошибки ОФД", 1, 0, 255)};
             // kExchangeLogLines string fields of 64 characters follow the seven fixed fields.
             for (int line = 1; line <= kExchangeLogLines; ++line)
                 fields.append(TEmuFieldDef{QStringLiteral("Лог обмена, строка %1").arg(line), true, 64, 0, 0});
             return fields;
         }(),
         [](int, int field) -> QVariant {
             // Field 1, field kExchangeTimeField and every field from kExchangeLogField on start
             // as empty text; all others start at 0.
             return field == 1 || field == kExchangeTimeField || field >= kExchangeLogField ? QVariant(QString())
                                                                                            : QVariant(qlonglong(0));
         }},
        {kCoreSettingsTable, QStringLiteral("Настройки кассового ядра"), 1,
         [] {
             QVector<TEmuFieldDef> fields;
             // 32 fields; only the two FFD version fields and field 32 are named, and the FFD
             // version starts at 4.
             for (int f = 1; f <= 32; ++f)
                 fields.append(f == kCoreFfdVersionField     ? Num("Версия ФФД", 1, 0, 4)
                               : f == kCoreRegisterFfdField ? Num("Версия ФФД для регистрации", 1, 0, 4)
                               : f == 32                    ? Num("Регистрация через ядро", 1, 0, 1)
                                                            : TEmuFieldDef{QStringLiteral("Резерв %1").arg(f), false, 1, 0, 255});
             return fields;
         }(),
         [](int, int field) -> QVariant { return qlonglong(field == kCoreFfdVersionField ? 4 : 0); }, true},
        {kCoreAutomatTable, QStringLiteral("Автомат"), 1, {Str("Номер автомата", 20)},
         [](int, int) -> QVariant { return QString(); }, true},
        // The main board a register reports as its interface (the cash core
        // keeps its operator table at 14).
        {kMainBoardTable, QStringLiteral("Управляющий модуль"), 1, {Num("Тип подключения УМ", 1, 0, 255)},
         [](int, int) -> QVariant { return qlonglong(0); }, false, true},
        // Ethernet and RNDIS: address mode (0 DHCP, 1 static), the DHCP state
        // (10: address obtained), then address, gateway, mask and DNS server,
        // one octet a field.
        {kEthernetTable, QStringLiteral("Параметры Ethernet"), 1,
         [] {
             // 2 fields, then 4 addresses of 4 octets, then the proxy switch, 4 octets and the
             // port: 24 fields in all.
             QVector<TEmuFieldDef> fields{Num("Режим адреса", 1, 0, 1), Num("Состояние DHCP", 1, 0, 255)};
             for (const char *name : {"IP адрес", "Шлюз", "Маска", "DNS"})
                 for (int octet = 1; octet <= 4; ++octet)
                     fields.append(TEmuFieldDef{QStringLiteral("%1, байт %2").arg(QString::fromUtf8(name)).arg(octet),
                                                false, 1, 0, 255});
             // The Socks5 proxy of the exchange: on, address, port.
             fields.append(Num("Socks5 клиент", 1, 0, 1));
             for (int octet = 1; octet <= 4; ++octet)
                 fields.append(TEmuFieldDef{QStringLiteral("IP Socks5, байт %1").arg(octet), false, 1, 0, 255});
             fields.append(Num("Порт Socks5", 2, 0, 65535));
             return fields;
         }(),
         [](int, int field) -> QVariant {
             static const qlonglong values[] = {0, 10, 127, 0, 0, 1, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0,
                                                0, 0, 0, 0, 0, 0};
             // values is indexed by field - 1 without a bounds check, so it must keep exactly one
             // entry per field, 24, in field order.
             return values[field - 1];
         },
         false, true},
        {kNetworkTable, QStringLiteral("Сетевые интерфейсы"), 1,
         {Num("Резерв 1", 1, 0, 255), Num("Резерв 2", 1, 0, 255), Num("Сеть включена", 1, 0, 1),
          Num("TCP порт", 2, 0, 65535), Num("Резерв 5", 1, 0, 255), Num("Интерфейс WiFi", 1, 0, 1),
          Str("Точка доступа WiFi", 32), Str("Пароль WiFi", 64), Num("Интерфейс RNDIS", 1, 0, 1)},
         [](int, int field) -> QVariant {
             // Field 3 starts on, the TCP port starts at 7778, fields 7 and 8 start as empty text,
             // and the rest start at 0.
             switch (field) {
             case 3: return qlonglong(1);
             case 4: return qlonglong(7778);
             case 7: case 8: return QString();
             default: return qlonglong(0);
             }
         }},
        {kWiFiTable, QStringLiteral("Параметры WiFi"), 1,
         {Num("Режим адреса", 1, 0, 1), Str("IP адрес", 15), Str("Маска", 15), Str("Шлюз", 15), Str("DNS", 15)},
         [](int, int field) -> QVariant { return field == 1 ? QVariant(qlonglong(0)) : QVariant(QString()); }},
        // The print form's layout, and the service settings of the classic
        // model (written with the service password only): paper width (7: 1
        // narrow, 0 wide), fiscal storage timeout (10, s), paper sensor
        // sensitivity (11), the storage workaround (14), where the log goes (15).
        {kPrintFormTable, QStringLiteral("Форма печати"), 1, WithPrintFormFields(kPrintFormTable, {}),
         [](int, int field) -> QVariant { return PrintFormFactory(kPrintFormTable, field); }},
        {kServiceTable, QStringLiteral("Сервисные настройки"), 1,
         [] {
             // Fields 1 to kServiceFfdVersionField start as reserved bytes. The named ones are
             // then set by index (field - 1), so kServiceFfdVersionField must be at least 15.
             QVector<TEmuFieldDef> fields;
             for (int f = 1; f <= kServiceFfdVersionField; ++f)
                 fields.append(TEmuFieldDef{QStringLiteral("Резерв %1").arg(f), false, 1, 0, 255});
             fields[6] = Num("Узкая чековая лента", 1, 0, 1);
             fields[9] = Num("Таймаут ФН, с", 1, 0, 255);
             fields[10] = Num("Чувствительность датчика чековой ленты", 1, 0, 255);
             fields[13] = Num("Обход ошибки ФН", 1, 0, 1);
             fields[14] = Num("Вывод журнала", 1, 0, 3);
             fields[kServiceFfdVersionField - 1] = Num("Версия ФФД", 1, 0, 4);
             return fields;
         }(),
         [](int, int field) -> QVariant { return qlonglong(field == 10 ? 30 : field == 11 ? 130 : 0); },
         false, false, true},
        // The text of the documents: the cliche (rows 1..4) heads every
        // document, the advertising text (rows 5..7) ends it.
        {kDocumentTextTable, QStringLiteral("Текст в чеке"), kClicheRows + kTrailerRows, {Str("Строка", 48)},
         [](int row, int) -> QVariant {
             // Row 1 of the cliche and the first trailer row (kClicheRows + 1) have factory texts;
             // every other row starts empty.
             if (row == 1)
                 return QStringLiteral("ДОБРО ПОЖАЛОВАТЬ!");
             if (row == kClicheRows + 1)
                 return QStringLiteral("СПАСИБО ЗА ПОКУПКУ!");
             return QString();
         }},
    };
    return tables;
}

// classicOnly takes precedence over the other flags. A cash-core model drops the tables marked
// notOnCashCore, and any other model drops those marked cashCoreOnly.
bool OnModel(const TEmuTableDef &table, const TEmuModelDef &model)
{
    if (table.classicOnly)
        return model.kind == TEmuModel::Classic;
    return model.CashCore() ? !table.notOnCashCore : !table.cashCoreOnly;
}

} // namespace

// The factory password of a cashiers row equals its number: row 30 gets 30.
int FactoryPassword(int row) { return row; }

// Only the storage, operator and automat tables move on some models; every other table keeps its
// logical number.
int PhysicalTable(const TEmuModelDef &model, int logical)
{
    if (logical == kFsTable) return model.fsTable;
    if (logical == kOfdTable) return model.ofdTable;
    if (logical == kAutomatTable) return model.exchangeTable;
    return logical;
}

// Returns the first table on the model whose physical number matches, or nullptr when none does.
const TEmuTableDef *TableDef(const TEmuModelDef &model, int physical)
{
    for (const TEmuTableDef &t : Tables())
        if (OnModel(t, model) && PhysicalTable(model, t.logical) == physical)
            return &t;
    return nullptr;
}

// Physical numbers of the model's tables, sorted ascending.
QList<int> TableNumbers(const TEmuModelDef &model)
{
    QList<int> numbers;
    for (const TEmuTableDef &t : Tables())
        if (OnModel(t, model))
            numbers.append(PhysicalTable(model, t.logical));
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// Each table becomes rows × fields cells. The factory function is called with 1-based row and
// field numbers, and the result is keyed by physical number.
QMap<int, QVector<QVector<QVariant>>> FactoryTables(const TEmuModelDef &model)
{
    QMap<int, QVector<QVector<QVariant>>> tables;
    for (const TEmuTableDef &t : Tables()) {
        if (!OnModel(t, model))
            continue;
        QVector<QVector<QVariant>> rows(t.rows);
        for (int r = 0; r < t.rows; ++r)
            for (int f = 0; f < t.fields.size(); ++f)
                rows[r].append(t.factory(r + 1, f + 1));
        tables.insert(PhysicalTable(model, t.logical), rows);
    }
    return tables;
}

// Returns ResOk and sets stored, or ResBadParameter and leaves stored unchanged. A string is
// stored as given once its device text fits the size.
int ConvertFieldValue(const TEmuFieldDef &field, const QString &text, QVariant &stored)
{
    if (field.isString) {
        if (ToDeviceText(text).size() > field.size)
            return ResBadParameter;
        stored = text;
        return ResOk;
    }
    bool ok = false;
    // Surrounding spaces are trimmed first. Text that is not an integer fails the ok check below.
    qlonglong value = text.trimmed().toLongLong(&ok);
    // An unsigned 32-bit field takes the bits of a negative Integer value.
    if (ok && value < 0 && value >= -0x80000000LL && field.size == 4 && field.max == kMax32)
        value += 0x100000000LL;
    if (!ok || value < field.min || value > field.max)
        return ResBadParameter;
    stored = value;
    return ResOk;
}

namespace {

// The FFD version of the classic model's service table is the one value
// kept in the regional settings.
void SharedCell(const TEmuState &state, int &table, int &field)
{
    // table and field are changed in place, so the caller's read or write goes to the regional
    // cell. On the classic model the service table's own cell for this field is never reached
    // through CellOf or SetCellOf.
    if (table == kServiceTable && field == kServiceFfdVersionField
        && ModelDef(state.model).kind == TEmuModel::Classic) {
        table = kRegionalTable;
        field = kFfdVersionField;
    }
}

} // namespace

QVariant CellOf(const TEmuState &state, int table, int row, int field)
{
    SharedCell(state, table, field);
    const auto it = state.tables.constFind(table);
    // A missing table, or a row outside 1..row count, gives an invalid QVariant instead of
    // failing.
    if (it == state.tables.constEnd() || row < 1 || row > it->size())
        return QVariant();
    const QVector<QVariant> &cells = it->at(row - 1);
    // A field outside 1..field count also gives an invalid QVariant.
    return field >= 1 && field <= cells.size() ? cells.at(field - 1) : QVariant();
}

bool SetCellOf(TEmuState &state, int table, int row, int field, const QVariant &value)
{
    // Returns false and changes nothing when the table, row or field does not exist. The value is
    // stored as given, with no check of its type or range.
    SharedCell(state, table, field);
    auto it = state.tables.find(table);
    if (it == state.tables.end() || row < 1 || row > it->size())
        return false;
    QVector<QVariant> &cells = (*it)[row - 1];
    if (field < 1 || field > cells.size())
        return false;
    cells[field - 1] = value;
    return true;
}

QVariant LogicalCell(const TEmuState &state, int logical, int row, int field)
{
    // Maps the logical table through the numbering of the state's own model before reading.
    return CellOf(state, PhysicalTable(ModelDef(state.model), logical), row, field);
}

void SetLogicalCell(TEmuState &state, int logical, int row, int field, const QVariant &value)
{
    // Whether the write succeeded is not returned: writing to a missing table or cell does
    // nothing.
    SetCellOf(state, PhysicalTable(ModelDef(state.model), logical), row, field, value);
}

} // namespace emu
