// The presenter, the IBM printer mode and the driver's user context (see
// EmuPeripherals.h).

#include "EmuPeripherals.h"

#include "DriverTypes.h"
#include "EmuBytes.h"
#include "EmuDispatch.h"
#include "EmuRegisters.h"
#include "EmuResultCodes.h"
#include "EmuSchema.h"
#include "EmuWorld.h"
#include "LogFile.h"

#include <QDir>
#include <QXmlStreamReader>
#include <mutex>

namespace emu {

// Writes every field but lastRejected, which stays transient and is not saved.
QJsonObject PeripheralsToJson(const TEmuPeripheralState &p)
{
    QJsonObject o;
    o.insert(QStringLiteral("presenter"), p.presenter);
    o.insert(QStringLiteral("ibmMode"), p.ibmMode);
    o.insert(QStringLiteral("receiptAtEntry"), p.receiptAtEntry);
    o.insert(QStringLiteral("receiptAtExit"), p.receiptAtExit);
    o.insert(QStringLiteral("receiptHeld"), p.receiptHeld);
    o.insert(QStringLiteral("screenOpen"), p.screenOpen);
    return o;
}

TEmuPeripheralState PeripheralsFromJson(const QJsonObject &o)
{
    TEmuPeripheralState p;
    p.presenter = o.value(QStringLiteral("presenter")).toBool();
    p.ibmMode = o.value(QStringLiteral("ibmMode")).toBool();
    // The receipt flags are read only when a presenter is fitted, so a saved state without one
    // never brings back a receipt inside it; screenOpen falls back to true when absent, as in the
    // struct.
    p.receiptAtEntry = p.presenter && o.value(QStringLiteral("receiptAtEntry")).toBool();
    p.receiptAtExit = p.presenter && o.value(QStringLiteral("receiptAtExit")).toBool();
    p.receiptHeld = p.presenter && o.value(QStringLiteral("receiptHeld")).toBool();
    p.screenOpen = o.value(QStringLiteral("screenOpen")).toBool(true);
    return p;
}

namespace {

// Presenter ------------------------------------------------------------------

// Output types: 0 hands the waiting receipt out (or lets a held one go),
// 1 holds it at the entry, 2 hands it out and holds it at the exit.
int OutputReceipt(TEmuCall &call)
{
    TEmuPeripheralState &p = call.State().peripherals;
    if (!p.presenter)
        return ResNotSupported;
    const int type = call.Int(Prop::ReceiptOutputType);
    if (type < 0 || type > 2)
        return ResBadParameter;
    // Type 0 with nothing at the entry but a held receipt at the exit only lets the hold go; the
    // receipt stays at the exit, and TakePresentedReceipt can then take it.
    if (type == 0 && !p.receiptAtEntry && p.receiptAtExit && p.receiptHeld) {
        p.receiptHeld = false;
        return ResOk;
    }
    // Every other case needs a cut receipt at the entry; type 1 on a receipt already held there
    // just sets the hold again.
    if (!p.receiptAtEntry)
        return ResWrongMode;
    if (type == 1) {
        p.receiptHeld = true;
        return ResOk;
    }
    // The receipt leaves through the shutter.
    if (!p.screenOpen)
        return ResWrongMode;
    // Types 0 and 2 move the receipt from entry to exit; only type 2 keeps it held there, so
    // TakePresentedReceipt refuses it until a later type 0 releases it.
    p.receiptAtEntry = false;
    p.receiptAtExit = true;
    p.receiptHeld = type == 2;
    return ResOk;
}

// The request carries the output type as one byte, its low 8 bits: type 2 is sent as 0x02.
QByteArray OutputRequest(TEmuCall &call) { return QByteArray(1, char(call.Int(Prop::ReceiptOutputType) & 0xFF)); }

// The shutter state changes only with a presenter fitted; without one the call fails and the flag
// is left as it is.
int SetScreen(TEmuCall &call, bool open)
{
    TEmuPeripheralState &p = call.State().peripherals;
    if (!p.presenter)
        return ResNotSupported;
    p.screenOpen = open;
    return ResOk;
}

int OpenScreen(TEmuCall &call) { return SetScreen(call, true); }
int CloseScreen(TEmuCall &call) { return SetScreen(call, false); }

// IBM printer mode ------------------------------------------------------------

const Prop kStatusBytes[] = {Prop::IBMStatusByte1, Prop::IBMStatusByte2, Prop::IBMStatusByte3, Prop::IBMStatusByte4,
                             Prop::IBMStatusByte5, Prop::IBMStatusByte6, Prop::IBMStatusByte7, Prop::IBMStatusByte8};

// The eight status bytes from the device's state.
QByteArray StatusBytes(TEmuCall &call)
{
    const TEmuState &s = call.State();
    // Bytes 4 and 8 (indexes 3 and 7) stay zero. Example: cover open, no paper and the last
    // command refused give byte 1 = 0x01|0x20|0x40|0x80 = 0xE1.
    QByteArray bytes(8, '\0');
    // 1: command complete, ribbon cover open, print error (no paper), command reject.
    bytes[0] = char(0x01 | (s.coverOpen ? 0x20 : 0) | (s.receiptPaper ? 0 : 0x40)
                    | (s.peripherals.lastRejected ? 0x80 : 0));
    // 2: bit 3 always set; buffer empty.
    bytes[1] = char(0x08 | (s.print.buffer.isEmpty() ? 0x40 : 0));
    // 3: command complete.
    bytes[2] = char(0x80);
    // 5 and 7: reserved bits that default to 1; 7 also the drawer.
    bytes[4] = char(0x20);
    // 6: the line count of the document being printed.
    bytes[5] = char(s.documentLines.size() & 0xFF);
    bytes[6] = char(0x20 | (s.drawerOpen ? 0x08 : 0));
    // Each byte also goes to its IBMStatusByte property. The quint8 cast keeps it in 0..255, so
    // 0xE1 becomes 225 and not a negative int.
    for (int i = 0; i < 8; ++i)
        call.Set(kStatusBytes[i], int(quint8(bytes[i])));
    return bytes;
}

// The answer is 9 bytes: the eight status bytes, then a flags byte whose bit 0 is set while the
// print buffer is empty.
int GetShortIBMStatus(TEmuCall &call)
{
    if (!call.State().peripherals.ibmMode)
        return ResNotSupported;
    const QByteArray bytes = StatusBytes(call);
    const int flags = call.State().print.buffer.isEmpty() ? 1 : 0;
    call.Set(Prop::IBMFlags, flags);
    call.Answer(bytes + QByteArray(1, char(flags)));
    return ResOk;
}

// The answer is 15 bytes: the eight status bytes, the flags byte, the document number in 4 bytes
// and the session number in 2, both built by LittleEndian.
int GetIBMStatus(TEmuCall &call)
{
    const TEmuState &s = call.State();
    if (!s.peripherals.ibmMode)
        return ResNotSupported;
    const QByteArray bytes = StatusBytes(call);
    const QDateTime now = call.DeviceNow();
    call.Set(Prop::Date, QVariant::fromValue(ToTDateTime(now.date().startOfDay())));
    // The time is a fraction of a day: 12:00:00 is 43200000 / 86400000 = 0.5. Date holds only the
    // day, at its start.
    call.Set(Prop::Time, QVariant::fromValue(TDateTime{now.time().msecsSinceStartOfDay() / 86400000.0}));
    call.Set(Prop::SessionNumber, s.sessionNumber);
    call.Set(Prop::IBMDocumentNumber, s.documentNumber);
    // Receipt types 1 sale, 2 sale return, 3 purchase, 4 purchase return.
    call.Set(Prop::IBMLastSaleReceiptNumber, int(s.counters.total[0].count));
    call.Set(Prop::IBMLastReturnSaleReceiptNumber, int(s.counters.total[1].count));
    call.Set(Prop::IBMLastBuyReceiptNumber, int(s.counters.total[2].count));
    call.Set(Prop::IBMLastReturnBuyReceiptNumber, int(s.counters.total[3].count));
    // The shift counts as open in any mode but ModeShiftClosed. While it is closed, every session
    // date and time field is 0; the year is two digits, so 2031 gives 31.
    const bool shiftOpen = s.mode != ModeShiftClosed;
    const QDateTime opened = QDateTime::fromMSecsSinceEpoch(s.shiftOpenedAt);
    call.Set(Prop::IBMSessionDay, shiftOpen ? opened.date().day() : 0);
    call.Set(Prop::IBMSessionMonth, shiftOpen ? opened.date().month() : 0);
    call.Set(Prop::IBMSessionYear, shiftOpen ? opened.date().year() % 100 : 0);
    call.Set(Prop::IBMSessionHour, shiftOpen ? opened.time().hour() : 0);
    call.Set(Prop::IBMSessionMin, shiftOpen ? opened.time().minute() : 0);
    call.Set(Prop::IBMSessionSec, shiftOpen ? opened.time().second() : 0);
    call.Set(Prop::Summ1, QVariant::fromValue(Currency::FromRaw(s.cashRegisters.value(kCashInDrawer))));
    // The device counts as serialized once row 1 of the FS table holds a non-empty serial number.
    const bool serialized = !LogicalCell(s, kFsTable, 1, kFsSerialField).toString().isEmpty();
    // Bit 0x10 comes from EmuCurrentMode, not from s.mode. Example: serialized, registered, FS
    // registered and shift open give 0x01|0x02|0x04|0x08 = 0x0F.
    const int flags = (serialized ? 0x01 : 0) | (s.registered ? 0x02 : 0)
                      | (s.fs.phase == TEmuFsPhase::Registered ? 0x04 : 0) | (shiftOpen ? 0x08 : 0)
                      | (EmuCurrentMode(call) == ModeShiftExpired ? 0x10 : 0);
    call.Set(Prop::IBMFlags, flags);
    call.Answer(bytes + QByteArray(1, char(flags)) + LittleEndian(quint64(s.documentNumber), 4)
                + LittleEndian(quint64(s.sessionNumber), 2));
    return ResOk;
}

// User context and the call log ------------------------------------------------

// The suffix of <UserContext><LogSettings suffix="..."/></UserContext>; false
// for anything else (a DTD included).
bool ParseUserContext(const QString &text, QString &suffix)
{
    QXmlStreamReader xml(text);
    int depth = 0;
    bool root = false;
    // The suffix is cleared first, so a rejected text leaves it empty.
    suffix.clear();
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        // Any DTD or entity reference fails the whole text, even when the rest is well formed.
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return false;
        case QXmlStreamReader::StartElement:
            ++depth;
            // The top-level element must be UserContext, and the root flag refuses a second one.
            if (depth == 1) {
                if (root || xml.name() != QLatin1String("UserContext"))
                    return false;
                root = true;
            } else if (depth == 2 && xml.name() == QLatin1String("LogSettings")
                       && xml.attributes().hasAttribute(QLatin1String("suffix"))) {
                // Only a LogSettings directly under the root counts; a later one overwrites an
                // earlier suffix. Without a suffix attribute the suffix stays empty, which
                // Configure accepts.
                suffix = xml.attributes().value(QLatin1String("suffix")).toString();
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // Empty text or a parse error yields false, since no root element was seen.
    return !xml.hasError() && root;
}

int Configure(TEmuCall &call)
{
    QString suffix;
    // The context is parsed and checked before any setting changes, so a bad one leaves the
    // settings as they were.
    if (!ParseUserContext(call.Str(Prop::UserContext), suffix) || !LogSuffixValid(suffix))
        return ResBadParameter;
    call.World().ModifyDriverSettings([&suffix](TEmuDriverSettings &settings) { settings.logSuffix = suffix; });
    // This marks the cached log state stale, so the next LogDriverCall opens the file named by the
    // new suffix.
    DriverLogSettingsChanged();
    return ResOk;
}

// Process-wide call log state, guarded by lock. The weak pointer does not keep a world alive, and
// a different world forces a reload.
struct TCallLog {
    std::mutex lock;
    std::weak_ptr<const TEmuWorld> world;
    bool loaded = false;
    bool on = false;
    TLogFile file;
};

TCallLog &CallLog()
{
    static TCallLog log;
    return log;
}

// Configure has command 0, which NoteCommandResult skips, so it never changes the IBM refusal bit.
const TEmuMethodDef kMethods[] = {
    {Method::OutputReceipt, 0xFEA0, TEmuAccess::Operator, OutputReceipt, OutputRequest},
    {Method::OpenScreen, 0xFEA1, TEmuAccess::Operator, OpenScreen},
    {Method::CloseScreen, 0xFEA2, TEmuAccess::Operator, CloseScreen},
    {Method::GetShortIBMStatus, 0xFEA3, TEmuAccess::Operator, GetShortIBMStatus},
    {Method::GetIBMStatus, 0xFEA4, TEmuAccess::Operator, GetIBMStatus},
    {Method::Configure, 0, TEmuAccess::None, Configure, nullptr, false},
};

} // namespace

void PresenterTakesCut(TEmuCall &call)
{
    TEmuPeripheralState &p = call.State().peripherals;
    // Without a presenter the cut receipt goes nowhere and no flag changes.
    if (p.presenter)
        p.receiptAtEntry = true;
}

bool TakePresentedReceipt(TEmuDevice &device)
{
    bool taken = false;
    device.Modify([&taken](TEmuState &s) {
        TEmuPeripheralState &p = s.peripherals;
        // A held receipt stays at the exit and the call returns false.
        taken = p.receiptAtExit && !p.receiptHeld;
        if (taken)
            p.receiptAtExit = false;
    });
    return taken;
}

bool PeripheralModelParam(TEmuCall &call, int number, QVariant &value)
{
    // Numbers outside 15..18 return false and leave value untouched; all four report the same
    // presenter setting.
    if (number < 15 || number > 18)
        return false;
    value = call.State().peripherals.presenter;
    return true;
}

bool PresenterIn(TEmuCall &call) { return call.State().peripherals.receiptAtEntry; }
bool PresenterOut(TEmuCall &call) { return call.State().peripherals.receiptAtExit; }

void NoteCommandResult(TEmuCall &call, const TEmuMethodDef *def, int code)
{
    // The status requests report on the command before them.
    if (!def || def->command == 0 || def->method == Method::GetShortIBMStatus || def->method == Method::GetIBMStatus)
        return;
    // Any nonzero result sets the refusal bit and a zero one clears it, so it always describes the
    // latest command run.
    call.State().peripherals.lastRejected = code != 0;
}

void ApplyPeripherals(TEmuDevice &device, const TEmuDialogData &data)
{
    const TEmuPeripheralState now = device.State().peripherals;
    // An unchanged dialog leaves the device state untouched.
    if (now.presenter == data.presenter && now.ibmMode == data.ibmMode)
        return;
    device.Modify([&data](TEmuState &s) {
        TEmuPeripheralState &p = s.peripherals;
        p.presenter = data.presenter;
        p.ibmMode = data.ibmMode;
        // Removing the presenter drops any receipt inside it; the shutter flag is kept.
        if (!p.presenter)
            p.receiptAtEntry = p.receiptAtExit = p.receiptHeld = false;
    });
}

bool LogSuffixValid(const QString &suffix)
{
    // Examples: "a/b", "..x" and a 65-character suffix fail; an empty suffix passes.
    return suffix.size() <= 64 && !suffix.contains(QLatin1Char('/')) && !suffix.contains(QLatin1Char('\\'))
           && !suffix.contains(QLatin1String("..")) && !suffix.contains(QChar(0));
}

QString CallLogFile(const QString &suffix)
{
    // A suffix "_pos1" names "ZentorCalls_pos1.log".
    return QDir(GetUserDataPath()).filePath(QStringLiteral("ZentorCalls") + suffix + QStringLiteral(".log"));
}

void LogDriverCall(TEmuWorld &world, Method method, int code)
{
    TCallLog &log = CallLog();
    std::lock_guard lock(log.lock);
    // shared_from_this needs the world to be owned by a shared_ptr.
    const auto self = world.shared_from_this();
    if (!log.loaded || log.world.lock() != self) {
        const TEmuDriverSettings settings = world.DriverSettings();
        log.world = self;
        log.loaded = true;
        log.on = settings.callLog;
        // The file is disabled while its name changes, then enabled only when the settings turn
        // the call log on.
        log.file.setEnabled(false);
        log.file.setFileName(CallLogFile(settings.logSuffix));
        log.file.setEnabled(settings.callLog);
    }
    if (log.on)
        log.file.Info(QStringLiteral("%1: %2").arg(MethodName(method)).arg(code));
}

void DriverLogSettingsChanged()
{
    TCallLog &log = CallLog();
    std::lock_guard lock(log.lock);
    // Only the flag is cleared here; the file is reopened lazily on the next logged call.
    log.loaded = false;
}

} // namespace emu

// The span views the static table, so it stays valid for the whole program.
std::span<const TEmuMethodDef> EmuPeripheralMethods() { return emu::kMethods; }
