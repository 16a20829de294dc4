/*
 * Formats report lines and appends them to a plain-text memo. The free functions give fixed-format
 * texts (dates as dd.MM.yyyy, times as HH:mm:ss, floating values with 15 significant digits) and
 * pad labels to a column. TMemoLines combines them and puts one blank before every formatted line.
 * Add keeps the number of lines it wrote in the memo's "memoLines" property, so it can tell an
 * untouched first block from one it already filled; Clear resets that number.
 */
#include "untMemoLines.h"
#include "untTypes.h"

#include <QDateTime>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

// The label is padded but never truncated. With width 5, "Serial" and "x" give "Serial: x".
QString PadLine(const QString &label, const QString &value, int width)
{
    return label.leftJustified(width, QLatin1Char(' ')) + QStringLiteral(": ") + value;
}

QString FlagText(bool flag)
{
    return BoolToYesNo(flag);
}

QString ShortDateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString LongTimeText(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm:ss"));
}

// Floor separates whole days from the fraction, so negative values also split correctly. For
// example, -0.25 is day -1 plus 0.75, which gives 1899-12-29 18:00. The fraction is rounded to
// whole milliseconds.
QDateTime FromTDateTime(const TDateTime &value)
{
    static const QDate epoch(1899, 12, 30);
    const double day = std::floor(value.days);
    const qint64 msecs = std::llround((value.days - day) * 86400000.0);
    return QDateTime(epoch.addDays(qint64(day)), QTime(0, 0)).addMSecs(msecs);
}

QString MemoValueText(const QVariant &value)
{
    // TDateTime is a custom meta type, so it is tested before the switch and then formatted as a
    // QDateTime.
    if (value.typeId() == qMetaTypeId<TDateTime>())
        return MemoValueText(FromTDateTime(value.value<TDateTime>()));
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits in the general format, so 0.1 prints as "0.1" rather than
        // showing binary noise.
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        QString text = ShortDateText(dt.date());
        if (dt.time() != QTime(0, 0))
            text += QLatin1Char(' ') + LongTimeText(dt.time());
        return text;
    }
    case QMetaType::QDate:
        return ShortDateText(value.toDate());
    default:
        return value.toString();
    }
}

TMemoLines::TMemoLines(QPlainTextEdit *memo, TMemoWidths widths) : FMemo(memo), FWidths(widths) {}

void TMemoLines::Clear()
{
    FMemo->clear();
    FMemo->setProperty("memoLines", 0);
}

void TMemoLines::Add(const QString &s)
{
    // An empty document holds one empty block: the first line goes into it,
    // every other one into a block of its own (an empty first line counts).
    QTextCursor cursor(FMemo->document());
    cursor.movePosition(QTextCursor::End);
    // A memo emptied behind our back (its line count no longer matches) starts afresh.
    const QTextDocument *doc = FMemo->document();
    const int known = FMemo->property("memoLines").toInt();
    // For example, after Add("") the document is still empty, but known is 1 and there is one
    // block. The next line therefore gets a new block, and the empty line is kept.
    const bool first = doc->isEmpty() && (known == 0 || known != doc->blockCount());
    if (first)
        FMemo->setProperty("memoLines", 0);
    if (!first)
        cursor.insertBlock();
    cursor.insertText(s);
    FMemo->setProperty("memoLines", FMemo->property("memoLines").toInt() + 1);
}

void TMemoLines::AddMemoLine(const QString &s)
{
    // Every formatted line goes through here, so report lines start one column in; Add alone
    // writes text unindented.
    Add(QLatin1Char(' ') + s);
}

void TMemoLines::AddLineWidth(const QString &label, const QVariant &value, int width)
{
    AddMemoLine(PadLine(label, MemoValueText(value), width));
}

void TMemoLines::AddLine(const QString &label, const QVariant &value)
{
    AddLineWidth(label, value, FWidths.line);
}

void TMemoLines::AddBool(const QString &label, bool flag)
{
    AddLineWidth(label, FlagText(flag), FWidths.flag);
}

void TMemoLines::AddSeparator()
{
    AddMemoLine(QString(FWidths.separator, QLatin1Char('-')));
}

void TMemoLines::CaretToStart()
{
    QTextCursor cursor(FMemo->document());
    cursor.movePosition(QTextCursor::Start);
    FMemo->setTextCursor(cursor);
}
