/*
 * Collects the lines of a text slip of a fixed character width and fills one with the registration
 * report. AddStr is the one place that centres or cuts text. AddPair sets a label and a value at
 * the two ends of a line and hands the result to AddStr. When FRightAligned is off, it falls back
 * to AddPair2's padded "label: value" form instead. BuildRegReport reads Controller().RegParams
 * and writes pairs, then one line for each set flag of the tax systems, work modes and agent
 * signs.
 */
#include "slip.h"

#include "fmuReasonCodes.h"
#include "untController.h"
#include "untMemoLines.h"


void TSlip::AddStr(const QString &text, bool centred)
{
    if (centred) {
        // With FWidth 32 a 20-character text gets 6 leading blanks; a text wider than the slip
        // gets none and is not cut.
        FLines.append(QString(qMax((FWidth - int(text.size())) / 2, 0), QLatin1Char(' ')) + text);
        return;
    }
    // A width below one cannot cut: the text stays whole.
    const int width = FWidth < 1 ? int(text.size()) : FWidth;
    // FWidth 10 and a 25-character text give lines of 10, 10 and 5 characters.
    for (qsizetype at = 0; at < text.size(); at += width)
        FLines.append(text.mid(at, width));
}

void TSlip::AddPair(const QString &label, const QString &value)
{
    if (!FRightAligned) {
        AddPair2(label, value);
        return;
    }
    // With FWidth 32, a 10-character label and a 15-character value get 7 blanks between them;
    // when they do not fit, one blank is used and AddStr wraps the result.
    const int blanks = qMax(FWidth - int(label.size()) - int(value.size()), 1);
    AddStr(label + QString(blanks, QLatin1Char(' ')) + value);
}

void TSlip::AddPair2(const QString &label, const QString &value)
{
    FLines.append(label + QString(qMax(FWidth2 - int(label.size()), 0), QLatin1Char(' ')) + QStringLiteral(": ")
                  + value);
}

QString FFDName(int code)
{
    static const char *const names[] = {"ФФД 1.0 beta", "ФФД 1.0 new", "ФФД 1.05", "ФФД 1.1", "ФФД 1.2"};
    // Codes 0 to 4 index the table directly.
    return code >= 0 && code < 5 ? QString::fromUtf8(names[code]) : QString();
}

QString ReasonName(int code)
{
    static const char *const names[] = {"Замена ФН", "Замена ОФД", "Изменение реквизитов", "Изменение настроек ККТ"};
    // Reason codes start at 1, hence the shift by one.
    return code >= 1 && code <= 4 ? QString::fromUtf8(names[code - 1]) : QString();
}

namespace {

// A heading and one line for each set bit of value that has a text.
void AddBits(TSlip &slip, quint32 value, std::initializer_list<const char *> texts)
{
    int bit = 0;
    // The n-th text belongs to bit n; set bits beyond the end of the list print nothing.
    for (const char *text : texts) {
        if (value & (1u << bit))
            slip.AddStr(QString::fromUtf8(text));
        ++bit;
    }
}

} // namespace

void BuildRegReport(TSlip &target, bool full)
{
    const TRegParams &p = Controller().RegParams;
    if (full) {
        target.AddStr(QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ"), true);
        target.AddPair(QStringLiteral("Дата, Время:"), FromTDateTime(p.DateTime).toString(QStringLiteral("dd.MM.yyyy HH:mm")));
        target.AddPair(QStringLiteral("Номер ФД:"), QString::number(p.DocNumber));
        target.AddPair(QStringLiteral("ФПД:"), p.FiscalSign);
    }
    target.AddPair(QStringLiteral("РНМ ККТ:"), p.RNM);
    target.AddPair(QStringLiteral("ЗН ККТ:"), p.KKTSerial);
    target.AddPair(QStringLiteral("ЗН ФН:"), p.FNSerial);
    target.AddPair(QStringLiteral("Пользователь:"), p.User);
    target.AddPair(QStringLiteral("ИНН пользователя:"), p.INN);
    target.AddPair(QStringLiteral("Кассир:"), p.Cashier);
    if (!p.CashierINN.isEmpty())
        target.AddPair(QStringLiteral("ИНН кассира:"), p.CashierINN);
    target.AddPair(QStringLiteral("Адрес расчета:"), p.Address);
    target.AddPair(QStringLiteral("Место расчета:"), p.PayPlace);
    target.AddPair(QStringLiteral("E-mail отправит.:"), p.SenderEmail);
    target.AddPair(QStringLiteral("Сайт налог. органа:"), p.TaxOfficeURL);
    target.AddPair(QStringLiteral("Версия ФФД:"), FFDName(p.FFD));
    if (!p.FirstTime && !p.NewFN)
        target.AddPair(QStringLiteral("Причина перерегистр.:"), ReasonName(p.ReasonCode));
    // By the FFDName table, codes above 2 are "ФФД 1.1" and "ФФД 1.2".
    if (!p.FirstTime && p.FFD > 2) {
        target.AddStr(QStringLiteral("Расширенные коды причин изменения сведений о ККТ:"));
        for (const TReasonCode &reason : ReasonCodes())
            if (p.ReasonCodesEx & (1u << reason.bit))
                target.AddStr(QStringLiteral("  %1 [%2]").arg(reason.bit).arg(reason.text));
    }
    target.AddPair(QStringLiteral("Имя ОФД:"), p.OFDName);
    target.AddPair(QStringLiteral("ИНН ОФД:"), p.OFDINN);
    if (!p.OFDUrl.isEmpty())
        target.AddPair(QStringLiteral("Сайт ОФД:"), p.OFDUrl);
    target.AddPair(QStringLiteral("Сервер ОФД:"), p.OFDServer);
    target.AddPair(QStringLiteral("Порт ОФД:"), QString::number(p.OFDPort));
    // Code 4 is "ФФД 1.2" in the FFDName table; only then are the КМ server and port printed.
    if (p.FFD == 4) {
        target.AddPair(QStringLiteral("Сервер КМ:"), p.ServerKM);
        target.AddPair(QStringLiteral("Порт КМ:"), QString::number(p.PortKM));
    }
    target.AddStr(QStringLiteral("Системы налогообложения"));
    AddBits(target, p.TaxSystem, {" [ОСН]", " [УСН доход]", " [УСН доход минус расход]", " [ЕНВД]", " [ЕСХН]", " [ПСН]"});
    target.AddStr(QStringLiteral("Режим работы"));
    for (int bit = 0; bit < 8; ++bit) {
        if (!(p.WorkMode & (1 << bit)))
            continue;
        static const char *const modes[] = {" [Шифрование]", " [Автономный режим]", " [Автоматический режим]",
                                            " [Примен. в сф. услуг]", " [Режим БСО]", " [Примен. в Интернет]",
                                            " [ККТ в общественном питании]", " [Оптовая торговля с организациями и ИП]"};
        target.AddStr(QString::fromUtf8(modes[bit]));
        // Bit 2 is the automatic mode, the only mode that adds the automat number.
        if (bit == 2)
            target.AddPair(QStringLiteral(" Номер автомата"), p.AutomatNumber);
    }
    AddBits(target, p.WorkModeEx,
            {" [Продажа подакцизного товара]", " [Проведение азартных игр]", " [Проведение лотереи]",
             " [Установка принтера в автомате]", " [Торговля маркированными товарами]", " [Ломбардная деятельность]",
             " [Страховая деятельность]", " [ККТ с торговым автоматом]"});
    if (p.FFD != 4) {
        target.AddStr(QStringLiteral("Признак агента"));
        // An agent value of 0 prints "Нет"; the AddBits call that follows then adds nothing.
        if (p.Agent == 0)
            target.AddStr(QStringLiteral(" Нет"));
        AddBits(target, p.Agent,
                {" [Банк. плат. агент]", " [Банк. плат. субагент]", " [Плат. агент]", " [Плат. субагент]",
                 " [Поверенный]", " [Комиссионер]", " [Агент]"});
    }
}
