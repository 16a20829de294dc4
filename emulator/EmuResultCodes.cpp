/*
 * Turns a result code into the text shown for it. Find scans kResults in order and returns the
 * first entry that has the code. The entry's text is translated in the "Emulator" context only
 * when it is asked for. A code without an entry falls back to the fiscal storage's description if
 * it lies in 2..3Fh, and otherwise to a generic text that carries the code.
 */
#include "EmuResultCodes.h"

#include "PrinterTypes.h"

#include <QCoreApplication>
#include <iterator>

namespace emu {

namespace {

// The text is the untranslated source string. The QT_TRANSLATE_NOOP marks in the table only make
// it visible for extraction.
struct ResultEntry {
    int code;
    const char *text;
};

const ResultEntry kResults[] = {
    {ResOk, QT_TRANSLATE_NOOP("Emulator", "Ошибок нет")},
    {ResNoLink, QT_TRANSLATE_NOOP("Emulator", "Нет связи")},
    {ResBadProperty, QT_TRANSLATE_NOOP("Emulator", "Недопустимое значение свойства драйвера")},
    {ResFileError, QT_TRANSLATE_NOOP("Emulator", "Ошибка доступа к файлу")},
    {ResPortBusy, QT_TRANSLATE_NOOP("Emulator", "Порт занят")},
    {ResBadFrame, QT_TRANSLATE_NOOP("Emulator", "Неверный формат или длина команды")},
    {ResBadParameter, QT_TRANSLATE_NOOP("Emulator", "Некорректные параметры в команде")},
    {ResNotSupported, QT_TRANSLATE_NOOP("Emulator", "Команда не поддерживается")},
    {ResPrintBufferFull, QT_TRANSLATE_NOOP("Emulator", "Переполнение буфера печати")},
    {ResWrongPassword, QT_TRANSLATE_NOOP("Emulator", "Неверный пароль")},
    {ResPrinting, QT_TRANSLATE_NOOP("Emulator", "Идет печать предыдущей команды")},
    {ResNoSuchTable, QT_TRANSLATE_NOOP("Emulator", "Таблица, ряд или поле не существует")},
    {ResNoPaper, QT_TRANSLATE_NOOP("Emulator", "Нет чековой ленты")},
    {ResWrongMode, QT_TRANSLATE_NOOP("Emulator", "Команда не поддерживается в данном режиме")},
    {ResPaymentsShort, QT_TRANSLATE_NOOP("Emulator", "Сумма всех типов оплаты меньше итога чека")},
    {ResNoCash, QT_TRANSLATE_NOOP("Emulator", "Не хватает наличности в кассе")},
    {ResDeviceNotFound, QT_TRANSLATE_NOOP("Emulator", "Устройство не найдено")},
    {ResWaitTimeout, QT_TRANSLATE_NOOP("Emulator", "Истекло время ожидания")},
    {ResNoSuchLD, QT_TRANSLATE_NOOP("Emulator", "Логическое устройство не найдено")},
    {ResNoSdCard, QT_TRANSLATE_NOOP("Emulator", "Нет SD-карты")},
    {ResNetworkDown, QT_TRANSLATE_NOOP("Emulator", "Нет связи с сетью")},
    {ResWaitContinue, QT_TRANSLATE_NOOP("Emulator", "Ожидание команды продолжения печати")},
    {ResWareNotFound, QT_TRANSLATE_NOOP("Emulator", "Товар не найден")},
    {ResDbNotFound, QT_TRANSLATE_NOOP("Emulator", "Документ не найден")},
    {ResPayServerDown, QT_TRANSLATE_NOOP("Emulator", "Нет связи с сервером платежей")},
    {ResPaymentNotFound, QT_TRANSLATE_NOOP("Emulator", "Платеж не найден")},
};

const ResultEntry *Find(int code)
{
    for (const ResultEntry &e : kResults)
        if (e.code == code)
            return &e;
    return nullptr;
}

} // namespace

// True only for codes in kResults. A storage code such as 0x20 still gets a text from ResultText,
// but this returns false for it.
bool HasResultText(int code) { return Find(code) != nullptr; }

QString ResultText(int code)
{
    // The table is searched first. Codes 51 (0x33) and 55 (0x37) lie inside the storage's range,
    // yet they get their own table texts instead of a storage description.
    if (const ResultEntry *e = Find(code))
        return QCoreApplication::translate("Emulator", e->text);
    // Codes 2..3Fh are the fiscal storage's own errors.
    if (code >= 2 && code <= 0x3F)
        return QStringLiteral("ФН: ") + GetFNErrorDescription(code);
    // Any other code, negative ones included, gets the generic text: 300 gives "Неизвестная ошибка
    // (300)".
    return QCoreApplication::translate("Emulator", "Неизвестная ошибка (%1)").arg(code);
}

} // namespace emu
