#pragma once
// The control tree of a window as the shell sees it: our own controls in child
// order, without Qt's internal parts. Shared by the button walk of the page
// base and by the persistence of control values.

#include <QString>

class QComboBox;
#include <QWidget>
#include <functional>

// A container that exists only to lay its children out (a splitter, a layout
// panel): marked with this dynamic property set to true, it adds nothing to the
// value names of its children. Qt's own internal containers (object names
// starting with "qt_") are treated the same way.
inline constexpr const char *kLayoutOnlyProperty = "layoutOnly";

// The control's tag (dynamic property "tag"), 0 when not set.
int ControlTag(const QWidget *control);
void SetControlTag(QWidget *control, int tag);

// The direct child controls of Parent, in child order. Layout-only containers
// are replaced by their own child controls; separate windows (dialogs) and the
// internal parts of composite controls (spin boxes, lists, tab bars, edits,
// buttons, radio groups) are left out.
QList<QWidget *> ChildControls(const QWidget *parent);

// The names of the controls from below Root down to Control itself, as the
// walk of ChildControls meets them (layout-only containers add nothing).
QStringList ControlPath(const QWidget *root, const QWidget *control);

// Visits every control below Root, depth first, children before their parent.
void ForEachControl(const QWidget *root, const std::function<void(QWidget *)> &visit);

// Widens every drop-down list below Root to show its longest item (a list
// with items longer than a field can sensibly be stays narrower and shows
// them whole in its popup), and every text field to show the text it holds.
void FitControlsToContents(QWidget *root);
// The width in pixels the text of a list's longest item takes.
int WidestComboItem(const QComboBox *combo);
