#pragma once
// The values that the user typed or picked in a window, kept in one settings
// key: one value per control, named after the control's place in the tree.

#include <QString>

class QWidget;
class TRegistry;

// The longest text that is stored; a longer one is cut.
inline constexpr int MaxStoredTextLength = 4096;
// A control with this tag is neither stored nor restored, nor are its children.
inline constexpr int NotStoredTag = 1000;

// Both walk the children of Control in child order, children before their
// parent; the value of a child is stored under Prefix + "." + its name. The
// caller opens Reg. Loading leaves a control without a stored value as it is;
// a stored value of the wrong type raises ERegistryException, which ends the
// loading at that control. Read-only and masked (password) edits are skipped.
void LoadControlParams(const QString &prefix, QWidget *control, TRegistry &reg);
void SaveControlParams(const QString &prefix, QWidget *control, TRegistry &reg);

// A part of a window (a dock) whose own settings the window writes with its
// own, in the same key and the same write of the settings file.
class ISavesSettings {
public:
    virtual ~ISavesSettings() = default;
    virtual void SaveSettings(TRegistry &reg) = 0;
};

// Sets every drop-down list below Root to its first item.
void ResetComboBoxes(QWidget *root);
