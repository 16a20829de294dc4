// Connection area: opening and closing the link, and the settings dialog.

#include "EmuDialog.h"
#include "EmuFirmware.h"
#include "EmuDispatch.h"
#include "EmuLink.h"
#include "EmuPeripherals.h"
#include "EmuResultCodes.h"
#include "EmuWorld.h"

namespace {

// Reaching the device is all a connect does; the backend has done it.
int Connect(TEmuCall &) { return emu::ResOk; }

// Only clears the connection flag and the entered tax password; the device's own state is not
// touched.
int Disconnect(TEmuCall &call)
{
    call.Set(Prop::Connected, false);
    call.Set(Prop::EnteredTaxPassword, -1);   // entered again after the next connection
    return emu::ResOk;
}

int ShowProperties(TEmuCall &call)
{
    TEmuDialogData data;
    data.connectionType = call.Int(Prop::ConnectionType);
    data.comNumber = call.Int(Prop::ComNumber);
    data.baudRate = call.Int(Prop::BaudRate);
    data.ipAddress = call.Str(Prop::IPAddress);
    data.tcpPort = call.Int(Prop::TCPPort);
    data.timeout = call.Int(Prop::Timeout);
    data.password = call.Int(Prop::Password);
    data.storeProblem = call.World().StoreProblem();
    const auto point = emu::EndpointOf(call.Props());
    // The hardware settings shown are those of the device at the endpoint
    // the dialog opened with; they go back to that device only.
    const auto shown = point ? emu::DeviceAt(call.World(), *point) : nullptr;
    // With no endpoint, or no device at it, the hardware fields keep their TEmuDialogData
    // defaults.
    if (shown) {
        const TEmuFirmwareState fw = shown->State().firmware;
        data.reportedPort = fw.port;
        data.fnVersion = fw.fnVersion;
        data.sdCard = fw.sdCard;
        data.presenter = shown->State().peripherals.presenter;
        data.ibmMode = shown->State().peripherals.ibmMode;
    }
    const TEmuDriverSettings driver = call.World().DriverSettings();
    data.receiptDbPath = driver.receiptDbPath;
    data.callLog = driver.callLog;
    // A cancelled dialog changes nothing and still reports success.
    if (!RunEmuDialog(data))
        return emu::ResOk;
    call.Set(Prop::ConnectionType, data.connectionType);
    call.Set(Prop::ComNumber, data.comNumber);
    call.Set(Prop::BaudRate, data.baudRate);
    call.Set(Prop::IPAddress, data.ipAddress);
    call.Set(Prop::TCPPort, data.tcpPort);
    call.Set(Prop::Timeout, data.timeout);
    call.Set(Prop::Password, data.password);
    // The device the confirmed settings point at: connection type 6 is looked up by trimmed
    // address and TCP port, any other type by COM number and baud rate.
    const auto device = data.connectionType == 6
                            ? call.World().FindTcp({data.ipAddress.trimmed(), data.tcpPort})
                            : call.World().FindSerial({data.comNumber, data.baudRate});
    // Hardware and peripheral settings go only to the device that was shown; if the endpoint now
    // names another device, or none, they are dropped.
    if (device && device == shown) {
        EmuApplyHardware(*device, data);
        emu::ApplyPeripherals(*device, data);
    }
    // Driver settings are rewritten, and the log told of it, only when the database path or the
    // call-log choice changed.
    if (data.receiptDbPath != driver.receiptDbPath || data.callLog != driver.callLog) {
        call.World().ModifyDriverSettings([&data](TEmuDriverSettings &settings) {
            settings.receiptDbPath = data.receiptDbPath;
            settings.callLog = data.callLog;
        });
        emu::DriverLogSettingsChanged();
    }
    if (!data.resetDevice && !data.applyPreset && !data.restartDevice)
        return emu::ResOk;
    // Reset, preset and restart need a device at the new endpoint; without one the call returns
    // ResNoLink although the connection settings above are already stored.
    if (!device)
        return emu::ResNoLink;
    // Order matters: SetModel returns the device to the New preset, so a preset chosen with it
    // applies on top of the new model, and the restart comes last.
    if (data.resetDevice)
        device->SetModel(data.model);
    if (data.applyPreset)
        device->ApplyPreset(data.preset);
    if (data.restartDevice)
        EmuRestartDevice(*device);
    return emu::ResOk;
}

const TEmuMethodDef kMethods[] = {
    {Method::Connect, 0x0A, TEmuAccess::None, Connect},
    {Method::Disconnect, 0, TEmuAccess::None, Disconnect, nullptr, false},
    {Method::ShowProperties, 0, TEmuAccess::None, ShowProperties, nullptr, false},
};

} // namespace

std::span<const TEmuMethodDef> EmuConnectionMethods() { return kMethods; }
