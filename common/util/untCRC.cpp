/*
 * Computes CRC-16/CCITT-FALSE one byte per step from a table filled at compile time; notifications
 * use it over their bytes.
 */
#include "untCRC.h"

#include <array>

namespace {

constexpr std::array<quint16, 256> MakeTable()
{
    std::array<quint16, 256> table{};
    for (int i = 0; i < 256; ++i) {
        quint16 crc = quint16(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = quint16(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
        table[i] = crc;
    }
    return table;
}

constexpr std::array<quint16, 256> Table = MakeTable();

} // namespace

quint16 CRCCITT16(const QByteArray &data, quint16 crc)
{
    for (char c : data)
        crc = quint16((crc << 8) ^ Table[((crc >> 8) ^ static_cast<unsigned char>(c)) & 0xFF]);
    return crc;
}

quint16 NotificationCRC(const QByteArray &data)
{
    // Chaining the CRC of bytes 0-1 into bytes 4 onward gives the same result as one pass with
    // bytes 2-3 left out.
    return CRCCITT16(data.mid(4), CRCCITT16(data.left(2)));
}
