/*
 * Maps numeric codes from the fiscal storage to display texts through small code/text tables
 * searched in order. Document type names are marked for lupdate in the "TravonTst" context and
 * translated through GetRes at lookup. Error texts are only converted from UTF-8.
 */
#include "PrinterTypes.h"

#include "LangUtils.h"

#include <QtGlobal>

namespace {

struct TCodeText {
    int code;
    const char *text;
};

// A linear search over a fixed array: the first matching entry wins, and an absent code yields the
// given fallback text.
template <size_t N>
const char *FindText(const TCodeText (&table)[N], int code, const char *other)
{
    for (const TCodeText &entry : table)
        if (entry.code == code)
            return entry.text;
    return other;
}

// QT_TRANSLATE_NOOP leaves the Russian text unchanged and only marks it for extraction, so the
// same text serves as the key that GetRes later translates. Shared constants give one catalogue
// entry for texts used in both tables.
const char NoOpenDocument[] = QT_TRANSLATE_NOOP("TravonTst", "Нет открытого документа");
const char RegistrationReport[] = QT_TRANSLATE_NOOP("TravonTst", "Отчет о регистрации");
const char ShiftOpenReport[] = QT_TRANSLATE_NOOP("TravonTst", "Отчет об открытии смены");
const char Receipt[] = QT_TRANSLATE_NOOP("TravonTst", "Кассовый чек");
const char StrictForm[] = QT_TRANSLATE_NOOP("TravonTst", "Бланк строгой отчетности");
const char ShiftCloseReport[] = QT_TRANSLATE_NOOP("TravonTst", "Отчет о закрытии смены");
const char FNCloseReport[] = QT_TRANSLATE_NOOP("TravonTst", "Отчет о закрытии фискального накопителя");
const char RegChangeReport[] = QT_TRANSLATE_NOOP("TravonTst", "Отчет об изменении параметров регистрации");
const char SettlementsReport[] = QT_TRANSLATE_NOOP("TravonTst", "Отчет о текущем состоянии расчетов");
const char CorrectionReceipt[] = QT_TRANSLATE_NOOP("TravonTst", "Кассовый чек коррекции");
const char UnknownDocumentType[] = QT_TRANSLATE_NOOP("TravonTst", "Неизвестный тип документа");

// Codes as the document search reports them; both 4 and 41 map to the same text.
const TCodeText FindDocumentTypes[] = {
    {0, NoOpenDocument},
    {1, RegistrationReport},
    {2, ShiftOpenReport},
    {3, Receipt},
    {4, StrictForm},
    {41, StrictForm},
    {5, ShiftCloseReport},
    {6, FNCloseReport},
    {7, QT_TRANSLATE_NOOP("TravonTst", "Подтверждение оператора")},
    {11, RegChangeReport},
    {21, SettlementsReport},
    {31, CorrectionReceipt},
};

// The status numbering differs from the search one: a receipt is 3 above but 4 here. So
// FNFindDocumentTypeToStr(3) and FNStatusDocumentTypeToStr(4) return the same text, while
// FNStatusDocumentTypeToStr(3) returns the unknown-type text.
const TCodeText StatusDocumentTypes[] = {
    {0, NoOpenDocument},
    {1, RegistrationReport},
    {2, ShiftOpenReport},
    {4, Receipt},
    {8, ShiftCloseReport},
    {16, FNCloseReport},
    {17, StrictForm},
    {18, QT_TRANSLATE_NOOP("TravonTst", "Отчет об изменении параметров регистрации в связи с заменой ФН")},
    {19, RegChangeReport},
    {20, CorrectionReceipt},
    {21, QT_TRANSLATE_NOOP("TravonTst", "Бланк строгой отчетности коррекции")},
    {23, SettlementsReport},
};

// These texts carry no translation marker, so lupdate does not collect them. Gaps such as 15 or 19
// fall back to the unknown-code text.
const TCodeText FNErrors[] = {
    {1, "Неизвестная команда, неверный формат посылки или неизвестные параметры"},
    {2, "Другое состояние ФН"},
    {3, "Отказ ФН"},
    {4, "Отказ КС"},
    {5, "Параметры команды не соответствуют сроку жизни ФН"},
    {6, "Архив ФН переполнен"},
    {7, "Неверные дата и/или время"},
    {8, "Нет запрошенных данных"},
    {9, "Некорректное значение параметров команды"},
    {10, "Некорректная команда"},
    {11, "Неразрешенные реквизиты"},
    {12, "Дублирование данных"},
    {13, "Отсутствуют данные, необходимые для корректного учета в ФН"},
    {14, "Количество позиций в документе превысило допустимый предел"},
    {16, "Превышение размеров TLV данных"},
    {17, "Нет транспортного соединения"},
    {18, "Исчерпан ресурс ФН"},
    {20, "Ограничение ресурса ФН"},
    {21, "Исчерпан ресурс Ожидания передачи сообщения"},
    {22, "Продолжительность смены более 24 часов"},
    {23, "Некорректные данные о промежутке времени между фискальными документами"},
    {24, "Некорректный реквизит, переданный ККТ в ФН"},
    {25, "Реквизит не соответствует установкам при регистрации"},
    {32, "Ошибка при обработке ответа в ФН"},
    {33, "Нет связи с ФН. Фатальная ошибка !!!"},
    {35, "Ошибка сервиса обновления ключей проверки кодов маркировки"},
    {36, "Неизвестный ответ сервиса обновления ключей проверки"},
    {48, "ФН не отвечает"},
    {121, "Ошибка часов"},
    {160, "Запрещена работа с маркированным товарами"},
    {161, "Неверная последовательность команд группы Bxh"},
    {162, "Работа с маркированными товарами временно заблокирована"},
    {163, "Переполнена таблица хранения КМ"},
    {170, "В блоке TLV отсутствуют необходимые реквизиты"},
    {172, "В реквизите 2007 содержится КМ, который ранее не проверялся в ФН"},
};

} // namespace

QString FNFindDocumentTypeToStr(int type)
{
    // When no installed translator has the text, QCoreApplication::translate returns it as
    // written, which is the Russian text.
    return GetRes(FindText(FindDocumentTypes, type, UnknownDocumentType));
}

QString FNStatusDocumentTypeToStr(int type)
{
    return GetRes(FindText(StatusDocumentTypes, type, UnknownDocumentType));
}

QString GetFNErrorDescription(int code)
{
    return QString::fromUtf8(FindText(FNErrors, code, "Неизвестный код ошибки"));
}
