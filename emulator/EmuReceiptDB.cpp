// The driver's receipt database (see EmuReceiptDB.h).

#include "EmuReceiptDB.h"

#include "DriverTypes.h"
#include "EmuDispatch.h"
#include "EmuFiscalStorage.h"
#include "EmuPrinter.h"
#include "EmuResultCodes.h"
#include "EmuWorld.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <map>
#include <mutex>

namespace emu {

namespace {

// The longest serial number the database takes.
constexpr int kMaxSerialLength = 32;

// The walk of each control instance: the shift's receipts and the next one.
struct TDbCursor {
    QList<TEmuDbDocument> docs;
    int next = 0;
};
std::mutex cursorLock;
std::map<const void *, TDbCursor> cursors;

// Serializes the writers of this process; another process appends whole
// lines too.
std::mutex fileLock;

// The receipt type of the archive (1054: 1 приход, 2 возврат прихода,
// 3 расход, 4 возврат расхода) as the database's document type.
int DbDocType(const TEmuFsDocument &doc)
{
    if (doc.type != FsDocReceipt)
        return 0;
    switch (doc.data.value(QStringLiteral("OperationType")).toInt()) {
    case 1: return 1;
    case 2: return 3;
    case 3: return 2;
    case 4: return 4;
    default: return 0;
    }
}

bool IsReceipt(const TEmuDbDocument &doc) { return doc.type == FsDocReceipt || doc.type == FsDocCorrection; }

QString FilePath(const QString &folder, const QString &serial)
{
    return QDir(folder).filePath(serial + QStringLiteral(".jsonl"));
}

// The serial and folder of a query: an empty serial is the connected
// device's storage; one that is not all digits is refused before any path is
// built (51); an empty path is the driver setting's folder.
int SearchKeys(TEmuCall &call, QString &folder, QString &serial)
{
    serial = call.Str(Prop::SerialNumber).trimmed();
    if (serial.isEmpty())
        serial = FsSerial(call.State());
    if (serial.isEmpty() || serial.size() > kMaxSerialLength
        || !std::all_of(serial.begin(), serial.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return ResBadParameter;
    folder = call.Str(Prop::DBFilePath).trimmed();
    if (folder.isEmpty())
        folder = ReceiptDbFolder(call.World());
    return ResOk;
}

void SetDocumentProps(TEmuCall &call, const TEmuDbDocument &doc)
{
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(doc.time);
    call.Set(Prop::DocumentNumber, doc.number);
    call.Set(Prop::SessionNumber, doc.session);
    call.Set(Prop::DBDocType, doc.docType);
    call.Set(Prop::Date, QVariant::fromValue(ToTDateTime(time.date().startOfDay())));
    call.Set(Prop::Time, QVariant::fromValue(TDateTime{time.time().msecsSinceStartOfDay() / 86400000.0}));
    call.Set(Prop::Summ1, QVariant::fromValue(Currency::FromRaw(doc.summ * 100)));
    call.Set(Prop::FiscalSign, int(doc.fiscalSign));
    call.Set(Prop::FiscalSignAsString, QString::number(doc.fiscalSign));
    call.Set(Prop::StringForPrinting, doc.text);
}

int PrintDocument(TEmuCall &call, const TEmuDbDocument &doc)
{
    if (const int code = PrinterReady(call))
        return code == ResNoPaper ? PaperRanOut(call) : code;
    for (const QString &line : doc.text.split(QLatin1Char('\n')))
        PrintTextLine(call, 1, line);
    return ResOk;
}

// The documents filed for the device's storage.
int ReadDocuments(TEmuCall &call, QList<TEmuDbDocument> &docs)
{
    QString folder, serial;
    if (const int code = SearchKeys(call, folder, serial))
        return code;
    return ReadReceiptDb(folder, serial, docs);
}

int FindDocument(TEmuCall &call, TEmuDbDocument &found)
{
    QList<TEmuDbDocument> docs;
    if (const int code = ReadDocuments(call, docs))
        return code;
    const int number = call.Int(Prop::DocumentNumber);
    for (const TEmuDbDocument &doc : docs)
        if (doc.number == number) {
            found = doc;
            return ResOk;
        }
    return ResDbNotFound;
}

int DBQueryDocumentsInSession(TEmuCall &call)
{
    QList<TEmuDbDocument> docs;
    if (const int code = ReadDocuments(call, docs))
        return code;
    const int session = call.Int(Prop::SessionNumber);
    TDbCursor cursor;
    for (const TEmuDbDocument &doc : docs)
        if (doc.session == session && IsReceipt(doc))
            cursor.docs.append(doc);
    std::sort(cursor.docs.begin(), cursor.docs.end(),
              [](const TEmuDbDocument &a, const TEmuDbDocument &b) { return a.number < b.number; });
    std::lock_guard lock(cursorLock);
    cursors[&call.Props()] = std::move(cursor);
    return ResOk;
}

// The next document of the instance's walk (-41 after the last, or without
// a query).
int NextDocument(TEmuCall &call, TEmuDbDocument &doc)
{
    std::lock_guard lock(cursorLock);
    const auto it = cursors.find(&call.Props());
    if (it == cursors.end() || it->second.next >= it->second.docs.size())
        return ResDbNotFound;
    doc = it->second.docs.at(it->second.next);
    return ResOk;
}

void Advance(TEmuCall &call)
{
    std::lock_guard lock(cursorLock);
    const auto it = cursors.find(&call.Props());
    if (it != cursors.end())
        ++it->second.next;
}

// The document Source gives goes into the properties and, with Print, on
// paper; with Advance the walk moves on once that has worked, so a document
// that could not be printed stays next.
int TakeDocument(TEmuCall &call, int (*source)(TEmuCall &, TEmuDbDocument &), bool print, bool advance)
{
    TEmuDbDocument doc;
    if (const int code = source(call, doc))
        return code;
    SetDocumentProps(call, doc);
    if (print)
        if (const int code = PrintDocument(call, doc))
            return code;
    if (advance)
        Advance(call);
    return ResOk;
}

int DBFindDocument(TEmuCall &call) { return TakeDocument(call, FindDocument, false, false); }
int DBPrintDocument(TEmuCall &call) { return TakeDocument(call, FindDocument, true, false); }
int DBGetNextDocument(TEmuCall &call) { return TakeDocument(call, NextDocument, false, true); }
int DBPrintNextDocument(TEmuCall &call) { return TakeDocument(call, NextDocument, true, true); }

// The driver's last result becomes 0 (the backend sets it from this call).
int ClearResult(TEmuCall &) { return ResOk; }

// The database belongs to the driver: no command goes to the device, which
// is reached only for its storage's serial number and its paper.
const TEmuMethodDef kMethods[] = {
    {Method::DBFindDocument, 0, TEmuAccess::None, DBFindDocument},
    {Method::DBPrintDocument, 0, TEmuAccess::None, DBPrintDocument},
    {Method::DBQueryDocumentsInSession, 0, TEmuAccess::None, DBQueryDocumentsInSession},
    {Method::DBGetNextDocument, 0, TEmuAccess::None, DBGetNextDocument},
    {Method::DBPrintNextDocument, 0, TEmuAccess::None, DBPrintNextDocument},
    {Method::ClearResult, 0, TEmuAccess::None, ClearResult, nullptr, false},
};

} // namespace

QString ReceiptDbFolder(const TEmuWorld &world)
{
    const QString folder = world.DriverSettings().receiptDbPath.trimmed();
    return folder.isEmpty() ? GetUserDataPath() : folder;
}

QByteArray DbDocumentToLine(const TEmuDbDocument &doc)
{
    QJsonObject o;
    o.insert(QStringLiteral("number"), doc.number);
    o.insert(QStringLiteral("type"), doc.type);
    o.insert(QStringLiteral("docType"), doc.docType);
    o.insert(QStringLiteral("session"), doc.session);
    o.insert(QStringLiteral("time"), QString::number(doc.time));
    o.insert(QStringLiteral("summ"), QString::number(doc.summ));
    o.insert(QStringLiteral("fiscalSign"), qint64(doc.fiscalSign));
    o.insert(QStringLiteral("text"), doc.text);
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

bool DbDocumentFromLine(const QByteArray &line, TEmuDbDocument &doc)
{
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return false;
    const QJsonObject o = json.object();
    bool timeOk = false, summOk = false;
    doc.number = o.value(QStringLiteral("number")).toInt(-1);
    doc.type = o.value(QStringLiteral("type")).toInt(-1);
    doc.docType = o.value(QStringLiteral("docType")).toInt(-1);
    doc.session = o.value(QStringLiteral("session")).toInt(-1);
    doc.time = o.value(QStringLiteral("time")).toString().toLongLong(&timeOk);
    doc.summ = o.value(QStringLiteral("summ")).toString().toLongLong(&summOk);
    const qint64 sign = o.value(QStringLiteral("fiscalSign")).toInteger(-1);
    doc.fiscalSign = quint32(sign);
    doc.text = o.value(QStringLiteral("text")).toString();
    return doc.number >= 1 && doc.type >= 0 && doc.docType >= 0 && doc.docType <= 4 && doc.session >= 0
           && timeOk && summOk && sign >= 0 && sign <= 0xFFFFFFFFLL && o.value(QStringLiteral("text")).isString();
}

int ReadReceiptDb(const QString &folder, const QString &serial, QList<TEmuDbDocument> &docs)
{
    docs.clear();
    if (!QDir(folder).exists())
        return ResFileError;
    QFile file(FilePath(folder, serial));
    if (!file.exists())
        return ResOk;
    if (!file.open(QIODevice::ReadOnly))
        return ResFileError;
    const QByteArray data = file.readAll();
    QList<QByteArray> lines = data.split('\n');
    // What follows the last line end is a line being written, or torn by a
    // crash: not yet a document.
    lines.removeLast();
    for (const QByteArray &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        TEmuDbDocument doc;
        if (!DbDocumentFromLine(line, doc))
            return ResFileError;
        docs.append(doc);
    }
    return ResOk;
}

void FileNewDocuments(TEmuWorld &world, TEmuDevice &device, int lastNumber, qint64 paperFrom)
{
    const TEmuState &s = device.StateLocked();
    if (FsLastNumber(s) <= lastNumber)
        return;
    QStringList printedLines;
    for (const TEmuPaperItem &item : device.PaperLocked().Since(paperFrom - 1).items)
        if (item.kind == TEmuPaperKind::Text && item.sequence >= paperFrom)
            printedLines.append(item.text);
    const QString printed = printedLines.join(QLatin1Char('\n'));
    const QString serial = FsSerial(s);
    if (serial.isEmpty() || !std::all_of(serial.begin(), serial.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return;
    QByteArray lines;
    for (const TEmuFsDocument &doc : s.fs.archive) {
        if (doc.number <= lastNumber)
            continue;
        TEmuDbDocument entry;
        entry.number = doc.number;
        entry.type = doc.type;
        entry.docType = DbDocType(doc);
        entry.session = doc.session;
        entry.time = doc.time;
        entry.summ = doc.data.value(QStringLiteral("Summ1")).toLongLong();
        entry.fiscalSign = doc.fiscalSign;
        // A receipt's text is the whole receipt (its items were printed by
        // earlier calls); another document's is what this call printed.
        const bool last = doc.number == FsLastNumber(s);
        if ((doc.type == FsDocReceipt || doc.type == FsDocCorrection) && last && !s.lastDocument.isEmpty())
            entry.text = s.lastDocument.join(QLatin1Char('\n'));
        else if (last)
            entry.text = printed;
        lines += DbDocumentToLine(entry);
    }
    const QString folder = ReceiptDbFolder(world);
    std::lock_guard lock(fileLock);
    if (!QDir().mkpath(folder))
        return;
    QFile file(FilePath(folder, serial));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(lines);
    file.flush();
}

void ReleaseDbCursor(const void *instance)
{
    std::lock_guard lock(cursorLock);
    cursors.erase(instance);
}

} // namespace emu

std::span<const TEmuMethodDef> EmuReceiptDbMethods() { return emu::kMethods; }
