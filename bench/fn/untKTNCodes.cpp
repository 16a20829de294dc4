/*
 * Shared helpers for the marking-code pages: a code field that shows the group separator as the
 * text "<0x1D>", a panel with the ASCII and HEX choice, functions that turn field text back into
 * codes, and functions that turn the driver's status numbers into texts. The code field replaces
 * typed and pasted separators with the mark; CodeText and UnmarkSeparators undo that when the code
 * is read. Most status functions look their value up through Pick and give the unknown-value text
 * for codes that are not listed.
 */
#include "untKTNCodes.h"

#include "LangUtils.h"
#include "untDriver.h"
#include "untMemoLines.h"

#include <QVBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QRadioButton>
#include <QRegularExpression>

namespace {

// The ASCII group separator, 0x1D.
constexpr QChar kGS(0x1D);

QString Unknown() { return GetRes("неизвестное значение"); }

// A status text as the check lines show it: two blanks and the text in quotes.
QString Quoted(const char *text) { return QStringLiteral("  \"") + GetRes(text) + QLatin1Char('"'); }

// Returns the text of the first pair whose code equals value, or the unknown-value text when none
// does.
QString Pick(int value, std::initializer_list<std::pair<int, const char *>> texts)
{
    for (const auto &[code, text] : texts)
        if (code == value)
            return GetRes(text);
    return Unknown();
}

} // namespace

TCodeMemo::TCodeMemo(QWidget *parent, bool markSeparators) : QPlainTextEdit(parent), FMarkSeparators(markSeparators)
{
}

void TCodeMemo::keyPressEvent(QKeyEvent *event)
{
    // A separator is either a key press whose text is the 0x1D character or Ctrl+] with no other
    // modifier.
    const bool separator = event->text() == QString(kGS)
                           || (event->key() == Qt::Key_BracketRight && event->modifiers() == Qt::ControlModifier);
    // With marking off, or a read-only field, the key goes to QPlainTextEdit unchanged.
    if (FMarkSeparators && separator && !isReadOnly()) {
        insertPlainText(QString::fromLatin1(kGSMark));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TCodeMemo::insertFromMimeData(const QMimeData *source)
{
    // Data without text, or marking off, takes the default insertion.
    if (!FMarkSeparators || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // Only the inserted copy is changed; the source data keeps its separators.
    insertPlainText(source->text().replace(kGS, QString::fromLatin1(kGSMark)));
}

TCodeMemo *CreateCodeMemo(QWidget *parent, bool markSeparators)
{
    auto *memo = new TCodeMemo(parent, markSeparators);
    memo->setObjectName(QStringLiteral("memBarcode"));
    memo->setTabChangesFocus(true);
    memo->setMinimumSize(120, 60);
    // The ignored horizontal policy lets the field shrink below its contents; its height stays
    // between 60 and 90.
    memo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    memo->setMaximumHeight(90);
    return memo;
}

QWidget *CreateModeButtons(QWidget *parent, QRadioButton *&ascii, QRadioButton *&hex)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("pnlMode"));
    // The property is set under the literal name "layoutOnly".
    row->setProperty("layoutOnly", true);
    ascii = new QRadioButton(GetRes("Интерпретировать как ASCII"), row);
    ascii->setObjectName(QStringLiteral("rbASCII"));
    hex = new QRadioButton(GetRes("Интерпретировать как HEX"), row);
    hex->setObjectName(QStringLiteral("rbHEX"));
    // Both buttons share one parent, so Qt's auto-exclusive radio buttons let only one stay
    // checked; ASCII starts checked.
    ascii->setChecked(true);
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ascii);
    layout->addWidget(hex);
    return row;
}

QString CodeText(const QPlainTextEdit *memo)
{
    QString text = memo->toPlainText();
    // Both CR and LF are removed, so the lines of the field join into one code.
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

QString UnmarkSeparators(QString text)
{
    // Case-insensitive, so "<0x1d>" is unmarked too.
    static const QRegularExpression mark(QStringLiteral("<0x1D>"), QRegularExpression::CaseInsensitiveOption);
    return text.replace(mark, QString(kGS));
}

QString MarkingTypeexToStr(int typeEx)
{
    switch (typeEx) {
    case 0: return GetRes("КМ-88");
    case 1: return GetRes("Симметричный");
    case 2: return GetRes("Табачный");
    case 3: return GetRes("КМ-44");
    case 255: return GetRes("GS-1 без маркировки");
    }
    // Any other value gives an empty string, so the Data Matrix name then ends in ": ".
    return QString();
}

QString MarkingTypeName(int type, int typeEx)
{
    switch (type) {
    case 0: return GetRes("Нераспознанный код");
    case KtEAN8: return GetRes("Код EAN-8, UPC-E");
    case KtEAN13: return GetRes("Код EAN-13, UPC-A");
    case KtITF14: return GetRes("Код ITF-14");
    case KtDataMatrix: return GetRes("Код GS1 Data Matrix") + QStringLiteral(": ") + MarkingTypeexToStr(typeEx);
    case KtFur: return GetRes("Код мехового изделия");
    case KtEGAIS20: return GetRes("Код EGAIS 2.0 PDF14");
    case KtEGAIS30: return GetRes("Код EGAIS 3.0 Data Matrix");
    case KtOsuEAN8: return GetRes("ОСУ EAN-8");
    case KtOsuEAN13: return GetRes("ОСУ EAN-13");
    case KtOsuITF14: return GetRes("ОСУ GTIN ITF14");
    }
    return GetRes("Неизвестный тип");
}

QString CheckItemLocalResultToStr(int value)
{
    // Bit 0 says the code was checked, bit 1 that the result is positive. Value 3 gives the
    // checked and positive lines, value 1 the checked and negative lines, value 0 only the
    // not-checked line.
    const bool checked = value & 1;
    QString text = checked
        ? Quoted("код маркировки проверен фискальным накопителем с использованием ключа проверки КП")
        : Quoted("код маркировки не может быть проверен фискальным накопителем с использованием ключа проверки КП");
    if (value & 2)
        text += QLatin1Char('\n')
                + Quoted("результат проверки КП КМ фискальным накопителем с использованием ключа проверки КП положительный");
    else if (checked)
        text += QLatin1Char('\n')
                + Quoted("результат проверки КП КМ фискальным накопителем с использованием ключа проверки КП отрицательный");
    return text;
}

QString CheckItemLocalErrorToStr(int value)
{
    return Pick(value, {{0, "КМ проверен в ФН"},
                        {1, "КМ данного типа не подлежит проверке в ФН"},
                        {2, "ФН не содержит ключ проверки кода проверки этого КМ"},
                        {3, "Проверка невозможна, так как отсутствуют теги 91 и / или 92 или их формат неверный"},
                        {4, "Внутренняя ошибка в ФН при проверке этого КМ"}});
}

QString MarkingType2ToStr(int value)
{
    return Pick(value, {{0, "Тип КМ не идентифицирован"},
                        {1, "Короткий КМ"},
                        {2, "КМ со значением кода проверки длиной 88 символов, подлежащим проверке в ФН"},
                        {3, "КМ со значением кода проверки длиной 44 символа, не подлежащим проверке в ФН"},
                        {4, "КМ со значением кода проверки длиной 44 символа, подлежащим проверке в ФН"},
                        {5, "КМ со значением кода проверки длиной 4 символа, не подлежащим проверке в ФН"},
                        {255, "КМ не подлежит проверке"}});
}

QString KMServerErrorCodeToStr(int value)
{
    // Only 0 and 255 have texts; every other value gives an empty string.
    if (value == 0)
        return GetRes("Ошибок нет");
    if (value == 255)
        return GetRes("Сервер не ответил в течение таймаута или онлайн-проверка не выполнялась");
    return QString();
}

QStringList KMServerCheckingStatusToStr(int value)
{
    // One row per bit 0 to 4; the bit's value picks the first or the second text.
    static const char *const texts[5][2] = {
        {"код маркировки не был проверен ФН и (или) ОИСМ", "код маркировки проверен"},
        {"результат проверки КП КМ отрицательный или код маркировки не был проверен",
         "результат проверки КП КМ положительный"},
        {"сведения о статусе товара от ОИСМ не получены", "проверка статуса ОИСМ выполнена"},
        {"от ОИСМ получены сведения, что планируемый статус товара некорректен или сведения о статусе товара от "
         "ОИСМ не получены",
         "от ОИСМ получены сведения, что планируемый статус товара корректен"},
        {"результат проверки КП КМ и статуса товара сформирован ККТ, работающей в режиме передачи данных",
         "результат проверки КП КМ сформирован ККТ, работающей в автономном режиме"},
    };
    QStringList lines;
    for (int bit = 0; bit < 5; ++bit)
        lines.append(Quoted(texts[bit][(value >> bit) & 1]));
    return lines;
}

QString ReasonErrorToStr(int value)
{
    return Pick(value, {{1, "Неверный фискальный признак"},
                        {2, "Неверный формат ответа"},
                        {3, "Неверный номер запроса в ответе"},
                        {4, "Неверный номер ФН"},
                        {5, "Неверный CRC блока данных"},
                        {7, "Неверная длина ответа"}});
}

QString MCCheckStatusToStr(int value)
{
    return Pick(value, {{0, "работа с КМ временно заблокирована"},
                        {1, "нет КМ на проверке"},
                        {2, "передан КМ в команде B1h"},
                        {3, "сформирован запрос о статусе КМ в команде B5h"},
                        {4, "получен ответ на запрос о статусе КМ в команде B6h"}});
}

QString MCNotificationStatusToStr(int value)
{
    return Pick(value, {{0, "уведомление о реализации не формируется"},
                        {1, "начато формирование уведомления о реализации"}});
}

QString MCStorageSizeToStr(int value)
{
    return Pick(value, {{0, "менее чем 50%"}, {1, "от 50 до 80%"}, {2, "от 80 до 90%"}, {3, "более чем 90%"}});
}

QString MessageStateToStr(int value)
{
    return Pick(value, {{0, "нет активного обмена"},
                        {1, "начато чтение уведомления"},
                        {2, "ожидание квитанции на уведомление"}});
}

void AddKMServerExchangeLines(TMemoLines &lines, TDriver &d)
{
    const auto num = [](int value) { return QString::number(value); };
    const int state = d.MessageState();
    lines.Add(GetRes("Состояние передачи уведомлений   : ") + num(state) + QStringLiteral(", ")
              + MessageStateToStr(state));
    lines.Add(GetRes("Количество уведомлений в очереди : ") + num(d.MessageCount()));
    lines.Add(GetRes("Номер текущего уведомления       : ") + num(d.MessageNumber()));
    // The date's whole days plus the time's fraction of a day give one date-time; zero means there
    // is no current notification.
    const double when = d.Date().days + d.Time().days;
    if (when != 0) {
        const QDateTime time = FromTDateTime(TDateTime{when});
        lines.Add(GetRes("Дата и время текущего уведомления: ") + ShortDateText(time.date()) + QLatin1Char(' ')
                  + LongTimeText(time.time()));
    } else {
        lines.Add(GetRes("Дата и время текущего уведомления: на все уведомления получена квитанция"));
    }
    // FreeMemorySize is shown as the filled share of the storage area, with a percent sign.
    lines.Add(GetRes("Заполн. обл. хранения уведомлений  : ") + num(d.FreeMemorySize()) + QLatin1Char('%'));
}
