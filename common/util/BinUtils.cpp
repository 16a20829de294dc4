/*
 * Converts between byte strings and spaced hexadecimal text, reads and writes little-endian
 * integers of up to 8 bytes at a 1-based offset, sets and tests single bits, and rounds to a step.
 * HexToStr, TryHexToStr and the Bytes/Hex aliases all go through HexDigit, so they accept the same
 * digits in either case.
 */
#include "BinUtils.h"

#include <cmath>

namespace {

// Gives the value 0 to 15 of a hexadecimal digit in either case, or -1 for any other character;
// callers take -1 as the end of the hexadecimal text.
int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

QString StrToHex(const QByteArray &data)
{
    static const char digits[] = "0123456789ABCDEF";
    if (data.isEmpty())
        return {};
    // Each byte takes three characters, less one because there is no trailing separator: 3 bytes
    // give 8 characters, such as "0A FF 10". The spaces are already in place, so only the digit
    // positions are written.
    QString text(data.size() * 3 - 1, QChar(' '));
    QChar *out = text.data();
    for (qsizetype i = 0; i < data.size(); ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        out[i * 3] = QChar(digits[b >> 4]);
        out[i * 3 + 1] = QChar(digits[b & 0x0F]);
    }
    return text;
}

QByteArray HexToStr(QStringView text)
{
    QByteArray result;
    result.reserve(text.size() / 2 + 1);
    // The accumulator holds at most one digit between characters: two digits
    // make a byte at once. Spaces and control characters are trimmed away; a
    // space also ends a single digit.
    QChar pending;
    bool hasPending = false;
    for (QChar c : text) {
        // Every character at or below U+0020 is skipped. Only a space with a digit pending turns
        // that digit into a byte, so "A FF" gives 0A FF, while a tab or line break keeps the
        // pending digit for the next character.
        if (c.unicode() <= 0x20) {
            if (c == QLatin1Char(' ') && hasPending) {
                const int digit = HexDigit(pending);
                if (digit < 0)
                    return result;
                result.append(char(digit));
                hasPending = false;
            }
            continue;
        }
        if (!hasPending) {
            pending = c;
            hasPending = true;
            continue;
        }
        // A second non-blank character completes the pair: "0A" gives 0*16+10 = 10. A non-digit in
        // either place stops the reading and returns the bytes read so far.
        const int high = HexDigit(pending);
        const int low = HexDigit(c);
        if (high < 0 || low < 0)
            return result;
        result.append(char(high * 16 + low));
        hasPending = false;
    }
    // A lone digit at the end becomes a byte of its own; a lone non-digit there is dropped.
    if (hasPending && HexDigit(pending) >= 0)
        result.append(char(HexDigit(pending)));
    return result;
}

bool TryHexToStr(QStringView text, QByteArray &bytes)
{
    // HexToStr reads every group when every character but blanks and
    // control characters is a hexadecimal digit, and stops early otherwise.
    for (QChar c : text)
        if (c.unicode() > 0x20 && HexDigit(c) < 0) {
            bytes.clear();
            return false;
        }
    bytes = HexToStr(text);
    return true;
}

QString BytesToHex(const QByteArray &bytes) { return StrToHex(bytes); }
QByteArray HexToBytes(QStringView text) { return HexToStr(text); }

QString BytesToString(const QByteArray &bytes) { return QString::fromLatin1(bytes); }
QByteArray StringToBytes(QStringView data) { return data.toLatin1(); }

qint64 BinToInt(const QByteArray &data, int index, int count)
{
    if (index < 1 || index > data.size())
        return 0;
    // This is the number of bytes left from Index: with 4 bytes and Index 3 it is 2, so a Count of
    // 3 gives 0.
    const qsizetype available = data.size() - index + 1;
    if (count > available || count > 8)
        return 0;
    quint64 value = 0;
    // The loop reads backwards so that the byte at Index ends up lowest: bytes 34 12 give 0x1234.
    // A Count of 0 or less runs no step and gives 0.
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(data[index - 1 + i]);
    return qint64(value);
}

QByteArray IntToBin(qint64 value, int count)
{
    if (count < 1 || count > 8)
        return {};
    QByteArray data(count, '\0');
    auto v = quint64(value);
    for (int i = 0; i < count; ++i, v >>= 8)
        data[i] = char(v & 0xFF);
    return data;
}

QString Int64ToStr(qint64 value) { return QString::number(value); }

void SetBit(quint8 &b, int bit)
{
    if (bit >= 0 && bit < 8)
        b = quint8(b | (1u << bit));
}

bool TestBit(int value, int bit)
{
    return bit >= 0 && bit < 32 && (quint32(value) >> bit) & 1u;
}

int Min(int a, int b) { return a < b ? a : b; }

double ExRound(double value, double step)
{
    if (step == 0 || !std::isfinite(step))
        return value;
    const bool negative = value < 0;
    // The 0.00001 nudge away from zero and the 0.49999 threshold round a value near the half up.
    // For 2.675 by 0.01, n = 267 and the remainder is about 0.5, so r = 1 and the result is 2.68;
    // for -2.675, n = -267 and the result is -2.68.
    const double n = std::trunc((negative ? value - 0.00001 : value + 0.00001) / step);
    const double r = std::fabs(value / step - n) > 0.49999 ? 1 : 0;
    return step * (negative ? n - r : n + r);
}
