#pragma once

#include <QByteArray>
#include <QtGlobal>

// CRC-16/CCITT-FALSE: polynomial 1021h, start value FFFFh, no reflection, no
// final xor ("123456789" gives 29B1h). Crc continues an earlier CRC.
quint16 CRCCITT16(const QByteArray &data, quint16 crc = 0xFFFF);

// The checksum of a notification on sold marked goods: CRC-16/CCITT-FALSE
// over its bytes without the third and the fourth, which hold it.
quint16 NotificationCRC(const QByteArray &data);
