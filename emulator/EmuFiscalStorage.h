#pragma once
// The emulated fiscal storage shared by the device areas: the archive, the
// signing of documents, the simulated operator and the presets.

#include "EmuDevice.h"
#include "Zentor.h"

#include <QDateTime>

class TEmuCall;

namespace emu {

// Fiscal storage error codes the device answers with (their texts are the
// storage's own).
enum FsResult : int {
    FsWrongState = 2,        // "Другое состояние ФН"
    FsNoData = 8,            // "Нет запрошенных данных"
    FsBadParameter = 9,      // "Некорректное значение параметров команды"
    FsBadCommand = 10,       // "Некорректная команда"
};

// Document types of the archive (as the search reports them).
enum FsDocType : int {
    FsDocRegistration = 1, FsDocShiftOpen = 2, FsDocReceipt = 3, FsDocStrictForm = 4,
    FsDocShiftClose = 5, FsDocClose = 6, FsDocReregistration = 11,
    FsDocCalculationState = 21, FsDocCorrection = 31, FsDocStrictFormCorrection = 41,
};

// Types of the open document as the status reports them.
enum FsCurrentDocument : int {
    CurNone = 0x00, CurRegistration = 0x01, CurReceipt = 0x04, CurClose = 0x10, CurReregistrationFs = 0x12,
    CurReregistration = 0x13, CurCorrection = 0x14, CurCalculationState = 0x17,
};
// Whether a document is open in the storage (tags go to it).
inline bool FsDocumentOpen(const TEmuState &s) { return s.fs.currentDocument != CurNone; }
// Whether the storage's fiscal mode is closed (its archive closing or closed).
inline bool FsFiscalModeClosed(const TEmuState &s)
{
    return s.fs.phase == TEmuFsPhase::ArchiveClosing || s.fs.phase == TEmuFsPhase::ArchiveClosed;
}

// The simulated operator confirms documents this long after they were made.
constexpr qint64 kOperatorDelayMs = 5000;
// Registrations a storage takes (the first one included).
constexpr int kFsMaxRegistrations = 30;
// The storage's serial number kept in the fiscal storage table.
QString FsSerial(const TEmuState &s);
// The last document's number (0 when the archive is empty).
int FsLastNumber(const TEmuState &s);
// Appends a document to the archive: the next number, the storage's
// signature and the tags of the open document; the device's last document
// number follows it. Returns the archived document.
const TEmuFsDocument &FsAddDocument(TEmuState &s, int type, const QDateTime &time, const QVariantMap &data);
// The signature of a document: unsigned 32 bits from its content and the key.
quint32 FsSign(const TEmuFsState &fs, const TEmuFsDocument &doc);
// The simulated operator: confirms the documents older than
// kOperatorDelayMs unless the exchange is suspended or the network link is
// down; a closing archive closes when nothing is left.
void FsRunOperator(TEmuState &s, const QDateTime &now);
// Documents not confirmed yet, oldest first.
QList<const TEmuFsDocument *> FsUnconfirmed(const TEmuState &s);
// The operator's ticket of a confirmed document: the time the operator
// received it (kOperatorDelayMs after it was made) and the operator's sign
// (18 bytes, from the document's number and sign only).
QDateTime FsTicketTime(const TEmuFsDocument &doc);
QByteArray FsOperatorSign(const TEmuFsDocument &doc);
// Every tag of an archived document, in the order the storage gives them:
// time, number, its values by type, the tags sent while it was open, then
// the storage's number and the document's fiscal sign.
QList<TEmuTag> FsDocumentTags(const TEmuState &s, const TEmuFsDocument &doc);
// An archived document as FNGetDocumentAsString gives it: its type, then
// one line a tag (with the tag numbers when asked for), CR LF between lines.
QString FsDocumentText(const TEmuState &s, const TEmuFsDocument &doc, bool withNumbers);
// The fiscal storage as the preset leaves it (tables already at the preset's
// values; the device's serial number set).
void FsApplyPreset(TEmuState &s, TEmuPreset preset, const QDateTime &now);

// The state of the call's device after the simulated operator has taken
// what is due: every method of the fiscal storage starts with it.
TEmuState &FsCallState(TEmuCall &call);
// A point in time into a date property and a time property; an invalid one
// gives the empty date and time (0).
void SetDateTimeProps(TEmuCall &call, Prop date, Prop time, const QDateTime &value);

} // namespace emu
