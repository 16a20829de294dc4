#pragma once
// The network link of an emulated cash register: what the restart applied
// from the network tables, and the DHCP test setting. Transient: a device
// loaded from the state file starts with a working link.

#include <QString>

struct TEmuNetState {
    // Test setting: reads of the DHCP state (table 16, row 1, field 2) until
    // it reports 10 after a restart in DHCP mode; -1: never.
    int dhcpReadsToObtain = 3;
    // Test setting: the address DHCP hands out; empty: the address the
    // device answered on before the restart.
    QString dhcpAddress;
    // Since the last restart.
    bool dhcpPending = false;    // DHCP mode, no address yet
    int dhcpReads = 0;
    QString pendingAddress;      // the address DHCP will give
    int pendingPort = 0;
    // The link to the fiscal data operator works (an address is in use and
    // the network is switched on).
    bool linkUp = true;
    friend bool operator==(const TEmuNetState &, const TEmuNetState &) = default;
};

class TEmuDevice;

// The device restarts: the settings of the network tables take effect. A
// static address (Ethernet, RNDIS, WiFi) answers at once at that address
// and the port of table 21; in DHCP mode the device has no address until
// the DHCP state reaches 10 (see TEmuNetState::dhcpReadsToObtain).
void EmuRestartDevice(TEmuDevice &device);
