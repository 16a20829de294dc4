#pragma once
// What the receipts take from the shift and report areas.

#include <QString>
#include <QStringList>

class TEmuCall;

namespace emu {

// Opens the shift with its document and report, as OpenSession does.
int OpenShift(TEmuCall &call);
// Prints lines with font 1 (cut after them where the model cuts), a name-value
// line of font 1, and the heading every document starts with.
void PrintLines(TEmuCall &call, const QStringList &lines);
QString PrintPair(TEmuCall &call, const QString &name, const QString &value);
QStringList PrintHeading(TEmuCall &call, const QString &title);
// A raw amount (4 decimals) as printed: rubles, a point, two digits of kopecks.
QString AmountText(qint64 raw);

} // namespace emu
