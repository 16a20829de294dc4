#include "EmuBackend.h"

#include "DriverClock.h"
#include "EmuBytes.h"
#include "EmuFirmware.h"
#include "EmuPrinter.h"
#include "EmuPeripherals.h"
#include "EmuFiscalStorage.h"
#include "EmuReceiptDB.h"
#include "EmuResultCodes.h"
#include "EmuSearch.h"
#include "EmuServiceRaw.h"

namespace emu {

QByteArray CommandBytes(int command)
{
    QByteArray bytes;
    if (command > 0xFF)
        bytes.append(char((command >> 8) & 0xFF));
    bytes.append(char(command & 0xFF));
    return bytes;
}

QString RequestFrame(int command, bool withPassword, const QByteArray &data)
{
    QString frame = ToHexText(CommandBytes(command));
    if (withPassword)
        frame += QStringLiteral(" ** ** ** **");
    if (!data.isEmpty())
        frame += QLatin1Char(' ') + ToHexText(data);
    return frame;
}

QString AnswerFrame(int command, int result, const QByteArray &data)
{
    QByteArray bytes = CommandBytes(command);
    bytes.append(char(result & 0xFF));
    if (result == 0)
        bytes.append(data);
    return ToHexText(bytes);
}

} // namespace emu

TEmuBackend::TEmuBackend(std::shared_ptr<TEmuWorld> world) : FWorld(std::move(world))
{
    // A new instance reports the version of the emulated driver (a setting of the emulator).
    for (Prop id : {Prop::DriverMajorVersion, Prop::DriverMinorVersion, Prop::DriverRelease, Prop::DriverBuild,
                    Prop::DriverVersion}) {
        QVariant version;
        if (EmuDriverVersionProp(id, version))
            FProps.Set(id, version);
    }
    // ... and the payment settings the driver kept (SaveParams).
    FProps.Set(Prop::PayManCashRegisterCode, FWorld->DriverSettings().payManCashRegisterCode);
}

TEmuBackend::~TEmuBackend()
{
    // The ports this instance locked are free again.
    EmuReleasePortLocks(&FProps);
    emu::ReleaseDbCursor(&FProps);
    if (TEmuStore *store = FWorld->Store())
        store->ReleasePorts(quintptr(&FProps));
}

QVariant TEmuBackend::Get(Prop id)
{
    // Connected while the device still answers at the endpoint reached.
    if (id == Prop::Connected && FProps.Get(id).toBool()) {
        const auto device = FReached ? emu::DeviceAt(*FWorld, *FReached) : nullptr;
        if (!device || !emu::AnswersAt(*device, *FReached)) {
            FReached.reset();
            FProps.Set(Prop::Connected, false);
        }
    }
    // The firmware update runs in the driver's background: read live.
    if (QVariant live; EmuFirmwareProp(*FWorld, id, live))
        FProps.Set(id, live);
    return FProps.Get(id);
}

void TEmuBackend::Set(Prop id, const QVariant &value)
{
    // Setting Connected connects or disconnects as the methods do.
    if (id == Prop::Connected) {
        const bool connect = ZCoerce(ZType::WordBool, value, PropName(id)).toBool();
        Call(connect ? Method::Connect : Method::Disconnect);
        return;
    }
    FProps.Set(id, value);
}

std::shared_ptr<TEmuDevice> TEmuBackend::Resolve(bool fromSettings)
{
    const std::optional<emu::TEmuEndpoint> point = !fromSettings && FReached ? FReached : emu::EndpointOf(FProps);
    const auto device = point ? emu::DeviceAt(*FWorld, *point) : nullptr;
    if (device)
        FReached = point;
    else
        FReached.reset();
    return device;
}

int TEmuBackend::Finish(int code, const QString &input, const QString &output)
{
    FProps.Set(Prop::ResultCode, code);
    FProps.Set(Prop::ResultCodeDescription, emu::ResultText(code));
    FProps.Set(Prop::ECRInput, input);
    FProps.Set(Prop::ECROutput, output);
    return code;
}

bool TEmuBackend::LastExchange(QString &input, QString &output) const
{
    input = FExchangeInput;
    output = FExchangeOutput;
    return true;
}

int TEmuBackend::Call(Method id)
{
    FExchangeInput.clear();
    FExchangeOutput.clear();
    const TEmuMethodDef *def = FindEmuMethod(id);
    if (def && !def->needsDevice)
        return CallDriver(id, *def);

    const auto device = Resolve(id == Method::Connect);
    if (!device) {
        // Nothing answers: the driver waits out its timeout, then reports the link error.
        FProps.Set(Prop::Connected, false);
        DriverSleep(FProps.Get(Prop::Timeout).toInt());
        return Finish(emu::ResNoLink, QString(), QString());
    }

    FWorld->NoteReached(device);
    std::lock_guard lock(device->Lock());
    // One call, one transaction of the world's store: a store that stays
    // busy or cannot be read is a device that does not answer.
    TEmuStore *store = device->Store();
    if (store && !store->Begin(*device))
        return Finish(emu::ResNoLink, QString(), QString());
    struct TAbort {
        TEmuStore *store;
        TEmuDevice &device;
        ~TAbort() { if (store) store->Abort(device); }
    } abort{store, *device};
    FProps.Set(Prop::Connected, true);
    // The driver knows the model once it reaches the device.
    FProps.Set(Prop::ModelIndex, ModelDef(device->StateLocked().model).id);
    TEmuCall call(*FWorld, FProps, device.get());
    call.method = id;
    // What the call archives and prints goes to the driver's receipt database.
    const int lastArchived = emu::FsLastNumber(device->StateLocked());
    const qint64 paperFrom = device->PaperLocked().NextSequence();
    int scripted = 0;
    const bool hasScript = device->TakeScripted(id, scripted);
    const QByteArray request = def && def->request ? def->request(call) : QByteArray();

    int code = 0;
    if (hasScript && scripted != 0)
        code = scripted;
    else if (EmuRefusedInLoader(call, id, code)) {
        // the boot loader answered
    } else if (!def)
        code = emu::ResNotSupported;
    else if (!PasswordPasses(call.State(), def->access, FProps.Get(Prop::Password).toInt(), call.operatorNumber))
        code = emu::ResWrongPassword;
    else if (EmuRefusedByTaxPasswordLock(call, id) || EmuRefusedInLoader(call, id))
        code = emu::ResWrongMode;
    else {
        // The device prints what its test run owes before it takes the command.
        emu::CatchUpTestRun(call);
        code = def->run(call);
    }

    if (call.operatorNumber != 0)
        FProps.Set(Prop::OperatorNumber, call.operatorNumber);
    emu::NoteCommandResult(call, def, code);
    // A method without a frame of its own makes no exchange: the data last
    // sent and received stay as they were.
    QString input = FProps.Get(Prop::ECRInput).toString();
    QString output = FProps.Get(Prop::ECROutput).toString();
    if (call.HasFrames()) {
        input = call.InputFrame();
        output = call.OutputFrame();
    } else if (def && def->command != 0) {
        input = emu::RequestFrame(def->command, def->access != TEmuAccess::None, request);
        output = code >= 0 ? emu::AnswerFrame(def->command, code, call.AnswerData()) : QString();
    }
    if (call.HasFrames() || (def && def->command != 0)) {
        FExchangeInput = input;
        FExchangeOutput = output;
    }
    // The driver follows the device to the rate it set on the port it is
    // connected through.
    if (FReached && !FReached->tcp && code == 0 && device->SerialPoint().comNumber == FReached->serial.comNumber)
        FReached->serial = device->SerialPoint();
    abort.store = nullptr;
    if (store && !store->Commit(*device)) {
        FExchangeOutput.clear();
        return Finish(emu::ResNoLink, input, QString());
    }
    emu::FileNewDocuments(*FWorld, *device, lastArchived, paperFrom);
    emu::LogDriverCall(*FWorld, id, code);
    return Finish(code, input, output);
}

int TEmuBackend::CallDriver(Method id, const TEmuMethodDef &def)
{
    // Answered by the driver itself: no exchange with the device, so the
    // data last sent and received stay as they were.
    const std::optional<emu::TEmuEndpoint> before = emu::EndpointOf(FProps);
    TEmuCall call(*FWorld, FProps, nullptr);
    const int code = def.run(call);
    if (id == Method::Disconnect || emu::EndpointOf(FProps) != before)
        FReached.reset();
    if (id == Method::WaitConnection && code == 0) {
        FReached = emu::EndpointOf(FProps);
        FProps.Set(Prop::Connected, true);
    }
    emu::LogDriverCall(*FWorld, id, code);
    return Finish(code, FProps.Get(Prop::ECRInput).toString(), FProps.Get(Prop::ECROutput).toString());
}

std::shared_ptr<IZentorBackend> CreateEmuBackend(std::shared_ptr<TEmuWorld> world)
{
    return std::make_shared<TEmuBackend>(std::move(world));
}
