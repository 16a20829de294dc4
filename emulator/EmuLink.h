#pragma once
// The link area: where a control instance's settings point, the exchange
// parameters of the device's interfaces, the driver's waits, its logical
// devices and its device search (EmuLink.cpp).

#include "EmuDevice.h"

#include <QJsonObject>
#include <memory>
#include <optional>

class TEmuProps;
class TEmuWorld;

namespace emu {

// The endpoint a control instance reaches a device at: a serial port at a
// baud rate index, or a TCP address and port.
struct TEmuEndpoint {
    bool tcp = false;
    TEmuSerialPoint serial;
    TEmuTcpPoint tcpPoint;
    friend bool operator==(const TEmuEndpoint &, const TEmuEndpoint &) = default;
};

// The endpoint of the instance's connection settings (ConnectionType 0, 1
// and 2: the serial port; 6: the address, or the computer name unless
// UseIPAddress is set, and TCPPort); none for any other connection type.
std::optional<TEmuEndpoint> EndpointOf(const TEmuProps &props);
// The device answering at the endpoint: online and there; null otherwise.
std::shared_ptr<TEmuDevice> DeviceAt(const TEmuWorld &world, const TEmuEndpoint &point);
// Whether the device still answers at the endpoint.
bool AnswersAt(const TEmuDevice &device, const TEmuEndpoint &point);

// Saved forms of the device's link settings and of the driver's settings.
QJsonObject LinkToJson(const TEmuLinkState &link);
TEmuLinkState LinkFromJson(const QJsonObject &o);
QJsonObject DriverSettingsToJson(const TEmuDriverSettings &settings);
TEmuDriverSettings DriverSettingsFromJson(const QJsonObject &o);

// The interface codes a model has (0 RS-232, 1 Bluetooth, 2 USB, 3 WiFi,
// 128 TCP socket).
QList<int> ModelInterfaces(TEmuModel model);

} // namespace emu
