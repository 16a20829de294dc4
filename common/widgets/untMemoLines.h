#pragma once
// Report lines of the status pages: name-value lines padded to a column, flags
// as "[да]" or "[нет]", blocks framed by minus signs. Each page gives its widths.

#include "ValueTypes.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

class QPlainTextEdit;

struct TMemoWidths {
    int line = 26;       // label column of AddLine
    int flag = 33;       // label column of AddBool
    int separator = 40;  // minus signs of AddSeparator
};

// The label left-aligned and padded with blanks to Width characters (never
// cut), then ": " and the value. Widths count characters, not bytes.
QString PadLine(const QString &label, const QString &value, int width);
// "[да]" or "[нет]".
QString FlagText(bool flag);
// A value as report text: integers in decimal, floating values in the general
// format, a date-time as date text followed by time text when the time is not
// zero, a date as date text, anything else as its text.
QString MemoValueText(const QVariant &value);
// The date and time texts of the reports: dd.mm.yyyy and hh:mm:ss, whatever
// the system locale says.
QString ShortDateText(const QDate &date);
QString LongTimeText(const QTime &time);
// A driver date-time value (day count from 1899-12-30, time as fraction).
QDateTime FromTDateTime(const TDateTime &value);

// Writes the lines into a memo, one memo line per call.
class TMemoLines {
public:
    TMemoLines(QPlainTextEdit *memo, TMemoWidths widths);

    QPlainTextEdit *Memo() const { return FMemo; }
    const TMemoWidths &Widths() const { return FWidths; }

    // Empties the memo; the next line becomes its first.
    void Clear();
    // Appends S as a memo line, as it stands.
    void Add(const QString &s);
    // Appends one blank and S.
    void AddMemoLine(const QString &s);
    void AddLineWidth(const QString &label, const QVariant &value, int width);
    void AddLine(const QString &label, const QVariant &value);
    void AddBool(const QString &label, bool flag);
    void AddSeparator();
    // Puts the caret at the start of the memo.
    void CaretToStart();

private:
    QPlainTextEdit *FMemo;
    TMemoWidths FWidths;
};
