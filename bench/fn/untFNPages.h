#pragma once
// Puts the fiscal storage pages on the tabs of their group; called once
// before the main window is created.

void RegisterFNPages();
