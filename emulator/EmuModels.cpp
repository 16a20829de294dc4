/*
 * Builds the definitions of the three emulated models and hands them out by kind. Build sets a
 * model's identity, print width, fonts, table numbers and firmware data by kind. It then copies
 * the fixed parameter rows, taking the classic or cash-core column, and overwrites or inserts the
 * parameters derived from that data, so params stays in ascending number order. ModelDef keeps
 * each built model in a function-local static: it is built on first request, and the returned
 * reference stays valid for the rest of the program. Font and Param look up the built data by font
 * number and by parameter number.
 */
#include "EmuModels.h"

#include "EmuSchema.h"

#include <algorithm>

namespace {

// Parameters whose values are fixed per model: number, description, value on
// the classic model, value on the cash-core model.
struct ParamRow {
    int number;
    const char *description;
    // A QVariant, so a row can hold a bool, an int or a string; the chosen column is copied into
    // TEmuModelParam::value as it is.
    QVariant classic;
    QVariant cashCore;
};

const QList<ParamRow> &FixedParams()
{
    // Keep these rows in ascending number order. Build's set lambda inserts each derived parameter
    // before the first larger number, which keeps params ordered only if this list already is.
    static const QList<ParamRow> rows = {
        {1, "Датчик контрольной ленты", false, false},
        {2, "Оптический датчик контрольной ленты", false, false},
        {3, "Рычаг термоголовки контрольной ленты", false, false},
        {4, "Датчик чековой ленты", true, true},
        {5, "Оптический датчик чековой ленты", true, true},
        {6, "Рычаг термоголовки чековой ленты", true, false},
        {7, "Верхний датчик подкладного документа", false, false},
        {8, "Нижний датчик подкладного документа", false, false},
        {9, "Датчик крышки корпуса", true, false},
        {10, "Датчик переполнения ЭКЛЗ", false, false},
        {11, "Расчет налогов", true, true},
        {12, "Поле расчета налогов", 1, 1},
        {13, "Денежный ящик как презентер", false, false},
        {14, "Датчик денежного ящика", true, false},
        {15, "Датчик бумаги на входе презентера", false, false},
        {16, "Датчик бумаги на выходе презентера", false, false},
        {17, "Презентер", false, false},
        {18, "Команды презентера", false, false},
        {19, "Купюроприемник", false, false},
        {20, "Подкладной документ", false, false},
        {21, "Нефискальный документ", true, true},
        {22, "Контрольная лента", false, false},
        {23, "Клавиатура налогового инспектора", false, false},
        {26, "Обмен байтов в строке графики", false, false},
        {27, "Первая линия графики", 1, 1},
        {28, "Кассовое ядро", false, true},
        {29, "Количество цифр ИНН", 12, 12},
        {30, "Количество цифр РНМ", 16, 16},
        {31, "Вариант исполнения", 1, 1},
        {33, "Наименование модели", QString(), QString()},
        {34, "Электронный журнал", false, false},
        {35, "Отрезчик", true, false},
        {36, "Пароль налогового инспектора по умолчанию", 0, 0},
        {38, "Количество цифр длинного РНМ", 16, 16},
        {39, "Количество цифр длинного заводского номера", 16, 16},
        {40, "Блокировка по паролю налогового инспектора", false, false},
        {41, "Ведущие нули в ИНН", true, true},
        {42, "Ведущие нули в РНМ", true, true},
        {44, "Альтернативный протокол", false, false},
        {45, "Перенос нефискальных строк", true, true},
        {46, "Перенос нефискальных строк со шрифтом", true, true},
        {47, "Перенос фискальных строк", true, true},
        {48, "Перенос фискальных строк со шрифтом", true, true},
        {49, "Старший кассир", false, false},
        {50, "Результат последней печати", true, true},
        {51, "Загрузка блочной графики", true, false},
        {52, "Описания ошибок", true, true},
        {53, "Максимальная длина команды", 256, 128},
        {54, "Флаги печати графики", true, false},
        {57, "СКНО", false, false},
        {71, "Фискальный накопитель", true, true},
    };
    return rows;
}

TEmuModelDef Build(TEmuModel kind)
{
    TEmuModelDef m;
    m.kind = kind;
    // The fiscal memory model is a classic register without fiscal storage.
    const bool classic = kind != TEmuModel::CashCore;
    // Only this branch fills the fm* firmware fields and clears hasFiscalStorage; the other two
    // models keep the default true and leave the fm* fields empty.
    if (kind == TEmuModel::FiscalMemory) {
        m.id = 6;
        m.name = QStringLiteral("ЭМУЛЯТОР-ФП");
        m.printWidth = 432;
        m.fonts = {{12, 24, 36}, {24, 45, 18}, {12, 24, 36}, {8, 16, 54}};
        // Classic and fiscal memory keep tables 18, 19 and 20 at those numbers, while the cash
        // core has them at 13, 14 and 15.
        m.fsTable = 18;
        m.ofdTable = 19;
        m.exchangeTable = 20;
        m.softVersion = QStringLiteral("A.4");
        m.softBuild = 18311;
        m.softDate = QDate(2016, 5, 20);
        m.hasFiscalStorage = false;
        m.fmSoftVersion = QStringLiteral("1.2");
        m.fmBuild = 521;
        m.fmSoftDate = QDate(2015, 11, 2);
    } else if (kind == TEmuModel::Classic) {
        m.id = 16;
        m.name = QStringLiteral("ЭМУЛЯТОР-Ф");
        m.printWidth = 576;
        m.fonts = {{12, 24, 48}, {24, 45, 24}, {12, 24, 48}, {8, 16, 72},
                   {0, 24, 40}, {16, 32, 36}, {12, 45, 48}};
        m.fsTable = 18;
        m.ofdTable = 19;
        m.exchangeTable = 20;
        m.softVersion = QStringLiteral("C.1");
        m.softBuild = 25104;
        m.softDate = QDate(2024, 3, 14);
    } else {
        m.id = 60;
        m.name = QStringLiteral("ЭМУЛЯТОР-К");
        m.printWidth = 384;
        m.fonts = {{12, 24, 32}, {24, 45, 16}, {0, 24, 32}, {8, 16, 48}};
        m.fsTable = 13;
        m.ofdTable = 14;
        m.exchangeTable = 15;
        m.softVersion = QStringLiteral("K.2");
        m.softBuild = 3107;
        m.softDate = QDate(2024, 9, 2);
    }
    // Every fixed row is copied in order, so the derived parameters below either replace a copied
    // value or land between copied numbers.
    for (const ParamRow &row : FixedParams())
        m.params.append({row.number, QString::fromUtf8(row.description),
                         classic ? row.classic : row.cashCore});
    // Parameters that follow from the model's own data.
    auto set = [&m](int number, const char *description, const QVariant &value) {
        // The first parameter whose number is at least the one asked for. If the numbers match,
        // only the value is replaced: the empty name of 33 and the rows 40 and 71 are replaced
        // this way. Otherwise the new parameter is inserted there: 24 goes before 26, since the
        // list holds 23 and then 26.
        auto it = std::find_if(m.params.begin(), m.params.end(),
                               [number](const TEmuModelParam &p) { return p.number >= number; });
        if (it != m.params.end() && it->number == number)
            it->value = value;
        else
            m.params.insert(it, {number, QString::fromUtf8(description), value});
    };
    set(24, "Ширина шрифта 1", m.fonts.value(0).lineChars);
    set(25, "Ширина шрифта 2", m.fonts.value(1).lineChars);
    set(32, "Идентификатор модели", m.id);
    set(33, "Наименование модели", m.name);
    set(37, "Пароль системного администратора по умолчанию", emu::FactoryPassword(emu::kSysAdminRow));
    // In bytes of a raster line, as the driver's line width is read.
    set(55, "Максимальная ширина строки", m.printWidth / 8);
    set(72, "Номер таблицы фискального накопителя", m.fsTable);
    set(73, "Номер таблицы параметров ОФД", m.ofdTable);
    set(75, "Номер таблицы статуса обмена с ОФД", m.exchangeTable);
    set(71, "Фискальный накопитель", m.hasFiscalStorage);
    // Only the fiscal memory model locks on a wrong tax inspector password.
    set(40, "Блокировка по паролю налогового инспектора", kind == TEmuModel::FiscalMemory);
    // Traced for the classic model: parameter 24 is font 1's 48 characters and parameter 55 is 576
    // / 8 = 72. A missing font would give 0, because fonts.value returns a default TEmuFont.
    return m;
}

} // namespace

const TEmuFont *TEmuModelDef::Font(int number) const
{
    // Font numbers start at 1, so Font(1) is fonts[0]. Zero, negative numbers and numbers above
    // the count give nullptr: the classic model has 7 fonts, the other two have 4.
    return number >= 1 && number <= fonts.size() ? &fonts[number - 1] : nullptr;
}

const TEmuModelParam *TEmuModelDef::Param(int number) const
{
    // A linear search that returns the first parameter with that number. A number no model
    // defines, such as 43 or 56, gives nullptr, which ReadModelParamValue reports as a bad
    // parameter.
    for (const TEmuModelParam &p : params)
        if (p.number == number)
            return &p;
    return nullptr;
}

const TEmuModelDef &ModelDef(TEmuModel model)
{
    // Each static is initialised once, on the first call, and C++ makes that initialisation
    // thread-safe.
    static const TEmuModelDef classic = Build(TEmuModel::Classic);
    static const TEmuModelDef cashCore = Build(TEmuModel::CashCore);
    static const TEmuModelDef fiscalMemory = Build(TEmuModel::FiscalMemory);
    switch (model) {
    case TEmuModel::CashCore: return cashCore;
    case TEmuModel::FiscalMemory: return fiscalMemory;
    // Classic breaks out of the switch to the return below, as does any value not listed in it.
    case TEmuModel::Classic: break;
    }
    return classic;
}
