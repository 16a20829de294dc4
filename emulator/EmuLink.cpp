// Link area: the exchange parameters of the device's interfaces, the
// driver's waits for the device, its logical devices and its search for a
// device on the serial ports. What the driver does by itself (waits for a
// connection, logical devices, search) needs no device; the exchange
// parameters and the wait for a receipt to close are device commands.

#include "EmuLink.h"
#include "EmuPeripherals.h"

#include "DriverClock.h"
#include "EmuBytes.h"
#include "EmuDispatch.h"
#include "EmuResultCodes.h"
#include "EmuSchema.h"
#include "EmuWorld.h"

#include <QJsonArray>
#include <algorithm>

namespace emu {

namespace {

// Interface codes as the device and ModelInterfaces number them; a baud rate is an index from 0 to
// kMaxBaudIndex rather than a rate in bits per second.
constexpr int kRS232 = 0;
constexpr int kTcpSocket = 128;
constexpr int kMaxBaudIndex = 9;
constexpr int kMaxComNumber = 256;
constexpr int kNetworkPortField = 4;   // TCP port of the network table
// The longest timeout the device's one-byte code holds, in milliseconds.
constexpr int kMaxTimeout = 105000;
// The driver looks for the device this often while it waits for a connection.
constexpr int kWaitStepMs = 100;

// The device keeps a timeout in one byte: 0..150 in 1 ms, then up to 15 s in
// 150 ms steps, then up to 105 s in 15 s steps.
int TimeoutCode(int ms)
{
    // Each range rounds down to its step. For example, 1000 ms gives 149 + 6 = 155, and 15001 ms
    // gives 248 + 1 = 249. The largest accepted value, 105000 ms, gives 248 + 7 = 255, which still
    // fits in the byte.
    if (ms <= 150)
        return ms;
    if (ms <= 15000)
        return 149 + ms / 150;
    return 248 + ms / 15000;
}

// Reverses TimeoutCode. Code 155 gives (155 - 149) * 150 = 900 ms, code 249 gives 15000 ms, and
// code 255 gives 105000 ms. Sending a value through TimeoutCode and back yields the timeout the
// device can actually hold.
int TimeoutOfCode(int code)
{
    if (code <= 150)
        return code;
    if (code <= 249)
        return (code - 149) * 150;
    return (code - 248) * 15000;
}

// A port code counts only if the model lists that interface, so a model with no list rejects every
// port.
bool HasInterface(TEmuCall &call, int port)
{
    return ModelInterfaces(call.State().model).contains(port);
}

// An interface with no stored entry gets the TEmuPortParams defaults (rate index 6, 150 ms). For
// RS-232 the rate always comes from the device's serial endpoint, not from the stored entry.
TEmuPortParams PortParams(TEmuCall &call, int port)
{
    TEmuPortParams params = call.State().link.ports.value(port);
    if (port == kRS232)
        params.baudRate = call.Device().SerialPoint().baudRate;
    return params;
}

// The request is one byte holding the low 8 bits of the port code, so 128 for the TCP socket still
// fits.
QByteArray PortRequest(TEmuCall &call) { return QByteArray(1, char(call.Int(Prop::PortNumber) & 0xFF)); }

// The request is three bytes: port, rate index and timeout code. The timeout is clamped to
// 0..kMaxTimeout first, so its code stays within 0..255.
QByteArray SetPortRequest(TEmuCall &call)
{
    return PortRequest(call) + char(call.Int(Prop::BaudRate) & 0xFF)
           + char(TimeoutCode(qBound(0, call.Int(Prop::Timeout), kMaxTimeout)) & 0xFF);
}

// Fails for an interface the model lacks. Otherwise it fills BaudRate and Timeout and, for the TCP
// socket, TCPPort from row 1 of the network table. The answer bytes are the rate index and the
// encoded timeout.
int GetExchangeParam(TEmuCall &call)
{
    const int port = call.Int(Prop::PortNumber);
    if (!HasInterface(call, port))
        return ResBadParameter;
    const TEmuPortParams params = PortParams(call, port);
    call.Set(Prop::BaudRate, params.baudRate);
    call.Set(Prop::Timeout, params.timeout);
    if (port == kTcpSocket)
        call.Set(Prop::TCPPort, LogicalCell(call.State(), kNetworkTable, 1, kNetworkPortField).toInt());
    call.Answer(QByteArray(1, char(params.baudRate)) + char(TimeoutCode(params.timeout)));
    return ResOk;
}

// RS-232 moves to the new rate at once; the TCP port goes into the network
// table and takes effect when the device restarts, as the other network
// settings do.
int SetExchangeParam(TEmuCall &call)
{
    // All properties are checked before anything is stored. TCPPort must be in 1..65535 only when
    // the port is the TCP socket.
    const int port = call.Int(Prop::PortNumber);
    const int baudRate = call.Int(Prop::BaudRate);
    const int timeout = call.Int(Prop::Timeout);
    const int tcpPort = call.Int(Prop::TCPPort);
    if (!HasInterface(call, port) || baudRate < 0 || baudRate > kMaxBaudIndex || timeout < 0
        || timeout > kMaxTimeout || (port == kTcpSocket && (tcpPort < 1 || tcpPort > 65535)))
        return ResBadParameter;
    TEmuState &s = call.State();
    // The timeout is stored as its round trip through the one-byte code, so 1000 ms is kept as 900
    // ms, exactly what a later GetExchangeParam reports.
    s.link.ports[port] = {baudRate, TimeoutOfCode(TimeoutCode(timeout))};
    if (port == kTcpSocket)
        SetLogicalCell(s, kNetworkTable, 1, kNetworkPortField, qlonglong(tcpPort));
    // RS-232 keeps its rate on the device's serial endpoint, which PortParams reads back. A rate
    // left only in the ports map would therefore be ignored for RS-232.
    if (port == kRS232) {
        TEmuSerialPoint point = call.Device().SerialPoint();
        point.baudRate = baudRate;
        call.Device().SetSerialPoint(point);
    }
    return ResOk;
}

// A receipt cannot close while the device serves this call: the wait runs
// out when one is open.
int WaitForCheckClose(TEmuCall &call)
{
    // With no document open, it returns at once. Otherwise it sleeps the whole ConnectionTimeout
    // (a negative value counts as 0) and then reports that the wait timed out.
    if (call.State().mode != ModeDocumentOpen)
        return ResOk;
    DriverSleep(qMax(0, call.Int(Prop::ConnectionTimeout)));
    return ResWaitTimeout;
}

// Looks for the device at the endpoint of the settings until it answers or
// ConnectionTimeout runs out.
int WaitConnection(TEmuCall &call)
{
    // An unsupported connection type gives no endpoint, so the loop never succeeds and simply
    // waits out the timeout.
    const std::optional<TEmuEndpoint> point = EndpointOf(call.Props());
    const int total = qMax(0, call.Int(Prop::ConnectionTimeout));
    // The first look happens before any sleep, so a timeout of 0 still checks once. With a total
    // of 250 the sleeps are 100, 100 and 50 ms, with a look after each. On failure Connected is
    // set to false.
    for (int waited = 0;; waited += kWaitStepMs) {
        if (point && DeviceAt(call.World(), *point))
            return ResOk;
        if (waited >= total)
            break;
        DriverSleep(qMin(kWaitStepMs, total - waited));
    }
    call.Set(Prop::Connected, false);
    return ResNoLink;
}

// The first device answering on a serial port, by port number, then rate.
int FindDevice(TEmuCall &call)
{
    // Offline devices and endpoints with a port or rate out of range are skipped. Comparing (port,
    // rate) pairs picks the lowest port, then the lowest rate. On an exact tie the strict < keeps
    // the device found first.
    std::optional<TEmuSerialPoint> found;
    for (const auto &device : call.World().Devices()) {
        if (!device->Online())
            continue;
        const TEmuSerialPoint point = device->SerialPoint();
        if (point.comNumber < 1 || point.comNumber > kMaxComNumber || point.baudRate < 0
            || point.baudRate > kMaxBaudIndex)
            continue;
        if (!found || std::pair(point.comNumber, point.baudRate) < std::pair(found->comNumber, found->baudRate))
            found = point;
    }
    if (!found)
        return ResDeviceNotFound;
    call.Set(Prop::ComNumber, found->comNumber);
    call.Set(Prop::BaudRate, found->baudRate);
    return ResOk;
}

// Logical devices.

// The parameters given in the LD properties; false when the driver cannot
// keep them (an empty name, a port or rate out of range, a negative timeout).
bool GivenLD(TEmuCall &call, TEmuLogicalDevice &ld)
{
    // The fields are filled even when the result is false, and the number is left to the caller.
    // SetParamLD relies on this to tell a missing number apart from bad properties.
    ld.name = call.Str(Prop::LDName);
    ld.comNumber = call.Int(Prop::LDComNumber);
    ld.baudRate = call.Int(Prop::LDBaudrate);
    ld.timeout = call.Int(Prop::LDTimeout);
    ld.computerName = call.Str(Prop::LDComputerName);
    return !ld.name.trimmed().isEmpty() && ld.comNumber >= 1 && ld.comNumber <= kMaxComNumber
           && ld.baudRate >= 0 && ld.baudRate <= kMaxBaudIndex && ld.timeout >= 0;
}

// A linear search that returns -1 when the number is absent. Stored numbers are always 1 or more,
// so looking up 0 finds nothing.
int IndexOf(const TEmuDriverSettings &settings, int number)
{
    for (int i = 0; i < settings.devices.size(); ++i)
        if (settings.devices[i].number == number)
            return i;
    return -1;
}

// Puts the logical device at the index into the LD properties.
void ShowLD(TEmuCall &call, const TEmuDriverSettings &settings, int index)
{
    // The index must be a valid position in devices; at() does not accept any other.
    const TEmuLogicalDevice &ld = settings.devices.at(index);
    call.Set(Prop::LDNumber, ld.number);
    call.Set(Prop::LDIndex, index);
    call.Set(Prop::LDName, ld.name);
    call.Set(Prop::LDComNumber, ld.comNumber);
    call.Set(Prop::LDBaudrate, ld.baudRate);
    call.Set(Prop::LDTimeout, ld.timeout);
    call.Set(Prop::LDComputerName, ld.computerName);
}

// Runs a change of the settings; every call reports the count.
int WithSettings(TEmuCall &call, const std::function<int(TEmuDriverSettings &)> &change)
{
    // The change works on a copy, and only a ResOk result writes the copy back, so a failing
    // change leaves the settings untouched. LDCount is set after that, so it reports the count as
    // it stands after the change.
    int code = ResOk;
    call.World().ModifyDriverSettings([&](TEmuDriverSettings &settings) {
        TEmuDriverSettings changed = settings;
        code = change(changed);
        if (code == ResOk)
            settings = changed;
        call.Set(Prop::LDCount, int(settings.devices.size()));
    });
    return code;
}

int AddLD(TEmuCall &call)
{
    // Invalid properties are rejected before the settings are touched.
    TEmuLogicalDevice ld;
    if (!GivenLD(call, ld))
        return ResBadProperty;
    return WithSettings(call, [&](TEmuDriverSettings &s) {
        // The lowest number not in use.
        ld.number = 1;
        while (IndexOf(s, ld.number) >= 0)
            ++ld.number;
        // Inserting before the first larger number keeps devices ascending. For numbers 1, 2 and 4
        // the new number is 3, and it goes in at index 2. When no number is larger, find_if
        // returns end and the device is appended.
        const auto at = std::find_if(s.devices.begin(), s.devices.end(),
                                     [&](const TEmuLogicalDevice &d) { return d.number > ld.number; });
        const int index = int(at - s.devices.begin());
        s.devices.insert(index, ld);
        ShowLD(call, s, index);
        return ResOk;
    });
}

int DeleteLD(TEmuCall &call)
{
    // Deleting the active device also sets active to 0, so active never names a device that is
    // gone.
    const int number = call.Int(Prop::LDNumber);
    return WithSettings(call, [&](TEmuDriverSettings &s) {
        const int index = IndexOf(s, number);
        if (index < 0)
            return int(ResNoSuchLD);
        s.devices.removeAt(index);
        if (s.active == number)
            s.active = 0;
        return int(ResOk);
    });
}

int SetParamLD(TEmuCall &call)
{
    // Existence is checked before validity, so an unknown number reports ResNoSuchLD even when the
    // properties are bad.
    TEmuLogicalDevice ld;
    ld.number = call.Int(Prop::LDNumber);
    const bool valid = GivenLD(call, ld);
    return WithSettings(call, [&](TEmuDriverSettings &s) {
        const int index = IndexOf(s, ld.number);
        if (index < 0)
            return int(ResNoSuchLD);
        if (!valid)
            return int(ResBadProperty);
        s.devices[index] = ld;
        return int(ResOk);
    });
}

int GetParamLD(TEmuCall &call)
{
    const int number = call.Int(Prop::LDNumber);
    return WithSettings(call, [&](TEmuDriverSettings &s) {
        const int index = IndexOf(s, number);
        if (index < 0)
            return int(ResNoSuchLD);
        ShowLD(call, s, index);
        return int(ResOk);
    });
}

// The control takes the connection parameters of the logical device.
int SetActiveLD(TEmuCall &call)
{
    // Besides marking the device active, it copies its port, rate, timeout and computer name into
    // the instance's own connection properties.
    const int number = call.Int(Prop::LDNumber);
    return WithSettings(call, [&](TEmuDriverSettings &s) {
        const int index = IndexOf(s, number);
        if (index < 0)
            return int(ResNoSuchLD);
        s.active = number;
        const TEmuLogicalDevice &ld = s.devices.at(index);
        call.Set(Prop::ComNumber, ld.comNumber);
        call.Set(Prop::BaudRate, ld.baudRate);
        call.Set(Prop::Timeout, ld.timeout);
        call.Set(Prop::ComputerName, ld.computerName);
        ShowLD(call, s, index);
        return int(ResOk);
    });
}

int GetActiveLD(TEmuCall &call)
{
    return WithSettings(call, [&](TEmuDriverSettings &s) {
        // Fails both when no device is active and when the active number is not in the list.
        const int index = IndexOf(s, s.active);
        if (s.active == 0 || index < 0)
            return int(ResNoSuchLD);
        ShowLD(call, s, index);
        return int(ResOk);
    });
}

int GetCountLD(TEmuCall &call)
{
    // The change does nothing; only the LDCount that WithSettings sets matters.
    return WithSettings(call, [](TEmuDriverSettings &) { return int(ResOk); });
}

int EnumLD(TEmuCall &call)
{
    // LDIndex is a position in the list, not a device number. Because numbers ascend, index 0 is
    // the lowest number.
    const int index = call.Int(Prop::LDIndex);
    return WithSettings(call, [&](TEmuDriverSettings &s) {
        if (index < 0 || index >= s.devices.size())
            return int(ResNoSuchLD);
        ShowLD(call, s, index);
        return int(ResOk);
    });
}

// Only the two exchange-parameter entries carry a device command code and a request builder. All
// the other entries have code 0 and no builder.
const TEmuMethodDef kMethods[] = {
    {Method::GetExchangeParam, 0x15, TEmuAccess::SysAdmin, GetExchangeParam, PortRequest},
    {Method::SetExchangeParam, 0x14, TEmuAccess::SysAdmin, SetExchangeParam, SetPortRequest},
    {Method::WaitForCheckClose, 0, TEmuAccess::None, WaitForCheckClose},
    {Method::WaitConnection, 0, TEmuAccess::None, WaitConnection, nullptr, false},
    {Method::FindDevice, 0, TEmuAccess::None, FindDevice, nullptr, false},
    {Method::AddLD, 0, TEmuAccess::None, AddLD, nullptr, false},
    {Method::DeleteLD, 0, TEmuAccess::None, DeleteLD, nullptr, false},
    {Method::SetParamLD, 0, TEmuAccess::None, SetParamLD, nullptr, false},
    {Method::GetParamLD, 0, TEmuAccess::None, GetParamLD, nullptr, false},
    {Method::SetActiveLD, 0, TEmuAccess::None, SetActiveLD, nullptr, false},
    {Method::GetActiveLD, 0, TEmuAccess::None, GetActiveLD, nullptr, false},
    {Method::GetCountLD, 0, TEmuAccess::None, GetCountLD, nullptr, false},
    {Method::EnumLD, 0, TEmuAccess::None, EnumLD, nullptr, false},
};

} // namespace

std::optional<TEmuEndpoint> EndpointOf(const TEmuProps &props)
{
    TEmuEndpoint point;
    // Types 0, 1 and 2 all use ComNumber and BaudRate. Type 6 takes the trimmed IPAddress when
    // UseIPAddress is set and the trimmed ComputerName otherwise, together with TCPPort.
    switch (props.Get(Prop::ConnectionType).toInt()) {
    case 0: case 1: case 2:   // local port, or a port of a remote computer
        point.serial = {props.Get(Prop::ComNumber).toInt(), props.Get(Prop::BaudRate).toInt()};
        return point;
    case 6:
        point.tcp = true;
        point.tcpPoint = {props.Get(props.Get(Prop::UseIPAddress).toBool() ? Prop::IPAddress : Prop::ComputerName)
                              .toString()
                              .trimmed(),
                          props.Get(Prop::TCPPort).toInt()};
        return point;
    default:
        return std::nullopt;
    }
}

bool AnswersAt(const TEmuDevice &device, const TEmuEndpoint &point)
{
    if (!device.Online())
        return false;
    // Compares only the part of the endpoint that the tcp flag selects.
    return point.tcp ? device.TcpPoint() == point.tcpPoint : device.SerialPoint() == point.serial;
}

std::shared_ptr<TEmuDevice> DeviceAt(const TEmuWorld &world, const TEmuEndpoint &point)
{
    // The world looks the device up by the selected kind of endpoint. A device found there but
    // offline is treated as absent.
    const auto device = point.tcp ? world.FindTcp(point.tcpPoint) : world.FindSerial(point.serial);
    return device && device->Online() ? device : nullptr;
}

QList<int> ModelInterfaces(TEmuModel model)
{
    switch (model) {
    case TEmuModel::Classic: return {0, 2, 128};
    case TEmuModel::CashCore: return {0, 1, 2, 3, 128};
    case TEmuModel::FiscalMemory: return {0};
    }
    // A model not handled by the switch gets no interfaces at all.
    return {};
}

QJsonObject LinkToJson(const TEmuLinkState &link)
{
    QJsonObject ports;
    for (auto it = link.ports.cbegin(); it != link.ports.cend(); ++it) {
        QJsonObject p;
        p.insert(QStringLiteral("baudRate"), it.value().baudRate);
        p.insert(QStringLiteral("timeout"), it.value().timeout);
        // JSON keys must be strings, so each interface code is stored as its decimal text, for
        // example "128".
        ports.insert(QString::number(it.key()), p);
    }
    QJsonObject o;
    o.insert(QStringLiteral("ports"), ports);
    return o;
}

TEmuLinkState LinkFromJson(const QJsonObject &o)
{
    TEmuLinkState link;
    const QJsonObject ports = o.value(QStringLiteral("ports")).toObject();
    for (auto it = ports.begin(); it != ports.end(); ++it) {
        const QJsonObject p = it.value().toObject();
        TEmuPortParams params;
        // A missing or non-numeric field keeps the default (6 or 150 ms), and stored values are
        // clamped to the ranges SetExchangeParam accepts.
        params.baudRate = qBound(0, p.value(QStringLiteral("baudRate")).toInt(params.baudRate), kMaxBaudIndex);
        params.timeout = qBound(0, p.value(QStringLiteral("timeout")).toInt(params.timeout), kMaxTimeout);
        link.ports.insert(it.key().toInt(), params);
    }
    return link;
}

QJsonObject DriverSettingsToJson(const TEmuDriverSettings &settings)
{
    QJsonArray devices;
    // Devices are written in list order, which is ascending by number.
    for (const TEmuLogicalDevice &ld : settings.devices) {
        QJsonObject d;
        d.insert(QStringLiteral("number"), ld.number);
        d.insert(QStringLiteral("name"), ld.name);
        d.insert(QStringLiteral("comNumber"), ld.comNumber);
        d.insert(QStringLiteral("baudRate"), ld.baudRate);
        d.insert(QStringLiteral("timeout"), ld.timeout);
        d.insert(QStringLiteral("computerName"), ld.computerName);
        devices.append(d);
    }
    QJsonObject o;
    o.insert(QStringLiteral("logicalDevices"), devices);
    o.insert(QStringLiteral("activeLD"), settings.active);
    o.insert(QStringLiteral("receiptDbPath"), settings.receiptDbPath);
    o.insert(QStringLiteral("callLog"), settings.callLog);
    o.insert(QStringLiteral("logSuffix"), settings.logSuffix);
    o.insert(QStringLiteral("payManCashRegisterCode"), settings.payManCashRegisterCode);
    return o;
}

TEmuDriverSettings DriverSettingsFromJson(const QJsonObject &o)
{
    TEmuDriverSettings settings;
    for (const QJsonValue &value : o.value(QStringLiteral("logicalDevices")).toArray()) {
        const QJsonObject d = value.toObject();
        TEmuLogicalDevice ld;
        // A missing number reads as 0, which the check below drops. The port, rate and timeout
        // fall back to the TEmuLogicalDevice defaults.
        ld.number = d.value(QStringLiteral("number")).toInt();
        ld.name = d.value(QStringLiteral("name")).toString();
        ld.comNumber = d.value(QStringLiteral("comNumber")).toInt(ld.comNumber);
        ld.baudRate = d.value(QStringLiteral("baudRate")).toInt(ld.baudRate);
        ld.timeout = d.value(QStringLiteral("timeout")).toInt(ld.timeout);
        ld.computerName = d.value(QStringLiteral("computerName")).toString();
        // Numbers stay unique and ascending whatever the file holds.
        if (ld.number < 1 || IndexOf(settings, ld.number) >= 0)
            continue;
        settings.devices.append(ld);
    }
    // Devices with duplicate numbers keep only the first; the sort then restores ascending order
    // whatever order the file used.
    std::sort(settings.devices.begin(), settings.devices.end(),
              [](const TEmuLogicalDevice &a, const TEmuLogicalDevice &b) { return a.number < b.number; });
    settings.active = o.value(QStringLiteral("activeLD")).toInt();
    // An active number that names no loaded device becomes 0, meaning none.
    if (IndexOf(settings, settings.active) < 0)
        settings.active = 0;
    settings.receiptDbPath = o.value(QStringLiteral("receiptDbPath")).toString();
    settings.callLog = o.value(QStringLiteral("callLog")).toBool();
    settings.logSuffix = o.value(QStringLiteral("logSuffix")).toString();
    // An invalid suffix is dropped rather than kept.
    if (!emu::LogSuffixValid(settings.logSuffix))
        settings.logSuffix.clear();
    settings.payManCashRegisterCode = o.value(QStringLiteral("payManCashRegisterCode")).toString();
    return settings;
}

} // namespace emu

// Exposes the method table, which lives in an anonymous namespace, as a span.
std::span<const TEmuMethodDef> EmuLinkMethods() { return emu::kMethods; }
