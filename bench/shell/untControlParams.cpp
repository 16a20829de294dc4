/*
 * Saves and restores the values of a widget tree in the settings store. Each control is stored
 * under its parent's name, a dot and its own object name. Walk visits the children depth-first and
 * stores a child's own subtree before the child. Controls tagged NotStoredTag are skipped along
 * with everything below them. Dates are stored as a fractional day count in eight little-endian
 * bytes.
 */
#include "untControlParams.h"
#include "Errors.h"
#include "RadioGroup.h"
#include "untControls.h"
#include "untRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace {

const QDate kDayZero(1899, 12, 30);
constexpr double kMsecsPerDay = 86400000.0;

// The day count from 1899-12-30; the time of day is the fraction, whose sign
// follows the day count as in the stored form.
double DateTimeToDays(const QDateTime &value)
{
    const double days = double(kDayZero.daysTo(value.date()));
    const double time = value.time().msecsSinceStartOfDay() / kMsecsPerDay;
    // For a negative day count the time is subtracted, so the fraction keeps the day's sign.
    // 1899-12-29 12:00 gives -1 - 0.5 = -1.5.
    return days >= 0 ? days + time : days - time;
}

QDateTime DaysToDateTime(double value)
{
    const double day = std::trunc(value);
    // The absolute fraction is taken, so -1.5 gives day -1 and 43,200,000 ms, which is 1899-12-29
    // 12:00 again.
    qint64 msecs = std::llround(std::fabs(value - day) * kMsecsPerDay);
    QDate date = kDayZero.addDays(qint64(day));
    // Rounding can reach a full day, as with 0.99999999999. The date then moves to the next day at
    // midnight, because QTime takes values below one day only.
    if (msecs >= qint64(kMsecsPerDay)) {
        date = date.addDays(1);
        msecs -= qint64(kMsecsPerDay);
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

QByteArray DaysToBytes(double days)
{
    quint64 bits;
    // The double's bit pattern is copied unchanged, and its byte order is fixed as little-endian
    // whatever the host's order.
    std::memcpy(&bits, &days, sizeof bits);
    QByteArray bytes(8, '\0');
    qToLittleEndian(bits, bytes.data());
    return bytes;
}

double BytesToDays(const QByteArray &bytes, const QString &name)
{
    // Data of any other length is rejected with an exception rather than read.
    if (bytes.size() != 8)
        throw ERegistryException(QStringLiteral("Неверный тип данных для '%1'").arg(name));
    const quint64 bits = qFromLittleEndian<quint64>(bytes.constData());
    double days;
    std::memcpy(&days, &bits, sizeof days);
    return days;
}

// A masked field holds a secret, which never goes to the settings file.
bool IsStoredEdit(const QLineEdit *e)
{
    // Read-only line edits are not stored either, which leaves the values the code puts in them
    // untouched on load.
    return !e->isReadOnly() && e->echoMode() == QLineEdit::Normal;
}

QString StoredText(const QString &text)
{
    // Text is cut to MaxStoredTextLength characters before writing.
    return text.left(MaxStoredTextLength);
}

void LoadControl(QWidget *w, const QString &name, TRegistry &reg)
{
    // An absent value leaves the control as it is, so new controls keep their defaults.
    if (!reg.ValueExists(name))
        return;
    // QDateTimeEdit is tested first, so a date edit is handled as a date and not by a later
    // branch. The order of the other casts does not matter for these types.
    if (auto *e = qobject_cast<QDateTimeEdit *>(w)) {
        e->setDateTime(DaysToDateTime(BytesToDays(reg.ReadBinaryData(name), name)));
    } else if (auto *e = qobject_cast<QSpinBox *>(w)) {
        e->setValue(reg.ReadInteger(name));
    } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
        if (IsStoredEdit(e))
            e->setText(reg.ReadString(name));
    } else if (auto *e = qobject_cast<QPlainTextEdit *>(w)) {
        if (!e->isReadOnly())
            e->setPlainText(reg.ReadString(name));
    } else if (auto *e = qobject_cast<QTextEdit *>(w)) {
        if (!e->isReadOnly())
            e->setPlainText(reg.ReadString(name));
    } else if (auto *e = qobject_cast<QComboBox *>(w)) {
        const int index = reg.ReadInteger(name);
        // An index out of range falls back to the first item, or to -1 when the list is empty. A
        // stored 5 with three items gives 0.
        e->setCurrentIndex(index < 0 || index >= e->count() ? (e->count() > 0 ? 0 : -1) : index);
    } else if (auto *e = qobject_cast<QCheckBox *>(w)) {
        e->setChecked(reg.ReadInteger(name) != 0);
    } else if (auto *e = qobject_cast<QRadioButton *>(w)) {
        e->setChecked(reg.ReadInteger(name) != 0);
    } else if (auto *e = qobject_cast<TRadioGroup *>(w)) {
        e->SetItemIndex(reg.ReadInteger(name));
    }
}

void SaveControl(QWidget *w, const QString &name, TRegistry &reg)
{
    if (auto *e = qobject_cast<QDateTimeEdit *>(w)) {
        reg.WriteBinaryData(name, DaysToBytes(DateTimeToDays(e->dateTime())));
    } else if (auto *e = qobject_cast<QSpinBox *>(w)) {
        reg.WriteInteger(name, e->value());
    } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
        if (IsStoredEdit(e))
            reg.WriteString(name, StoredText(e->text()));
    } else if (auto *e = qobject_cast<QPlainTextEdit *>(w)) {
        if (!e->isReadOnly())
            reg.WriteString(name, StoredText(e->toPlainText()));
    } else if (auto *e = qobject_cast<QTextEdit *>(w)) {
        if (!e->isReadOnly())
            reg.WriteString(name, StoredText(e->toPlainText()));
    } else if (auto *e = qobject_cast<QComboBox *>(w)) {
        reg.WriteInteger(name, e->currentIndex());
    } else if (auto *e = qobject_cast<QCheckBox *>(w)) {
        reg.WriteInteger(name, e->isChecked() ? 1 : 0);
    } else if (auto *e = qobject_cast<QRadioButton *>(w)) {
        reg.WriteInteger(name, e->isChecked() ? 1 : 0);
    } else if (auto *e = qobject_cast<TRadioGroup *>(w)) {
        reg.WriteInteger(name, e->ItemIndex());
    }
}

using ControlAction = void (*)(QWidget *, const QString &, TRegistry &);

void Walk(const QString &prefix, QWidget *control, TRegistry &reg, ControlAction action)
{
    for (QWidget *child : ChildControls(control)) {
        if (ControlTag(child) == NotStoredTag)
            continue;
        // With the prefix "Main", a child "grp" and its child "edtPort" are named "Main.grp" and
        // "Main.grp.edtPort".
        const QString name = prefix + QLatin1Char('.') + child->objectName();
        // The child's descendants are handled before the child itself.
        Walk(name, child, reg, action);
        action(child, name, reg);
    }
}

} // namespace

void LoadControlParams(const QString &prefix, QWidget *control, TRegistry &reg)
{
    Walk(prefix, control, reg, LoadControl);
}

void SaveControlParams(const QString &prefix, QWidget *control, TRegistry &reg)
{
    Walk(prefix, control, reg, SaveControl);
}

void ResetComboBoxes(QWidget *root)
{
    ForEachControl(root, [](QWidget *w) {
        // Each combo box with items goes back to its first item. Empty combo boxes keep index -1.
        if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->count() > 0)
            combo->setCurrentIndex(0);
    });
}
