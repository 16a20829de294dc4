#pragma once
// How a method call reaches the device model: each area of the device lists
// its methods in a table (method, command code, password it needs, handler);
// the backend looks a method up in the joined table and runs its handler
// with a TEmuCall under the device lock.
//
// Adding an area: a file with a function returning its table, declared
// below and listed in EmuDispatch.cpp.

#include "EmuDevice.h"
#include "EmuModels.h"

#include <QByteArray>
#include <QDateTime>
#include <QVariant>
#include <array>
#include <span>

class TEmuWorld;

// A fiscal storage document the driver read for its archive file, as it
// was when read.
struct TEmuArchiveItem {
    int number = 0;
    int type = 0;
    quint32 fiscalSign = 0;
    QByteArray tlv;          // every tag, as FNReadFiscalDocumentTLV gives them in turn
    QString text;            // as FNGetDocumentAsString gives it
    bool productCode = false; // a tag 1162 among its tags
};

// The archive reading a control instance keeps between FNBeginReadArchive
// and FNSaveArchive.
struct TEmuArchiveReading {
    QString fsSerial;
    QList<TEmuArchiveItem> items;
};

// The property values of one control instance.
class TEmuProps {
public:
    TEmuProps();
    const QVariant &Get(Prop id) const { return FValues[std::size_t(id)]; }
    // Stores the value converted to the property type (EOleError when it
    // does not convert).
    void Set(Prop id, const QVariant &value);
    // When the property was last set: later sets give greater numbers, a
    // property never set gives 0.
    quint64 SetOrder(Prop id) const { return FSetOrder[std::size_t(id)]; }
    // What the instance read of the fiscal storage archive.
    TEmuArchiveReading &ArchiveReading() { return FArchive; }

private:
    std::array<QVariant, PropCount> FValues;
    std::array<quint64, PropCount> FSetOrder{};
    quint64 FSetCount = 0;
    TEmuArchiveReading FArchive;
};

enum class TEmuAccess {
    None,       // no password in the command
    Operator,   // any operator's or administrator's password
    SysAdmin,   // the system administrator's password
    TaxOfficer, // the tax inspector's password, checked by the command itself
    SysAdminOrService, // the system administrator's or the service password
};

class TEmuCall {
public:
    TEmuCall(TEmuWorld &world, TEmuProps &props, TEmuDevice *device);

    // The instance's properties.
    QVariant Get(Prop id) const { return FProps.Get(id); }
    int Int(Prop id) const { return FProps.Get(id).toInt(); }
    QString Str(Prop id) const { return FProps.Get(id).toString(); }
    bool Bool(Prop id) const { return FProps.Get(id).toBool(); }
    void Set(Prop id, const QVariant &value) { FProps.Set(id, value); }

    TEmuProps &Props() { return FProps; }
    TEmuWorld &World() { return FWorld; }
    bool HasDevice() const { return FDevice != nullptr; }
    TEmuDevice &Device() { return *FDevice; }
    TEmuState &State() { return FDevice->StateLocked(); }
    TEmuPaper &Paper() { return FDevice->PaperLocked(); }
    TEmuGraphics &Graphics() { return FDevice->GraphicsLocked(); }
    const TEmuModelDef &Model() const { return ModelDef(FDevice->StateLocked().model); }
    // The device's clock: the driver clock shifted by the device's offset.
    QDateTime DeviceNow() const;

    // The data of the answer frame after the result byte.
    void Answer(const QByteArray &data) { FAnswer = data; }
    const QByteArray &AnswerData() const { return FAnswer; }
    // A raw exchange sets the frames shown in ECRInput and ECROutput itself.
    void SetFrames(const QString &input, const QString &output);
    bool HasFrames() const { return FHasFrames; }
    const QString &InputFrame() const { return FInput; }
    const QString &OutputFrame() const { return FOutput; }

    // The operator whose password the command carried (0 when none).
    int operatorNumber = 0;
    // The method being run.
    Method method = Method::Connect;

private:
    TEmuWorld &FWorld;
    TEmuProps &FProps;
    TEmuDevice *FDevice;
    QByteArray FAnswer;
    bool FHasFrames = false;
    QString FInput, FOutput;
};

struct TEmuMethodDef {
    Method method;
    int command;                 // code in the frame: one byte, or FExx for two
    TEmuAccess access;
    int (*run)(TEmuCall &call);  // returns the result code
    // The data of the request frame after the password (may be null).
    QByteArray (*request)(TEmuCall &call) = nullptr;
    bool needsDevice = true;     // false: runs in the driver without the device
};

// A service command that only the raw exchange sends: its code and a handler
// that takes the data after the command code.
struct TEmuRawCommandDef {
    int command;
    int (*run)(TEmuCall &call, const QByteArray &data);
};

// The method's entry, or null when the emulator does not model it.
const TEmuMethodDef *FindEmuMethod(Method method);
// The entry for a command code (raw exchange), or null.
const TEmuMethodDef *FindEmuCommand(int command);
// The operator row whose password is given (0 when none matches), and
// whether a password passes an access level.
int OperatorByPassword(const TEmuState &state, int password);
bool PasswordPasses(const TEmuState &state, TEmuAccess access, int password, int &operatorNumber);

// The device's mode as the status reports it (an open shift older than 24
// hours reports ModeShiftExpired).
int EmuCurrentMode(TEmuCall &call);
// A point in time as the control's date-time value.
TDateTime ToTDateTime(const QDateTime &time);

// The areas of the device model.
std::span<const TEmuMethodDef> EmuConnectionMethods();
std::span<const TEmuMethodDef> EmuStatusMethods();
std::span<const TEmuMethodDef> EmuModelParamMethods();
std::span<const TEmuMethodDef> EmuTableMethods();
std::span<const TEmuMethodDef> EmuTablesDialogMethods();
std::span<const TEmuMethodDef> EmuPrinterMethods();
std::span<const TEmuMethodDef> EmuTagMethods();
std::span<const TEmuMethodDef> EmuExchangeMethods();
std::span<const TEmuMethodDef> EmuRegisterMethods();
std::span<const TEmuMethodDef> EmuReportMethods();
std::span<const TEmuMethodDef> EmuTableFileMethods();
std::span<const TEmuMethodDef> EmuFiscalStorageMethods();
std::span<const TEmuMethodDef> EmuFNDocumentMethods();
std::span<const TEmuMethodDef> EmuPortMethods();
std::span<const TEmuMethodDef> EmuReceiptMethods();
std::span<const TEmuMethodDef> EmuReceipt10Methods();
std::span<const TEmuMethodDef> EmuMarkingMethods();
std::span<const TEmuMethodDef> EmuNotificationMethods();
std::span<const TEmuMethodDef> EmuArchiveMethods();
std::span<const TEmuMethodDef> EmuServiceSetupMethods();
std::span<const TEmuMethodDef> EmuNetworkMethods();
std::span<const TEmuMethodDef> EmuServiceMethods();
std::span<const TEmuMethodDef> EmuTaxOfficerMethods();
// Whether a wrong tax inspector password keeps the device from running the
// method; the fiscal memory's record of a shift being closed.
bool EmuRefusedByTaxPasswordLock(TEmuCall &call, Method method);
namespace emu { void FmRecordShift(TEmuCall &call); }
std::span<const TEmuMethodDef> EmuLinkMethods();
std::span<const TEmuMethodDef> EmuPrintServerMethods();
std::span<const TEmuMethodDef> EmuPingMethods();
std::span<const TEmuMethodDef> EmuTextPrintMethods();
std::span<const TEmuMethodDef> EmuFontMethods();
std::span<const TEmuMethodDef> EmuWareMethods();
std::span<const TEmuMethodDef> EmuGraphicsMethods();
// A model parameter's value on the device of the call (a test's override
// of it included); invalid when the model has no such parameter.
QVariant EmuModelParam(TEmuCall &call, int number);
// Raw-only service commands.
std::span<const TEmuRawCommandDef> EmuRawCommands();
// Firmware update and boot loader, memory dumps, SD card (FE 04 formats it);
// the update's status, read live by the driver's properties.
std::span<const TEmuMethodDef> EmuFirmwareMethods();
std::span<const TEmuMethodDef> EmuDumpMethods();
std::span<const TEmuMethodDef> EmuSDCardMethods();
int EmuSdFormatCommand(TEmuCall &call, const QByteArray &data);
bool EmuFirmwareProp(TEmuWorld &world, Prop id, QVariant &value);
// The driver's receipt database; the presenter, IBM printer mode and user context.
std::span<const TEmuMethodDef> EmuReceiptDbMethods();
std::span<const TEmuMethodDef> EmuPeripheralMethods();
// Barcodes: linear ones drawn by the driver or the printer, two-dimensional
// ones from data loaded in blocks.
std::span<const TEmuMethodDef> EmuBarcodeMethods();
// The driver's payment manager and the register's payment service.
std::span<const TEmuMethodDef> EmuPayManMethods();
