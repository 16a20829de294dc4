/*
 * Builds the search key fields of the receipt database pages and formats a found document's type,
 * date and time, and amount for display. Create must run before Set, which reads the line edits
 * Create makes. Empty fields are passed to the driver as empty strings.
 */
#include "untReceiptDB.h"

#include "LangUtils.h"
#include "untDriver.h"
#include "untMemoLines.h"
#include "untTextPrint.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>

void TDBSearchKeys::Create(TTextForm &form)
{
    QWidget *c = form.Content();
    edtSerialNumber = CreateLineEdit(c, "edtSerialNumber", QString(), "SerialNumber", 32);
    form.Row(GetRes("ЗН ФН*:"), edtSerialNumber);
    edtDBFilePath = CreateLineEdit(c, "edtDBFilePath", QString(), "DBFilePath", 1024);
    form.Row(GetRes("Путь к файлам БД*:"), edtDBFilePath);
    auto *note = new QLabel(GetRes("* Поле можно оставить пустым: ЗН ФН будет прочитан из ККТ,\n"
                                   "путь - из настройки драйвера \"Доп. параметры - БД чеков\""),
                            c);
    note->setObjectName(QStringLiteral("lblNote"));
    form.Wide(note);
}

void TDBSearchKeys::Set(TDriver &driver) const
{
    driver.setDBFilePath(edtDBFilePath->text());
    driver.setSerialNumber(edtSerialNumber->text());
}

QString DBDocTypeToStr(int type)
{
    switch (type) {
    case 1: return GetRes("ПРИХОД");
    case 2: return GetRes("РАСХОД");
    case 3: return GetRes("ВОЗВРАТ ПРИХОДА");
    case 4: return GetRes("ВОЗВРАТ РАСХОДА");
    default: return QString();
    }
}

QString DBDateTimeText(const TDateTime &date, const TDateTime &time)
{
    // The day values of the date and the time are summed into one TDateTime, so each argument must
    // carry only its own part.
    return FromTDateTime(TDateTime{date.days + time.days}).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

QString DBSummText(const Currency &summ)
{
    QLocale locale;
    // Without group separators, 1234.5 shows as "1234,50" under a Russian locale and "1234.50"
    // under an English one.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(summ.ToDouble(), 'f', 2);
}
