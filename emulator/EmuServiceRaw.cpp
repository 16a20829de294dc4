// Extended service: the service password and table, and the raw service
// commands FE ED (loader), FE E2 (clock up to the last document), FE 0E
// (Ethernet speed) and FE EB (modernisation board's version).

#include "EmuServiceRaw.h"

#include "EmuBytes.h"
#include "EmuFiscalStorage.h"
#include "EmuResultCodes.h"
#include "EmuSchema.h"

#include <algorithm>

namespace emu {

bool ServicePasswordMatches(const TEmuState &state, int password)
{
    const TEmuSecret &secret = state.service.servicePassword;
    return secret.IsSet() ? SecretMatches(secret, QByteArray::number(password)) : password == kFactoryServicePassword;
}

void SetServicePassword(TEmuState &state, int password)
{
    state.service.servicePassword = MakeSecret(QByteArray::number(password));
}

bool IsServiceTable(const TEmuModelDef &model, int table)
{
    return table == kServiceTable && model.kind == TEmuModel::Classic;
}

int ServiceTableAccess(TEmuCall &call, int table)
{
    if (!IsServiceTable(call.Model(), table) || ServicePasswordMatches(call.State(), call.Int(Prop::Password)))
        return ResOk;
    return ResWrongPassword;
}

} // namespace emu

namespace {

using namespace emu;

// The firmware the device runs: its own date, else the model's.
QDate FirmwareDate(TEmuCall &call)
{
    const QDate own = call.State().softDate;
    return own.isValid() ? own : call.Model().softDate;
}

// The data of these commands: four bytes after the command code.
constexpr int kDataSize = 4;

// FE ED: the device restarts into its loader and waits there for firmware.
int EnterLoader(TEmuCall &call, const QByteArray &data)
{
    if (data.size() != kDataSize)
        return ResBadFrame;
    call.State().service.loader = true;
    return ResOk;
}

// FE E2 with the storage's access bytes: a device clock behind the last
// document of the storage moves up to that document's time.
int ClockToLastDocument(TEmuCall &call, const QByteArray &data)
{
    if (FirmwareDate(call) < QDate(2021, 4, 23) || !call.Model().hasFiscalStorage)
        return ResNotSupported;
    static const QByteArray access = QByteArray::fromHex("5C7E39A6");
    if (data != access)
        return ResWrongPassword;
    TEmuState &s = FsCallState(call);
    if (s.fs.archive.isEmpty())
        return FsNoData;
    const qint64 last = s.fs.archive.constLast().time;
    const qint64 now = call.DeviceNow().toMSecsSinceEpoch();
    if (now < last)
        s.clockOffsetMs += last - now;
    return ResOk;
}

// FE 0E 01 xx: the Ethernet link at 100 Mbit (01) or 10 Mbit (00).
int EthernetSpeed(TEmuCall &call, const QByteArray &data)
{
    if (FirmwareDate(call) < QDate(2022, 10, 4))
        return ResNotSupported;
    if (data.size() != kDataSize)
        return ResBadFrame;
    if (data[0] != 1 || quint8(data[1]) > 1)
        return ResBadParameter;
    call.State().service.ethernet100 = data[1] == 1;
    return ResOk;
}

// FE EB: the version text of the modernisation board, which only the
// classic model carries.
int BoardVersion(TEmuCall &call, const QByteArray &data)
{
    if (call.Model().kind != TEmuModel::Classic)
        return ResNotSupported;
    if (data.size() != kDataSize)
        return ResBadFrame;
    call.Answer(ToDeviceText(call.State().service.boardVersion));
    return ResOk;
}

const TEmuRawCommandDef kRawCommands[] = {
    {0xFEED, EnterLoader},
    {0xFEE2, ClockToLastDocument},
    {0xFE0E, EthernetSpeed},
    {0xFEEB, BoardVersion},
};

} // namespace

bool EmuRefusedInLoader(TEmuCall &call, Method method)
{
    static const Method allowed[] = {Method::GetECRStatus, Method::GetShortECRStatus, Method::GetDeviceMetrics,
                                     Method::Connect, Method::RebootKKT};
    return call.State().service.loader && std::find(std::begin(allowed), std::end(allowed), method) == std::end(allowed);
}

std::span<const TEmuRawCommandDef> EmuServiceRawCommands() { return kRawCommands; }
