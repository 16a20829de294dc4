#pragma once
// The device's attachments and special modes, and the driver's user
// context: the receipt presenter with its shutter (OutputReceipt, OpenScreen,
// CloseScreen, the presenter flags of the status), the IBM printer mode
// (GetShortIBMStatus, GetIBMStatus), and UserContext with Configure, whose
// log suffix names the driver's call log.

#include "Zentor.h"

#include <QString>
#include <QVariant>

class TEmuCall;
class TEmuDevice;
class TEmuWorld;
struct TEmuDialogData;
struct TEmuMethodDef;

namespace emu {

// A cut receipt waits at the entry of the presenter (none fitted: nothing).
void PresenterTakesCut(TEmuCall &call);
// The customer takes the receipt waiting at the exit; false when there is
// none or it is held (a test hook).
bool TakePresentedReceipt(TEmuDevice &device);
// Model parameters 15..18 (the presenter's sensors, the presenter, its
// commands) follow the device's presenter setting.
bool PeripheralModelParam(TEmuCall &call, int number, QVariant &value);
// The presenter flags the status reports.
bool PresenterIn(TEmuCall &call);
bool PresenterOut(TEmuCall &call);
// Whether the device refused the command the call ran (IBM status).
void NoteCommandResult(TEmuCall &call, const TEmuMethodDef *def, int code);
// The settings dialog's peripheral settings, applied to the device.
void ApplyPeripherals(TEmuDevice &device, const TEmuDialogData &data);

// A log suffix the driver takes: no "/", "\", ".." or NUL, at most 64
// characters (empty: none).
bool LogSuffixValid(const QString &suffix);
// The driver's call log file: "ZentorCalls<suffix>.log" in the per-user data
// folder.
QString CallLogFile(const QString &suffix);
// Writes a line for a call when the settings turned the log on.
void LogDriverCall(TEmuWorld &world, Method method, int code);
// The settings changed in this process: the log reads them again.
void DriverLogSettingsChanged();

} // namespace emu
