/*
 * Keeps one control instance for the wizard and wraps its calls. Every routine reaches the device
 * through Driver() and turns a nonzero result into an exception via DriverCheck. Table access
 * first maps the table number through model parameters. Tags and report commands go through
 * CallWhileBusy, which calls again while the device answers busy.
 */
#include "untWizardDriver.h"

#include "DriverClock.h"
#include "Errors.h"

#include <memory>

namespace Pelvane {

namespace {

// Owned here; FreeDriver, or the end of the program, destroys it.
std::unique_ptr<TZentor> driverInstance;

int ReadModelParamInt(int number)
{
    TZentor &driver = Driver();
    driver.setModelParamNumber(number);
    // A nonzero result raises before the value is read.
    DriverCheck(driver.ReadModelParamValue());
    return driver.ModelParamValue().toInt();
}

void SetTableAddress(int table, int row, int field)
{
    // The table is mapped before the address is set, because the lookup itself talks to the
    // device. Table 18, for instance, becomes whatever model parameter 72 holds.
    const int deviceTable = DeviceTableNumber(table);
    TZentor &driver = Driver();
    driver.setTableNumber(deviceTable);
    driver.setRowNumber(row);
    driver.setFieldNumber(field);
}

// Reads a cell; false when the device has no such cell and missingIsEmpty.
bool ReadCell(int table, int row, int field, bool missingIsEmpty)
{
    SetTableAddress(table, row, field);
    const int code = Driver().ReadTable();
    // Only code 93 is tolerated, and only when asked; other failures still raise.
    if (missingIsEmpty && code == ResultNoSuchCell)
        return false;
    DriverCheck(code);
    return true;
}

void SendTag(int tag, int tagType, const std::function<void(TZentor &)> &setValue)
{
    TZentor &driver = Driver();
    driver.setTagNumber(tag);
    // The value is set between the number and the type, and FNSendTag then sends all three.
    setValue(driver);
    driver.setTagType(tagType);
    CallWhileBusy(Method::FNSendTag);
}

} // namespace

TZentor *DriverOrNull()
{
    return driverInstance.get();
}

TZentor &Driver()
{
    if (!driverInstance)
        throw Exception(QStringLiteral("Драйвер ФР не создан"));
    return *driverInstance;
}

void CreateDriver()
{
    if (!driverInstance)
        driverInstance = std::make_unique<TZentor>();
    // The suspension is applied on every call, also to an instance that already existed.
    driverInstance->setOFDExchangeSuspended(true);
}

void FreeDriver()
{
    driverInstance.reset();
}

void RunAndDisconnect(const std::function<void()> &action)
{
    TZentor &driver = Driver();
    try {
        // The driver disconnects on success and on failure alike; a failure is rethrown after the
        // disconnect.
        action();
    } catch (...) {
        driver.Disconnect();
        throw;
    }
    driver.Disconnect();
}

void DriverCheck(int resultCode)
{
    if (resultCode == 0)
        return;
    throw Exception(QStringLiteral("Ошибка %1, %2").arg(resultCode).arg(Driver().ResultCodeDescription()));
}

int DeviceTableNumber(int table)
{
    switch (table) {
    // Each call for 18, 19 or 24 reads a model parameter from the device. Every other number
    // passes through unchanged: 17 stays 17.
    case 18: return ReadModelParamInt(72);
    case 19: return ReadModelParamInt(73);
    case 24: return ReadModelParamInt(75);
    default: return table;
    }
}

QString ReadTableStr(int table, int row, int field)
{
    ReadCell(table, row, field, false);
    return Driver().ValueOfFieldString();
}

int ReadTableInt(int table, int row, int field)
{
    ReadCell(table, row, field, false);
    return Driver().ValueOfFieldInteger();
}

QString ReadTableStrDef(int table, int row, int field)
{
    return ReadCell(table, row, field, true) ? Driver().ValueOfFieldString() : QString();
}

int ReadTableIntDef(int table, int row, int field)
{
    return ReadCell(table, row, field, true) ? Driver().ValueOfFieldInteger() : 0;
}

void WriteTableStr(int table, int row, int field, const QString &value)
{
    SetTableAddress(table, row, field);
    TZentor &driver = Driver();
    driver.setValueOfFieldString(value);
    DriverCheck(driver.WriteTable());
}

void WriteTableInt(int table, int row, int field, int value)
{
    SetTableAddress(table, row, field);
    TZentor &driver = Driver();
    DriverCheck(driver.GetFieldStruct());
    // A nonzero field type takes text, so writing 5 sends "5".
    if (driver.FieldType())
        driver.setValueOfFieldString(QString::number(value));
    else
        driver.setValueOfFieldInteger(value);
    DriverCheck(driver.WriteTable());
}

void WriteTableIntRow1(int table, int field, int value)
{
    // Skips GetFieldStruct, so the value always goes as an integer, whatever the field's type.
    SetTableAddress(table, 1, field);
    TZentor &driver = Driver();
    driver.setValueOfFieldInteger(value);
    DriverCheck(driver.WriteTable());
}

bool ReadModelFlag28()
{
    TZentor &driver = Driver();
    driver.setModelParamNumber(28);
    driver.ReadModelParamValue();  // a failure leaves the flag to what the control holds
    return driver.ModelParamValue().toBool();
}

bool DeviceModelFlag28()
{
    DriverCheck(Driver().GetDeviceMetrics());
    return ReadModelFlag28();
}

bool IsModel19()
{
    TZentor &driver = Driver();
    DriverCheck(driver.GetDeviceMetrics());
    return driver.UModel() == 19;
}

int ReadFFDSetting()
{
    // A device with model flag 28 keeps the version in table 10 field 4; others keep it in table
    // 17 field 17.
    if (DeviceModelFlag28())
        return ReadTableInt(10, 1, 4);
    return ReadTableInt(17, 1, 17);
}

void WriteFFDSetting(int code)
{
    if (DeviceModelFlag28()) {
        // Code 1 is written as 0 here, while 2 and 4 go unchanged.
        WriteTableInt(10, 1, 29, code == 1 ? 0 : code);
        return;
    }
    WriteTableInt(17, 1, 17, code);
    // Any nonzero code also sets field 3 of table 17 to 2.
    if (code > 0)
        WriteTableInt(17, 1, 3, 2);
}

void SendTagStr(int tag, const QString &value)
{
    SendTag(tag, 7, [&](TZentor &driver) { driver.setTagValueStr(value); });
}

void SendTagByte(int tag, quint8 value)
{
    SendTag(tag, 0, [&](TZentor &driver) { driver.setTagValueInt(value); });
}

void CallWhileBusy(Method method)
{
    TZentor &driver = Driver();
    const int timeout = driver.Timeout();
    int waited = 0;
    for (;;) {
        const int code = driver.Backend()->Call(method);
        const bool busy = code == ResultDeviceBusy || code == ResultNotReady;
        // With Timeout 10000 and a 50 ms pause, up to 201 calls are made; Timeout 0 allows one.
        // The last busy code then raises through DriverCheck.
        if (!busy || waited >= timeout) {
            DriverCheck(code);
            return;
        }
        DriverSleep(BusyRetryPause);
        waited += BusyRetryPause;
    }
}

} // namespace Pelvane
