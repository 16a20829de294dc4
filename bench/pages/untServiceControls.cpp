/*
 * Builds the named, hinted controls of the service pages and converts between Qt dates and times
 * and TDateTime. A TDateTime holds days since 30 December 1899, with the time of day as the
 * fraction. DateValue and TimeValue each give one of the two parts, and DayOfValue takes the whole
 * day back. The date and time pickers start at the driver clock's present value.
 */
#include "untServiceControls.h"

#include "DriverClock.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTimeEdit>
#include <climits>
#include <cmath>

namespace {

// Day zero of every TDateTime here; DateValue and DayOfValue both count whole days from it.
const QDate kEpoch(1899, 12, 30);

template <typename T> T *Named(T *control, const char *name, const QString &tooltip)
{
    control->setObjectName(QLatin1String(name));
    if (!tooltip.isEmpty())
        control->setToolTip(tooltip);
    return control;
}

} // namespace

QGroupBox *CreateGroup(QWidget *parent, const QString &title)
{
    return new QGroupBox(title, parent);
}

QLabel *CreateLabel(QWidget *parent, const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

QLineEdit *CreateEdit(QWidget *parent, const char *name, const QString &text, int maxLength, const QString &tooltip)
{
    auto *edit = Named(new QLineEdit(text, parent), name, tooltip);
    // Zero or a negative length keeps QLineEdit's default maximum.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

QLineEdit *CreateReadOnlyEdit(QWidget *parent, const char *name)
{
    auto *edit = Named(new QLineEdit(parent), name, QString());
    edit->setReadOnly(true);
    return edit;
}

void AcceptDigitsOnly(QLineEdit *edit)
{
    // The validator sees every change made by the user: typing, pasting and
    // dropping alike. Control keys (backspace, tab) are no text and pass.
    static const QRegularExpression allowed(QStringLiteral("[0-9.]*"));
    edit->setValidator(new QRegularExpressionValidator(allowed, edit));
}

QSpinBox *CreateSpin(QWidget *parent, const char *name, int value, const QString &tooltip)
{
    auto *spin = Named(new QSpinBox(parent), name, tooltip);
    // QSpinBox clamps setValue to its range, so the full range lets any int value through
    // unchanged.
    spin->setRange(INT_MIN, INT_MAX);
    spin->setValue(value);
    return spin;
}

QDateEdit *CreateDatePicker(QWidget *parent, const char *name, const QString &tooltip)
{
    // The picker starts at the driver clock's date, not the system date.
    auto *picker = Named(new QDateEdit(DriverNow().date(), parent), name, tooltip);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return picker;
}

QTimeEdit *CreateTimePicker(QWidget *parent, const char *name, const QString &tooltip)
{
    auto *picker = Named(new QTimeEdit(DriverNow().time(), parent), name, tooltip);
    picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return picker;
}

TDateTime DateValue(const QDate &date)
{
    // E.g. 31 December 1899 gives 1.0 and 1 January 1900 gives 2.0; days before the epoch give
    // negative values.
    return TDateTime{double(kEpoch.daysTo(date))};
}

TDateTime TimeValue(const QTime &time)
{
    // Milliseconds are dropped, so the value holds whole seconds; e.g. 12:00:00.750 gives 43200000
    // / 86400000 = 0.5.
    const QTime t(time.hour(), time.minute(), time.second());
    return TDateTime{t.msecsSinceStartOfDay() / 86400000.0};
}

QDate DayOfValue(const TDateTime &value)
{
    // Flooring takes the day below for a negative value with a time part; e.g. -0.25 becomes -1,
    // that is 29 December 1899.
    return kEpoch.addDays(qint64(std::floor(value.days)));
}

QString ShortDate(const TDateTime &value)
{
    // The short format of the application's default locale.
    return QLocale().toString(DayOfValue(value), QLocale::ShortFormat);
}
