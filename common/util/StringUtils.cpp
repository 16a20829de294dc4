/*
 * Pads text with leading zeros or cuts it, e.g. "42",4 → "0042".
 */
#include "StringUtils.h"

QString AddLeadingZeros(const QString &s, int count)
{
    if (s.size() > count)
        return s.left(qMax(0, count));
    return QString(count - s.size(), QLatin1Char('0')) + s;
}
