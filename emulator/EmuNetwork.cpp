// The network link: the settings of the network tables take effect when the
// device restarts; in DHCP mode reading the DHCP state lets the address come
// after the number of reads the test setting gives.

#include "EmuDispatch.h"
#include "EmuResultCodes.h"
#include "EmuSchema.h"

#include <QHostAddress>
#include <vector>

using namespace emu;

namespace {

// Where the device answers while it has no address.
const QString kNoAddress = QStringLiteral("0.0.0.0");

constexpr int kModeField = 1, kDhcpStateField = 2, kAddressField = 3;
constexpr int kNetworkOnField = 3, kPortField = 4, kWiFiField = 6, kSsidField = 7, kRndisField = 9;
constexpr int kWiFiModeField = 1, kWiFiAddressField = 2;
constexpr int kDhcpObtained = 10, kDhcpSearching = 1;

bool HasEthernetTable(const TEmuState &s)
{
    return !ModelDef(s.model).CashCore();
}

qlonglong Number(const TEmuState &s, int table, int field)
{
    return CellOf(s, table, 1, field).toLongLong();
}

QString Octets(const TEmuState &s, int firstField)
{
    QStringList parts;
    for (int i = 0; i < 4; ++i)
        parts << QString::number(Number(s, kEthernetTable, firstField + i));
    return parts.join(QLatin1Char('.'));
}

bool UsableAddress(const QString &address)
{
    QHostAddress host;
    return host.setAddress(address) && host.protocol() == QHostAddress::IPv4Protocol && address != kNoAddress;
}

void PutOctets(TEmuState &s, int firstField, const QString &address)
{
    const quint32 value = QHostAddress(address).toIPv4Address();
    for (int i = 0; i < 4; ++i)
        SetCellOf(s, kEthernetTable, 1, firstField + i, qlonglong((value >> (24 - 8 * i)) & 0xFF));
}

// The address the device takes and whether the link works; called under
// the device lock.
void Apply(TEmuDevice &device, TEmuState &s)
{
    s.service.loader = false;   // a restart leaves the loader
    TEmuNetState &net = s.net;
    net.dhcpPending = false;
    net.dhcpReads = 0;
    const QString previous = device.TcpPoint().address;
    const QString dhcpAddress = !net.dhcpAddress.isEmpty() ? net.dhcpAddress
                                : UsableAddress(previous)  ? previous
                                                           : QStringLiteral("127.0.0.1");
    const int port = int(Number(s, kNetworkTable, kPortField));
    QString address;
    if (Number(s, kNetworkTable, kWiFiField) == 1) {
        if (!CellOf(s, kNetworkTable, 1, kSsidField).toString().trimmed().isEmpty())
            address = Number(s, kWiFiTable, kWiFiModeField) == 0
                          ? dhcpAddress
                          : CellOf(s, kWiFiTable, 1, kWiFiAddressField).toString().trimmed();
    } else if (!HasEthernetTable(s)) {
        address = dhcpAddress;
    } else if (Number(s, kNetworkTable, kRndisField) == 1 || Number(s, kEthernetTable, kModeField) == 1) {
        address = Octets(s, kAddressField);
    } else {
        SetCellOf(s, kEthernetTable, 1, kDhcpStateField, qlonglong(0));
        net.dhcpPending = true;
        net.pendingAddress = dhcpAddress;
        net.pendingPort = port;
    }
    if (Number(s, kNetworkTable, kNetworkOnField) != 1 || !UsableAddress(address))
        address.clear();
    net.linkUp = !address.isEmpty();
    device.SetTcpPoint({address.isEmpty() ? kNoAddress : address, port});
}

// A read of the DHCP state brings the address nearer.
void DhcpRead(TEmuCall &call)
{
    TEmuState &s = call.State();
    TEmuNetState &net = s.net;
    if (!net.dhcpPending || !HasEthernetTable(s) || call.Int(Prop::TableNumber) != kEthernetTable
        || call.Int(Prop::RowNumber) != 1 || call.Int(Prop::FieldNumber) != kDhcpStateField)
        return;
    ++net.dhcpReads;
    if (net.dhcpReadsToObtain < 0 || net.dhcpReads < net.dhcpReadsToObtain) {
        SetCellOf(s, kEthernetTable, 1, kDhcpStateField, qlonglong(kDhcpSearching));
        return;
    }
    net.dhcpPending = false;
    SetCellOf(s, kEthernetTable, 1, kDhcpStateField, qlonglong(kDhcpObtained));
    PutOctets(s, kAddressField, net.pendingAddress);
    net.linkUp = Number(s, kNetworkTable, kNetworkOnField) == 1;
    call.Device().SetTcpPoint({net.linkUp ? net.pendingAddress : kNoAddress, net.pendingPort});
}

int (*tableRead)(TEmuCall &) = nullptr;

int ReadTable(TEmuCall &call)
{
    DhcpRead(call);
    return tableRead(call);
}

int RebootKKT(TEmuCall &call)
{
    Apply(call.Device(), call.State());
    return ResOk;
}

} // namespace

void EmuRestartDevice(TEmuDevice &device)
{
    device.Modify([&device](TEmuState &s) { Apply(device, s); });
}

std::span<const TEmuMethodDef> EmuNetworkMethods()
{
    // Listed before the table area: its cell read, with the DHCP state
    // moving on when it is read.
    static const std::vector<TEmuMethodDef> methods = [] {
        std::vector<TEmuMethodDef> v;
        for (const TEmuMethodDef &def : EmuTableMethods())
            if (def.method == Method::ReadTable) {
                tableRead = def.run;
                TEmuMethodDef read = def;
                read.run = ReadTable;
                v.push_back(read);
            }
        v.push_back({Method::RebootKKT, 0xFEF3, TEmuAccess::SysAdmin, RebootKKT});
        return v;
    }();
    return methods;
}
