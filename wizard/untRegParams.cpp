/*
 * Runs a registration in a fixed order. Fiscalize first refuses coded values that were never
 * chosen, then writes the device tables. It then opens the storage's registration report, sends
 * tags, sets the report properties and builds the report. Whether model flag 28 is off (classic)
 * decides which tables, tags and report command are used.
 */
#include "untRegParams.h"

#include "Errors.h"
#include "untWizardDriver.h"

using namespace Pelvane;

namespace {

constexpr int FFD105 = 2;
constexpr int FFD12 = 4;
constexpr int RegistrationTimeout = 10000;
constexpr int TagCashierINN = 1203;
constexpr int TagAgent = 1057;

template <typename T>
void RequireSet(const TRegChoice<T> &value, const char *name)
{
    if (!value.IsChosen())
        throw Exception(QStringLiteral("Не задан параметр регистрации: %1").arg(QString::fromUtf8(name)));
}

// Every coded value the sequence below sends must have been chosen.
void CheckValuesSet(const TRegParams &p)
{
    RequireSet(p.FFD, "версия ФФД");
    RequireSet(p.TaxSystem, "система налогообложения");
    RequireSet(p.WorkMode, "режим работы");
    RequireSet(p.WorkModeEx, "расширенный режим работы");
    // The agent value is sent only for format 1.05, and the reason only for a re-registration on
    // the same storage, so only then must they be chosen.
    if (p.FFD == FFD105)
        RequireSet(p.Agent, "признаки агента");
    if (!p.NewFN)
        RequireSet(p.ReasonCode, "причина перерегистрации");
}

void WriteTables(const TRegParams &p, bool classic)
{
    WriteFFDSetting(p.FFD);
    const QString texts[] = {p.User,   p.Cashier,      p.Address,  p.OFDName,    p.OFDUrl,
                             p.OFDINN, p.TaxOfficeURL, p.PayPlace, p.SenderEmail};
    // Nine texts go to consecutive fields 7 to 15 of row 1 in the array's order: User to field 7,
    // SenderEmail to field 15.
    int field = 7;
    for (const QString &text : texts)
        WriteTableStr(18, 1, field++, text);

    const bool automatic = (p.WorkMode & WorkModeAutomatic) != 0;
    // Classic devices take these values in tables 18 and 24, which DeviceTableNumber remaps;
    // others take them in tables 13 and 16, used as given.
    if (classic) {
        if (p.FFD == FFD105)
            WriteTableInt(18, 1, 16, p.Agent);
        WriteTableInt(18, 1, 21, p.WorkModeEx);
        if (automatic)
            WriteTableStr(24, 1, 1, p.AutomatNumber);
    } else {
        WriteTableInt(13, 1, 21, p.WorkModeEx);
        if (automatic)
            WriteTableStr(16, 1, 1, p.AutomatNumber);
    }
    if (p.OFDEnabled) {
        WriteTableStr(19, 1, 1, p.OFDServer);
        WriteTableInt(19, 1, 2, p.OFDPort);
    }
    // Fields 5 and 6 of table 19 are written only for format 1.2, whether or not the operator
    // exchange is enabled.
    if (p.FFD == FFD12) {
        WriteTableStr(19, 1, 5, p.ServerKM);
        WriteTableInt(19, 1, 6, p.PortKM);
    }
}

void BuildReport(const TRegParams &p, bool classic)
{
    CallWhileBusy(Method::FNBeginRegistrationReport);
    if (!p.CashierINN.isEmpty())
        SendTagStr(TagCashierINN, p.CashierINN);
    // Classic devices already got the agent value in table field 16, so only the others receive it
    // as a tag.
    if (p.FFD == FFD105 && p.Agent != 0 && !classic)
        SendTagByte(TagAgent, p.Agent);
    // A re-registration with FFD 4 writes ReasonCodesEx; a first registration, or FFD 2, skips it.
    if (!p.FirstTime && p.FFD > FFD105)
        WriteTableIntRow1(classic ? 18 : 13, 22, int(p.ReasonCodesEx));

    TZentor &driver = Driver();
    driver.setINN(p.INN);
    driver.setKKTRegistrationNumber(p.RNM);
    driver.setTaxType(p.TaxSystem);
    driver.setWorkMode(p.WorkMode);
    driver.setRegistrationReasonCode(p.NewFN ? 1 : int(p.ReasonCode));
    driver.WaitForPrinting();

    // A non-classic device with a new storage that is not registering for the first time gets the
    // re-registration report.
    const bool registration = p.FirstTime || (p.NewFN && classic);
    CallWhileBusy(registration ? Method::FNBuildRegistrationReport : Method::FNBuildReregistrationReport);
}

} // namespace

void ClearRegParams(TRegParams &p)
{
    for (QString *text : {&p.INN, &p.RNM, &p.User, &p.Cashier, &p.Address, &p.AutomatNumber,
                          &p.TaxOfficeURL, &p.SenderEmail, &p.PayPlace, &p.OFDName, &p.OFDUrl,
                          &p.OFDINN, &p.OFDServer, &p.CashierINN})
        text->clear();
    for (TRegChoice<quint8> *coded : {&p.TaxSystem, &p.Agent, &p.WorkMode, &p.WorkModeEx})
        coded->Clear();
    p.ReasonCode.Clear();
    p.FFD.Clear();
    p.OFDPort = 0;
}

void Fiscalize(const TRegParams &p)
{
    CheckValuesSet(p);
    TZentor &driver = Driver();
    // This also limits every busy loop of CallWhileBusy, since that loop reads the control's
    // Timeout.
    driver.setTimeout(RegistrationTimeout);
    const bool classic = !DeviceModelFlag28();
    if (!classic)
        WriteTableInt(10, 1, 32, 1);
    WriteTables(p, classic);

    // The table writes sit outside the try: no report is open yet, so there is nothing to cancel.
    try {
        BuildReport(p, classic);
    } catch (...) {
        try {
            driver.FNCancelDocument();
        } catch (...) {
            // the first failure is the one to report
        }
        throw;
    }
}
