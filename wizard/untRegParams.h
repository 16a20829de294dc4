#pragma once
// The registration parameters collected by the wizard and the registration
// sequence that writes them into the device.

#include "ValueTypes.h"

#include <QString>
#include <QtGlobal>

// The value a coded parameter not chosen yet carries in files and reports
// (it is then taken from the device).
constexpr int RegValueNotSet = 255;

// A coded registration value that may not have been chosen yet. Whether it is
// chosen is a state of its own, so that every value of the type (255 too: all
// eight work modes) is a choice. Not chosen, it reads as RegValueNotSet.
template <typename T>
class TRegChoice {
public:
    TRegChoice() = default;
    TRegChoice(T value) : FValue(value), FChosen(true) {}
    bool IsChosen() const { return FChosen; }
    void Clear()
    {
        FValue = T(RegValueNotSet);
        FChosen = false;
    }
    operator T() const { return FValue; }

private:
    T FValue = T(RegValueNotSet);
    bool FChosen = false;
};

// Bits of TRegParams::WorkMode.
constexpr int WorkModeAutomatic = 1 << 2;

struct TRegParams {
    bool FirstTime = false;
    bool OFDEnabled = false;
    bool NewFN = false;
    QString INN;
    QString RNM;
    QString User;
    QString Cashier;
    QString Address;
    TRegChoice<quint8> TaxSystem = quint8(0);
    TRegChoice<quint8> Agent = quint8(0);
    TRegChoice<quint8> WorkMode = quint8(0);
    TRegChoice<quint8> WorkModeEx = quint8(0);
    QString AutomatNumber;
    TRegChoice<int> ReasonCode = 0;
    TRegChoice<int> FFD = 0;
    QString TaxOfficeURL;
    QString SenderEmail;
    QString PayPlace;
    QString OFDName;
    QString OFDUrl;
    QString OFDINN;
    QString OFDServer;
    int OFDPort = 0;
    QString CashierINN;
    QString X5FactoryCode;
    int DocType = 0;
    bool PrinterInAutomat = false;
    QString FNSerial;
    QString KKTSerial;
    TDateTime DateTime;
    int DocNumber = 0;
    QString FiscalSign;
    QString VersionKKT;
    bool LotterySign = false;
    bool GameSign = false;
    bool ExciseSign = false;
    bool DeliveryTradeSign = false;
    bool PayTerminalSign = false;
    quint32 ReasonCodesEx = 0;
    QString ServerKM;
    int PortKM = 0;
};

// Empties the texts the user enters and marks the coded values as not chosen.
void ClearRegParams(TRegParams &params);

// Registers the device (or re-registers it) with the parameters: device tables,
// the fiscal storage's registration report, tags and report properties. Raises
// on the first failure; a failure after the report was opened cancels it first.
// A coded value still not chosen is refused before anything reaches the device.
void Fiscalize(const TRegParams &params);
