/*
 * Small conversions: bytes to hex, placeholder texts for empty fields, code page 866 to 1251,
 * packing a TCP port into one byte and back, day-based TDateTime to seconds and back, and strict
 * parsing of money amounts into Currency. Bad amounts raise EConvertError.
 */
#include "untUtil.h"

#include "CodePages.h"
#include "Errors.h"
#include "LangUtils.h"
#include "untTypes.h"

#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

[[noreturn]] void RaiseFieldError(const QString &separator, const QString &fieldName)
{
    throw EConvertError(GetRes("Некорректное значение в поле") + separator + QLatin1Char('"') + fieldName
                        + QLatin1Char('"'));
}

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// [+-] digits [. digits] [(e|E) [+-] digits], at least one digit before the
// exponent; nothing else (no "inf", "nan" or hexadecimal forms).
bool IsStrictDecimal(QStringView s)
{
    qsizetype i = 0;
    auto digits = [&] {
        const qsizetype from = i;
        while (i < s.size() && IsDigit(s[i]))
            ++i;
        return i - from;
    };
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ++i;
    qsizetype mantissa = digits();
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ++i;
        mantissa += digits();
    }
    // Example: ".5" and "5." pass, while "." and "e5" fail here for lack of a mantissa digit.
    if (mantissa == 0)
        return false;
    if (i < s.size() && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        ++i;
        if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == s.size();
}

// Parses with the "C" conventions without touching the process locale.
double ParseCDouble(const QByteArray &ascii)
{
    // Created once on first use and never freed; with it, strtod_l takes '.' as the decimal point
    // whatever the process locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtod_l(ascii.constData(), nullptr, cLocale);
}

} // namespace

QString StrToHex(const QByteArray &data, bool addSpace)
{
    if (!addSpace)
        return QString::fromLatin1(data.toHex().toUpper());
    // With addSpace, a non-empty result gets one trailing space, as in "AB01 "; empty data stays
    // empty.
    return data.isEmpty() ? QString() : StrToHex(data) + QLatin1Char(' ');
}

QString GetINN(const QString &s) { return s.isEmpty() ? GetRes("не задан") : s; }
QString GetRNM(const QString &s) { return s.isEmpty() ? GetRes("не задан") : s; }
QString GetSerialNumber(const QString &s) { return s.isEmpty() ? GetRes("не введен") : s; }

void CheckIntStr(const QString &s, const QString &fieldName)
{
    if (s.size() > 1024)
        RaiseFieldError(QStringLiteral(" "), fieldName);
}

char Char866To1251(char c)
{
    return StringToCp1251(Cp866ToString(QByteArray(1, c))).at(0);
}

QByteArray Str866To1251(const QByteArray &s)
{
    return StringToCp1251(Cp866ToString(s));
}

int DecodeTCPPort(int code)
{
    // Example: 0x25 gives 0x2035 (8245): the high nibble moves to bits 12-15, the low nibble
    // stays, and 3 fills bits 4-7.
    return ((code & 0xF0) << 8) | 0x30 | (code & 0x0F);
}

int EncodeTCPPort(int port)
{
    // The inverse for such ports: 0x2035 gives 0x25, and bits 4-11 are dropped.
    return (((port & 0xF000) >> 12) << 4) | (port & 0x0F);
}

QString GetBitStr(int value, int bit) { return BoolToYesNo(TestBit(value, bit)); }

// Example: 25570.5 days gives 129600 seconds, rounded to the nearest second.
qint64 DateTimeToUnix(TDateTime d) { return std::llround((d.days - 25569.0) * 86400.0); }

TDateTime UnixToDateTime(qint64 u) { return TDateTime{double(u) / 86400.0 + 25569.0}; }

Currency GetSumm(const QString &text, const QString &fieldName)
{
    QString s = text;
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    s.remove(QLatin1Char(' '));
    if (!IsStrictDecimal(s))
        RaiseFieldError(QStringLiteral("\r\n"), fieldName);
    const double value = ParseCDouble(s.toLatin1());
    // This catches an overflowing exponent such as "1e999" and any amount beyond MaxSumm, both
    // measured before rounding.
    if (!std::isfinite(value) || std::fabs(value) > MaxSumm)
        RaiseFieldError(QStringLiteral("\r\n"), fieldName);
    // The raw integer is the rounded amount times 10000, so an amount of 12.50 gives 125000.
    return Currency::FromRaw(std::llround(ExRound(value, 0.01) * 10000.0));
}
