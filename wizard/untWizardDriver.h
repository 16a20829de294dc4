#pragma once
// Pelvane's own driver routines: the one control instance of the wizard, the
// result check, device table cells with model-dependent table numbers, single
// fiscal tags and the busy loop of the fiscal storage report commands.

#include "Zentor.h"

#include <QString>
#include <functional>

namespace Pelvane {

// The wizard's control instance; null until CreateDriver.
TZentor *DriverOrNull();
// The instance; raises when CreateDriver has not run.
TZentor &Driver();
// Creates the instance when there is none (raises what the control's creation
// raises) and suspends its exchange with the fiscal data operator.
void CreateDriver();
void FreeDriver();

// Runs a page action that talks to the device and disconnects the driver
// afterwards, also when the action fails (the failure then propagates).
void RunAndDisconnect(const std::function<void()> &action);

// 0 returns; any other code raises "Ошибка <code>, <ResultCodeDescription>".
void DriverCheck(int resultCode);

// Table numbers as if every device used one layout: 18, 19 and 24 name the
// tables given by model parameters 72, 73 and 75.
int DeviceTableNumber(int table);

QString ReadTableStr(int table, int row, int field);
int ReadTableInt(int table, int row, int field);
// As above, but a missing cell (result code 93) reads as empty or 0.
QString ReadTableStrDef(int table, int row, int field);
int ReadTableIntDef(int table, int row, int field);
void WriteTableStr(int table, int row, int field, const QString &value);
// Asks the field's type first: a string field receives the decimal text.
void WriteTableInt(int table, int row, int field, int value);
// Row 1, without asking the field's type.
void WriteTableIntRow1(int table, int field, int value);

bool ReadModelFlag28();
bool DeviceModelFlag28();
bool IsModel19();

// The fiscal data format version code (0 to 4) kept by the device.
int ReadFFDSetting();
void WriteFFDSetting(int code);

void SendTagStr(int tag, const QString &value);
void SendTagByte(int tag, quint8 value);

// Calls a fiscal storage command again while the device answers busy (80) or
// not ready (75), pausing between tries; after the control's Timeout
// (milliseconds) the last code goes to DriverCheck. Any other code goes to
// DriverCheck at once.
void CallWhileBusy(Method method);

// The pause between two tries of the busy loop, milliseconds.
constexpr int BusyRetryPause = 50;
// Result codes of the driver the routines tell apart.
constexpr int ResultDeviceBusy = 80;
constexpr int ResultNotReady = 75;
constexpr int ResultNoSuchCell = 93;

} // namespace Pelvane
