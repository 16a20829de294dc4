#pragma once
// Puts the firmware, boot loader, dump and SD card pages on the tabs of
// their groups; called once before the main window is created.

void RegisterFirmwarePages();
