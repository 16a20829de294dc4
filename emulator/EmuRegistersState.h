#pragma once
// What the register area keeps in the device beside the basic registers:
// the fiscal storage's counters by receipt type (for the shift and since the
// storage began), the extended money registers the device holds, the goods
// base with its registers, and the user font.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <array>

// Amounts are raw currency (4 decimals).
struct TEmuTypeCounters {
    qint64 count = 0;                   // receipts of the type, corrections not included
    qint64 corrections = 0;             // correction receipts of the type
    qint64 total = 0;                   // receipts and corrections
    qint64 correctionTotal = 0;         // corrections only
    std::array<qint64, 16> payments{};  // by payment type 1..16, cash net of change
    std::array<qint64, 6> taxes{};      // turnover by tax 1..6 of the items
    friend bool operator==(const TEmuTypeCounters &, const TEmuTypeCounters &) = default;
};

struct TEmuCounterState {
    // The storage's counters of receipt types 1..4: of the open shift, and
    // since the storage began (the non-resettable totals).
    std::array<TEmuTypeCounters, 4> shift{};
    std::array<TEmuTypeCounters, 4> total{};
    // The extended money registers 4096..4522 as the device holds them
    // (absent ones 0); FNCountersSync brings them in step with the storage.
    QMap<int, qint64> extRegisters;
    friend bool operator==(const TEmuCounterState &, const TEmuCounterState &) = default;
};

// An entry of the goods base.
struct TEmuWare {
    int department = 1;                 // 1..16
    qint64 price = 0;                   // raw, whole kopecks
    QString name;
    std::array<int, 4> taxes{};         // tax groups 0..4 (0 none)
    friend bool operator==(const TEmuWare &, const TEmuWare &) = default;
};

// The registers of one goods code: sales, purchases, sale returns, purchase
// returns of the open receipt (0..3), then of the shift (4..7).
using TEmuWareRegisters = std::array<qint64, 8>;

struct TEmuWareState {
    QMap<int, TEmuWare> wares;
    QMap<int, TEmuWareRegisters> registers;
    friend bool operator==(const TEmuWareState &, const TEmuWareState &) = default;
};

// The user font (number 9) loaded from a font file: its metrics and the
// file as it was loaded (for its hash). Empty data: none loaded.
struct TEmuUserFont {
    int charWidth = 0;
    int charHeight = 0;
    QByteArray data;
    bool Loaded() const { return !data.isEmpty(); }
    friend bool operator==(const TEmuUserFont &, const TEmuUserFont &) = default;
};

namespace emu {
// The goods base: codes 1..kWareCodeMax, at most kWareBaseSize entries,
// names of at most kWareNameLength characters, tax groups 0..4.
constexpr int kWareCodeMax = 99999;
constexpr int kWareBaseSize = 1000;
constexpr int kWareNameLength = 64;
constexpr int kWareTaxGroups = 4;
} // namespace emu
