#pragma once
// The registration parameters collected by the wizard and the registration
// sequence that writes them into the device.

#include "ValueTypes.h"

#include <QString>
#include <QtGlobal>

// Marks a coded value the user has not chosen yet (it is then taken from the device).
constexpr int RegValueNotSet = 255;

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
    quint8 TaxSystem = 0;
    quint8 Agent = 0;
    quint8 WorkMode = 0;
    quint8 WorkModeEx = 0;
    QString AutomatNumber;
    int ReasonCode = 0;
    int FFD = 0;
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
