#include "SysUtils.h"
#include "Errors.h"
#include "LangUtils.h"

int StrToInt(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        throw EConvertError(GetRes("\"%1\" не является целым числом").arg(text));
    return value;
}
