#pragma once
// TDriver: the one object through which TravonTst reaches the driver control.

#include "Zentor.h"

#include <QByteArray>
#include <QDateTime>
#include <memory>
#include <mutex>

// Every access of TDriver to its control instance holds the operation lock, and
// so does each routine below for its whole sequence; pages and worker steps
// hold it around a whole operation (TDriverOperation).
class TDriver : public TZentor {
public:
    TDriver();                                              // a new control from the factory
    explicit TDriver(std::shared_ptr<IZentorBackend> backend);

    // The operation lock: held for a whole page operation and for each worker
    // step, so the control serves one operation at a time. Recursive. Never
    // wait for a worker while holding it.
    std::recursive_mutex &OperationLock() const;

    // The methods called on this instance so far, by any thread.
    quint64 CallCount() const;

    // A non-zero code ends the operation with the silent abort (EAbort).
    static void Check(int resultCode);

    int ReadIntParam(int paramId);
    bool ReadBoolParam(int paramId);
    int CorrectTableNumber(int number);
    int ReadTableInt(int table, int row, int field);
    QString ReadTableStr(int table, int row, int field);
    int ReadTableDef(int table, int row, int field, int defaultValue);
    void WriteTableInt(int table, int row, int field, int value);

    void AddTagByte(int tag, quint8 value);
    void AddTagStr(int tag, const QString &value);
    void AddTagUnixTime(int tag, const TDateTime &value);
    void AddTagVLN(int tag, const QString &value);
    void SendTagStr(int tag, const QString &value);
    void SendTagStrOperation(int tag, const QString &value);
    void SendTagUnixTime(int tag, const TDateTime &value);
    void SendTagUnixTimeOperation(int tag, const TDateTime &value);
    void BeginSTLVTag(int tag);
    void SendSTLVTag(int tag);
    void SendSTLVTagOperation(int tag);

    QString AmountToStr(const Currency &amount);
    int GetPrintStringWidth(int font);
    void PrintText(const QString &text, int font);
    int SendCommand(const QByteArray &bytes);
    int SendCommand(const QByteArray &bytes, QByteArray &response);

    int GetModelID();
    int FSTableNumber();
    bool IsModelType2();

    // Capability and limit accessors (model parameters), a fresh query each time.
    bool CapJrnSensor(); bool CapJrnOpticalSensor(); bool CapJrnLeverSensor();
    bool CapRecSensor(); bool CapRecOpticalSensor(); bool CapRecLeverSensor();
    bool CapSlpDocumentHiSensor(); bool CapSlpDocumentLoSensor(); bool CapCoverSensor();
    bool CapEKLZOverflowSensor(); bool CapTaxCalc(); int TaxCalcField();
    bool CapCashDrawerAsPresenter(); bool CapCashDrawerSensor(); bool CapPrsPaperInSensor();
    bool CapPrsPaperOutSensor(); bool CapPresenter(); bool CapPresenterCommands();
    bool CapBillAcceptor(); bool CapSlip(); bool CapNonfiscalDocument(); bool CapJournal();
    bool CapTaxKeyboard(); int Font1Width(); int Font2Width(); bool SwapLineBytes();
    int FirstDrawLine(); bool CapCashCore(); int InnDigitCount(); int RnmDigitCount();
    bool CapEJournal(); bool GetCapEJournal(); bool CapCutterPresent(); int DefaultTaxPassword();
    int DefaultSysPassword(); int LongRnmDigitCount(); int LongSerialDigitCount();
    bool CapTaxPasswordLock(); bool CapInnLeadingZeros(); bool CapRnmLeadingZeros();
    bool CapAltProtocol(); bool CapWrapNonFiscalString(); bool CapWrapWithFontNonFiscapString();
    bool CapWrapFiscalString(); bool CapWrapWithFontFiscalString(); bool CapChiefCashier();
    bool CapLastPrintResult(); bool CapLoadBlockGraphics(); bool CapErrorDescription();
    int MaxCmdLength(); bool CapPrintFlagsGraphics(); int MaxLineWidth(); bool CapSKNO();
    bool CapFN();

private:
    std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock(OperationLock()); }
    QVariant ReadModelParam(int paramId);
    void SelectCell(int table, int row, int field);
    template <typename SetValue> void SendTag(int tag, int tagType, SetValue setValue, Method method);
    void SendStrTag(int tag, const QString &value, Method method);
    void SendTimeTag(int tag, const TDateTime &value, Method method);
    void SendSTLV(int tag, Method method);
};

// The process-wide instance, created on first use.
TDriver &Driver();
// A shared reference to the instance, for workers: FreeDriver does not destroy
// the control while a worker still holds it.
std::shared_ptr<TDriver> DriverRef();
bool DriverExists();
void FreeDriver();

// One driver operation: holds the operation lock until it goes out of scope.
// Pages hold one around a handler, workers around each step. Made from the
// shared reference, it also keeps that instance alive meanwhile.
class TDriverOperation {
public:
    TDriverOperation() : TDriverOperation(DriverRef()) {}
    explicit TDriverOperation(std::shared_ptr<TDriver> driver);
    explicit TDriverOperation(TDriver &driver);
    TDriver &Driver() const { return *FDriver; }
    TDriver *operator->() const { return FDriver; }

private:
    std::shared_ptr<TDriver> FKeep;                     // released after the lock
    TDriver *FDriver;
    std::unique_lock<std::recursive_mutex> FLock;
};
