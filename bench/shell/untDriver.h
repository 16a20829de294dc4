#pragma once
// TDriver: the one object through which TravonTst reaches the driver control.

#include "Zentor.h"

#include <QByteArray>
#include <QDateTime>
#include <memory>
#include <mutex>

class TDriver : public TZentor {
public:
    TDriver();
    explicit TDriver(std::shared_ptr<IZentorBackend> backend);

    // The operation lock: held for a whole page operation and for each worker
    // step, so the control serves one operation at a time. Recursive.
    std::recursive_mutex &OperationLock() { return FLock; }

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
    std::recursive_mutex FLock;
};

// The process-wide instance, created on first use.
TDriver &Driver();
// A shared reference to the instance, for workers: FreeDriver does not destroy
// the control while a worker still holds it.
std::shared_ptr<TDriver> DriverRef();
bool DriverExists();
void FreeDriver();
