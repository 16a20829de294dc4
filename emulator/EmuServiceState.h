#pragma once
// What the service functions keep in the device: the price point position,
// the service centre password and the authorisation key (both only as salted
// hashes), the tax inspector's password lock, and the fiscal memory of the
// model without fiscal storage with its electronic control tape.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <array>

// A secret the device checks but never gives back: a random salt and the
// SHA-256 of salt and value. Empty: not set.
struct TEmuSecret {
    QByteArray salt;
    QByteArray hash;
    bool IsSet() const { return !hash.isEmpty(); }
    friend bool operator==(const TEmuSecret &, const TEmuSecret &) = default;
};

struct TEmuServiceState {
    bool pointPosition = true;        // prices with two decimals
    TEmuSecret scPassword;            // not set: the factory password
    TEmuSecret authKey;               // not set: no key
    bool taxPasswordBlocked = false;  // a wrong inspector password was entered
    // The non-resettable totals of the four receipt types when the last shift
    // record was written (the next record holds the difference).
    std::array<qint64, 4> totalsAtShift{};
    // Transient: the date given to SetDate, waiting for ConfirmDate.
    QDate pendingDate;
    // Extended service (EmuServiceRaw.cpp): the service password (not set:
    // the factory one), the Ethernet link at 100 Mbit (else 10), the version
    // text of the modernisation board of the classic model; transient: the
    // device waits in its loader until it restarts.
    TEmuSecret servicePassword;
    bool ethernet100 = false;
    QString boardVersion = QStringLiteral("1.4.2");
    bool loader = false;
    friend bool operator==(const TEmuServiceState &, const TEmuServiceState &) = default;
};

// One fiscalization of the fiscal memory; its electronic control tape was
// activated with it.
struct TEmuFmFiscalization {
    QString rnm;
    QString inn;
    int taxPassword = 0;       // the inspector's new password
    int sessionBefore = 0;     // last shift closed before it
    qint64 time = 0;           // device time, ms since epoch
    QString tapeNumber;        // the control tape activated
    friend bool operator==(const TEmuFmFiscalization &, const TEmuFmFiscalization &) = default;
};

// One shift closed while fiscalized: its number, the day it closed and the
// totals of sales, purchases, sale returns and purchase returns (raw, 4 decimals).
struct TEmuFmShift {
    int number = 0;
    qint64 time = 0;
    std::array<qint64, 4> totals{};
    friend bool operator==(const TEmuFmShift &, const TEmuFmShift &) = default;
};

// The fiscal memory: records are only ever appended.
struct TEmuFiscalMemory {
    QList<TEmuFmFiscalization> fiscalizations;
    QList<TEmuFmShift> shifts;
    friend bool operator==(const TEmuFiscalMemory &, const TEmuFiscalMemory &) = default;
};

struct TEmuState;

namespace emu {

// The saved forms: the service values (one record) and the fiscal memory
// (its records in order). A missing or malformed part loads as the default.
QJsonObject ServiceToJson(const TEmuServiceState &service);
void ServiceFromJson(const QJsonObject &o, TEmuServiceState &service);
QJsonObject FiscalMemoryToJson(const TEmuFiscalMemory &fm);
void FiscalMemoryFromJson(const QJsonObject &o, TEmuFiscalMemory &fm);

// A registered preset of the fiscal memory model: one fiscalization with the
// registration kept in the tables (nothing on other models).
void FmApplyPreset(TEmuState &state, const QDateTime &now);

// A new secret for Value, and whether Value is the one kept.
TEmuSecret MakeSecret(const QByteArray &value);
bool SecretMatches(const TEmuSecret &secret, const QByteArray &value);

} // namespace emu
