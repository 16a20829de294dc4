// Service set-up of the device: the factory serial number, entered once, and
// the device clock. The clock keeps an offset to the driver's clock; a new
// date takes effect when it is confirmed.

#include "DriverClock.h"
#include "EmuDispatch.h"
#include "EmuResultCodes.h"
#include "EmuSchema.h"

#include <QRegularExpression>

using namespace emu;

namespace {

bool SerialUnset(const QString &serial)
{
    static const QRegularExpression zeros(QStringLiteral("^0*$"));
    return zeros.match(serial.trimmed()).hasMatch();
}

int SetSerialNumber(TEmuCall &call)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,20}$"));
    const QString serial = call.Str(Prop::SerialNumber).trimmed();
    if (!digits.match(serial).hasMatch() || SerialUnset(serial))
        return ResBadParameter;
    if (!SerialUnset(LogicalCell(call.State(), kFsTable, 1, kFsSerialField).toString()))
        return ResWrongMode;
    call.Device().SetSerialNumber(serial);
    return ResOk;
}

QDateTime FromTDateTime(const TDateTime &value)
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(qint64(value.days * 86400000.0 + 0.5));
}

// Moves the device clock to time (device time zone as the driver's).
void SetDeviceClock(TEmuCall &call, const QDateTime &time)
{
    call.State().clockOffsetMs = DriverNow().msecsTo(time);
}

int CheckShiftClosed(TEmuCall &call)
{
    return EmuCurrentMode(call) == ModeShiftClosed ? ResOk : ResWrongMode;
}

QDate DateOf(TEmuCall &call) { return FromTDateTime(call.Get(Prop::Date).value<TDateTime>()).date(); }

// The new date waits for its confirmation; the clock does not move yet.
int SetDate(TEmuCall &call)
{
    if (const int code = CheckShiftClosed(call))
        return code;
    const QDate date = DateOf(call);
    if (!date.isValid())
        return ResBadParameter;
    call.State().service.pendingDate = date;
    return ResOk;
}

// Only the date set before is confirmed; then the clock moves to it.
int ConfirmDate(TEmuCall &call)
{
    if (const int code = CheckShiftClosed(call))
        return code;
    const QDate date = DateOf(call);
    QDate &pending = call.State().service.pendingDate;
    if (!pending.isValid() || date != pending)
        return ResBadParameter;
    pending = QDate();
    SetDeviceClock(call, QDateTime(date, call.DeviceNow().time()));
    return ResOk;
}

int SetTime(TEmuCall &call)
{
    if (const int code = CheckShiftClosed(call))
        return code;
    const QTime time = FromTDateTime(call.Get(Prop::Time).value<TDateTime>()).time();
    SetDeviceClock(call, QDateTime(call.DeviceNow().date(), time));
    return ResOk;
}

const TEmuMethodDef kMethods[] = {
    {Method::SetTime, 0x2B, TEmuAccess::SysAdmin, SetTime},
    {Method::SetDate, 0x2C, TEmuAccess::SysAdmin, SetDate},
    {Method::ConfirmDate, 0x2D, TEmuAccess::SysAdmin, ConfirmDate},
    {Method::SetSerialNumber, 0x2F, TEmuAccess::None, SetSerialNumber},
};

} // namespace

std::span<const TEmuMethodDef> EmuServiceSetupMethods() { return kMethods; }
