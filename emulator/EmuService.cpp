// Service functions of the device: the price point position, the service
// centre password, the technological reset and the general clearing, the cash
// drawer and the authorisation key. The saved form of what they keep.

#include "EmuDispatch.h"
#include "EmuRegisters.h"
#include "EmuResultCodes.h"
#include "EmuSchema.h"
#include "EmuServiceState.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QRandomGenerator>
#include <cctype>

using namespace emu;

namespace {

// The service centre password of a new device.
constexpr int kFactorySCPassword = 0;
// The service centre password has at most 8 decimal digits. SetSCPassword refuses negatives and
// anything above this limit with ResBadParameter.
constexpr int kMaxSCPassword = 99999999;
// Authorisation key length in bytes. ParseAuthKey expects twice this many hexadecimal digits.
constexpr int kAuthKeySize = 16;

// The point-position, reset and clearing handlers run only with the shift closed; otherwise they
// answer ResWrongMode.
bool ShiftClosed(TEmuCall &call) { return EmuCurrentMode(call) == ModeShiftClosed; }

int SetPointPosition(TEmuCall &call)
{
    if (!ShiftClosed(call))
        return ResWrongMode;
    call.State().service.pointPosition = call.Bool(Prop::PointPosition);
    return ResOk;
}

// Until a password has been set the secret is unset, and only the factory value 0 matches. After
// that the candidate is compared as decimal text against the salted digest, so 1234 matches only a
// secret made from "1234".
bool SCPasswordMatches(const TEmuServiceState &service, int password)
{
    if (!service.scPassword.IsSet())
        return password == kFactorySCPassword;
    return SecretMatches(service.scPassword, QByteArray::number(password));
}

int SetSCPassword(TEmuCall &call)
{
    TEmuServiceState &service = call.State().service;
    // The current password is checked before the new one, so a wrong old password reports
    // ResWrongPassword even when the new value is out of range.
    if (!SCPasswordMatches(service, call.Int(Prop::SCPassword)))
        return ResWrongPassword;
    const int password = call.Int(Prop::NewSCPassword);
    if (password < 0 || password > kMaxSCPassword)
        return ResBadParameter;
    // Each call draws a fresh salt, so setting the same password twice gives different stored
    // secrets.
    service.scPassword = MakeSecret(QByteArray::number(password));
    return ResOk;
}

// Every table back to its factory values but the fiscal storage table (it
// holds the serial number and the registration); registers and paper cleared.
int ResetSettings(TEmuCall &call)
{
    if (!ShiftClosed(call))
        return ResWrongMode;
    TEmuState &s = call.State();
    const int fsTable = PhysicalTable(call.Model(), kFsTable);
    // The fiscal storage table is copied out before the whole map is replaced, then put back under
    // its model-dependent number. If the table is missing, an empty vector is stored there.
    const auto kept = s.tables.value(fsTable);
    s.tables = FactoryTables(call.Model());
    s.tables[fsTable] = kept;
    s.cashRegisters.clear();
    s.operationRegisters.clear();
    // The printed paper is cleared together with the registers.
    call.Paper().Clear();
    return ResOk;
}

// Clears the registers; a registered device keeps them.
int ResetSummary(TEmuCall &call)
{
    // A shift that is not closed and a registered device both report ResWrongMode.
    if (!ShiftClosed(call) || call.State().registered)
        return ResWrongMode;
    call.State().cashRegisters.clear();
    call.State().operationRegisters.clear();
    return ResOk;
}

// The request byte for OpenDrawer is the low byte of the drawer number: 1 gives 0x01, and 257 also
// gives 0x01.
QByteArray DrawerRequest(TEmuCall &call) { return QByteArray(1, char(call.Int(Prop::DrawerNumber) & 0xFF)); }

int OpenDrawer(TEmuCall &call)
{
    const int number = call.Int(Prop::DrawerNumber);
    // Only drawers 0 and 1 are accepted. The flag records that a drawer is open, not which one.
    if (number < 0 || number > 1)
        return ResBadParameter;
    call.State().drawerOpen = true;
    return ResOk;
}

// The key as given: 16 bytes in hexadecimal, blanks between them allowed.
bool ParseAuthKey(const QString &text, QByteArray &key)
{
    QString digits = text;
    // Only spaces are removed, so "0A 1B …" with 16 pairs gives 32 digits. Tabs or colons make the
    // length or digit check fail.
    digits.remove(QLatin1Char(' '));
    if (digits.size() != 2 * kAuthKeySize)
        return false;
    for (QChar c : digits)
        if (c.unicode() > 0x7F || !std::isxdigit(static_cast<unsigned char>(c.toLatin1())))
            return false;
    key = QByteArray::fromHex(digits.toLatin1());
    return key.size() == kAuthKeySize;
}

int StoreAuthKey(TEmuCall &call, bool present)
{
    TEmuServiceState &service = call.State().service;
    QByteArray key;
    if (!ParseAuthKey(call.Str(Prop::AuthKey), key))
        return ResBadParameter;
    // present says whether a key must already exist. WriteAuthKey (false) works only on an empty
    // slot, and RewriteAuthKey (true) only over a stored key. The key is parsed first, so a
    // malformed key reports ResBadParameter before any mode check.
    if (service.authKey.IsSet() != present)
        return ResWrongMode;
    service.authKey = MakeSecret(key);
    return ResOk;
}

int WriteAuthKey(TEmuCall &call) { return StoreAuthKey(call, false); }
int RewriteAuthKey(TEmuCall &call) { return StoreAuthKey(call, true); }

int ResetAuthKey(TEmuCall &call)
{
    // An empty secret makes IsSet false, so a following WriteAuthKey succeeds.
    call.State().service.authKey = TEmuSecret();
    return ResOk;
}

// Each entry binds a method to its command code, the access level it needs and its handler.
// OpenDrawer also names the builder of its request bytes.
const TEmuMethodDef kMethods[] = {
    {Method::ResetSettings, 0x16, TEmuAccess::None, ResetSettings},
    {Method::ResetSummary, 0x27, TEmuAccess::SysAdmin, ResetSummary},
    {Method::OpenDrawer, 0x28, TEmuAccess::Operator, OpenDrawer, DrawerRequest},
    {Method::SetSCPassword, 0x29, TEmuAccess::None, SetSCPassword},
    {Method::SetPointPosition, 0x2A, TEmuAccess::SysAdmin, SetPointPosition},
    {Method::WriteAuthKey, 0xFE70, TEmuAccess::SysAdmin, WriteAuthKey},
    {Method::RewriteAuthKey, 0xFE71, TEmuAccess::SysAdmin, RewriteAuthKey},
    {Method::ResetAuthKey, 0xFE72, TEmuAccess::SysAdmin, ResetAuthKey},
};

QJsonObject SecretToJson(const TEmuSecret &secret)
{
    QJsonObject o;
    if (secret.IsSet()) {
        // An unset secret is saved as an empty object, which SecretFromJson reads back as unset
        // because the hash is then empty.
        o.insert(QStringLiteral("salt"), QString::fromLatin1(secret.salt.toHex()));
        o.insert(QStringLiteral("hash"), QString::fromLatin1(secret.hash.toHex()));
    }
    return o;
}

TEmuSecret SecretFromJson(const QJsonObject &o)
{
    TEmuSecret secret;
    secret.salt = QByteArray::fromHex(o.value(QStringLiteral("salt")).toString().toLatin1());
    secret.hash = QByteArray::fromHex(o.value(QStringLiteral("hash")).toString().toLatin1());
    // Any hash other than 32 bytes (the SHA-256 length) makes the secret unset. For the passwords
    // this means the factory value matches again.
    if (secret.hash.size() != 32)
        secret = TEmuSecret();
    return secret;
}

QByteArray Digest(const QByteArray &salt, const QByteArray &value)
{
    // The salt goes in front of the value before hashing with SHA-256.
    return QCryptographicHash::hash(salt + value, QCryptographicHash::Sha256);
}

} // namespace

std::span<const TEmuMethodDef> EmuServiceMethods() { return kMethods; }

namespace emu {

TEmuSecret MakeSecret(const QByteArray &value)
{
    TEmuSecret secret;
    secret.salt.resize(16);
    // Four quint32 values fill exactly the 16 salt bytes.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(secret.salt.data()), 4);
    secret.hash = Digest(secret.salt, value);
    return secret;
}

bool SecretMatches(const TEmuSecret &secret, const QByteArray &value)
{
    // An unset secret never matches, whatever the value. Callers test IsSet themselves to accept
    // the factory password.
    return secret.IsSet() && Digest(secret.salt, value) == secret.hash;
}

QJsonObject ServiceToJson(const TEmuServiceState &service)
{
    QJsonObject o;
    o.insert(QStringLiteral("pointPosition"), service.pointPosition);
    o.insert(QStringLiteral("scPassword"), SecretToJson(service.scPassword));
    o.insert(QStringLiteral("authKey"), SecretToJson(service.authKey));
    o.insert(QStringLiteral("taxPasswordBlocked"), service.taxPasswordBlocked);
    QJsonArray totals;
    // Totals are saved as decimal text, since a JSON number is a double and cannot hold every
    // qint64 exactly.
    for (qint64 total : service.totalsAtShift)
        totals.append(QString::number(total));
    o.insert(QStringLiteral("totalsAtShift"), totals);
    o.insert(QStringLiteral("servicePassword"), SecretToJson(service.servicePassword));
    o.insert(QStringLiteral("ethernet100"), service.ethernet100);
    o.insert(QStringLiteral("boardVersion"), service.boardVersion);
    return o;
}

void ServiceFromJson(const QJsonObject &o, TEmuServiceState &service)
{
    // Starting from defaults means fields missing from the saved object keep their default values.
    // The exception is pointPosition, which falls back to true.
    service = TEmuServiceState();
    service.pointPosition = o.value(QStringLiteral("pointPosition")).toBool(true);
    service.scPassword = SecretFromJson(o.value(QStringLiteral("scPassword")).toObject());
    service.authKey = SecretFromJson(o.value(QStringLiteral("authKey")).toObject());
    service.taxPasswordBlocked = o.value(QStringLiteral("taxPasswordBlocked")).toBool();
    const QJsonArray totals = o.value(QStringLiteral("totalsAtShift")).toArray();
    // Only as many totals as both the saved array and the state hold are copied. Extra ones are
    // dropped, and missing ones stay at their defaults.
    for (int i = 0; i < int(service.totalsAtShift.size()) && i < totals.size(); ++i)
        service.totalsAtShift[std::size_t(i)] = totals[i].toString().toLongLong();
    service.servicePassword = SecretFromJson(o.value(QStringLiteral("servicePassword")).toObject());
    service.ethernet100 = o.value(QStringLiteral("ethernet100")).toBool();
    // The board answers its version in one frame: at most 32 characters.
    const QString board = o.value(QStringLiteral("boardVersion")).toString(service.boardVersion);
    // A saved text longer than 32 characters is ignored, leaving the default version in place.
    if (board.size() <= 32)
        service.boardVersion = board;
}

} // namespace emu
