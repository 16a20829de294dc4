/*
 * Decodes the status of a device in IBM printer mode into text for a memo. Each button handler
 * clears the memo and runs one driver query, returning at once on a nonzero result. On success it
 * copies the eight status bytes out of the driver, builds a list of lines and shows them with a
 * single ShowLines call. The ibm namespace turns those bytes into two kinds of output: a
 * separator-framed list of byte values, and a bit-by-bit breakdown drawn from kBitTexts. Those
 * texts are marked for translation and looked up through GetRes when printed.
 */
#include "fmuIBMPrinter.h"

#include "LangUtils.h"
#include "untDriver.h"
#include "untMemoLines.h"
#include "untPageLayout.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ibm {

namespace {

// The texts of bits 0..7 of the status bytes; bytes 4 and 6 have none.
const char *const kBitTexts[8][8] = {
    {QT_TRANSLATE_NOOP("TravonTst", "Command complete"), QT_TRANSLATE_NOOP("TravonTst", "Cash receipt right home position"), QT_TRANSLATE_NOOP("TravonTst", "Left home position"), QT_TRANSLATE_NOOP("TravonTst", "Document right home position"),
     QT_TRANSLATE_NOOP("TravonTst", "Reserved. Always 0"), QT_TRANSLATE_NOOP("TravonTst", "Ribbon cover open"), QT_TRANSLATE_NOOP("TravonTst", "Cash receipt print error"), QT_TRANSLATE_NOOP("TravonTst", "Command reject")},
    {QT_TRANSLATE_NOOP("TravonTst", "Document ready"), QT_TRANSLATE_NOOP("TravonTst", "Document present under the front sensor"), QT_TRANSLATE_NOOP("TravonTst", "Document present under the top sensor"),
     QT_TRANSLATE_NOOP("TravonTst", "Reserved. Always equals 1"), QT_TRANSLATE_NOOP("TravonTst", "Print buffer held"), QT_TRANSLATE_NOOP("TravonTst", "Open throat position"), QT_TRANSLATE_NOOP("TravonTst", "Buffer empty"), QT_TRANSLATE_NOOP("TravonTst", "Buffer Full")},
    {QT_TRANSLATE_NOOP("TravonTst", "Memory sector is full"), QT_TRANSLATE_NOOP("TravonTst", "Home error"), QT_TRANSLATE_NOOP("TravonTst", "Document error"), QT_TRANSLATE_NOOP("TravonTst", "Flash EPROM load error or MCT load error"),
     QT_TRANSLATE_NOOP("TravonTst", "Reserved. Always equals 0"), QT_TRANSLATE_NOOP("TravonTst", "User flash storage sector is full"), QT_TRANSLATE_NOOP("TravonTst", "Firmware error"), QT_TRANSLATE_NOOP("TravonTst", "Command complete")},
    {},
    {QT_TRANSLATE_NOOP("TravonTst", "Printer ID Request Address command"), QT_TRANSLATE_NOOP("TravonTst", "EC Level"), QT_TRANSLATE_NOOP("TravonTst", "MICR Read"), QT_TRANSLATE_NOOP("TravonTst", "MCT Read"), QT_TRANSLATE_NOOP("TravonTst", "User flash read"),
     QT_TRANSLATE_NOOP("TravonTst", "Reserved. Defaults to 1"), QT_TRANSLATE_NOOP("TravonTst", "Reserved"), QT_TRANSLATE_NOOP("TravonTst", "Reserved")},
    {},
    {QT_TRANSLATE_NOOP("TravonTst", "Station selection low order bit"), QT_TRANSLATE_NOOP("TravonTst", "Reserved"), QT_TRANSLATE_NOOP("TravonTst", "Reserved"), QT_TRANSLATE_NOOP("TravonTst", "Cash drawer status"), QT_TRANSLATE_NOOP("TravonTst", "Print key pressed"),
     QT_TRANSLATE_NOOP("TravonTst", "Reserved. Defaults to 1"), QT_TRANSLATE_NOOP("TravonTst", "Station Selection high order bit"), QT_TRANSLATE_NOOP("TravonTst", "Document feed error")},
    {QT_TRANSLATE_NOOP("TravonTst", "Fiscal offline mode"), QT_TRANSLATE_NOOP("TravonTst", "Fiscal offline mode"), QT_TRANSLATE_NOOP("TravonTst", "Fiscal offline mode"), QT_TRANSLATE_NOOP("TravonTst", "Reserved"), QT_TRANSLATE_NOOP("TravonTst", "Reserved"), QT_TRANSLATE_NOOP("TravonTst", "Reserved"),
     QT_TRANSLATE_NOOP("TravonTst", "Reserved"), QT_TRANSLATE_NOOP("TravonTst", "Reserved")},
};

// Thirty-seven dashes, placed above and below each block of byte lines so the blocks stand apart
// in the memo.
QString Separator() { return QString(37, QLatin1Char('-')); }

// Gives an x for a set bit and a space for a clear one, so the bracketed mark is always one
// character wide and the texts after it line up.
QString Mark(bool set) { return set ? QStringLiteral("x") : QStringLiteral(" "); }

// Names the bit as byte.bit, with the byte counted from 1 and the bit from 0; byte 1 with bit 0
// set gives "1.0 [x] " followed by its text.
QString BitText(int byte, int bit, bool set, const QString &text)
{
    return QStringLiteral("%1.%2 [%3] %4").arg(byte).arg(bit).arg(Mark(set), text);
}

// Same mark as BitText but without the position, for bits of the driver's flag word rather than of
// a status byte.
QString FlagText(bool set, const QString &text) { return QStringLiteral("[%1] %2").arg(Mark(set), text); }

// Pads the value with spaces to at least ten characters and never cuts a longer one, so captions
// line up while values stay short; "5" becomes "5" plus nine spaces, then a space and the caption.
QString ValueLine(const QString &value, const QString &caption)
{
    return value.leftJustified(10) + QLatin1Char(' ') + caption;
}

} // namespace

// The value is printed twice, in decimal and in lowercase hex with a trailing h: byte 1 holding
// 200 gives "1: 200 = 0xc8h" after the translated caption.
QString StatusByteText(int number, int value)
{
    return QStringLiteral("%1 %2: %3 = 0x%4h")
        .arg(GetRes("Байт состояния"))
        .arg(number)
        .arg(value)
        .arg(QString::number(uint(value), 16));
}

// Only the eight byte values, undecoded, between two separators: ten lines in all.
QStringList StatusBytes(const int (&bytes)[8])
{
    QStringList lines{Separator()};
    for (int i = 0; i < 8; ++i)
        lines << StatusByteText(i + 1, bytes[i]);
    lines << Separator();
    return lines;
}

// Every byte gets a separator and its value line. After that, byte 6 (index 5) gets a single note
// instead of bits, byte 4 (index 3) gets nothing more, and each other byte gets eight bit lines
// from kBitTexts, bit 0 first.
QStringList StatusBits(const int (&bytes)[8])
{
    QStringList lines;
    for (int i = 0; i < 8; ++i) {
        lines << Separator() << StatusByteText(i + 1, bytes[i]);
        // Byte 6 holds a count rather than flags, so its row of kBitTexts is empty and is never
        // read.
        if (i == 5) {
            lines << GetRes("    Contains the current line count");
            continue;
        }
        // Byte 4's row in kBitTexts is also empty, that is, all null pointers; without this skip
        // they would be handed to GetRes.
        if (i == 3)
            continue;
        // Bit k is taken by shifting right k places and masking with 1: the value 5 marks bits 0
        // and 2.
        for (int bit = 0; bit < 8; ++bit)
            lines << BitText(i + 1, bit, (bytes[i] >> bit) & 1, GetRes(kBitTexts[i][bit]));
    }
    lines << Separator();
    return lines;
}

} // namespace ibm

// Builds the memo with a button column beside it. The two query buttons are bound through
// BindOperation to their handlers, while Clear is wired straight to the memo and touches no driver
// state.
TfmIBMPrinter::TfmIBMPrinter(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmIBMPrinter"));
    setWindowTitle(GetRes("Принтер IBM"));
    setMinimumSize(397, 210);
    Memo = CreateMemo(this, QStringLiteral("Memo"));
    QVBoxLayout *buttons = MemoWithButtons(this, Memo);
    btnGetShortIBMStatus = CreateButton(this, QStringLiteral("btnGetShortIBMStatus"), GetRes("Краткий запрос"),
                                        QStringLiteral("GetShortIBMStatus"));
    btnGetIBMStatus = CreateButton(this, QStringLiteral("btnGetIBMStatus"), GetRes("Длинный запрос"),
                                   QStringLiteral("GetIBMStatus"));
    btnClear = CreateButton(this, QStringLiteral("btnClear"), GetRes("Очистить"));
    for (QPushButton *b : {btnGetShortIBMStatus, btnGetIBMStatus, btnClear})
        buttons->addWidget(b);
    // The stretch keeps the buttons packed at the top of their column.
    buttons->addStretch(1);
    BindOperation(btnGetShortIBMStatus, &TfmIBMPrinter::btnGetShortIBMStatusClick);
    BindOperation(btnGetIBMStatus, &TfmIBMPrinter::btnGetIBMStatusClick);
    connect(btnClear, &QPushButton::clicked, Memo, &QPlainTextEdit::clear);
}

namespace {

// Copies the status bytes in order, so index i holds byte i+1; both handlers call it only after
// their query has returned 0.
void ReadStatusBytes(TDriver &d, int (&bytes)[8])
{
    bytes[0] = d.IBMStatusByte1();
    bytes[1] = d.IBMStatusByte2();
    bytes[2] = d.IBMStatusByte3();
    bytes[3] = d.IBMStatusByte4();
    bytes[4] = d.IBMStatusByte5();
    bytes[5] = d.IBMStatusByte6();
    bytes[6] = d.IBMStatusByte7();
    bytes[7] = d.IBMStatusByte8();
}

} // namespace

// Replaces rather than appends, so any earlier text is gone; the lines become one text joined by
// newlines.
void TfmIBMPrinter::ShowLines(const QStringList &lines)
{
    Memo->setUpdatesEnabled(false);
    Memo->setPlainText(lines.join(QLatin1Char('\n')));
    Memo->setUpdatesEnabled(true);
}

// Clearing first means a failed query leaves the memo empty instead of showing a stale report.
void TfmIBMPrinter::btnGetShortIBMStatusClick()
{
    Memo->clear();
    TDriver &d = Driver();
    if (d.GetShortIBMStatus() != 0)
        return;
    int bytes[8];
    ReadStatusBytes(d, bytes);
    // Only bit 0 of the flag word is decoded in this report; the whole word is also printed in
    // decimal.
    const int flags = d.IBMFlags();
    QStringList lines{QStringLiteral("%1: %2").arg(GetRes("Номер оператора")).arg(d.OperatorNumber())};
    lines << ibm::StatusBytes(bytes);
    lines << QStringLiteral("%1: %2").arg(GetRes("Флаги")).arg(flags);
    lines << ibm::FlagText(flags & 1, GetRes("Буфер печати пуст"));
    // The bit breakdown repeats each byte's value line above its own bits.
    lines << ibm::StatusBits(bytes);
    ShowLines(lines);
}

// The long query adds operator, date, time, counters, shift start and cash to the report, and
// decodes five flag bits instead of one.
void TfmIBMPrinter::btnGetIBMStatusClick()
{
    Memo->clear();
    TDriver &d = Driver();
    if (d.GetIBMStatus() != 0)
        return;
    int bytes[8];
    ReadStatusBytes(d, bytes);
    // Prints the low byte in decimal, zero-padded to at least two digits: 7 gives "07", and 300
    // gives 300 & 0xFF = 44, so "44".
    const auto two = [](int value) { return QStringLiteral("%1").arg(value & 0xFF, 2, 10, QLatin1Char('0')); };
    QStringList lines;
    lines << ibm::ValueLine(QString::number(d.OperatorNumber()), GetRes("Номер оператора"));
    lines << ibm::ValueLine(ShortDateText(FromTDateTime(d.Date()).date()), GetRes("Текущая дата"));
    lines << ibm::ValueLine(LongTimeText(FromTDateTime(d.Time()).time()), GetRes("Текущее время"));
    lines << ibm::ValueLine(QString::number(d.SessionNumber()), GetRes("Последняя закрытая смена"));
    lines << ibm::ValueLine(QString::number(d.IBMDocumentNumber()), GetRes("Номер документа"));
    lines << ibm::ValueLine(QString::number(d.IBMLastSaleReceiptNumber()), GetRes("Количество чеков продаж"));
    lines << ibm::ValueLine(QString::number(d.IBMLastBuyReceiptNumber()), GetRes("Количество чеков покупок"));
    lines << ibm::ValueLine(QString::number(d.IBMLastReturnSaleReceiptNumber()),
                            GetRes("Количество чеков возврата продаж"));
    lines << ibm::ValueLine(QString::number(d.IBMLastReturnBuyReceiptNumber()),
                            GetRes("Количество чеков возврата покупок"));
    // The shift start date is put together as day.month.year from three separate properties of two
    // digits each; day 5, month 3, year 24 gives "05.03.24".
    lines << ibm::ValueLine(two(d.IBMSessionDay()) + QLatin1Char('.') + two(d.IBMSessionMonth()) + QLatin1Char('.')
                                + two(d.IBMSessionYear()),
                            GetRes("Дата начала открытой смены"));
    lines << ibm::ValueLine(two(d.IBMSessionHour()) + QLatin1Char(':') + two(d.IBMSessionMin()) + QLatin1Char(':')
                                + two(d.IBMSessionSec()),
                            GetRes("Время начала открытой смены"));
    // The cash total is formatted by the driver's AmountToStr rather than on this page.
    lines << ibm::ValueLine(d.AmountToStr(d.Summ1()), GetRes("Наличные в кассе"));
    lines << ibm::StatusBytes(bytes);
    const int flags = d.IBMFlags();
    lines << QStringLiteral("%1: %2").arg(GetRes("Флаги")).arg(flags);
    // Texts for flag bits 0 to 4 in order; the loop below reads exactly five, matching the array's
    // length.
    const char *const flagTexts[] = {QT_TRANSLATE_NOOP("TravonTst", "Сериализована"), QT_TRANSLATE_NOOP("TravonTst", "Фискализирована"), QT_TRANSLATE_NOOP("TravonTst", "Активизирована"), QT_TRANSLATE_NOOP("TravonTst", "Смена открыта"),
                                     QT_TRANSLATE_NOOP("TravonTst", "24 часа кончились")};
    for (int bit = 0; bit < 5; ++bit)
        lines << ibm::FlagText((flags >> bit) & 1, GetRes(flagTexts[bit]));
    lines << ibm::StatusBits(bytes);
    ShowLines(lines);
}
