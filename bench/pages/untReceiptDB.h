#pragma once
// What the two receipt database pages share: the search key fields with
// their note, the document type texts and the texts of a found document.

#include "ValueTypes.h"

#include <QString>

class QLineEdit;
class QWidget;
class TDriver;
class TTextForm;

// "ЗН ФН*:" and "Путь к файлам БД*:" with the note under them.
class TDBSearchKeys {
public:
    void Create(TTextForm &form);
    // DBFilePath, then SerialNumber, from the fields.
    void Set(TDriver &driver) const;

    QLineEdit *edtSerialNumber = nullptr;
    QLineEdit *edtDBFilePath = nullptr;
};

// 1 "ПРИХОД", 2 "РАСХОД", 3 "ВОЗВРАТ ПРИХОДА", 4 "ВОЗВРАТ РАСХОДА"; others empty.
QString DBDocTypeToStr(int type);
// Date and time of a document: "dd.MM.yyyy hh:mm:ss".
QString DBDateTimeText(const TDateTime &date, const TDateTime &time);
// An amount with two decimals and the locale's decimal separator.
QString DBSummText(const Currency &summ);
