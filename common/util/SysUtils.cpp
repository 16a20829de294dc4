/*
 * Parses decimal integers and locale-formatted floats, throwing EConvertError with a message that
 * quotes the original text on failure.
 */
#include "SysUtils.h"
#include "Errors.h"
#include "LangUtils.h"

#include <QLocale>

int StrToInt(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        throw EConvertError(GetRes("\"%1\" не является целым числом").arg(text));
    return value;
}

qint64 StrToInt64(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        throw EConvertError(GetRes("\"%1\" не является целым числом").arg(text));
    return value;
}

double StrToFloat(const QString &text)
{
    bool ok = false;
    // Only the float path trims spaces, and it uses the default QLocale, so the decimal separator
    // follows the user's locale.
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        throw EConvertError(GetRes("\"%1\" не является числом с плавающей точкой").arg(text));
    return value;
}
