#pragma once
// Puts the device pages on the tabs of their groups; called once before the
// main window is created.

void RegisterDevicePages();
