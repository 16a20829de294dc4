#pragma once
// One emulated cash register: its state, guarded by its own lock, and the test
// hooks that set it up and read what it did. Every public method takes the
// device lock itself; the device areas work on the state under the lock the
// backend holds for a call.

#include "EmuFirmwareState.h"
#include "EmuLinkState.h"
#include "EmuMarkingState.h"
#include "EmuNetState.h"
#include "EmuPayManState.h"
#include "EmuPeripheralState.h"
#include "EmuServiceState.h"
#include "EmuGraphics.h"
#include "EmuPaper.h"
#include "EmuPrintState.h"
#include "EmuRegistersState.h"
#include "Zentor.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>

class TEmuStore;

// The models the emulator knows. Classic keeps the fiscal storage tables at
// 18/19; CashCore reports model flag 28 and other physical table numbers.
// FiscalMemory is an older register without fiscal storage: it keeps a
// fiscal memory and reports its lines in the status.
enum class TEmuModel { Classic, CashCore, FiscalMemory };

// Device states that tests and the settings dialog put a device into.
enum class TEmuPreset {
    New,         // factory state: serial number set, not registered, shift closed
    Registered,  // registered with the tax service, shift closed
    ShiftOpen,   // registered, shift open
    // Fiscal storage presets.
    FsRegisteredWithDocuments,  // registered, two shifts with receipts, some unconfirmed
    FsArchiveClosed,            // archive closed, every document confirmed by the operator
};

// Where a device answers: a serial port at a baud rate index, and a TCP endpoint.
struct TEmuSerialPoint {
    int comNumber = 1;
    int baudRate = 6;
    friend bool operator==(const TEmuSerialPoint &, const TEmuSerialPoint &) = default;
};
struct TEmuTcpPoint {
    QString address = QStringLiteral("127.0.0.1");
    int port = 7778;
    friend bool operator==(const TEmuTcpPoint &, const TEmuTcpPoint &) = default;
};

// A fiscal storage tag kept on the open document. Values: Integer types as
// qulonglong, VLN/FVLN as their decimal text, time as TDateTime, strings as
// QString; an STLV tag holds its children.
struct TEmuTag {
    int number = 0;
    int type = 0;
    QVariant value;
    bool operation = false;  // bound to the last operation of the document
    QList<TEmuTag> children;
    friend bool operator==(const TEmuTag &a, const TEmuTag &b);
};

// Tag types of the driver (TagType).
enum TEmuTagType {
    TagByte = 0, TagUInt16 = 1, TagUInt32 = 2, TagVLN = 3, TagFVLN = 4,
    TagBitField = 5, TagTime = 6, TagString = 7, TagSTLV = 8
};

// ECRMode values the device reports.
enum TEmuMode {
    ModeShiftOpen = 2,       // shift open, 24 hours not over
    ModeShiftExpired = 3,    // shift open for more than 24 hours
    ModeShiftClosed = 4,
    ModeDocumentOpen = 8,
};

// Fiscal storage: life phases, one archived document, the whole storage.
enum class TEmuFsPhase {
    NotRegistered,    // set up, fiscal mode not opened
    Registered,       // fiscal mode open
    ArchiveClosing,   // fiscal mode closed, documents still queued for the operator
    ArchiveClosed,    // fiscal mode closed, every document confirmed
};

struct TEmuFsDocument {
    int number = 0;              // 1, 2, ... without gaps
    int type = 0;                // document type as the search reports it
    qint64 time = 0;             // device time, ms since epoch
    int session = 0;
    quint32 fiscalSign = 0;
    // Registration data and operation values by property name (INN,
    // KKTRegistrationNumber, TaxType, WorkMode, WorkModeEx, INNOFD,
    // RegistrationReasonCode, RegistrationReasonCodeEx, OperationType,
    // Summ1 in 1/100, DocumentCount, ...).
    QVariantMap data;
    QList<TEmuTag> tags;         // the tags sent while the document was open
    bool ticket = false;         // the operator's ticket received
    friend bool operator==(const TEmuFsDocument &, const TEmuFsDocument &) = default;
};

// A notification on sold marked goods, kept until its reading is confirmed.
// Bytes 3 and 4 of the data hold the CRC-16 of the other bytes, least
// significant byte first.
struct TEmuNotification {
    int number = 0;              // 1, 2, ... without gaps
    qint64 time = 0;             // device time, ms since epoch
    QByteArray data;
    friend bool operator==(const TEmuNotification &, const TEmuNotification &) = default;
};

struct TEmuFsState {
    TEmuFsPhase phase = TEmuFsPhase::NotRegistered;
    bool debug = true;           // a debug storage takes FNResetState
    quint32 key = 0x5A3C96E1;    // signs the documents
    int currentDocument = 0;     // type of the open document as the status reports it
    bool documentData = false;   // data of the open document received
    QList<TEmuFsDocument> archive;
    QList<int> registrations;    // document numbers of registrations 1..N
    bool exchangeSuspended = false;  // the simulated operator confirms nothing
    qint64 expires = 0;          // device time the storage expires, ms since epoch
    bool keysUpdated = false;    // the marking-code check keys were updated
    int osuStatus = 0;           // support of the autonomous mode (FNGetOSUSupportStatus)
    // Notifications not confirmed yet, oldest first, and the number of the
    // last one formed (saved under "notifications"; absent: none).
    QList<TEmuNotification> notifications;
    int lastNotification = 0;
    // The error code the simulated operator answers with (0: it confirms),
    // and the document whose TLV is being read with the index of its next
    // tag (0: none).
    int operatorError = 0;
    int tlvDocument = 0;
    int tlvTag = 0;
    friend bool operator==(const TEmuFsState &, const TEmuFsState &) = default;
};

// The whole state of a device; saved to the state file (except what is
// marked transient).
struct TEmuState {
    TEmuModel model = TEmuModel::Classic;
    int mode = ModeShiftClosed;          // shift closed, open or document open
    int advancedMode = 0;                // printer sub-mode
    int sessionNumber = 0;               // last closed shift
    int documentNumber = 0;              // last document printed
    qint64 shiftOpenedAt = 0;            // device time (ms since epoch) the shift opened
    qint64 clockOffsetMs = 0;            // device clock minus DriverNow()
    bool registered = false;
    bool receiptPaper = true;            // paper roll present
    bool drawerOpen = false;
    bool coverOpen = false;
    // Firmware date the status reports (device search); invalid: the model's.
    QDate softDate;
    // Table values by physical table number: rows, then fields (1-based in the
    // protocol, 0-based here). Numbers as qlonglong, strings as QString.
    QMap<int, QVector<QVector<QVariant>>> tables;
    // The open document's tags and the STLV tag being built.
    QList<TEmuTag> documentTags;
    bool stlvOpen = false;
    TEmuTag stlv;
    // The fiscal storage (saved under "fiscalStorage"; older files without it
    // load as a fresh storage matching "registered").
    TEmuFsState fs;
    // Registers and day reports: the money registers (raw amounts, 4
    // decimals) and operation registers by number, absent ones 0; the Z
    // report kept in the device buffer, printed later (empty: none).
    QMap<int, qint64> cashRegisters;
    QMap<int, qint64> operationRegisters;
    QStringList bufferedZReport;
    // Transient: the marking codes under check and the marking system's rules.
    TEmuMarkingState marking;
    // Transient: the network link (EmuNetwork.cpp).
    TEmuNetState net;
    // Receipts (EmuReceipts.cpp), saved under "receipt" (absent: none open,
    // totals 0). The open receipt's type (1 sale, 2 sale return, 3 purchase,
    // 4 purchase return; 0 none), whether it is a correction receipt, the
    // amounts of its items (raw, 4 decimals); the non-resettable totals of
    // the four types (raw).
    int receiptType = 0;
    bool receiptCorrection = false;
    QList<qint64> receiptItems;
    std::array<qint64, 4> nonClearable{};
    // Receipts of FFD 1.0 (EmuReceipts10.cpp), saved under "receipt" too:
    // the discounts and charges of the open receipt (net of their storno);
    // the lines printed of the document being printed; the last document
    // (its lines and QR code data) that RepeatDocument prints again.
    qint64 receiptDiscounts = 0;
    qint64 receiptCharges = 0;
    QStringList documentLines;
    QStringList lastDocument;
    QString lastDocumentQr;
    // Transient: the beeps sounded (Beep), for tests.
    int beeps = 0;
    // Service functions (EmuService.cpp), saved under "service"; the fiscal
    // memory of the model without fiscal storage (EmuTaxOfficer.cpp), saved
    // under "fiscalMemory", whose records only grow.
    TEmuServiceState service;
    TEmuFiscalMemory fm;
    // Exchange parameters of the interfaces (EmuLink.cpp), saved under "link".
    TEmuLinkState link;
    // Firmware, program memory, reported interface, SD card (EmuFirmware.cpp),
    // saved under "firmware"; the dump stream and the SD card's files are
    // transient.
    TEmuFirmwareState firmware;
    TEmuFirmwareRun fwRun;
    // The printer's buffer, nonfiscal document and test run (EmuTextPrint.cpp),
    // saved under "print".
    TEmuPrintState print;
    // The storage's counters and the extended registers, the goods base and
    // the user font (EmuRegisters.cpp, EmuWares.cpp, EmuFonts.cpp), saved
    // under "counters", "wares" and "userFont" (absent: none, zeros).
    TEmuCounterState counters;
    TEmuWareState wares;
    TEmuUserFont userFont;
    // The presenter and the IBM printer mode (EmuPeripherals.cpp), saved
    // under "peripherals".
    TEmuPeripheralState peripherals;
    // The payment service: the register's static link and its payments
    // (EmuPayMan.cpp), saved under "payMan".
    TEmuPayManState payMan;
    // The store compares a call's state with what it saved (memberwise, so a
    // member added above takes part without more work).
    friend bool operator==(const TEmuState &, const TEmuState &) = default;
};

class TEmuDevice {
public:
    TEmuDevice(TEmuSerialPoint serial, TEmuTcpPoint tcp, TEmuModel model = TEmuModel::Classic);
    TEmuDevice(const TEmuDevice &) = delete;
    TEmuDevice &operator=(const TEmuDevice &) = delete;

    TEmuSerialPoint SerialPoint() const;
    TEmuTcpPoint TcpPoint() const;
    void SetSerialPoint(const TEmuSerialPoint &point);
    void SetTcpPoint(const TEmuTcpPoint &point);

    // The device answers only while online; offline it gives the link error.
    bool Online() const;
    void SetOnline(bool online);

    // Test hooks.
    void ApplyPreset(TEmuPreset preset);
    // A fresh device of that model (preset New).
    void SetModel(TEmuModel model);
    TEmuModel Model() const;
    int ModelId() const;
    // The serial number (also kept in the fiscal storage table); the fiscal
    // storage's own number follows it.
    QString SerialNumber() const;
    void SetSerialNumber(const QString &serial);
    // The codes are returned in order instead of running the method; a 0 in
    // the script runs the method for real.
    void ScriptResults(Method method, std::initializer_list<int> codes);
    void ScriptResults(Method method, const QList<int> &codes);
    // Calls of the method that reached this device (scripted ones included).
    int CallCount(Method method) const;
    void ResetCallCounts();
    // The paper (kept beside the state, never saved): its text view (text
    // and fed lines, the index of the line after each cut), its items.
    QList<TEmuPaperLine> Paper() const;
    QList<int> Cuts() const;
    QList<TEmuPaperItem> PaperItems() const;
    void ClearPaper();
    // For a reader of the paper on another thread: the revision needs no
    // lock; the items after a sequence number with the print width, or
    // nothing while a call holds the device.
    quint64 PaperRevision() const { return FPaper.Revision(); }
    TEmuPaperSlice PaperSince(qint64 sequence) const;
    std::optional<TEmuPaperSlice> TryPaperSince(qint64 sequence) const;
    QList<TEmuTag> DocumentTags() const;
    // The graphics memory (kept beside the state, never saved): a line by
    // buffer and 0-based index.
    QByteArray GraphicsLine(int buffer, int index) const;
    // The fiscal storage: a copy of it; a new storage (not registered,
    // debug or production) put in place of the old one; the operator's link.
    TEmuFsState FiscalStorage() const;
    void ReplaceFiscalStorage(bool debug = true);
    void SetOperatorExchangeSuspended(bool suspended);
    // The simulated operator answers every document with the error code
    // (1 to 255) and confirms none; 0 makes it confirm again.
    void SetOperatorError(int code);
    // The cash drawer is pushed shut.
    void CloseDrawer();
    // A model parameter's value on this device instead of the model's (an
    // invalid value restores the model's); not saved.
    void SetModelParam(int number, const QVariant &value);
    QVariant ModelParamOverrideLocked(int number) const { return FParamOverrides.value(number); }
    // A table cell by physical table number, row and field (1-based); an
    // invalid QVariant when missing. Writing skips the range checks.
    QVariant Cell(int table, int row, int field) const;
    void SetCell(int table, int row, int field, const QVariant &value);
    // A copy of the state, and a change done under the device lock. A
    // change that the device's store cannot write is not made (false).
    TEmuState State() const;
    bool Modify(const std::function<void(TEmuState &)> &change);

    // Saving. A device of a persistent world is attached to the world's
    // store: a change is written in one transaction of the store, and what
    // another process stored is read in before the state is used.
    void AttachStore(std::shared_ptr<TEmuStore> store);
    TEmuStore *Store() const { return FStore.get(); }
    // The whole state with the archive and the endpoints (the JSON state
    // file's device entry).
    QByteArray Serialize() const;
    // Loads a serialised state and endpoints; false (nothing changed) when
    // it is not valid or a value is out of the range a call could write.
    bool Deserialize(const QByteArray &data);

    // For the backend and the device areas: the lock held for a whole call,
    // and the state and script access under it.
    std::recursive_mutex &Lock() const { return FLock; }
    TEmuState &StateLocked() { return FState; }
    const TEmuState &StateLocked() const { return FState; }
    TEmuPaper &PaperLocked() { return FPaper; }
    TEmuGraphics &GraphicsLocked() { return FGraphics; }
    // Counts the call and returns the next scripted code, if any.
    bool TakeScripted(Method method, int &code);
    // For the store (device lock held): the endpoints set without saving,
    // and the state brought up to what the store holds.
    void SetEndpointsLocked(const TEmuSerialPoint &serial, const TEmuTcpPoint &tcp);
    void RefreshLocked() const;

private:
    mutable std::recursive_mutex FLock;
    // The endpoints are looked up while the device may be busy with a call:
    // they have a lock of their own, taken after FLock when both are needed.
    mutable std::mutex FEndpointLock;
    TEmuSerialPoint FSerial;
    TEmuTcpPoint FTcp;
    std::atomic<bool> FOnline{true};
    TEmuState FState;
    TEmuPaper FPaper;
    TEmuGraphics FGraphics;
    std::array<std::deque<int>, MethodCount> FScripts;
    std::array<int, MethodCount> FCallCounts{};
    std::shared_ptr<TEmuStore> FStore;
    QMap<int, QVariant> FParamOverrides;
};

class QJsonObject;

namespace emu {
// The state's own serialisation, shared by the JSON state file and the
// store: the state and endpoints as one object (without the archive when
// withArchive is false), and back. Reading checks every value against the
// range a call could give it; false with the reason in error when one is
// out of range or the object is not a state.
QJsonObject StateToJson(const TEmuState &s, const TEmuSerialPoint &serial, const TEmuTcpPoint &tcp,
                        bool withArchive);
bool StateFromJson(const QJsonObject &o, TEmuState &s, TEmuSerialPoint &serial, TEmuTcpPoint &tcp,
                   QString &error);
// One archived document (its ticket included).
QJsonObject DocumentToJson(const TEmuFsDocument &doc);
bool DocumentFromJson(const QJsonObject &o, TEmuFsDocument &doc, QString &error);
} // namespace emu
