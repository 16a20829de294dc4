#pragma once
// Vendor and product identifiers of a USB device's hardware identifier.

#include <QString>

struct TVidPid {
    int Vid = 0;
    int Pid = 0;
};

// The four characters after the first "vid_" (any letter case) read as a
// hexadecimal number, likewise after "pid_"; 0 when absent or not hexadecimal.
TVidPid ParseVidPid(const QString &hardwareId);
