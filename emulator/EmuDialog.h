#pragma once
// The emulator's settings dialog.

#include "EmuWorld.h"

// Shows the dialog (or asks the installed hook); true when accepted. Without
// a GUI application, or off the GUI thread, nothing is shown and false is
// returned.
bool RunEmuDialog(TEmuDialogData &data);
