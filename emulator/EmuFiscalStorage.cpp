// Fiscal storage area: the storage's status, identity, resources, the
// operator exchange queue, the reset of a debug storage and the update of the
// marking-code check keys. The archive helpers shared with the document area
// are here too.

#include "EmuFiscalStorage.h"

#include "EmuBytes.h"
#include "EmuDispatch.h"
#include "EmuResultCodes.h"
#include "EmuSchema.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace emu {

// Read from row 1 of the storage table on each call; the serial is not cached.
QString FsSerial(const TEmuState &s)
{
    return LogicalCell(s, kFsTable, 1, kFsStorageSerialField).toString();
}

// Documents are appended with number last+1, so the last element holds the highest number. An
// empty archive gives 0, which makes the next document number 1.
int FsLastNumber(const TEmuState &s)
{
    return s.fs.archive.isEmpty() ? 0 : s.fs.archive.last().number;
}

// Number, type, time and session are joined with ';', then the compact JSON of data is appended.
// QJsonObject keeps its keys sorted, so the same map always gives the same text. doc.tags are not
// signed. Seeding with fs.key makes identical documents sign differently on storages with
// different keys.
quint32 FsSign(const TEmuFsState &fs, const TEmuFsDocument &doc)
{
    // FNV-1a over the content, then mixed with the storage's key.
    const QByteArray content = QByteArray::number(doc.number) + ';' + QByteArray::number(doc.type) + ';'
                               + QByteArray::number(doc.time) + ';' + QByteArray::number(doc.session) + ';'
                               + QJsonDocument(QJsonObject::fromVariantMap(doc.data)).toJson(QJsonDocument::Compact);
    quint32 h = 2166136261u ^ fs.key;
    for (const char c : content) {
        h ^= quint8(c);
        h *= 16777619u;
    }
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// Number and sign are computed before the append. The pending documentTags are copied into this
// document and then cleared, so they belong to exactly one document. The returned reference points
// into the archive and may be invalidated by the next append.
const TEmuFsDocument &FsAddDocument(TEmuState &s, int type, const QDateTime &time, const QVariantMap &data)
{
    TEmuFsDocument doc;
    doc.number = FsLastNumber(s) + 1;
    doc.type = type;
    doc.time = time.toMSecsSinceEpoch();
    // A closed shift files the document under sessionNumber, an open one under sessionNumber+1.
    // For example, sessionNumber 4 gives 4 when closed and 5 when open.
    doc.session = s.mode == ModeShiftClosed ? s.sessionNumber : s.sessionNumber + 1;
    doc.data = data;
    doc.tags = s.documentTags;
    doc.fiscalSign = FsSign(s.fs, doc);
    s.fs.archive.append(doc);
    s.documentTags.clear();
    // Adding a document ends the one in progress: the current document and its data flag return to
    // none.
    s.fs.currentDocument = 0;
    s.fs.documentData = false;
    s.documentNumber = doc.number;
    // Field 19 of storage row 1 mirrors the last document number. FNResetState sets it back to 0.
    SetLogicalCell(s, kFsTable, 1, 19, qlonglong(doc.number));
    return s.fs.archive.last();
}

namespace {

// Writes only when the value differs, so repeated calls with the same value leave the table
// untouched.
void SetExchangeCell(TEmuState &s, int field, const QVariant &value)
{
    if (LogicalCell(s, kAutomatTable, 1, field) != value)
        SetLogicalCell(s, kAutomatTable, 1, field, value);
}

// Appends a line to the exchange log of the device's table, dropping the
// oldest when all lines are taken.
void AddExchangeLog(TEmuState &s, const QString &line)
{
    // Empty cells are skipped, so gaps close up. When every line is taken, the oldest is dropped
    // and the rest move up one cell.
    QStringList lines;
    for (int i = 0; i < kExchangeLogLines; ++i) {
        const QString text = LogicalCell(s, kAutomatTable, 1, kExchangeLogField + i).toString();
        if (!text.isEmpty())
            lines.append(text);
    }
    lines.append(line);
    while (lines.size() > kExchangeLogLines)
        lines.removeFirst();
    for (int i = 0; i < kExchangeLogLines; ++i)
        SetExchangeCell(s, kExchangeLogField + i, i < lines.size() ? lines[i] : QString());
}

QString LogTime(const QDateTime &time) { return time.toString(QStringLiteral("dd.MM.yy HH:mm:ss")); }

} // namespace

// Each storage method here runs this first through FsCallState, so the operator is caught up from
// the device clock rather than by a timer. With the link up, documents older than kOperatorDelayMs
// get tickets unless operatorError is set. The queue cells and the phase are refreshed either way.
void FsRunOperator(TEmuState &s, const QDateTime &now)
{
    const bool link = !s.fs.exchangeSuspended && s.net.linkUp;
    if (link) {
        QList<TEmuFsDocument *> due;
        const qint64 nowMs = now.toMSecsSinceEpoch();   // a local time conversion: once, not per document
        // The pointers are used only within this call, before anything is added to the archive.
        for (TEmuFsDocument &doc : s.fs.archive)
            if (!doc.ticket && nowMs - doc.time >= kOperatorDelayMs)
                due.append(&doc);
        // With an error set, no document gets a ticket, so the whole due queue stays pending.
        if (!due.isEmpty() && s.fs.operatorError != 0) {
            // The operator refuses the first document of the queue; the
            // device logs a refusal once, not at every try.
            const QString line = QStringLiteral("ФД %1: ОФД ответил ошибкой %2").arg(due.first()->number).arg(s.fs.operatorError);
            QString last;
            for (int i = 0; i < kExchangeLogLines; ++i)
                if (const QString text = LogicalCell(s, kAutomatTable, 1, kExchangeLogField + i).toString(); !text.isEmpty())
                    last = text;
            // If the last non-empty log line already ends with this refusal, it is not logged
            // again. Repeated calls with the same error and first document therefore add one line.
            // A new error code or first document logs a new one.
            if (!last.endsWith(line))
                AddExchangeLog(s, LogTime(now) + QLatin1Char(' ') + line);
            SetExchangeCell(s, kExchangeErrorFlagField, qlonglong(1));
            SetExchangeCell(s, kExchangeErrorCodeField, qlonglong(s.fs.operatorError));
            SetExchangeCell(s, kExchangeTimeField, now.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
        } else if (!due.isEmpty()) {
            for (TEmuFsDocument *doc : due) {
                doc->ticket = true;
                // The log uses the document's ticket time, not now, so a late call still logs when
                // each ticket would have arrived.
                AddExchangeLog(s, LogTime(FsTicketTime(*doc))
                                      + QStringLiteral(" ФД %1: квитанция ОФД получена").arg(doc->number));
            }
            SetExchangeCell(s, kExchangeErrorFlagField, qlonglong(0));
            SetExchangeCell(s, kExchangeErrorCodeField, qlonglong(0));
            SetExchangeCell(s, kExchangeTimeField, now.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
        }
    }
    const auto unconfirmed = FsUnconfirmed(s);
    SetExchangeCell(s, kExchangeLinkField, qlonglong(link ? 1 : 0));
    SetExchangeCell(s, kExchangeQueueField, qlonglong(unconfirmed.size()));
    SetExchangeCell(s, kExchangeFirstField, qlonglong(unconfirmed.isEmpty() ? 0 : unconfirmed.first()->number));
    // A closing archive becomes closed only when the queue is empty. With the link down it stays
    // closing.
    if (s.fs.phase == TEmuFsPhase::ArchiveClosing && unconfirmed.isEmpty())
        s.fs.phase = TEmuFsPhase::ArchiveClosed;
}

QDateTime FsTicketTime(const TEmuFsDocument &doc)
{
    return QDateTime::fromMSecsSinceEpoch(doc.time + kOperatorDelayMs);
}

// Each of the 18 bytes is the top byte of h after mixing in the document number and the byte
// index. The result depends only on fiscalSign and number, so every call gives the same bytes.
QByteArray FsOperatorSign(const TEmuFsDocument &doc)
{
    // The operator's own key, distinct from every storage's.
    quint32 h = 0x6F46D41Bu ^ doc.fiscalSign;
    QByteArray sign;
    for (int i = 0; i < 18; ++i) {
        for (const quint32 part : {quint32(doc.number), quint32(i)}) {
            h ^= part;
            h *= 16777619u;
            h ^= h >> 13;
        }
        sign.append(char(h >> 24));
    }
    return sign;
}

namespace {

TEmuTag Tag(int number, int type, const QVariant &value)
{
    TEmuTag tag;
    tag.number = number;
    tag.type = type;
    tag.value = value;
    return tag;
}

TEmuTag TimeTag(int number, qint64 ms)
{
    return Tag(number, TagTime, QVariant::fromValue(ToTDateTime(QDateTime::fromMSecsSinceEpoch(ms))));
}

} // namespace

// Tag order is fixed: 1012 and 1040, then the per-type tags, then the document's stored tags, then
// 1041 and 1077 last. A missing data key gives an empty string or 0. Types not listed get only the
// common tags.
QList<TEmuTag> FsDocumentTags(const TEmuState &s, const TEmuFsDocument &doc)
{
    const auto text = [&doc](const char *key) { return doc.data.value(QLatin1String(key)).toString(); };
    const auto number = [&doc](const char *key) { return qulonglong(doc.data.value(QLatin1String(key)).toLongLong()); };
    QList<TEmuTag> tags{TimeTag(1012, doc.time), Tag(1040, TagUInt32, qulonglong(doc.number))};
    switch (doc.type) {
    case FsDocRegistration:
    case FsDocReregistration:
        tags << Tag(1018, TagString, text("INN")) << Tag(1037, TagString, text("KKTRegistrationNumber"))
             << Tag(1013, TagString, LogicalCell(s, kFsTable, 1, kFsSerialField).toString())
             << Tag(1062, TagByte, number("TaxType")) << Tag(1017, TagString, text("INNOFD"))
             << Tag(1290, TagUInt32, number("WorkModeEx"));
        if (doc.type == FsDocReregistration)
            tags << Tag(1101, TagByte, number("RegistrationReasonCode"))
                 << Tag(1205, TagUInt32, number("RegistrationReasonCodeEx"));
        break;
    case FsDocShiftOpen:
    case FsDocShiftClose:
        tags << Tag(1038, TagUInt32, qulonglong(doc.session));
        break;
    case FsDocReceipt:
    case FsDocStrictForm:
    case FsDocCorrection:
    case FsDocStrictFormCorrection:
        tags << Tag(1038, TagUInt32, qulonglong(doc.session)) << Tag(1054, TagByte, number("OperationType"))
             << Tag(1020, TagVLN, QString::number(number("Summ1")));
        break;
    case FsDocClose:
        tags << Tag(1018, TagString, text("INN")) << Tag(1037, TagString, text("KKTRegistrationNumber"));
        break;
    case FsDocCalculationState:
        tags << Tag(1097, TagUInt32, number("DocumentCount"));
        // A missing or zero FirstUnconfirmed leaves out tag 1098.
        if (const qint64 first = doc.data.value(QStringLiteral("FirstUnconfirmed")).toLongLong(); first != 0)
            tags << TimeTag(1098, first);
        break;
    default:
        break;
    }
    tags << doc.tags;
    tags << Tag(1041, TagString, FsSerial(s)) << Tag(1077, TagUInt32, qulonglong(doc.fiscalSign));
    return tags;
}

// Archive order is kept, so the first element is the oldest document without a ticket. The
// pointers live only as long as the archive is unchanged.
QList<const TEmuFsDocument *> FsUnconfirmed(const TEmuState &s)
{
    QList<const TEmuFsDocument *> list;
    for (const TEmuFsDocument &doc : s.fs.archive)
        if (!doc.ticket)
            list.append(&doc);
    return list;
}

namespace {

QVariantMap Receipt(int operation, qlonglong kopecks)
{
    return {{QStringLiteral("OperationType"), operation}, {QStringLiteral("Summ1"), kopecks}};
}

} // namespace

// The whole storage state is replaced, with expiry 1095 days from now, and New stops there. The
// other presets replay a registration and shifts through FsAddDocument, 10 minutes apart starting
// 3 days back, so numbers and signs come out as for real documents.
void FsApplyPreset(TEmuState &s, TEmuPreset preset, const QDateTime &now)
{
    s.fs = TEmuFsState();
    s.fs.expires = now.addDays(1095).toMSecsSinceEpoch();
    s.documentNumber = 0;
    if (preset == TEmuPreset::New)
        return;
    const QString inn = LogicalCell(s, kFsTable, 1, kFsInnField).toString();
    const QVariantMap registration = {
        {QStringLiteral("INN"), inn},
        {QStringLiteral("KKTRegistrationNumber"), LogicalCell(s, kFsTable, 1, kFsRnmField).toString()},
        {QStringLiteral("TaxType"), LogicalCell(s, kFsTable, 1, kFsTaxSystemField).toLongLong()},
        {QStringLiteral("WorkMode"), LogicalCell(s, kFsTable, 1, kFsWorkModeField).toLongLong()},
        {QStringLiteral("WorkModeEx"), qlonglong(0)},
        {QStringLiteral("INNOFD"), LogicalCell(s, kFsTable, 1, 12).toString()},
        {QStringLiteral("RegistrationReasonCodeEx"), qlonglong(0)},
    };
    // The mode is saved and forced closed so each document lands in the right session. Only the
    // default branch restores it.
    const int mode = s.mode;
    s.mode = ModeShiftClosed;
    QDateTime t = now.addDays(-3);
    const auto add = [&](int type, const QVariantMap &data) {
        t = t.addSecs(600);
        FsAddDocument(s, type, t, data);
    };
    // correctionAt picks the receipt index that becomes a correction; -1 makes none.
    const auto shift = [&](const QList<QVariantMap> &receipts, int correctionAt) {
        s.mode = ModeShiftOpen;
        add(FsDocShiftOpen, {});
        for (int i = 0; i < receipts.size(); ++i)
            add(i == correctionAt ? FsDocCorrection : FsDocReceipt, receipts[i]);
        add(FsDocShiftClose, {});
        s.mode = ModeShiftClosed;
        ++s.sessionNumber;
    };
    add(FsDocRegistration, registration);
    s.fs.registrations = {1};
    s.fs.phase = TEmuFsPhase::Registered;
    switch (preset) {
    case TEmuPreset::FsRegisteredWithDocuments:
        shift({Receipt(1, 10000), Receipt(2, 5050)}, -1);
        // The second receipt of this shift, index 1, is filed as a correction.
        shift({Receipt(1, 123456), Receipt(1, 99)}, 1);
        // The operator has confirmed the first shift only.
        for (TEmuFsDocument &doc : s.fs.archive)
            doc.ticket = doc.session <= 1;
        // With exchange suspended, FsRunOperator gives no later tickets, so the preset's queue
        // stays as set.
        s.fs.exchangeSuspended = true;
        break;
    case TEmuPreset::FsArchiveClosed:
        shift({Receipt(1, 25000)}, -1);
        add(FsDocClose, {{QStringLiteral("INN"), inn},
                         {QStringLiteral("KKTRegistrationNumber"), registration.value(QStringLiteral("KKTRegistrationNumber"))}});
        for (TEmuFsDocument &doc : s.fs.archive)
            doc.ticket = true;
        s.fs.phase = TEmuFsPhase::ArchiveClosed;
        break;
    default:
        // Only the registration gets a ticket. The saved mode comes back, and an open shift gets
        // its opening document at now.
        s.fs.archive.first().ticket = true;
        s.mode = mode;
        if (mode != ModeShiftClosed)
            FsAddDocument(s, FsDocShiftOpen, now, {});
        break;
    }
}

// The exchange is caught up before the state is handed out, so every method reads a current queue.
TEmuState &FsCallState(TEmuCall &call)
{
    FsRunOperator(call.State(), call.DeviceNow());
    return call.State();
}

// The date goes out as midnight of its day, and the time as a fraction of a day: 18:00 gives 0.75.
// An invalid value sets both to 0.
void SetDateTimeProps(TEmuCall &call, Prop date, Prop time, const QDateTime &value)
{
    if (!value.isValid()) {
        call.Set(date, QVariant::fromValue(TDateTime{0}));
        call.Set(time, QVariant::fromValue(TDateTime{0}));
        return;
    }
    call.Set(date, QVariant::fromValue(ToTDateTime(value.date().startOfDay())));
    call.Set(time, QVariant::fromValue(TDateTime{value.time().msecsSinceStartOfDay() / 86400000.0}));
}

} // namespace emu

namespace {

using namespace emu;

// The short name every method below uses to get the caught-up state.
TEmuState &Fs(TEmuCall &call) { return FsCallState(call); }

// Codes of FNLifeState by phase, one bit a step that stays set: set up,
// fiscal mode opened, fiscal mode closed, data sent to the operator.
int LifeState(TEmuFsPhase phase)
{
    // An unlisted phase gives 0.
    switch (phase) {
    case TEmuFsPhase::NotRegistered: return 0x01;
    case TEmuFsPhase::Registered: return 0x03;
    case TEmuFsPhase::ArchiveClosing: return 0x07;
    case TEmuFsPhase::ArchiveClosed: return 0x0F;
    }
    return 0;
}

// Warning flags: bit 0 replace within 3 days, bit 1 resource 30 days
// exhausted, bit 2 memory 99% full, bit 3 operator timeout exceeded.
int WarningFlags(const TEmuState &s, const QDateTime &now)
{
    // Bit 0 is also set once the storage has expired, since the remaining time is then negative.
    // Bit 3 is set when the oldest document without a ticket is over 30 days old. Bits 1 and 2 are
    // never set here.
    int flags = 0;
    if (s.fs.expires - now.toMSecsSinceEpoch() < 3LL * 24 * 3600 * 1000)
        flags |= 0x01;
    const auto unconfirmed = FsUnconfirmed(s);
    if (!unconfirmed.isEmpty() && now.toMSecsSinceEpoch() - unconfirmed.first()->time > 30LL * 24 * 3600 * 1000)
        flags |= 0x08;
    return flags;
}

// now is read once so the properties and the answer agree. The answer is 25 bytes: five single
// bytes, the serial cut or zero-padded to 16, then the last document number as 4 little-endian
// bytes.
int FNGetStatus(TEmuCall &call)
{
    const TEmuState &s = Fs(call);
    const QDateTime now = call.DeviceNow();
    call.Set(Prop::FNLifeState, LifeState(s.fs.phase));
    call.Set(Prop::FNCurrentDocument, s.fs.currentDocument);
    call.Set(Prop::FNDocumentData, s.fs.documentData ? 1 : 0);
    call.Set(Prop::FNSessionState, s.mode == ModeShiftClosed ? 0 : 1);
    call.Set(Prop::FNWarningFlags, WarningFlags(s, now));
    SetDateTimeProps(call, Prop::Date, Prop::Time, now);
    call.Set(Prop::SerialNumber, FsSerial(s));
    call.Set(Prop::DocumentNumber, FsLastNumber(s));
    call.Answer(QByteArray(1, char(LifeState(s.fs.phase))) + QByteArray(1, char(s.fs.currentDocument))
                + QByteArray(1, char(s.fs.documentData ? 1 : 0)) + QByteArray(1, char(s.mode == ModeShiftClosed ? 0 : 1))
                + QByteArray(1, char(WarningFlags(s, now))) + ToDeviceText(FsSerial(s)).leftJustified(16, '\0', true)
                + LittleEndian(quint64(FsLastNumber(s)), 4));
    return ResOk;
}

int FNGetSerial(TEmuCall &call)
{
    const QString serial = FsSerial(Fs(call));
    call.Set(Prop::SerialNumber, serial);
    call.Answer(ToDeviceText(serial));
    return ResOk;
}

int FNGetExpirationTime(TEmuCall &call)
{
    const TEmuState &s = Fs(call);
    const QDateTime expires = QDateTime::fromMSecsSinceEpoch(s.fs.expires);
    call.Set(Prop::Date, QVariant::fromValue(ToTDateTime(expires.date().startOfDay())));
    // The count comes from registrations, one entry per registration done.
    call.Set(Prop::FreeRegistration, kFsMaxRegistrations - int(s.fs.registrations.size()));
    call.Set(Prop::RegistrationNumber, int(s.fs.registrations.size()));
    return ResOk;
}

int FNGetVersion(TEmuCall &call)
{
    const TEmuState &s = Fs(call);
    call.Set(Prop::FNSoftVersion, call.State().firmware.fnVersion);
    // A debug storage reports type 0, a production one 1.
    call.Set(Prop::FNSoftType, s.fs.debug ? 0 : 1);
    return ResOk;
}

int FNGetImplementation(TEmuCall &call)
{
    Fs(call);
    call.Set(Prop::FNImplementation, QStringLiteral("ФН-1.2 (эмулятор)"));
    return ResOk;
}

int FNGetDocumentSize(TEmuCall &call)
{
    const auto unconfirmed = FsUnconfirmed(Fs(call));
    // A document for the operator: a header and about 16 bytes a value.
    const int size = unconfirmed.isEmpty() ? 0 : 64 + 16 * int(unconfirmed.first()->data.size());
    call.Set(Prop::DocumentSize, size);
    call.Set(Prop::NotificationSize, 0);
    return ResOk;
}

int FNGetOSUSupportStatus(TEmuCall &call)
{
    call.Set(Prop::FNOSUSupportStatus, Fs(call).fs.osuStatus);
    return ResOk;
}

int FNGetFreeMemoryResource(TEmuCall &call)
{
    const TEmuState &s = Fs(call);
    // Both resources count down from fixed totals: the archive size from 250000, the unconfirmed
    // count from 512000.
    call.Set(Prop::FN5YearResource, 250000 - int(s.fs.archive.size()));
    call.Set(Prop::FN30DayResource, 512000 - int(FsUnconfirmed(s).size()));
    call.Set(Prop::FNMarkingFillPercentage, 0);
    return ResOk;
}

int FNGetInfoExchangeStatus(TEmuCall &call)
{
    const TEmuState &s = Fs(call);
    const auto unconfirmed = FsUnconfirmed(s);
    // Bit 0: transport connection open; bit 1: a message waits for the operator.
    call.Set(Prop::InfoExchangeStatus, (s.fs.exchangeSuspended ? 0 : 1) | (unconfirmed.isEmpty() ? 0 : 2));
    call.Set(Prop::MessageState, 0);
    call.Set(Prop::MessageCount, int(unconfirmed.size()));
    call.Set(Prop::DocumentNumber, unconfirmed.isEmpty() ? 0 : unconfirmed.first()->number);
    SetDateTimeProps(call, Prop::Date, Prop::Time,
                     unconfirmed.isEmpty() ? QDateTime() : QDateTime::fromMSecsSinceEpoch(unconfirmed.first()->time));
    return ResOk;
}

// A debug storage returns to its factory state; a production one refuses.
int FNResetState(TEmuCall &call)
{
    // A production storage answers FsBadCommand before the request type is even looked at.
    TEmuState &s = Fs(call);
    if (!s.fs.debug)
        return FsBadCommand;
    if (call.Int(Prop::RequestType) != 0x16)
        return FsBadParameter;
    // Only the debug flag and the expiry survive. Archive, registrations and phase become a new
    // storage's, and the INN, registration number, last-number and field 20 cells are cleared.
    const bool debug = s.fs.debug;
    const qint64 expires = s.fs.expires;
    s.fs = TEmuFsState();
    s.fs.debug = debug;
    s.fs.expires = expires;
    s.registered = false;
    s.documentNumber = 0;
    s.documentTags.clear();
    for (int field : {kFsInnField, kFsRnmField})
        SetLogicalCell(s, kFsTable, 1, field, QString());
    SetLogicalCell(s, kFsTable, 1, 19, qlonglong(0));
    SetLogicalCell(s, kFsTable, 1, 20, QString());
    return ResOk;
}

// The request data is the low byte of RequestType alone.
QByteArray ResetRequest(TEmuCall &call) { return QByteArray(1, char(call.Int(Prop::RequestType) & 0xFF)); }

// Raw service command FE E1: the update of the marking-code check keys,
// allowed with the storage's four access bytes. The answer byte: keys
// updated (2), or FEh when they already are.
int UpdateCheckKeys(TEmuCall &call, const QByteArray &data)
{
    // Only these exact four bytes pass. Anything else answers ResWrongPassword before Fs runs, so
    // the storage state and the operator catch-up are untouched.
    static const QByteArray access = QByteArray::fromHex("5C7E39A6");
    if (data != access)
        return ResWrongPassword;
    TEmuState &s = Fs(call);
    // The first accepted call answers 2, and later ones FEh, because keysUpdated stays set in the
    // storage state.
    call.Answer(QByteArray(1, char(s.fs.keysUpdated ? 0xFE : 2)));
    s.fs.keysUpdated = true;
    return ResOk;
}

// Each entry ties a Method to its command code, access level and handler. FNResetState also builds
// its request bytes with ResetRequest.
const TEmuMethodDef kMethods[] = {
    {Method::FNGetStatus, 0xFF01, TEmuAccess::SysAdmin, FNGetStatus},
    {Method::FNGetSerial, 0xFF02, TEmuAccess::SysAdmin, FNGetSerial},
    {Method::FNGetExpirationTime, 0xFF03, TEmuAccess::SysAdmin, FNGetExpirationTime},
    {Method::FNGetVersion, 0xFF04, TEmuAccess::SysAdmin, FNGetVersion},
    {Method::FNGetImplementation, 0xFF62, TEmuAccess::SysAdmin, FNGetImplementation},
    {Method::FNGetDocumentSize, 0xFF4B, TEmuAccess::SysAdmin, FNGetDocumentSize},
    {Method::FNGetOSUSupportStatus, 0xFF4C, TEmuAccess::SysAdmin, FNGetOSUSupportStatus},
    {Method::FNGetFreeMemoryResource, 0xFF63, TEmuAccess::SysAdmin, FNGetFreeMemoryResource},
    {Method::FNGetInfoExchangeStatus, 0xFF39, TEmuAccess::SysAdmin, FNGetInfoExchangeStatus},
    {Method::FNResetState, 0xFF07, TEmuAccess::SysAdmin, FNResetState, ResetRequest},
};

const TEmuRawCommandDef kRawCommands[] = {
    {0xFEE1, UpdateCheckKeys},
};

} // namespace

// Both arrays have static storage, so the spans stay valid after return.
std::span<const TEmuMethodDef> EmuFiscalStorageMethods() { return kMethods; }
std::span<const TEmuRawCommandDef> EmuRawCommands() { return kRawCommands; }
