// Status area: long and short status, device metrics, serial number and the
// device's error texts.

#include "EmuBytes.h"
#include "EmuDispatch.h"
#include "EmuPeripherals.h"
#include "EmuFirmware.h"
#include "EmuReceipts.h"
#include "EmuResultCodes.h"
#include "EmuSchema.h"

#include <QCoreApplication>

namespace {

// Looks the text up in the "Emulator" translation context, so every description the driver
// receives follows the installed translation; with none installed the source text comes back
// unchanged.
QString T(const char *text) { return QCoreApplication::translate("Emulator", text); }

// Maps the value EmuCurrentMode returns to its description. The expired shift and the test run
// have their own texts because they are derived, not stored; any value not listed gets the
// unknown-mode text rather than an empty one.
QString ModeText(int mode)
{
    switch (mode) {
    case ModeShiftOpen: return T("Открытая смена, 24 часа не кончились");
    case ModeShiftExpired: return T("Открытая смена, 24 часа кончились");
    case ModeShiftClosed: return T("Закрытая смена");
    case ModeDocumentOpen: return T("Открытый документ");
    case kEmuModeTestRun: return T("Тестовый прогон");
    default: return T("Неизвестный режим");
    }
}

// The fiscal memory's capacity: fiscalizations and shift records.
constexpr int kFiscalizations = 12;
// GetECRStatus reports this capacity minus the shift number as free records, floored at zero: at
// shift 2000 it reports 100, and at shift 2200 it reports 0. kFiscalizations is used in the same
// way for free registrations.
constexpr int kFmRecords = 2100;

// Printer sub-modes (EmuPrintState.h).
constexpr int AdvIdle = AdvPaperPresent;

// Describes the sub-mode that AdvancedMode returns, not the stored one; any value not listed gets
// the unknown sub-mode text.
QString AdvancedModeText(int mode)
{
    switch (mode) {
    case AdvIdle: return T("Бумага есть");
    case AdvPassiveNoPaper: return T("Пассивное отсутствие бумаги");
    case AdvActiveNoPaper: return T("Активное отсутствие бумаги");
    case AdvAfterNoPaper: return T("После активного отсутствия бумаги");
    default: return T("Неизвестный подрежим");
    }
}

// Without paper the sub-mode tells whether it ran out while printing.
int AdvancedMode(const TEmuState &s)
{
    // The stored value is only translated while paper is missing: a stored AdvAfterNoPaper reads
    // as active absence and every other stored value as passive. With paper present the stored
    // value is returned as it is, AdvAfterNoPaper included.
    if (!s.receiptPaper)
        return s.advancedMode == AdvAfterNoPaper ? AdvActiveNoPaper : AdvPassiveNoPaper;
    return s.advancedMode;
}

// The device flags both status answers carry, bit by bit.
int FillFlags(TEmuCall &call)
{
    const TEmuState &s = call.State();
    const TEmuModelDef &m = call.Model();
    // A model parameter counts only when the model defines it and its value converts to true. On a
    // model without parameter 6, 9 or 14, the lever, lid and drawer flags stay false whatever the
    // state holds.
    const auto cap = [&m](int n) { const TEmuModelParam *p = m.Param(n); return p && p->value.toBool(); };
    // Entry i of this table sets bit i of ECRFlags. Reordering or inserting an entry shifts every
    // later bit in both status answers.
    const struct {
        Prop prop;
        bool value;
    } flags[] = {
        {Prop::JournalRibbonIsPresent, false},
        {Prop::ReceiptRibbonIsPresent, s.receiptPaper},
        {Prop::SlipDocumentIsPresent, false},
        {Prop::SlipDocumentIsMoving, false},
        {Prop::PointPosition, s.service.pointPosition},
        {Prop::EKLZIsPresent, !m.hasFiscalStorage && !s.fm.fiscalizations.isEmpty()},
        {Prop::JournalRibbonOpticalSensor, false},
        {Prop::ReceiptRibbonOpticalSensor, s.receiptPaper},
        {Prop::JournalRibbonLever, false},
        {Prop::ReceiptRibbonLever, cap(6)},
        {Prop::LidPositionSensor, cap(9) && s.coverOpen},
        {Prop::IsDrawerOpen, cap(14) && s.drawerOpen},
        {Prop::PresenterIn, emu::PresenterIn(call)},
        {Prop::PresenterOut, emu::PresenterOut(call)},
        {Prop::IsEKLZOverflow, false},
        {Prop::QuantityPointPosition, false},
    };
    // Example: if only the receipt ribbon, the point position and the receipt optical sensor are
    // true (entries 1, 4 and 7), bits = 2 + 16 + 128 = 0x92.
    int bits = 0;
    for (std::size_t i = 0; i < std::size(flags); ++i) {
        call.Set(flags[i].prop, flags[i].value);
        if (flags[i].value)
            bits |= 1 << i;
    }
    // The packed value is published both as ECRFlags and as the sixteen separate properties; the
    // callers also put it into their answer bytes.
    call.Set(Prop::ECRFlags, bits);
    return bits;
}

// Sets the numeric mode and sub-mode and their texts. GetShortECRStatus reads ECRMode and
// ECRAdvancedMode back from these properties, so this must run before it builds its answer.
void FillModes(TEmuCall &call)
{
    // Uses EmuCurrentMode rather than the stored mode, so an expired shift and a test run are
    // reported although neither is stored as a mode.
    const int mode = EmuCurrentMode(call);
    const int advanced = AdvancedMode(call.State());
    call.Set(Prop::ECRMode, mode);
    call.Set(Prop::ECRModeDescription, ModeText(mode));
    call.Set(Prop::ECRAdvancedMode, advanced);
    call.Set(Prop::ECRAdvancedModeDescription, AdvancedModeText(advanced));
    call.Set(Prop::ECRModeStatus, 0);
}

// Fills every long-status property, then answers 11 bytes: operator number, the flags in two
// little-endian bytes, current mode, sub-mode, the shift number in two bytes and the document
// number in four.
int GetECRStatus(TEmuCall &call)
{
    const TEmuState &s = call.State();
    const TEmuModelDef &m = call.Model();
    FillModes(call);
    const int flags = FillFlags(call);
    const QDateTime now = call.DeviceNow();
    call.Set(Prop::ECRSoftVersion, emu::SoftVersion(s));
    call.Set(Prop::ECRBuild, m.softBuild);
    // A firmware date kept in the device state, once valid, takes precedence over the model's own
    // date.
    const QDate softDate = s.softDate.isValid() ? s.softDate : m.softDate;
    call.Set(Prop::ECRSoftDate, QVariant::fromValue(ToTDateTime(softDate.startOfDay())));
    call.Set(Prop::LogicalNumber,
             emu::LogicalCell(s, emu::kTypeTable, 1, emu::kLogicalNumberField).toInt());
    call.Set(Prop::OpenDocumentNumber, s.documentNumber);
    call.Set(Prop::PortNumber, emu::ReportedPort(call));
    call.Set(Prop::SessionNumber, s.sessionNumber);
    call.Set(Prop::Date, QVariant::fromValue(ToTDateTime(now.date().startOfDay())));
    // The time is sent as a fraction of a day: 12:00 is 43200000 / 86400000 = 0.5.
    call.Set(Prop::Time, QVariant::fromValue(TDateTime{now.time().msecsSinceStartOfDay() / 86400000.0}));
    // Serial number and INN come from row 1 of the fiscal storage table, the same cell
    // SetSerialNumber checks before writing.
    call.Set(Prop::SerialNumber, emu::LogicalCell(s, emu::kFsTable, 1, emu::kFsSerialField).toString());
    call.Set(Prop::INN, emu::LogicalCell(s, emu::kFsTable, 1, emu::kFsInnField).toString());
    // A device with a fiscal storage has no fiscal memory: those values are
    // empty. A fiscal memory holds one record per closed shift.
    const bool shiftOpen = s.mode != ModeShiftClosed;
    const bool fm = !m.hasFiscalStorage;
    const bool expired = EmuCurrentMode(call) == ModeShiftExpired;
    call.Set(Prop::FMSoftVersion, fm ? m.fmSoftVersion : QString());
    call.Set(Prop::FMBuild, fm ? m.fmBuild : 0);
    call.Set(Prop::FMSoftDate, QVariant::fromValue(fm ? ToTDateTime(m.fmSoftDate.startOfDay()) : TDateTime()));
    // With fiscal memory this counts the stored fiscalizations (3 stored leaves 12 - 3 = 9 free).
    // With fiscal storage it is 1 when registered and 0 otherwise, and no free registrations are
    // reported.
    const int fiscalizations = fm ? int(s.fm.fiscalizations.size()) : (s.registered ? 1 : 0);
    call.Set(Prop::RegistrationNumber, fiscalizations);
    call.Set(Prop::FreeRegistration, fm ? kFiscalizations - fiscalizations : 0);
    call.Set(Prop::FreeRecordInFM, fm ? qMax(0, kFmRecords - s.sessionNumber) : 0);
    // Fiscal memory flags: bit 0 memory 1 present, 1 memory 2 present, 3
    // overflow, 4 battery low, 5 last record corrupted, 6 shift open, 7 24
    // hours over.
    const int fmFlags = fm ? (1 | (shiftOpen ? 0x40 : 0) | (expired ? 0x80 : 0)) : 0;
    // Only bits 0, 6 and 7 are ever set here: an open shift past 24 hours gives 1 | 0x40 | 0x80 =
    // 0xC1. The memory-2, overflow, battery and corrupted-record properties below are therefore
    // always false.
    call.Set(Prop::FMFlags, fmFlags);
    call.Set(Prop::FMFlagsEx, 0);
    call.Set(Prop::FM1IsPresent, (fmFlags & 0x01) != 0);
    call.Set(Prop::FM2IsPresent, (fmFlags & 0x02) != 0);
    call.Set(Prop::FMOverflow, (fmFlags & 0x08) != 0);
    call.Set(Prop::IsBatteryLow, (fmFlags & 0x10) != 0);
    call.Set(Prop::IsLastFMRecordCorrupted, (fmFlags & 0x20) != 0);
    // Without fiscal memory fmFlags is 0, so the shift flags come straight from the device.
    // shiftOpen also counts an open document as an open shift.
    call.Set(Prop::IsFMSessionOpen, fm ? (fmFlags & 0x40) != 0 : shiftOpen);
    call.Set(Prop::IsFM24HoursOver, fm ? (fmFlags & 0x80) != 0 : expired);
    for (Prop p : {Prop::IsASPDMode, Prop::IsCorruptedFMRecords, Prop::IsCorruptedFiscalizationInfo})
        call.Set(p, false);
    call.Set(Prop::IsBlockedByWrongTaxPassword, s.service.taxPasswordBlocked);
    call.Set(Prop::LastFMRecordType, 0);
    call.Set(Prop::SKNOStatus, 0);
    // The mode byte is computed again here rather than read from ECRMode; the shift number keeps
    // its low two bytes and the document number its low four.
    call.Answer(QByteArray(1, char(call.operatorNumber)) + emu::LittleEndian(quint64(flags), 2)
                + QByteArray(1, char(EmuCurrentMode(call))) + QByteArray(1, char(AdvancedMode(s)))
                + emu::LittleEndian(quint64(s.sessionNumber), 2)
                + emu::LittleEndian(quint64(s.documentNumber), 4));
    return emu::ResOk;
}

// Reports fixed power, temperature and result values. The 7-byte answer is: operator number, two
// flag bytes, mode, sub-mode, a zero byte and the temperature 28.
int GetShortECRStatus(TEmuCall &call)
{
    FillModes(call);
    const int flags = FillFlags(call);
    const int temperature = 28;
    call.Set(Prop::QuantityOfOperations, 0);
    call.Set(Prop::BatteryVoltage, 3.05);
    call.Set(Prop::PowerSourceVoltage, 24.0);
    call.Set(Prop::PreviousECRMode, 0);
    call.Set(Prop::PrinterHeadTemperature, temperature);
    call.Set(Prop::FMResultCode, 0);
    call.Set(Prop::EKLZResultCode, 0);
    call.Set(Prop::UpdateKeysResultCode, 0);
    call.Set(Prop::UpdateKeysStatus, 0);
    call.Set(Prop::LastPrintResult, 0);
    // Mode and sub-mode are read back from the properties FillModes just set; moving FillModes
    // below this line would send stale or empty values.
    call.Answer(QByteArray(1, char(call.operatorNumber)) + emu::LittleEndian(quint64(flags), 2)
                + QByteArray(1, char(call.Int(Prop::ECRMode)))
                + QByteArray(1, char(call.Int(Prop::ECRAdvancedMode))) + QByteArray(1, char(0))
                + QByteArray(1, char(temperature)));
    return emu::ResOk;
}

// The answer begins with four fixed bytes, then the model id truncated to one byte, the code page
// 2 and the model name in device encoding. The fixed bytes carry the same type 0.4 and protocol
// 1.4 that the properties report.
int GetDeviceMetrics(TEmuCall &call)
{
    const TEmuModelDef &m = call.Model();
    call.Set(Prop::UCodePage, 2);
    call.Set(Prop::UCodePageText, T("Русский"));
    call.Set(Prop::UDescription, m.name);
    call.Set(Prop::UMajorProtocolVersion, 1);
    call.Set(Prop::UMinorProtocolVersion, 4);
    call.Set(Prop::UMajorType, 0);
    call.Set(Prop::UMinorType, 4);
    call.Set(Prop::UModel, m.id);
    call.Set(Prop::ModelParamCount, int(m.params.size()));
    call.Answer(QByteArray::fromRawData("\x00\x04\x01\x04", 4) + QByteArray(1, char(m.id))
                + QByteArray(1, char(2)) + emu::ToDeviceText(m.name));
    return emu::ResOk;
}

// Sends whatever text sits in the serial cell; before SetSerialNumber has run, that is the unset
// value stored there.
int ReadSerialNumber(TEmuCall &call)
{
    const QString serial = emu::LogicalCell(call.State(), emu::kFsTable, 1, emu::kFsSerialField).toString();
    call.Set(Prop::SerialNumber, serial);
    call.Answer(emu::ToDeviceText(serial));
    return emu::ResOk;
}

// Builds the raw request from the low byte of the code only: 0x1FF is sent as 0xFF.
QByteArray ErrorCodeRequest(TEmuCall &call) { return QByteArray(1, char(call.Int(Prop::ErrorCode) & 0xFF)); }

int ReadErrorDescription(TEmuCall &call)
{
    // A code outside one byte is refused with a bad-parameter result before any text is looked up
    // or any property is set.
    const int code = call.Int(Prop::ErrorCode);
    if (code < 0 || code > 255)
        return emu::ResBadParameter;
    const QString text = emu::ResultText(code);
    call.Set(Prop::ErrorDescription, text);
    call.Answer(emu::ToDeviceText(text));
    return emu::ResOk;
}

// Ends what the printer and the document were doing: the printer sub-mode
// returns to idle and an open document is cancelled.
int ResetECR(TEmuCall &call)
{
    // The printer returns to idle and any test run or non-fiscal document is dropped before the
    // open document is handled.
    TEmuState &s = call.State();
    s.advancedMode = AdvIdle;
    s.print.testRunning = false;
    s.print.nonfiscalOpen = false;
    // An open receipt (nonzero receiptType) is cancelled through CancelReceipt. Any other open
    // document only returns to an open shift, losing its tags and its unfinished STLV container.
    if (s.receiptType != 0) {
        emu::CancelReceipt(call);
    } else if (s.mode == ModeDocumentOpen) {
        // Storing ModeShiftOpen is enough even after 24 hours: EmuCurrentMode derives expiry from
        // shiftOpenedAt each time.
        s.mode = ModeShiftOpen;
        s.documentTags.clear();
        s.stlvOpen = false;
        s.stlv = TEmuTag();
    }
    return emu::ResOk;
}

// Each entry ties a method to its command code, its access level and its handler.
// ReadErrorDescription also supplies the builder for its request bytes.
const TEmuMethodDef kMethods[] = {
    {Method::GetShortECRStatus, 0x20, TEmuAccess::Operator, GetShortECRStatus},
    {Method::GetECRStatus, 0x21, TEmuAccess::Operator, GetECRStatus},
    {Method::GetDeviceMetrics, 0x22, TEmuAccess::None, GetDeviceMetrics},
    {Method::ReadSerialNumber, 0x23, TEmuAccess::None, ReadSerialNumber},
    {Method::ResetECR, 0x25, TEmuAccess::Operator, ResetECR},
    {Method::ReadErrorDescription, 0x24, TEmuAccess::None, ReadErrorDescription, ErrorCodeRequest},
};

} // namespace

// A test run overrides every other mode. Only ModeShiftOpen can turn into ModeShiftExpired, so a
// document left open past 24 hours still reports as an open document.
int EmuCurrentMode(TEmuCall &call)
{
    const TEmuState &s = call.State();
    if (s.print.testRunning)
        return kEmuModeTestRun;
    // The limit is strict: exactly 86400000 ms after opening the shift still counts as open, and
    // one millisecond later it has expired.
    if (s.mode == ModeShiftOpen
        && call.DeviceNow().toMSecsSinceEpoch() - s.shiftOpenedAt > 24LL * 3600 * 1000)
        return ModeShiftExpired;
    return s.mode;
}

std::span<const TEmuMethodDef> EmuStatusMethods() { return kMethods; }
