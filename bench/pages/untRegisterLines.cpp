/*
 * Builds the pieces of the register lists: spin edits over the whole integer range, a caption
 * block of a blank line, the title and a rule, a numbered register line, and the text for a list
 * that a driver error stopped.
 */
#include "untRegisterLines.h"

#include "LangUtils.h"
#include "untDriver.h"
#include "untMemoLines.h"

#include <QSpinBox>
#include <climits>

QSpinBox *CreateFreeSpin(QWidget *parent, const QString &name, int value, const QString &tooltip)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(INT_MIN, INT_MAX);
    spin->setValue(value);
    if (!tooltip.isEmpty())
        spin->setToolTip(tooltip);
    return spin;
}

void AddCaption(TMemoLines &lines, const QString &title)
{
    lines.Add(QString());
    lines.Add(title);
    lines.Add(QLatin1Char(' ') + QString(54, QLatin1Char('-')));
}

QString RegisterLine(int number, const QString &name, const QString &value, int width)
{
    // The number is padded to three places and the name to Width, but a longer name is not cut;
    // e.g. 5, "Cash", width 8, value "10" gives "   5.Cash     : 10".
    return QStringLiteral(" %1.%2 : %3").arg(number, 3).arg(name.leftJustified(width, QLatin1Char(' ')), value);
}

QString ErrorStopText()
{
    TDriver &d = Driver();
    return GetRes("<Прервано в результате ошибки: %1 %2>").arg(d.ResultCode()).arg(d.ResultCodeDescription());
}
