// Connection area: opening and closing the link, and the settings dialog.

#include "EmuDialog.h"
#include "EmuDispatch.h"
#include "EmuResultCodes.h"
#include "EmuWorld.h"

namespace {

// Reaching the device is all a connect does; the backend has done it.
int Connect(TEmuCall &) { return emu::ResOk; }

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
    if (!RunEmuDialog(data))
        return emu::ResOk;
    call.Set(Prop::ConnectionType, data.connectionType);
    call.Set(Prop::ComNumber, data.comNumber);
    call.Set(Prop::BaudRate, data.baudRate);
    call.Set(Prop::IPAddress, data.ipAddress);
    call.Set(Prop::TCPPort, data.tcpPort);
    call.Set(Prop::Timeout, data.timeout);
    call.Set(Prop::Password, data.password);
    if (!data.resetDevice && !data.applyPreset && !data.restartDevice)
        return emu::ResOk;
    const auto device = data.connectionType == 6
                            ? call.World().FindTcp({data.ipAddress.trimmed(), data.tcpPort})
                            : call.World().FindSerial({data.comNumber, data.baudRate});
    if (!device)
        return emu::ResNoLink;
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
