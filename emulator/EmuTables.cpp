// Device tables: structure, reading and writing cells.

#include "EmuBytes.h"
#include "EmuDispatch.h"
#include "EmuResultCodes.h"
#include "EmuSchema.h"
#include "EmuServiceRaw.h"

namespace {

// Builds the cell address as one table-number byte, then optionally a 2-byte little-endian row and
// one field byte. For example, table 2, row 3, field 5 gives bytes 02 03 00 05.
QByteArray Address(TEmuCall &call, bool withRowAndField)
{
    QByteArray data(1, char(call.Int(Prop::TableNumber) & 0xFF));
    if (withRowAndField)
        data += emu::LittleEndian(quint64(call.Int(Prop::RowNumber)), 2)
                + QByteArray(1, char(call.Int(Prop::FieldNumber) & 0xFF));
    return data;
}

QByteArray CellRequest(TEmuCall &call) { return Address(call, true); }
QByteArray TableRequest(TEmuCall &call) { return Address(call, false); }
QByteArray FieldRequest(TEmuCall &call)
{
    // Table byte then field byte, with no row, because a field's structure does not depend on the
    // row.
    return Address(call, false) + QByteArray(1, char(call.Int(Prop::FieldNumber) & 0xFF));
}

// The cell's bytes as the device stores them.
QByteArray CellBytes(const TEmuFieldDef &field, const QVariant &value)
{
    // Text is converted to device text, then padded with zero bytes or cut to field.size. For
    // example, "AB" in a 4-byte field becomes 'A','B',0,0. Numbers are written little-endian in
    // field.size bytes.
    if (field.isString)
        return emu::ToDeviceText(value.toString()).leftJustified(field.size, '\0', true);
    return emu::LittleEndian(quint64(value.toLongLong()), field.size);
}

const TEmuTableDef *Table(TEmuCall &call)
{
    return emu::TableDef(call.Model(), call.Int(Prop::TableNumber));
}

// The addressed field, or null when the table, row or field does not exist.
const TEmuFieldDef *Field(TEmuCall &call, bool checkRow)
{
    const TEmuTableDef *table = Table(call);
    if (!table)
        return nullptr;
    const int row = call.Int(Prop::RowNumber), field = call.Int(Prop::FieldNumber);
    // The row is checked only when checkRow is set, since a field's structure is the same in every
    // row. Fields are 1-based, so field 3 maps to fields[2].
    if ((checkRow && (row < 1 || row > table->rows)) || field < 1 || field > table->fields.size())
        return nullptr;
    return &table->fields[field - 1];
}

int GetTableStruct(TEmuCall &call)
{
    const TEmuTableDef *table = Table(call);
    if (!table)
        return emu::ResNoSuchTable;
    call.Set(Prop::TableName, table->name);
    call.Set(Prop::RowNumber, table->rows);
    call.Set(Prop::FieldNumber, int(table->fields.size()));
    // The answer is a 40-byte zero-padded name, a 2-byte little-endian row count and a one-byte
    // field count.
    call.Answer(emu::ToDeviceText(table->name).leftJustified(40, '\0', true)
                + emu::LittleEndian(quint64(table->rows), 2)
                + QByteArray(1, char(table->fields.size())));
    return emu::ResOk;
}

// The driver learns a field's structure before it reads or writes the
// field, and leaves it in the structure properties.
void SetFieldStruct(TEmuCall &call, const TEmuFieldDef *field)
{
    call.Set(Prop::FieldName, field->name);
    call.Set(Prop::FieldType, field->isString);
    call.Set(Prop::FieldSize, field->size);
    // Limits are unsigned 32-bit on the device; the properties carry their bits.
    call.Set(Prop::MINValueOfField, int(quint32(field->min)));
    call.Set(Prop::MAXValueOfField, int(quint32(field->max)));
}

// The cell's value in the value properties.
void SetFieldValue(TEmuCall &call, const TEmuFieldDef *field, const QVariant &value)
{
    if (field->isString) {
        // Text fields zero the integer property so that it never keeps a number from an earlier
        // cell.
        call.Set(Prop::ValueOfFieldInteger, 0);
        call.Set(Prop::ValueOfFieldString, value.toString());
    } else {
        // The integer property holds the low 32 bits, while the string holds the full decimal
        // value.
        call.Set(Prop::ValueOfFieldInteger, int(quint32(value.toLongLong())));
        call.Set(Prop::ValueOfFieldString, QString::number(value.toLongLong()));
    }
}

int GetFieldStruct(TEmuCall &call)
{
    const TEmuFieldDef *field = Field(call, false);
    if (!field)
        return emu::ResNoSuchTable;
    SetFieldStruct(call, field);
    // The answer is a 40-byte name, a type byte (1 for text), a size byte and, for numbers only,
    // min and max, each field.size bytes little-endian.
    QByteArray answer = emu::ToDeviceText(field->name).leftJustified(40, '\0', true);
    answer += QByteArray(1, char(field->isString ? 1 : 0)) + QByteArray(1, char(field->size));
    if (!field->isString)
        answer += emu::LittleEndian(quint64(field->min), field->size)
                  + emu::LittleEndian(quint64(field->max), field->size);
    call.Answer(answer);
    return emu::ResOk;
}

int ReadTable(TEmuCall &call)
{
    const TEmuFieldDef *field = Field(call, true);
    if (!field)
        return emu::ResNoSuchTable;
    const QVariant value = emu::CellOf(call.State(), call.Int(Prop::TableNumber), call.Int(Prop::RowNumber),
                                       call.Int(Prop::FieldNumber));
    SetFieldStruct(call, field);
    SetFieldValue(call, field, value);
    call.Answer(CellBytes(*field, value));
    return emu::ResOk;
}

QByteArray WriteRequest(TEmuCall &call)
{
    return CellRequest(call) + emu::ToDeviceText(call.Str(Prop::ValueOfFieldString));
}

// Both kinds of field take the value's text (ValueOfFieldString; setting
// ValueOfFieldInteger fills it too).
int WriteTable(TEmuCall &call)
{
    const TEmuFieldDef *field = Field(call, true);
    if (!field)
        return emu::ResNoSuchTable;
    // The access check comes before the value is converted, and any nonzero code from it is
    // returned unchanged.
    if (const int code = emu::ServiceTableAccess(call, call.Int(Prop::TableNumber)))
        return code;
    QVariant stored;
    // A refused conversion returns before SetCellOf, so the stored cell stays as it was.
    const int code = emu::ConvertFieldValue(*field, call.Str(Prop::ValueOfFieldString), stored);
    if (code != emu::ResOk)
        return code;
    emu::SetCellOf(call.State(), call.Int(Prop::TableNumber), call.Int(Prop::RowNumber),
                   call.Int(Prop::FieldNumber), stored);
    // The properties are refreshed with the converted value, so the caller sees what the device
    // kept rather than the text it sent.
    SetFieldStruct(call, field);
    SetFieldValue(call, field, stored);
    return emu::ResOk;
}

// Each entry gives the method, command code, access level, handler and request builder; writing
// needs a higher access level than reading.
const TEmuMethodDef kMethods[] = {
    {Method::ReadTable, 0x40, TEmuAccess::Operator, ReadTable, CellRequest},
    {Method::WriteTable, 0x41, TEmuAccess::SysAdminOrService, WriteTable, WriteRequest},
    {Method::GetTableStruct, 0x42, TEmuAccess::Operator, GetTableStruct, TableRequest},
    {Method::GetFieldStruct, 0x43, TEmuAccess::Operator, GetFieldStruct, FieldRequest},
};

} // namespace

std::span<const TEmuMethodDef> EmuTableMethods() { return kMethods; }
