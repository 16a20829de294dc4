// Whole tables: initialisation to the factory values, export to and import
// from a text file.
//
// The file is CSV in UTF-8, one cell a line after a header line:
//   table,row,field,name,value
// numbers in decimal, the field name and string values quoted with doubled
// inner quotes. Import reads the table, row, field and value of each line
// (the name is for the reader); it checks every line before it changes a
// cell, so a file that does not parse changes nothing.

#include "EmuDispatch.h"
#include "EmuResultCodes.h"
#include "EmuSchema.h"
#include "EmuServiceRaw.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <optional>

namespace {

const QString kHeader = QStringLiteral("table,row,field,name,value");

QString Quoted(const QString &text)
{
    QString q = text;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// The comma-separated items of a line; nothing when a quote is not closed.
std::optional<QStringList> SplitCsv(const QString &line)
{
    QStringList items;
    QString item;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar ch = line[i];
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                    item += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                item += ch;
            }
        } else if (ch == QLatin1Char('"')) {
            quoted = true;
        } else if (ch == QLatin1Char(',')) {
            items << item;
            item.clear();
        } else {
            item += ch;
        }
    }
    if (quoted)
        return std::nullopt;
    items << item;
    return items;
}

// Every table except the fiscal storage's (its registration data stays)
// goes back to the factory values; only with the shift closed.
int InitTable(TEmuCall &call)
{
    TEmuState &s = call.State();
    if (s.mode != ModeShiftClosed)
        return emu::ResWrongMode;
    const int fsTable = emu::PhysicalTable(call.Model(), emu::kFsTable);
    auto factory = emu::FactoryTables(call.Model());
    factory[fsTable] = s.tables.value(fsTable);
    s.tables = factory;
    return emu::ResOk;
}

int ExportTables(TEmuCall &call)
{
    const TEmuState &s = call.State();
    QStringList lines{kHeader};
    for (int number : emu::TableNumbers(call.Model())) {
        const TEmuTableDef *table = emu::TableDef(call.Model(), number);
        for (int row = 1; row <= table->rows; ++row)
            for (int field = 1; field <= table->fields.size(); ++field) {
                const TEmuFieldDef &def = table->fields[field - 1];
                const QVariant value = emu::CellOf(s, number, row, field);
                lines << QStringLiteral("%1,%2,%3,%4,%5")
                             .arg(number)
                             .arg(row)
                             .arg(field)
                             .arg(Quoted(def.name),
                                  def.isString ? Quoted(value.toString()) : QString::number(value.toLongLong()));
            }
    }
    QSaveFile file(call.Str(Prop::FileName));
    if (!file.open(QIODevice::WriteOnly))
        return emu::ResFileError;
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return file.commit() ? emu::ResOk : emu::ResFileError;
}

int ImportTables(TEmuCall &call)
{
    QFile file(call.Str(Prop::FileName));
    if (!file.open(QIODevice::ReadOnly))
        return emu::ResFileError;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines.first().trimmed() != kHeader)
        return emu::ResBadParameter;
    struct Cell {
        int table, row, field;
        QVariant value;
    };
    QList<Cell> cells;
    for (int i = 1; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const std::optional<QStringList> items = SplitCsv(line);
        if (!items || items->size() != 5)
            return emu::ResBadParameter;
        bool ok[3];
        Cell cell{items->at(0).toInt(&ok[0]), items->at(1).toInt(&ok[1]), items->at(2).toInt(&ok[2]), {}};
        if (!ok[0] || !ok[1] || !ok[2])
            return emu::ResBadParameter;
        const TEmuTableDef *table = emu::TableDef(call.Model(), cell.table);
        if (!table || cell.row < 1 || cell.row > table->rows || cell.field < 1 || cell.field > table->fields.size())
            return emu::ResNoSuchTable;
        if (const int code = emu::ConvertFieldValue(table->fields[cell.field - 1], items->at(4), cell.value))
            return code;
        if (cell.value != emu::CellOf(call.State(), cell.table, cell.row, cell.field))
            if (const int code = emu::ServiceTableAccess(call, cell.table))
                return code;
        cells << cell;
    }
    for (const Cell &cell : cells)
        emu::SetCellOf(call.State(), cell.table, cell.row, cell.field, cell.value);
    return emu::ResOk;
}

const TEmuMethodDef kMethods[] = {
    {Method::InitTable, 0x4D, TEmuAccess::SysAdmin, InitTable},
    {Method::ExportTables, 0, TEmuAccess::Operator, ExportTables},
    {Method::ImportTables, 0, TEmuAccess::SysAdminOrService, ImportTables},
};

} // namespace

std::span<const TEmuMethodDef> EmuTableFileMethods() { return kMethods; }
