#pragma once
// Byte strings and hexadecimal text, bits and rounding. A byte string is a
// QByteArray, one byte per element.

#include <QByteArray>
#include <QString>

// Each byte as two upper-case hexadecimal digits, separated by one space, no
// trailing space.
QString StrToHex(const QByteArray &data);
// The bytes of a hexadecimal text: pairs of digits, or single digits ended by
// a space ("0A FF", "0AFF" and "A FF" all give 0A FF). Control characters are
// skipped; the first group that is not hexadecimal ends the text.
QByteArray HexToStr(QStringView text);
// The same reading, for data that must arrive whole: false (Bytes emptied)
// when a group is not hexadecimal, instead of the bytes before it.
bool TryHexToStr(QStringView text, QByteArray &bytes);
QString BytesToHex(const QByteArray &bytes);
QByteArray HexToBytes(QStringView text);

// The transfer form of a byte string in a string property of the driver: one
// character per byte (Latin-1), lossless for all 256 values both ways.
QString BytesToString(const QByteArray &bytes);
QByteArray StringToBytes(QStringView data);

// Count bytes of Data from the 1-based Index, least significant first. 0 when
// Index is below 1 or beyond the data, or Count exceeds the bytes available
// from Index or 8.
qint64 BinToInt(const QByteArray &data, int index, int count);
// The Count least significant bytes of Value, least significant first; empty
// unless Count is 1 to 8.
QByteArray IntToBin(qint64 value, int count);
QString Int64ToStr(qint64 value);

// Bit 0 is the least significant; bits outside the value change or test nothing.
void SetBit(quint8 &b, int bit);
bool TestBit(int value, int bit);
int Min(int a, int b);

// Value rounded to a multiple of Step, halves away from zero with a small
// tolerance (2.675 by 0.01 gives 2.68, -2.675 gives -2.68). A zero or
// non-finite step leaves the value as it is.
double ExRound(double value, double step);
