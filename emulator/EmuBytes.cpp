/*
 * Converts byte strings to and from spaced upper-case hexadecimal text, packs and unpacks
 * little-endian integers of any byte count, and passes texts through the 1251 code page helpers so
 * a text can be shown as the device would print it.
 */
#include "EmuBytes.h"

#include "CodePages.h"

#include <QChar>

namespace emu {

QString ToHexText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// Gives the digit's value from 0 to 15, or -1 for any other character; FromHexText treats -1 as
// malformed text.
static int HexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}

std::optional<QByteArray> FromHexText(const QString &text)
{
    const QString s = text.trimmed();
    QByteArray out;
    qsizetype i = 0;
    while (i < s.size()) {
        // An odd trailing digit fails: for "0A F" the pair at 0 is read, the space at 2 is
        // skipped, and at i=3 no second digit is left.
        if (i + 1 >= s.size())
            return std::nullopt;
        const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out.append(char(hi * 16 + lo));
        i += 2;
        // A separator must be exactly one space with more text after it, so "0A  0B" fails when
        // the second space is read as a digit; an empty or all-blank text gives an empty array.
        if (i < s.size()) {
            if (s[i] != QLatin1Char(' ') || i + 1 >= s.size())
                return std::nullopt;
            ++i;
        }
    }
    return out;
}

QByteArray LittleEndian(quint64 value, int size)
{
    QByteArray out;
    for (int i = 0; i < size; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
    return out;
}

quint64 FromLittleEndian(const QByteArray &bytes, int offset, int size)
{
    quint64 value = 0;
    // Bytes past the array's end count as zero, so a short array gives a smaller value instead of
    // a read out of range.
    for (int i = 0; i < size && offset + i < bytes.size(); ++i)
        value |= quint64(quint8(bytes[offset + i])) << (8 * i);
    return value;
}

QByteArray ToDeviceText(const QString &text)
{
    return StringToCp1251(text);
}

QString AsDevicePrints(const QString &text)
{
    // Control characters print as '?' and never break the line.
    QByteArray bytes = StringToCp1251(text);
    for (char &c : bytes)
        if (quint8(c) < 0x20 || c == 0x7F)
            c = '?';
    return Cp1251ToString(bytes);
}

} // namespace emu
