#pragma once
// Settings of the device search, in the settings store under
// "\SOFTWARE\QZ\Pelvane\Search".

#include <optional>

// "UDPPort": the port the announcements of network devices arrive at (16327
// when not set).
int AnnouncementPort();
// "SysAdminPassword": the system administrator password the port-type page
// offers before the driver's own is read; none when not set.
std::optional<int> DefaultSysAdminPassword();
