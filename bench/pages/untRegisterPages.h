#pragma once
// Puts the register, font and goods pages on the tabs of their group; called
// once before the main window is created.

void RegisterRegisterPages();
