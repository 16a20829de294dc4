#pragma once
// What the register pages share: spin edits that take any integer, the
// heading of a register list and its lines.

#include <QString>

class QSpinBox;
class QWidget;
class TMemoLines;

// A spin edit without bounds (any 32-bit integer), named, with its tooltip.
QSpinBox *CreateFreeSpin(QWidget *parent, const QString &name, int value, const QString &tooltip = QString());
// An empty line, the title, then one blank and 54 minus signs.
void AddCaption(TMemoLines &lines, const QString &title);
// " %3d.%-<Width>s : %s" of the number, the name and the value.
QString RegisterLine(int number, const QString &name, const QString &value, int width);
// "<Прервано в результате ошибки: %d %s>" of the driver's result.
QString ErrorStopText();
