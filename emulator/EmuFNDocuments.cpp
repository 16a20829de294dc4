// Fiscal storage documents: the open document (registration, re-registration,
// closing the fiscal mode, the report on the state of settlements), the
// registrations and the search in the archive.

#include "EmuBytes.h"
#include "EmuDispatch.h"
#include "EmuFiscalStorage.h"
#include "EmuReceipts.h"
#include "EmuResultCodes.h"
#include "EmuPrinter.h"
#include "EmuSchema.h"
#include "EmuTlv.h"
#include "FiscalNumbers.h"
#include "BinUtils.h"
#include "PrinterTypes.h"
#include "untUtil.h"

namespace {

using namespace emu;

// Tag numbers of the registration data.
enum {
    // Tag numbers as they appear in the TLV encodings and printed texts of registration documents.
    // RegistrationTags emits them in its own fixed order, not in numeric order.
    TagINN = 1018, TagRNM = 1037, TagTaxType = 1062, TagKKTSerial = 1013, TagFsSerial = 1041,
    TagINNOFD = 1017, TagDocNumber = 1040, TagDateTime = 1012, TagReason = 1101,
    TagReasonEx = 1205, TagWorkModeEx = 1290,
};

// A device time (ms since epoch) into the properties; 0 gives the empty date.
void SetDateTime(TEmuCall &call, Prop date, Prop time, qint64 ms)
{
    // A stored time of 0 becomes an invalid QDateTime, so the properties read as empty rather than
    // the epoch. FNBuildCalculationStateReport relies on this when nothing is unconfirmed.
    SetDateTimeProps(call, date, time, ms == 0 ? QDateTime() : QDateTime::fromMSecsSinceEpoch(ms));
}

// The register holds a registration of its own (kept in its table): a new
// storage put into it is registered with the report on the replacement.
bool RegisterRegistered(const TEmuState &s)
{
    // Only the registration-number field of row 1 of the storage table is tested, after trimming.
    // StoreRegistration writes that field, so any successful registration makes this true from
    // then on.
    return !LogicalCell(s, kFsTable, 1, kFsRnmField).toString().trimmed().isEmpty();
}

// Every handler below reaches the state through this helper, so they all use the state FsCallState
// picks for the call.
TEmuState &Fs(TEmuCall &call) { return FsCallState(call); }

// Opens a document of the kind, or checks that the open one is of that kind.
int OpenDocument(TEmuState &s, int kind)
{
    // Reopening the kind already open succeeds, which lets a Build step run with or without its
    // Begin step. For example, with CurRegistration open, OpenDocument(s, CurClose) returns
    // FsWrongState and leaves the open document as it was.
    if (s.fs.currentDocument != CurNone && s.fs.currentDocument != kind)
        return FsWrongState;
    s.fs.currentDocument = kind;
    return ResOk;
}

// Shared by every handler that adds a document. It fills the number and fiscal sign properties and
// sets the answer.
void Finished(TEmuCall &call, const TEmuFsDocument &doc)
{
    call.Set(Prop::DocumentNumber, int(doc.number));
    call.Set(Prop::FiscalSign, int(doc.fiscalSign));
    call.Set(Prop::FiscalSignAsString, QString::number(doc.fiscalSign));
    // Answer layout: document number in 4 little-endian bytes, then the fiscal sign in 4
    // little-endian bytes.
    call.Answer(LittleEndian(quint64(doc.number), 4) + LittleEndian(doc.fiscalSign, 4));
}

int FNBeginRegistrationReport(TEmuCall &call)
{
    TEmuState &s = Fs(call);
    // Only types 0, 1 and 2 are accepted; anything else fails with FsBadParameter before the phase
    // is examined.
    const int type = call.Int(Prop::ReportTypeInt);
    if (type < 0 || type > 2)
        return FsBadParameter;
    // On a fresh storage, type 0 opens a first registration. Type 1 opens the replacement report,
    // but only if the register already holds a registration number. Type 2, or type 1 without that
    // number, fails.
    if (s.fs.phase == TEmuFsPhase::NotRegistered) {
        // A fresh storage: its first registration, or the report on the
        // replacement of the storage of a registered register.
        if (type == 0)
            return OpenDocument(s, CurRegistration);
        if (type == 1 && RegisterRegistered(s))
            return OpenDocument(s, CurReregistrationFs);
        return FsWrongState;
    }
    // Type 0 on a registered storage opens the report on changed data; a
    // registered storage is not replaced.
    if (s.fs.phase != TEmuFsPhase::Registered || type == 1)
        return FsWrongState;
    // Reached only in the Registered phase with type 0 or 2; both open the same CurReregistration
    // document.
    return OpenDocument(s, CurReregistration);
}

// Only the low byte of ReportTypeInt goes into the request frame.
QByteArray ReportTypeRequest(TEmuCall &call) { return QByteArray(1, char(call.Int(Prop::ReportTypeInt) & 0xFF)); }

// The registration data of the properties, checked as the storage checks
// them: INN check digits, the registration number's check part against the
// INN and the device's serial number, at least one tax system.
int RegistrationData(TEmuCall &call, QVariantMap &data)
{
    // Returns FsBadParameter without touching the map if any check fails. Callers pass on that
    // code and store nothing.
    const TEmuState &s = call.State();
    const QString inn = call.Str(Prop::INN).trimmed();
    const QString rnm = call.Str(Prop::KKTRegistrationNumber).trimmed();
    // The serial number comes from the storage table, not from a property. The RNM check therefore
    // ties the number to this emulated device.
    const QString serial = LogicalCell(s, kFsTable, 1, kFsSerialField).toString();
    const int tax = call.Int(Prop::TaxType);
    const int workMode = call.Int(Prop::WorkMode);
    // The tax system must lie in 1..0x3F and the work mode in 0..0xFF. A tax of 0 fails, which is
    // what enforces at least one tax system.
    if (!IsValidINN(inn) || !IsValidRNM(rnm, inn, serial) || tax <= 0 || tax > 0x3F || workMode < 0
        || workMode > 0xFF)
        return FsBadParameter;
    data.insert(QStringLiteral("INN"), inn);
    data.insert(QStringLiteral("KKTRegistrationNumber"), rnm);
    data.insert(QStringLiteral("TaxType"), tax);
    data.insert(QStringLiteral("WorkMode"), workMode);
    // These three values come from fields of row 1 of the storage table rather than from
    // properties. RegistrationTags reads them back under the same keys.
    data.insert(QStringLiteral("WorkModeEx"), LogicalCell(s, kFsTable, 1, 21).toLongLong());
    data.insert(QStringLiteral("INNOFD"), LogicalCell(s, kFsTable, 1, 12).toString());
    data.insert(QStringLiteral("RegistrationReasonCodeEx"), LogicalCell(s, kFsTable, 1, 22).toLongLong());
    return ResOk;
}

void StoreRegistration(TEmuCall &call, TEmuState &s, int type, const QVariantMap &data)
{
    // The device clock, not the host clock, stamps the document and the table entry.
    const QDateTime now = call.DeviceNow();
    const TEmuFsDocument &doc = FsAddDocument(s, type, now, data);
    // The registration list stores document numbers in the order they were made. Registration()
    // indexes it starting from 1.
    s.fs.registrations.append(doc.number);
    // The phase moves to Registered here, so the NotRegistered checks of the Build handlers refuse
    // a second first registration.
    s.fs.phase = TEmuFsPhase::Registered;
    s.registered = true;
    SetLogicalCell(s, kFsTable, 1, kFsInnField, data.value(QStringLiteral("INN")));
    // Writing the registration number here is what makes RegisterRegistered true from now on.
    SetLogicalCell(s, kFsTable, 1, kFsRnmField, data.value(QStringLiteral("KKTRegistrationNumber")));
    SetLogicalCell(s, kFsTable, 1, kFsTaxSystemField, data.value(QStringLiteral("TaxType")).toLongLong());
    SetLogicalCell(s, kFsTable, 1, kFsWorkModeField, data.value(QStringLiteral("WorkMode")).toLongLong());
    // The registration time is kept as text in the fixed format dd.MM.yyyy HH:mm:ss.
    SetLogicalCell(s, kFsTable, 1, 20, now.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    Finished(call, doc);
}

// The report on the replacement of the storage, on the new storage whose
// replacement report was begun: a re-registration with reason 1.
int BuildReplacementReport(TEmuCall &call, TEmuState &s)
{
    // Like the other registration documents, the replacement report needs a closed shift;
    // otherwise it fails with ResWrongMode.
    if (s.mode != ModeShiftClosed)
        return ResWrongMode;
    QVariantMap data;
    if (const int code = RegistrationData(call, data))
        return code;
    // The reason code is fixed at 1 here, so a replacement report ignores any
    // RegistrationReasonCode property the caller set.
    data.insert(QStringLiteral("RegistrationReasonCode"), 1);
    // Stored as a re-registration, so it moves the storage to Registered and adds the two reason
    // tags in RegistrationTags.
    StoreRegistration(call, s, FsDocReregistration, data);
    return ResOk;
}

int FNBuildRegistrationReport(TEmuCall &call)
{
    TEmuState &s = Fs(call);
    // Once registered, a storage never builds a first registration again; only
    // FNBuildReregistrationReport applies after that.
    if (s.fs.phase != TEmuFsPhase::NotRegistered)
        return FsWrongState;
    // A begun replacement report takes priority, so FNBuildRegistrationReport completes it even
    // though the caller asked for a plain registration.
    if (s.fs.currentDocument == CurReregistrationFs)
        return BuildReplacementReport(call, s);
    if (s.mode != ModeShiftClosed)
        return ResWrongMode;
    // OpenDocument opens the registration if nothing is open, confirms it if it already is, and
    // fails if another kind is open.
    if (const int code = OpenDocument(s, CurRegistration))
        return code;
    QVariantMap data;
    if (const int code = RegistrationData(call, data))
        return code;
    StoreRegistration(call, s, FsDocRegistration, data);
    return ResOk;
}

int FNBuildReregistrationReport(TEmuCall &call)
{
    TEmuState &s = Fs(call);
    // The replacement report can be completed through either Build handler, as long as it was
    // begun on a fresh storage.
    if (s.fs.phase == TEmuFsPhase::NotRegistered && s.fs.currentDocument == CurReregistrationFs)
        return BuildReplacementReport(call, s);
    if (s.fs.phase != TEmuFsPhase::Registered)
        return FsWrongState;
    if (s.mode != ModeShiftClosed)
        return ResWrongMode;
    // Once the registration list reaches kFsMaxRegistrations, no further re-registration is
    // accepted.
    if (s.fs.registrations.size() >= kFsMaxRegistrations)
        return FsWrongState;
    // OpenDocument is called only when the re-registration is not already open. If another kind is
    // open, its FsWrongState is returned.
    if (s.fs.currentDocument != CurReregistration)
        if (const int code = OpenDocument(s, CurReregistration))
            return code;
    const int reason = call.Int(Prop::RegistrationReasonCode);
    QVariantMap data;
    // Reason codes 1 to 4 are accepted. The check runs before the registration data is validated,
    // so a bad reason is reported even when the data is also bad.
    if (reason < 1 || reason > 4)
        return FsBadParameter;
    if (const int code = RegistrationData(call, data))
        return code;
    data.insert(QStringLiteral("RegistrationReasonCode"), reason);
    StoreRegistration(call, s, FsDocReregistration, data);
    return ResOk;
}

QByteArray RegistrationRequest(TEmuCall &call)
{
    // Request frame: INN padded or cut to 12 bytes, RNM to 20 bytes, then one byte each for tax
    // system and work mode. For example, INN "7701" becomes "7701" followed by 8 spaces.
    return ToDeviceText(call.Str(Prop::INN)).leftJustified(12, ' ', true)
           + ToDeviceText(call.Str(Prop::KKTRegistrationNumber)).leftJustified(20, ' ', true)
           + QByteArray(1, char(call.Int(Prop::TaxType) & 0xFF)) + QByteArray(1, char(call.Int(Prop::WorkMode) & 0xFF));
}

// Drops the open document and the tags sent for it; an open receipt is
// cancelled with it.
int FNCancelDocument(TEmuCall &call)
{
    TEmuState &s = Fs(call);
    // A nonzero receiptType means a receipt is open; it is cancelled before the document state is
    // dropped.
    if (s.receiptType != 0)
        CancelReceipt(call);
    // Everything is reset unconditionally, and the call returns ResOk even when no document was
    // open.
    s.fs.currentDocument = CurNone;
    s.fs.documentData = false;
    s.documentTags.clear();
    // The open STLV container is dropped along with the collected tags, so a later document starts
    // with no half-built nested tag.
    s.stlvOpen = false;
    s.stlv = TEmuTag();
    return ResOk;
}

// Shared by the Begin and Close steps so both apply the same phase and shift conditions.
int CloseFiscalModeCheck(const TEmuState &s)
{
    if (s.fs.phase != TEmuFsPhase::Registered)
        return FsWrongState;
    if (s.mode != ModeShiftClosed)
        return ResWrongMode;
    return ResOk;
}

int FNBeginCloseFiscalMode(TEmuCall &call)
{
    TEmuState &s = Fs(call);
    if (const int code = CloseFiscalModeCheck(s))
        return code;
    return OpenDocument(s, CurClose);
}

int FNCloseFiscalMode(TEmuCall &call)
{
    TEmuState &s = Fs(call);
    if (const int code = CloseFiscalModeCheck(s))
        return code;
    if (const int code = OpenDocument(s, CurClose))
        return code;
    // The close document records the INN and RNM as they stand in the storage table, not from
    // properties.
    QVariantMap data;
    data.insert(QStringLiteral("INN"), LogicalCell(s, kFsTable, 1, kFsInnField).toString());
    data.insert(QStringLiteral("KKTRegistrationNumber"), LogicalCell(s, kFsTable, 1, kFsRnmField).toString());
    Finished(call, FsAddDocument(s, FsDocClose, call.DeviceNow(), data));
    // ArchiveClosing ends the Registered phase. After this, every handler that requires Registered
    // (re-registration, settlement report, closing again) returns FsWrongState.
    s.fs.phase = TEmuFsPhase::ArchiveClosing;
    return ResOk;
}

int FNBeginCalculationStateReport(TEmuCall &call)
{
    TEmuState &s = Fs(call);
    if (s.fs.phase != TEmuFsPhase::Registered)
        return FsWrongState;
    return OpenDocument(s, CurCalculationState);
}

int FNBuildCalculationStateReport(TEmuCall &call)
{
    TEmuState &s = Fs(call);
    if (s.fs.phase != TEmuFsPhase::Registered)
        return FsWrongState;
    if (const int code = OpenDocument(s, CurCalculationState))
        return code;
    // FsUnconfirmed's first element supplies the earliest date, so this relies on that list being
    // in archive order.
    const auto unconfirmed = FsUnconfirmed(s);
    QVariantMap data;
    data.insert(QStringLiteral("DocumentCount"), int(unconfirmed.size()));
    // Nothing unconfirmed: no date (0).
    data.insert(QStringLiteral("FirstUnconfirmed"), unconfirmed.isEmpty() ? qint64(0) : unconfirmed.first()->time);
    const TEmuFsDocument &doc = FsAddDocument(s, FsDocCalculationState, call.DeviceNow(), data);
    Finished(call, doc);
    // The report prints like every other document of the device.
    QStringList lines = PrintHeading(call, QStringLiteral("ОТЧЕТ О ТЕК. СОСТОЯНИИ РАСЧЕТОВ"));
    lines << PrintPair(call, QStringLiteral("НЕПЕРЕДАННЫХ ФД"), QString::number(unconfirmed.size()))
          << PrintPair(call, QStringLiteral("ФД"), QString::number(doc.number))
          << PrintPair(call, QStringLiteral("ФП"), QString::number(doc.fiscalSign));
    PrintLines(call, lines);
    call.Set(Prop::DocumentCount, int(unconfirmed.size()));
    // A value of 0 turns into empty Date and Time properties through SetDateTime.
    SetDateTime(call, Prop::Date, Prop::Time, data.value(QStringLiteral("FirstUnconfirmed")).toLongLong());
    return ResOk;
}

int FNGetCurrentSessionParams(TEmuCall &call)
{
    const TEmuState &s = Fs(call);
    const bool open = s.mode != ModeShiftClosed;
    // With the shift open, the session being counted is sessionNumber + 1. With it closed, the
    // last session number is reported and the count stays 0, because the loop tests open.
    const int session = open ? s.sessionNumber + 1 : s.sessionNumber;
    int receipts = 0;
    // Only receipts, strict-form documents and their corrections count toward ReceiptNumber.
    for (const TEmuFsDocument &doc : s.fs.archive)
        if (open && doc.session == session
            && (doc.type == FsDocReceipt || doc.type == FsDocStrictForm || doc.type == FsDocCorrection
                || doc.type == FsDocStrictFormCorrection))
            ++receipts;
    call.Set(Prop::SessionNumber, session);
    call.Set(Prop::FNSessionState, open ? 1 : 0);
    call.Set(Prop::ReceiptNumber, receipts);
    return ResOk;
}

const TEmuFsDocument *FindDocument(const TEmuState &s, int number)
{
    // Document n is looked up at index n-1, so the archive is assumed to hold documents in number
    // order starting at 1. Numbers 0 and below, or past the end, give nullptr.
    if (number < 1 || number > s.fs.archive.size())
        return nullptr;
    return &s.fs.archive[number - 1];
}

// Every value of a document into the properties of the same names.
void DocumentToProps(TEmuCall &call, const TEmuFsDocument &doc)
{
    call.Set(Prop::DocumentType, doc.type);
    call.Set(Prop::OFDTicketReceived, doc.ticket);
    // The fixed fields are set first. A data key with the same name as a property can then
    // overwrite them in the loop below.
    SetDateTime(call, Prop::Date, Prop::Time, doc.time);
    call.Set(Prop::DocumentNumber, doc.number);
    call.Set(Prop::FiscalSign, int(doc.fiscalSign));
    call.Set(Prop::FiscalSignAsString, QString::number(doc.fiscalSign));
    call.Set(Prop::SessionNumber, doc.session);
    for (auto it = doc.data.cbegin(); it != doc.data.cend(); ++it) {
        if (it.key() == QLatin1String("Summ1")) {
            // The stored Summ1 is multiplied by 100 before it is wrapped as Currency.
            call.Set(Prop::Summ1, QVariant::fromValue(Currency{it.value().toLongLong() * 100}));
        } else if (it.key() == QLatin1String("FirstUnconfirmed")) {
            // FirstUnconfirmed goes to the second date and time pair, leaving Date and Time for
            // the document's own time.
            SetDateTime(call, Prop::Date2, Prop::Time2, it.value().toLongLong());
        } else if (const PropInfo *info = FindProperty(it.key())) {
            // Unsigned 32-bit values keep their bits in the Integer property.
            call.Set(info->id, info->type == ZType::Integer ? QVariant(int(quint32(it.value().toLongLong())))
                                                            : it.value());
        }
    }
}

int FNFindDocument(TEmuCall &call)
{
    const TEmuState &s = Fs(call);
    const TEmuFsDocument *doc = FindDocument(s, call.Int(Prop::DocumentNumber));
    if (!doc)
        return FsNoData;
    DocumentToProps(call, *doc);
    return ResOk;
}

QByteArray DocumentNumberRequest(TEmuCall &call) { return LittleEndian(quint32(call.Int(Prop::DocumentNumber)), 4); }

int FNReadFiscalBarcode(TEmuCall &call)
{
    const TEmuState &s = Fs(call);
    const TEmuFsDocument *doc = FindDocument(s, call.Int(Prop::DocumentNumber));
    // Only receipts, strict forms and their corrections have a fiscal barcode. Any other type is
    // treated as not found.
    if (!doc || (doc->type != FsDocReceipt && doc->type != FsDocStrictForm && doc->type != FsDocCorrection
                 && doc->type != FsDocStrictFormCorrection))
        return FsNoData;
    call.Set(Prop::BarCode, emu::FiscalBarcodeText(s, *doc));
    return ResOk;
}

// The registration by number (0: the latest).
const TEmuFsDocument *Registration(const TEmuState &s, int number)
{
    // An empty registration list fails even for number 0.
    if (s.fs.registrations.isEmpty())
        return nullptr;
    // Number 0 means the latest registration. For example, with the list [1, 5, 9], 0 gives
    // document 9 and 2 gives document 5.
    if (number == 0)
        number = int(s.fs.registrations.size());
    if (number < 1 || number > s.fs.registrations.size())
        return nullptr;
    return FindDocument(s, s.fs.registrations[number - 1]);
}

int FiscalizationResult(TEmuCall &call, int number)
{
    const TEmuFsDocument *doc = Registration(Fs(call), number);
    if (!doc)
        return FsNoData;
    // A first registration has no reason: the property reads 0.
    call.Set(Prop::RegistrationReasonCode, 0);
    DocumentToProps(call, *doc);
    return ResOk;
}

int FNGetFiscalizationResult(TEmuCall &call) { return FiscalizationResult(call, 0); }
int FNGetFiscalizationResultByNumber(TEmuCall &call)
{
    const int number = call.Int(Prop::RegistrationNumber);
    // Unlike FNGetFiscalizationResult, this rejects 0 rather than treating it as the latest
    // registration.
    return number < 1 ? FsNoData : FiscalizationResult(call, number);
}

// Only the low byte of RegistrationNumber goes into the request.
QByteArray RegistrationNumberRequest(TEmuCall &call) { return QByteArray(1, char(call.Int(Prop::RegistrationNumber) & 0xFF)); }

// One tag of a registration as this file builds it: the tag number, its printed caption, and its
// value bytes as encoded for the device.
struct TTlvTag {
    int number;
    QString name;
    QByteArray value;
};

// The tags of a registration document in the order the storage keeps them.
QList<TTlvTag> RegistrationTags(const TEmuState &s, const TEmuFsDocument &doc)
{
    // Text values pass through ToDeviceText; number values become little-endian bytes of the
    // requested width.
    const auto text = [&doc](const char *key) { return ToDeviceText(doc.data.value(QLatin1String(key)).toString()); };
    const auto number = [&doc](const char *key, int size) {
        return LittleEndian(quint64(doc.data.value(QLatin1String(key)).toLongLong()), size);
    };
    QList<TTlvTag> tags = {
        // Unix time of the device's local clock, as every time of the archive.
        {TagDateTime, QStringLiteral("ДАТА, ВРЕМЯ"),
         LittleEndian(quint64(DateTimeToUnix(ToTDateTime(QDateTime::fromMSecsSinceEpoch(doc.time)))), 4)},
        {TagDocNumber, QStringLiteral("НОМЕР ФД"), LittleEndian(quint64(doc.number), 4)},
        {TagINN, QStringLiteral("ИНН ПОЛЬЗ."), text("INN").leftJustified(12, ' ')},
        {TagRNM, QStringLiteral("РН ККТ"), text("KKTRegistrationNumber").leftJustified(20, ' ')},
        {TagKKTSerial, QStringLiteral("ЗН ККТ"), ToDeviceText(LogicalCell(s, kFsTable, 1, kFsSerialField).toString())},
        {TagFsSerial, QStringLiteral("ФН"), ToDeviceText(FsSerial(s))},
        {TagTaxType, QStringLiteral("СНО"), number("TaxType", 1)},
        {TagINNOFD, QStringLiteral("ИНН ОФД"), text("INNOFD").leftJustified(12, ' ')},
        {TagWorkModeEx, QStringLiteral("ПРИЗН. УСЛ. ЭКСПЛ."), number("WorkModeEx", 4)},
    };
    // Only re-registrations carry the two reason tags; a first registration ends with the
    // work-mode tag.
    if (doc.type == FsDocReregistration) {
        tags.append({TagReason, QStringLiteral("КОД ПРИЧ. ПЕРЕРЕГ."), number("RegistrationReasonCode", 1)});
        tags.append({TagReasonEx, QStringLiteral("КОДЫ ПРИЧ. ИЗМ. СВЕД."), number("RegistrationReasonCodeEx", 4)});
    }
    return tags;
}

int FNRequestRegistrationTLV(TEmuCall &call)
{
    const TEmuState &s = Fs(call);
    const TEmuFsDocument *doc = Registration(s, call.Int(Prop::RegistrationNumber));
    // Registration() maps 0 to the latest, so this second check is what rejects 0 here.
    if (!doc || call.Int(Prop::RegistrationNumber) < 1)
        return FsNoData;
    for (const TTlvTag &tag : RegistrationTags(s, *doc))
        if (tag.number == call.Int(Prop::TagNumber)) {
            // The TLV is a 2-byte little-endian tag, a 2-byte length, then the value. For example,
            // tag 1018 with a 12-byte INN starts FA 03 0C 00.
            const QByteArray tlv = LittleEndian(quint64(tag.number), 2) + LittleEndian(quint64(tag.value.size()), 2) + tag.value;
            call.Set(Prop::TLVData, BytesToString(tlv));
            call.Answer(tlv);
            return ResOk;
        }
    // A tag number the registration does not carry gives FsNoData, as a missing registration does.
    return FsNoData;
}

QByteArray TagOfRegistrationRequest(TEmuCall &call)
{
    // Request: one byte of registration number followed by the tag number in 2 little-endian
    // bytes.
    return RegistrationNumberRequest(call) + LittleEndian(quint64(call.Int(Prop::TagNumber)), 2);
}

// The value of a tag as the document's text shows it: money in rubles,
// times as date and time, byte arrays in hexadecimal.
QString TagValueText(const TEmuTag &tag)
{
    // Only these three tag numbers are shown as money; any other VLN value is shown as its plain
    // number text.
    static const QList<int> money{1020, 1079, 1082};
    switch (tag.type) {
    case TagVLN:
        if (money.contains(tag.number)) {
            const qulonglong kopecks = tag.value.toString().toULongLong();
            // Kopecks are split into rubles and a two-digit remainder, so 12345 gives "123.45" and
            // 5 gives "0.05".
            return QStringLiteral("%1.%2").arg(kopecks / 100).arg(kopecks % 100, 2, 10, QLatin1Char('0'));
        }
        return tag.value.toString();
    case TagTime:
        // The value counts days from 30.12.1899, converted to milliseconds and rounded. For
        // example, 1.5 days gives 129600000 ms, which prints as 31.12.1899 12:00.
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0))
            .addMSecs(qint64(tag.value.value<TDateTime>().days * 86400000.0 + 0.5))
            .toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    case TagString:
        return tag.value.toString();
    // Integer and bit-field types print in decimal; fixed-point VLN values fall through to default
    // and print as stored text.
    case TagByte: case TagUInt16: case TagUInt32: case TagBitField:
        return QString::number(tag.value.toULongLong());
    default:
        if (tag.type == TagFVLN || tag.type == TagFVLNCode)
            return tag.value.toString();
        // Any other type prints as the hex text of its bytes.
        return StrToHex(tag.value.toByteArray());
    }
}

// One line a tag, "name (tag): value" (the number only when asked for);
// the children of an STLV tag follow it, indented.
void AddTagLines(QStringList &lines, const QList<TEmuTag> &tags, bool withNumbers, const QString &indent)
{
    for (const TEmuTag &tag : tags) {
        const TTagInfo *info = FindTagInfo(tag.number);
        // A tag missing from the tag table gets the generic caption "тег".
        QString name = info ? QString::fromUtf8(info->name) : QStringLiteral("тег");
        // Only the first character is capitalised; the rest of the caption keeps its case.
        name[0] = name[0].toUpper();
        // With numbers on, a line reads "Name (1018): value". The indent always leads, so nested
        // lines stay aligned.
        const QString head = withNumbers ? QStringLiteral("%1%2 (%3)").arg(indent, name).arg(tag.number) : indent + name;
        if (tag.type == TagSTLV) {
            lines.append(head + QLatin1Char(':'));
            // The children of an STLV tag are listed under its caption line, each level indented
            // two more spaces.
            AddTagLines(lines, tag.children, withNumbers, indent + QStringLiteral("  "));
        } else {
            lines.append(head + QStringLiteral(": ") + TagValueText(tag));
        }
    }
}

// An archived document as text: its type, then its tags.
QStringList DocumentText(const TEmuState &s, const TEmuFsDocument &doc, bool withNumbers)
{
    // The first line is the document type's name; the tag lines follow in the order FsDocumentTags
    // returns them.
    QStringList lines{FNFindDocumentTypeToStr(doc.type)};
    AddTagLines(lines, FsDocumentTags(s, doc), withNumbers, QString());
    return lines;
}

// Declared ahead because DocumentAsText calls it before its definition further down.
int RegistrationText(TEmuCall &call, QStringList &lines);

// The document of RequestDocumentType as text: 0 any archived document by
// DocumentNumber, 1 a registration by RegistrationNumber; other kinds are
// not modelled.
int DocumentAsText(TEmuCall &call, QStringList &lines)
{
    const TEmuState &s = Fs(call);
    // Kind 0 takes DocumentNumber and kind 1 takes RegistrationNumber. Any other kind returns
    // ResNotSupported without building text.
    switch (call.Int(Prop::RequestDocumentType)) {
    case 0:
        if (const TEmuFsDocument *doc = FindDocument(s, call.Int(Prop::DocumentNumber))) {
            lines = DocumentText(s, *doc, call.Bool(Prop::ShowTagNumber));
            return ResOk;
        }
        return FsNoData;
    case 1:
        return RegistrationText(call, lines);
    default:
        return ResNotSupported;
    }
}

int FNGetDocumentAsString(TEmuCall &call)
{
    QStringList lines;
    if (const int code = DocumentAsText(call, lines))
        return code;
    // Lines are joined with CRLF.
    call.Set(Prop::StringForPrinting, lines.join(QStringLiteral("\r\n")));
    return ResOk;
}

// Prints the document's text with font 1, long lines wrapped, and cuts.
int FNPrintDocument(TEmuCall &call)
{
    QStringList lines;
    if (const int code = DocumentAsText(call, lines))
        return code;
    // The text is built before the paper check, so a missing document reports FsNoData even
    // without paper.
    if (!call.State().receiptPaper)
        return ResNoPaper;
    call.Set(Prop::StringForPrinting, lines.join(QStringLiteral("\r\n")));
    // Lines are cut every width characters of font 1. For example, with width 32, a 70-character
    // line prints as 32, 32 and 6 characters, and an empty line still prints once because of qMax.
    const int width = call.Model().Font(1)->lineChars;
    QStringList printed;
    for (const QString &line : lines)
        for (qsizetype at = 0; at < qMax<qsizetype>(1, line.size()); at += width)
            printed.append(line.mid(at, width));
    PrintLines(call, printed);
    return ResOk;
}

int FNRequestFiscalDocumentTLV(TEmuCall &call)
{
    TEmuState &s = Fs(call);
    const TEmuFsDocument *doc = FindDocument(s, call.Int(Prop::DocumentNumber));
    if (!doc)
        return FsNoData;
    // The tags are encoded here only to learn their total length; the bytes are handed out later
    // by FNReadFiscalDocumentTLV.
    const QByteArray tlv = EncodeTags(FsDocumentTags(s, *doc));
    // This resets the read cursor, so the next FNReadFiscalDocumentTLV for this document starts at
    // its first tag.
    s.fs.tlvDocument = doc->number;
    s.fs.tlvTag = 0;
    call.Set(Prop::DocumentType, doc->type);
    call.Set(Prop::DataLength, int(tlv.size()));
    // Answer: document type in 2 little-endian bytes, then TLV length in 2 little-endian bytes.
    call.Answer(LittleEndian(quint64(doc->type), 2) + LittleEndian(quint64(tlv.size()), 2));
    return ResOk;
}

// One tag of the document being read a call; a document not being read is
// begun first. After the last tag: 8, and the reading ends.
int FNReadFiscalDocumentTLV(TEmuCall &call)
{
    TEmuState &s = Fs(call);
    const int number = call.Int(Prop::DocumentNumber);
    const TEmuFsDocument *doc = FindDocument(s, number);
    if (!doc)
        return FsNoData;
    // Asking for a different document restarts reading at its first tag, without needing
    // FNRequestFiscalDocumentTLV first.
    if (s.fs.tlvDocument != number) {
        s.fs.tlvDocument = number;
        s.fs.tlvTag = 0;
    }
    // The tags are rebuilt on every call, and the cursor indexes into that rebuilt list.
    const QList<TEmuTag> tags = FsDocumentTags(s, *doc);
    // Past the last tag, the cursor is cleared and FsNoData is returned. The next call for the
    // same document starts again at the first tag.
    if (s.fs.tlvTag >= tags.size()) {
        s.fs.tlvDocument = 0;
        s.fs.tlvTag = 0;
        return FsNoData;
    }
    // Each call hands out one encoded tag and advances the cursor by one.
    const QByteArray tlv = EncodeTag(tags[s.fs.tlvTag++]);
    call.Set(Prop::TLVData, BytesToString(tlv));
    call.Answer(tlv);
    return ResOk;
}

int FNGetUnconfirmedDocCount(TEmuCall &call)
{
    const int count = int(FsUnconfirmed(Fs(call)).size());
    call.Set(Prop::DocumentCount, count);
    // The count goes into the answer as 2 little-endian bytes.
    call.Answer(LittleEndian(quint64(count), 2));
    return ResOk;
}

// The operator's ticket of a confirmed document; none yet: 8.
const TEmuFsDocument *ConfirmedDocument(TEmuCall &call)
{
    const TEmuFsDocument *doc = FindDocument(Fs(call), call.Int(Prop::DocumentNumber));
    // A document that exists but has no ticket is treated like a missing one, so both callers
    // return FsNoData.
    return doc && doc->ticket ? doc : nullptr;
}

int FNGetOFDTicketByDocNumber(TEmuCall &call)
{
    const TEmuFsDocument *doc = ConfirmedDocument(call);
    if (!doc)
        return FsNoData;
    const QDateTime time = FsTicketTime(*doc);
    SetDateTimeProps(call, Prop::Date, Prop::Time, time);
    call.Set(Prop::FiscalSignOFD, BytesToString(FsOperatorSign(*doc)));
    call.Set(Prop::DocumentNumber, doc->number);
    // Answer: ticket time as a 4-byte Unix time, then the operator's sign bytes, then the document
    // number in 4 bytes.
    call.Answer(LittleEndian(quint64(DateTimeToUnix(ToTDateTime(time))), 4) + FsOperatorSign(*doc)
                + LittleEndian(quint64(doc->number), 4));
    return ResOk;
}

int FNPrintOperatorConfirm(TEmuCall &call)
{
    const TEmuFsDocument *doc = ConfirmedDocument(call);
    if (!doc)
        return FsNoData;
    if (!call.State().receiptPaper)
        return ResNoPaper;
    const QByteArray sign = FsOperatorSign(*doc);
    QStringList lines{QStringLiteral("ПОДТВЕРЖДЕНИЕ ОПЕРАТОРА"),
                      PrintPair(call, QStringLiteral("ФД"), QString::number(doc->number)),
                      PrintPair(call, QStringLiteral("ДАТА, ВРЕМЯ"),
                                FsTicketTime(*doc).toString(QStringLiteral("dd.MM.yy HH:mm"))),
                      QStringLiteral("ФПО:"), StrToHex(sign.left(9)), StrToHex(sign.mid(9))};
    PrintLines(call, lines);
    return ResOk;
}

// The registration document (RequestDocumentType 1) as text.
int RegistrationText(TEmuCall &call, QStringList &out)
{
    const TEmuState &s = Fs(call);
    const TEmuFsDocument *doc = Registration(s, call.Int(Prop::RegistrationNumber));
    // As in FNRequestRegistrationTLV, 0 finds the latest registration in the lookup but is refused
    // here.
    if (!doc || call.Int(Prop::RegistrationNumber) < 1)
        return FsNoData;
    QStringList lines{FNFindDocumentTypeToStr(doc->type)};
    const bool withTags = call.Bool(Prop::ShowTagNumber);
    for (const TTlvTag &tag : RegistrationTags(s, *doc)) {
        QString value;
        if (tag.number == TagDateTime)
            value = QDateTime::fromMSecsSinceEpoch(doc->time).toString(QStringLiteral("dd.MM.yy HH:mm"));
        else if (tag.number == TagTaxType || tag.number == TagReason || tag.number == TagReasonEx
                 || tag.number == TagWorkModeEx || tag.number == TagDocNumber)
            value = QString::number(FromLittleEndian(tag.value, 0, int(tag.value.size())));
        else
            value = QString::fromLatin1(tag.value).trimmed();
        // Without tag numbers, the format skips %2, so only the caption and the value appear.
        lines.append((withTags ? QStringLiteral("%1 (%2): %3") : QStringLiteral("%1: %3"))
                         .arg(tag.name).arg(tag.number).arg(value));
    }
    // The fiscal sign closes the text; it is not one of the registration tags.
    lines.append(QStringLiteral("ФП: %1").arg(doc->fiscalSign));
    out = lines;
    return ResOk;
}

// Each entry gives the method, its command code, its access level, its handler and, optionally, a
// builder for its request bytes. In the raw exchange, an entry with a builder is refused as a
// frame error, while an entry without one runs when the frame holds only the code and the
// password.
const TEmuMethodDef kMethods[] = {
    {Method::FNBeginRegistrationReport, 0xFF41, TEmuAccess::SysAdmin, FNBeginRegistrationReport, ReportTypeRequest},
    {Method::FNBuildRegistrationReport, 0xFF42, TEmuAccess::SysAdmin, FNBuildRegistrationReport, RegistrationRequest},
    {Method::FNBuildReregistrationReport, 0xFF34, TEmuAccess::SysAdmin, FNBuildReregistrationReport, RegistrationRequest},
    {Method::FNCancelDocument, 0xFF08, TEmuAccess::SysAdmin, FNCancelDocument},
    {Method::FNBeginCloseFiscalMode, 0xFF3C, TEmuAccess::SysAdmin, FNBeginCloseFiscalMode},
    {Method::FNCloseFiscalMode, 0xFF3D, TEmuAccess::SysAdmin, FNCloseFiscalMode},
    {Method::FNBeginCalculationStateReport, 0xFF38, TEmuAccess::SysAdmin, FNBeginCalculationStateReport},
    {Method::FNBuildCalculationStateReport, 0xFF3A, TEmuAccess::SysAdmin, FNBuildCalculationStateReport},
    {Method::FNGetCurrentSessionParams, 0xFF40, TEmuAccess::SysAdmin, FNGetCurrentSessionParams},
    {Method::FNFindDocument, 0xFF0A, TEmuAccess::SysAdmin, FNFindDocument, DocumentNumberRequest},
    {Method::FNReadFiscalBarcode, 0xFF3E, TEmuAccess::SysAdmin, FNReadFiscalBarcode, DocumentNumberRequest},
    {Method::FNGetFiscalizationResult, 0xFF09, TEmuAccess::SysAdmin, FNGetFiscalizationResult},
    {Method::FNGetFiscalizationResultByNumber, 0xFF44, TEmuAccess::SysAdmin, FNGetFiscalizationResultByNumber, RegistrationNumberRequest},
    {Method::FNRequestRegistrationTLV, 0xFF60, TEmuAccess::SysAdmin, FNRequestRegistrationTLV, TagOfRegistrationRequest},
    {Method::FNGetDocumentAsString, 0xFF61, TEmuAccess::SysAdmin, FNGetDocumentAsString, RegistrationNumberRequest},
    {Method::FNPrintDocument, 0xFF0B, TEmuAccess::SysAdmin, FNPrintDocument, DocumentNumberRequest},
    {Method::FNRequestFiscalDocumentTLV, 0xFF4E, TEmuAccess::SysAdmin, FNRequestFiscalDocumentTLV, DocumentNumberRequest},
    {Method::FNReadFiscalDocumentTLV, 0xFF4F, TEmuAccess::SysAdmin, FNReadFiscalDocumentTLV},
    {Method::FNGetUnconfirmedDocCount, 0xFF3F, TEmuAccess::SysAdmin, FNGetUnconfirmedDocCount},
    {Method::FNGetOFDTicketByDocNumber, 0xFF3B, TEmuAccess::SysAdmin, FNGetOFDTicketByDocNumber, DocumentNumberRequest},
    {Method::FNPrintOperatorConfirm, 0xFF0D, TEmuAccess::SysAdmin, FNPrintOperatorConfirm, DocumentNumberRequest},
};

} // namespace

// Hands this file's method table to the dispatcher as a span over the static array.
std::span<const TEmuMethodDef> EmuFNDocumentMethods() { return kMethods; }

QString emu::FsDocumentText(const TEmuState &s, const TEmuFsDocument &doc, bool withNumbers)
{
    // The same lines as DocumentText, joined with CRLF into one string.
    return DocumentText(s, doc, withNumbers).join(QStringLiteral("\r\n"));
}

QString emu::FiscalBarcodeText(const TEmuState &s, const TEmuFsDocument &doc)
{
    // Summ1 is read as kopecks, so 12345 gives s=123.45. The time is formatted as yyyyMMddTHHmm,
    // and n is the document's OperationType, which is 0 when that key is absent.
    const qlonglong kopecks = doc.data.value(QStringLiteral("Summ1")).toLongLong();
    return QStringLiteral("t=%1&s=%2.%3&fn=%4&i=%5&fp=%6&n=%7")
        .arg(QDateTime::fromMSecsSinceEpoch(doc.time).toString(QStringLiteral("yyyyMMddTHHmm")))
        .arg(kopecks / 100)
        .arg(kopecks % 100, 2, 10, QLatin1Char('0'))
        .arg(emu::FsSerial(s))
        .arg(doc.number)
        .arg(doc.fiscalSign)
        .arg(doc.data.value(QStringLiteral("OperationType")).toInt());
}
