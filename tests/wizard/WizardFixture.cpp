/*
 * Provides a fake device backend for the wizard tests and the fixture that installs it. Each
 * method call returns the next scripted result for that method if one is left, or else the fixed
 * result set for it, or else the result of a small simulation of model parameters, field types and
 * table cells. After every call the result and its description are stored as properties. The
 * fixture's factory wraps the one shared device in a recording backend that writes to the shared
 * call log, and Summary condenses that log into short lines for comparison.
 */
#include "WizardFixture.h"

#include "untWizardDriver.h"

namespace {

QString CellKey(int table, int row, int field)
{
    // For example, table 18, row 1, field 7 gives "18.1.7"; ReadTable and WriteTable share this
    // key.
    return QStringLiteral("%1.%2.%3").arg(table).arg(row).arg(field);
}

} // namespace

TFakeDevice::TFakeDevice()
{
    UseClassicLayout();
}

void TFakeDevice::UseClassicLayout()
{
    // Maps model parameter numbers to values; a number that is not in the map makes
    // ReadModelParamValue return 1. StringFields lists the (table, field) pairs handled as
    // strings, whatever the row.
    ModelParams = {{72, 18}, {73, 19}, {75, 24}, {28, false}};
    StringFields.clear();
    for (int field = 7; field <= 15; ++field)
        StringFields.insert({18, field});
    StringFields.insert({24, 1});
    StringFields.insert({16, 1});
    StringFields.insert({19, 1});
    StringFields.insert({19, 5});
}

void TFakeDevice::UseFlag28Layout()
{
    UseClassicLayout();
    // Same layout, with only parameter 28 changed to true.
    ModelParams[28] = true;
}

QString TFakeDevice::Description(int code)
{
    // Code 0 gets the no-error text, and any other code gets a text that carries its number, such
    // as "описание 5" for 5.
    return code == 0 ? QStringLiteral("Ошибок нет") : QStringLiteral("описание %1").arg(code);
}

QVariant TFakeDevice::Get(Prop id)
{
    // A property that was never set reads as its default.
    return FValues.contains(id) ? FValues.value(id) : PropDefault(id);
}

void TFakeDevice::Set(Prop id, const QVariant &value)
{
    // Values are coerced to the property's declared type when they are set, so later reads see the
    // coerced value.
    FValues[id] = ZCoerce(PropertyInfo(id).type, value, PropName(id));
}

int TFakeDevice::Call(Method id)
{
    const int code = Run(id);
    // Stored after every call, including scripted ones, so the result and its description can be
    // read back as properties.
    FValues[Prop::ResultCode] = code;
    FValues[Prop::ResultCodeDescription] = Description(code);
    return code;
}

int TFakeDevice::Run(Method id)
{
    // Scripted results are used up one per call, in order, and take precedence over FAlways and
    // over the simulation.
    QList<int> &script = FScripts[id];
    if (!script.isEmpty())
        return script.takeFirst();
    if (FAlways.contains(id))
        return FAlways.value(id);

    const int table = Get(Prop::TableNumber).toInt();
    const int row = Get(Prop::RowNumber).toInt();
    const int field = Get(Prop::FieldNumber).toInt();
    const bool isString = StringFields.contains({table, field});
    switch (id) {
    case Method::ReadModelParamValue: {
        const int number = Get(Prop::ModelParamNumber).toInt();
        if (!ModelParams.contains(number))
            return 1;
        FValues[Prop::ModelParamValue] = ModelParams.value(number);
        return 0;
    }
    case Method::GetDeviceMetrics:
        FValues[Prop::UModel] = Model;
        return 0;
    case Method::GetFieldStruct:
        FValues[Prop::FieldType] = isString;
        return 0;
    case Method::ReadTable: {
        const QString key = CellKey(table, row, field);
        if (!Cells.contains(key))
            return Pelvane::ResultNoSuchCell;
        // The cell value goes to the string or the integer value property, according to
        // StringFields.
        FValues[isString ? Prop::ValueOfFieldString : Prop::ValueOfFieldInteger] = Cells.value(key);
        return 0;
    }
    case Method::WriteTable:
        Cells[CellKey(table, row, field)] =
            isString ? Get(Prop::ValueOfFieldString) : Get(Prop::ValueOfFieldInteger);
        return 0;
    default:
        return 0;
    }
}

TWizardFixture::TWizardFixture()
    : Device(std::make_shared<TFakeDevice>()), Log(std::make_shared<TCallLog>())
{
    FPrevious = SetZentorBackendFactory([device = Device, log = Log]() -> std::shared_ptr<IZentorBackend> {
        return std::make_shared<TRecordingBackend>(device, log);
    });
}

TWizardFixture::~TWizardFixture()
{
    // The driver is freed while this fixture's factory is still installed; only after that is the
    // previous factory restored.
    Pelvane::FreeDriver();
    SetZentorBackendFactory(FPrevious);
}

QStringList TWizardFixture::Summary() const
{
    static const QSet<QString> addressing = {
        QStringLiteral("TableNumber"),  QStringLiteral("RowNumber"),   QStringLiteral("FieldNumber"),
        QStringLiteral("ValueOfFieldInteger"), QStringLiteral("ValueOfFieldString"),
        QStringLiteral("ModelParamNumber"), QStringLiteral("TagNumber"), QStringLiteral("TagType"),
        QStringLiteral("TagValueInt"),  QStringLiteral("TagValueStr")};
    static const QSet<QString> quietQueries = {QStringLiteral("ReadModelParamValue"),
                                               QStringLiteral("GetDeviceMetrics"),
                                               QStringLiteral("GetFieldStruct")};
    // held persists across calls, so a call made with no new addressing reuses the previous table,
    // row, field or value.
    QHash<QString, QVariant> held;  // the last value of each addressing property
    QString lastValue;              // the value property set last
    QStringList lines;
    for (const TCallRecord &record : Log->Records()) {
        // Gets are left out. Sets of addressing properties are only held, and any other Set
        // appears formatted.
        if (record.kind == TCallRecord::Kind::Get)
            continue;
        if (record.kind == TCallRecord::Kind::Set) {
            if (addressing.contains(record.name)) {
                held[record.name] = record.value;
                if (record.name.startsWith(QLatin1String("ValueOfField")) || record.name.startsWith(QLatin1String("TagValue")))
                    lastValue = record.name;
            } else {
                lines << TCallLog::FormatRecord(record);
            }
            continue;
        }
        // Parts of the address that were never set read as 0.
        const QString cell = QStringLiteral("%1.%2.%3")
                                 .arg(held.value(QStringLiteral("TableNumber")).toInt())
                                 .arg(held.value(QStringLiteral("RowNumber")).toInt())
                                 .arg(held.value(QStringLiteral("FieldNumber")).toInt());
        const QString call = record.name + QStringLiteral(" -> ") + QString::number(record.result);
        // A failed call prints as "name -> code", except FNSendTag, whose line always carries its
        // result. For example, Sets of TableNumber 18, RowNumber 1, FieldNumber 7 and
        // ValueOfFieldString, followed by a WriteTable that returns 0, give "W 18.1.7=" followed
        // by the formatted string.
        if (record.result != 0 && record.name != QLatin1String("FNSendTag")) {
            lines << call;
        } else if (record.name == QLatin1String("WriteTable")) {
            lines << QStringLiteral("W %1=%2").arg(cell, TCallLog::FormatValue(held.value(lastValue)));
        } else if (record.name == QLatin1String("ReadTable")) {
            lines << QStringLiteral("R ") + cell;
        } else if (record.name == QLatin1String("FNSendTag")) {
            lines << QStringLiteral("tag %1=%2 type %3 -> %4")
                         .arg(held.value(QStringLiteral("TagNumber")).toInt())
                         .arg(TCallLog::FormatValue(held.value(lastValue)))
                         .arg(held.value(QStringLiteral("TagType")).toInt())
                         .arg(record.result);
        } else if (!quietQueries.contains(record.name)) {
            // Successful ReadModelParamValue, GetDeviceMetrics and GetFieldStruct calls leave no
            // line.
            lines << call;
        }
    }
    return lines;
}
