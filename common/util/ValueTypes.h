#pragma once
// Value types shared by the utilities and the driver control.

#include <QMetaType>
#include <QtGlobal>
#include <cmath>

// 64-bit fixed point with four decimals (raw = value * 10000).
struct Currency {
    qint64 raw = 0;
    static Currency FromRaw(qint64 r) { Currency c; c.raw = r; return c; }
    static Currency FromDouble(double v) { return FromRaw(std::llround(v * 10000.0)); }
    double ToDouble() const { return double(raw) / 10000.0; }
    friend bool operator==(const Currency &a, const Currency &b) { return a.raw == b.raw; }
};
Q_DECLARE_METATYPE(Currency)

// Day count from 1899-12-30, the time as fraction.
struct TDateTime {
    double days = 0;
    friend bool operator==(const TDateTime &a, const TDateTime &b) { return a.days == b.days; }
};
Q_DECLARE_METATYPE(TDateTime)
