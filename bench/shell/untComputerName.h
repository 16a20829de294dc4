#pragma once
// The "..." button of a computer name field: the computer chooser titled
// "Укажите имя компьютера", offering this computer and the names chosen
// before (kept in the settings store) and the known print servers.

#include <QString>
#include <QStringList>

class QWidget;

// The name chosen (remembered for the next time), or an empty string when
// the user cancelled.
QString ChooseComputerName(QWidget *parent, const QString &current);

// The names offered: this computer first, then the names chosen before,
// the latest first, then the print servers of the emulated network.
QStringList ComputerNames();
