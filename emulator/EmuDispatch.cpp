/*
 * Joins the method tables of every device area into one list and answers lookups by method or by
 * frame command code; it also holds the per-instance property store and the call context that
 * handlers receive. TEmuProps starts each property at its default and records the order of sets,
 * while TEmuCall bundles the world, the properties and the optional device for one handler run.
 * The password checks read the cashiers table of the device state, so they see whatever passwords
 * that table holds at the moment.
 */
#include "EmuDispatch.h"

#include "BinUtils.h"
#include "DriverClock.h"
#include "EmuSchema.h"
#include "EmuServiceRaw.h"

#include <vector>

TEmuProps::TEmuProps()
{
    // Every property starts from its schema default, so Get always returns a value of the
    // property's kind, even before any Set.
    for (int i = 0; i < PropCount; ++i)
        FValues[std::size_t(i)] = PropDefault(Prop(i));
}

void TEmuProps::Set(Prop id, const QVariant &value)
{
    const PropInfo &info = PropertyInfo(id);
    // ZCoerce runs before the order counter moves, so a value that fails to convert leaves both
    // the value and its set order untouched.
    FValues[std::size_t(id)] = ZCoerce(info.type, value, PropName(id));
    FSetOrder[std::size_t(id)] = ++FSetCount;
    // A number given for a table cell is also its text: the device takes the
    // text for number fields and string fields alike.
    if (id == Prop::ValueOfFieldInteger)
        FValues[std::size_t(Prop::ValueOfFieldString)] = QString::number(FValues[std::size_t(id)].toInt());
    // The code given in hexadecimal is the code itself, one character per byte.
    if (id == Prop::BarcodeHex)
        FValues[std::size_t(Prop::BarCode)] = BytesToString(HexToBytes(FValues[std::size_t(id)].toString()));
}

TEmuCall::TEmuCall(TEmuWorld &world, TEmuProps &props, TEmuDevice *device)
    : FWorld(world), FProps(props), FDevice(device)
{
}

QDateTime TEmuCall::DeviceNow() const
{
    // Without a device the plain driver clock is returned; with one, its offset is read from the
    // locked state.
    return DriverNow().addMSecs(FDevice ? FDevice->StateLocked().clockOffsetMs : 0);
}

void TEmuCall::SetFrames(const QString &input, const QString &output)
{
    FHasFrames = true;
    FInput = input;
    FOutput = output;
}

namespace {

const std::vector<TEmuMethodDef> &AllMethods()
{
    // Built once on first use; the order of the areas decides which entry wins when two areas
    // share a method or a command code.
    static const std::vector<TEmuMethodDef> all = [] {
        std::vector<TEmuMethodDef> v;
        for (auto area : {EmuNetworkMethods, EmuConnectionMethods, EmuStatusMethods, EmuModelParamMethods,
                          EmuTableMethods, EmuPrinterMethods, EmuTagMethods, EmuExchangeMethods,
                          EmuFiscalStorageMethods, EmuFNDocumentMethods,
                          EmuRegisterMethods, EmuReportMethods, EmuTableFileMethods,
                          EmuPortMethods, EmuTablesDialogMethods, EmuReceiptMethods,
                          EmuServiceSetupMethods, EmuMarkingMethods, EmuNotificationMethods,
                          EmuServiceMethods, EmuTaxOfficerMethods, EmuLinkMethods,
                          EmuFirmwareMethods, EmuDumpMethods, EmuSDCardMethods,
                          EmuPrintServerMethods, EmuPingMethods,
                          EmuTextPrintMethods,
                          EmuFontMethods, EmuWareMethods,
                          EmuReceipt10Methods,
                          EmuGraphicsMethods, EmuArchiveMethods,
                          EmuReceiptDbMethods, EmuPeripheralMethods,
                          EmuBarcodeMethods,
                          EmuPayManMethods})
            for (const TEmuMethodDef &def : area())
                v.push_back(def);
        return v;
    }();
    return all;
}

const std::array<const TEmuMethodDef *, MethodCount> &ByMethod()
{
    static const std::array<const TEmuMethodDef *, MethodCount> index = [] {
        std::array<const TEmuMethodDef *, MethodCount> a{};
        for (const TEmuMethodDef &def : AllMethods())
            if (!a[std::size_t(def.method)])
                a[std::size_t(def.method)] = &def;
        return a;
    }();
    return index;
}

} // namespace

const TEmuMethodDef *FindEmuMethod(Method method)
{
    // The method's value indexes the array directly, so it must be below MethodCount.
    return ByMethod()[std::size_t(method)];
}

const TEmuMethodDef *FindEmuCommand(int command)
{
    // Code 0 is the code of entries without a frame command, so it never matches.
    if (command == 0)
        return nullptr;
    for (const TEmuMethodDef &def : AllMethods())
        if (def.command == command)
            return &def;
    return nullptr;
}

int OperatorByPassword(const TEmuState &state, int password)
{
    const int table = emu::PhysicalTable(ModelDef(state.model), emu::kCashiersTable);
    // Column 1 of each row holds the password; rows are scanned from 1 up to the administrator's,
    // and the lowest row wins when two rows share a password.
    for (int row = 1; row <= emu::kSysAdminRow; ++row)
        if (emu::CellOf(state, table, row, 1).toLongLong() == password)
            return row;
    return 0;
}

bool PasswordPasses(const TEmuState &state, TEmuAccess access, int password, int &operatorNumber)
{
    operatorNumber = 0;
    switch (access) {
    case TEmuAccess::None:
    // No table lookup is done for these levels, and operatorNumber stays 0.
    case TEmuAccess::TaxOfficer:
        return true;
    case TEmuAccess::Operator:
        operatorNumber = OperatorByPassword(state, password);
        return operatorNumber != 0;
    case TEmuAccess::SysAdminOrService:
        // The service password names no operator.
        return PasswordPasses(state, TEmuAccess::SysAdmin, password, operatorNumber)
               || emu::ServicePasswordMatches(state, password);
    case TEmuAccess::SysAdmin: {
        const int table = emu::PhysicalTable(ModelDef(state.model), emu::kCashiersTable);
        // Only the administrator row is compared, so an operator's password fails here even though
        // it passes Operator access.
        if (emu::CellOf(state, table, emu::kSysAdminRow, 1).toLongLong() != password)
            return false;
        operatorNumber = emu::kSysAdminRow;
        return true;
    }
    }
    return false;
}

TDateTime ToTDateTime(const QDateTime &time)
{
    static const QDate epoch(1899, 12, 30);
    const QTime t = time.time();
    // Days since 1899-12-30 plus the time of day as a fraction of 86400000 ms: 1899-12-31 at 12:00
    // gives 1.5. Date and time are taken as the QDateTime holds them, with no zone conversion.
    return TDateTime{double(epoch.daysTo(time.date())) + t.msecsSinceStartOfDay() / 86400000.0};
}
