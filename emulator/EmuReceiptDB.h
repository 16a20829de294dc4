#pragma once
// The driver's receipt database: every fiscal document a device makes is
// filed by the driver under its fiscal storage's serial number, one JSON
// Lines file a serial ("<serial>.jsonl") in the folder of the driver setting
// "Доп. параметры - БД чеков" (the per-user data folder when empty). The
// DB... methods find documents in it, walk a shift's receipts with a cursor
// per control instance, and print what they find on the device's paper.

#include <QList>
#include <QString>

class TEmuCall;
class TEmuDevice;
class TEmuWorld;

namespace emu {

// A document as the database files it.
struct TEmuDbDocument {
    int number = 0;
    int type = 0;          // the archive's document type
    int docType = 0;       // receipts: 1 приход, 2 расход, 3 возврат прихода, 4 возврат расхода; else 0
    int session = 0;
    qint64 time = 0;       // device time, ms since epoch
    qint64 summ = 0;       // in kopecks
    quint32 fiscalSign = 0;
    QString text;          // the document's printed text, lines separated by "\n"
    friend bool operator==(const TEmuDbDocument &, const TEmuDbDocument &) = default;
};

// The folder the driver files documents in (the setting, or the per-user
// data folder).
QString ReceiptDbFolder(const TEmuWorld &world);
// One line of the file and back (false: not a document line).
QByteArray DbDocumentToLine(const TEmuDbDocument &doc);
bool DbDocumentFromLine(const QByteArray &line, TEmuDbDocument &doc);
// Reads the file of a serial: 0 (a file not yet written holds no documents),
// or -3 when the folder is missing or the file cannot be read or holds a
// damaged line (a torn last line, without its line end, is ignored).
int ReadReceiptDb(const QString &folder, const QString &serial, QList<TEmuDbDocument> &docs);

// Files the documents the device archived after `lastNumber` in this call
// (the backend calls it, under the device lock, after the call was stored);
// the call printed from paper sequence `paperFrom` on. A folder that cannot
// be written files nothing.
void FileNewDocuments(TEmuWorld &world, TEmuDevice &device, int lastNumber, qint64 paperFrom);
// Forgets the walk of a control instance that goes.
void ReleaseDbCursor(const void *instance);

} // namespace emu
