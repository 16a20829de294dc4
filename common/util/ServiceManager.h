#pragma once

#include <QString>

// Queries about the system services of this computer: systemd units asked
// over D-Bus on the system bus. A service name maps to the unit
// "<name in lower case>.service"; a name with anything but letters, digits,
// '_' and '-' names no service and nothing is sent.

// The states ServiceGetStatus reports.
enum TServiceStatus {
    kServiceStopped = 1,        // also: not installed, no bus, no answer in time
    kServiceStartPending = 2,
    kServiceStopPending = 3,
    kServiceRunning = 4,
};

// The current state of the named service.
int ServiceGetStatus(const QString &name);
// True when the service is known to the service manager.
bool ServiceInstalled(const QString &name);
// True when the service runs (ServiceGetStatus gives kServiceRunning).
bool ServiceRunning(const QString &name);

// The bus the queries go to: a D-Bus address, or empty for the system bus.
// Tests point it at a private bus.
void SetServiceBusAddress(const QString &address);
