#pragma once
// Controls the service pages share: named and hinted edits, spin edits
// without bounds, date and time pickers, groups, and the conversions between
// pickers and the driver's date-time values.

#include "ValueTypes.h"

#include <QDate>
#include <QString>
#include <QTime>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTimeEdit;
class QWidget;

QGroupBox *CreateGroup(QWidget *parent, const QString &title);
// A label whose text names the control it stands for.
QLabel *CreateLabel(QWidget *parent, const QString &text, QWidget *buddy);
// An edit with its name, text, maximum length (0: the default) and the
// driver property it edits as its tooltip (none when empty).
QLineEdit *CreateEdit(QWidget *parent, const char *name, const QString &text, int maxLength,
                      const QString &tooltip = QString());
// A read-only edit for a value the driver gives back.
QLineEdit *CreateReadOnlyEdit(QWidget *parent, const char *name);
// Only the digits, the full stop and control keys reach the edit, whether
// typed, pasted or dropped; text that holds anything else changes nothing.
void AcceptDigitsOnly(QLineEdit *edit);
// A spin edit over the whole integer range.
QSpinBox *CreateSpin(QWidget *parent, const char *name, int value, const QString &tooltip);
QDateEdit *CreateDatePicker(QWidget *parent, const char *name, const QString &tooltip = QString());
QTimeEdit *CreateTimePicker(QWidget *parent, const char *name, const QString &tooltip = QString());

// A day, or a time of day, as the driver's value; and the day of a value.
TDateTime DateValue(const QDate &date);
TDateTime TimeValue(const QTime &time);
QDate DayOfValue(const TDateTime &value);
// A day in the short date format.
QString ShortDate(const TDateTime &value);
