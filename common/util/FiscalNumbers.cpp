/*
 * Derives and checks the register's registration number and validates taxpayer numbers. IsValidRNM
 * rebuilds the number from its first ten digits with GenerateRNM and compares the whole string, so
 * both functions share one padding and CRC rule.
 */
#include "FiscalNumbers.h"

#include "StringUtils.h"
#include "untCRC.h"

#include <array>

QString GenerateRNM(const QString &number, const QString &inn, const QString &serial)
{
    const QString n = AddLeadingZeros(number, 10);
    const quint16 crc = CRCCITT16((n + AddLeadingZeros(inn, 12) + AddLeadingZeros(serial, 20)).toLatin1());
    return n + AddLeadingZeros(QString::number(crc), 6);
}

bool IsValidRNM(const QString &rnm, const QString &inn, const QString &serial)
{
    if (rnm.size() != 16)
        return false;
    for (const QChar c : rnm)
        if (!c.isDigit())
            return false;
    return GenerateRNM(rnm.left(10), inn, serial) == rnm;
}

namespace {

// The check digit over the first weights.size() digits.
template <std::size_t N> int CheckDigit(const QString &inn, const std::array<int, N> &weights)
{
    int sum = 0;
    for (std::size_t i = 0; i < N; ++i)
        sum += weights[i] * inn[qsizetype(i)].digitValue();
    // Takes the weighted sum modulo 11, and a result of 10 becomes 0: a sum of 120 gives 120 % 11
    // = 10, so the check digit is 0.
    return sum % 11 % 10;
}

} // namespace

bool IsValidINN(const QString &inn)
{
    if (inn.size() != 10 && inn.size() != 12)
        return false;
    for (const QChar c : inn)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    // A 10-digit number checks its tenth digit with nine weights. A 12-digit one checks its
    // eleventh digit over the first ten, then its twelfth over the first eleven, the eleventh
    // included.
    if (inn.size() == 10)
        return CheckDigit(inn, std::array{2, 4, 10, 3, 5, 9, 4, 6, 8}) == inn[9].digitValue();
    return CheckDigit(inn, std::array{7, 2, 4, 10, 3, 5, 9, 4, 6, 8}) == inn[10].digitValue()
           && CheckDigit(inn, std::array{3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8}) == inn[11].digitValue();
}
