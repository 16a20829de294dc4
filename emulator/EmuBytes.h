#pragma once
// Byte helpers of the emulated device: hexadecimal text of byte strings,
// little-endian numbers and the device's code page for texts.

#include <QByteArray>
#include <QString>
#include <optional>

namespace emu {

// "02 0A FF": two upper-case digits a byte, separated by single spaces.
QString ToHexText(const QByteArray &bytes);
// Parses pairs of hexadecimal digits (either case) separated by single
// spaces; surrounding blanks are ignored. Nothing when the text is malformed.
std::optional<QByteArray> FromHexText(const QString &text);

// The low `size` bytes of a number, least significant first.
QByteArray LittleEndian(quint64 value, int size);
quint64 FromLittleEndian(const QByteArray &bytes, int offset, int size);

// Text in the device's code page (1251); characters it has no code for become '?'.
QByteArray ToDeviceText(const QString &text);
// The text as the device prints it: through its code page and back, so what
// it cannot encode, and control characters, show '?'.
QString AsDevicePrints(const QString &text);

} // namespace emu
