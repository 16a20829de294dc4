#pragma once
// The taxpayer number (INN) and the cash register's registration number
// (RNM): their check digits and check part.

#include <QString>

// The registration number of a register: its order number (10 digits), then
// the CRC-16/CCITT-FALSE over the order number, the INN and the serial
// number (10, 12 and 20 characters, each by AddLeadingZeros) as 6 decimal
// digits.
QString GenerateRNM(const QString &number, const QString &inn, const QString &serial);
// Whether RNM is the registration number of a register with this INN and
// serial number (16 digits whose check part matches).
bool IsValidRNM(const QString &rnm, const QString &inn, const QString &serial);
// Whether INN is a taxpayer number with correct check digits: 10 digits
// (one check digit) or 12 digits (two).
bool IsValidINN(const QString &inn);
