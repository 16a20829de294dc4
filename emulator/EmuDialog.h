#pragma once
// The emulator's settings dialog.

#include "EmuWorld.h"

// Shows the dialog (or asks the installed hook); true when accepted. Without
// a GUI application, or off the GUI thread, nothing is shown and false is
// returned.
bool RunEmuDialog(TEmuDialogData &data);

class QDialog;
class QDialogButtonBox;
// Whether a dialog can be shown from the calling thread: the GUI thread of a
// widget application.
bool EmuOnGuiThread();
// The OK and Cancel buttons of the emulator's dialogs, wired to accept and
// reject.
QDialogButtonBox *EmuOkCancelButtons(QDialog *dialog);
