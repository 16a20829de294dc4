// Raw exchange: a command given as bytes goes to the device as it is and the
// device's answer comes back in TransferBytes. The device answers the
// commands of its methods that carry no data beyond the password.

#include "EmuBackend.h"
#include "EmuBytes.h"
#include "EmuDispatch.h"
#include "EmuResultCodes.h"
#include "EmuServiceRaw.h"

namespace {

constexpr int kPasswordSize = 4;

// FE xx and FF xx are two-byte command codes.
bool IsTwoByteCommand(quint8 first) { return first == 0xFE || first == 0xFF; }

// Raw-only commands of other areas: FE 04 formats the SD card.
const TEmuRawCommandDef kExchangeRaw[] = {
    {0xFE04, EmuSdFormatCommand},
};

// The frames of an exchange and the answer in TransferBytes.
int Reply(TEmuCall &call, int command, int code, const QByteArray &answer, const QString &input, bool hex)
{
    QByteArray reply = emu::CommandBytes(command);
    reply.append(char(code & 0xFF));
    if (code == emu::ResOk)
        reply.append(answer);
    call.Set(Prop::TransferBytes, hex ? emu::ToHexText(reply) : QString::fromLatin1(reply));
    call.SetFrames(input, emu::ToHexText(reply));
    return code;
}

// A raw-only service command; its access bytes never show in ECRInput.
int RawCommand(TEmuCall &call, const TEmuRawCommandDef &raw, const QByteArray &data, const QByteArray &bytes,
               bool hex)
{
    QStringList pairs = emu::ToHexText(bytes).split(QLatin1Char(' '));
    for (qsizetype i = bytes.size() - data.size(); i < pairs.size(); ++i)
        pairs[i] = QStringLiteral("**");
    TEmuProps scratch = call.Props();
    TEmuCall inner(call.World(), scratch, &call.Device());
    const int code = raw.run(inner, data);
    return Reply(call, raw.command, code, inner.AnswerData(), pairs.join(QLatin1Char(' ')), hex);
}

int ExchangeBytes(TEmuCall &call)
{
    const bool hex = call.Int(Prop::BinaryConversion) == 1;
    QByteArray bytes;
    if (hex) {
        const auto parsed = emu::FromHexText(call.Str(Prop::TransferBytes));
        if (parsed)
            bytes = *parsed;
    } else {
        bytes = call.Str(Prop::TransferBytes).toLatin1();   // one character a byte
    }
    if (bytes.isEmpty()) {
        call.SetFrames(QString(), QString());
        return emu::ResBadProperty;
    }

    int command = quint8(bytes[0]);
    int commandSize = 1;
    if (IsTwoByteCommand(quint8(command))) {
        if (bytes.size() < 2)   // the second byte of the code is missing
            return Reply(call, command, emu::ResBadFrame, {}, emu::ToHexText(bytes), hex);
        command = (command << 8) | quint8(bytes[1]);
        commandSize = 2;
    }
    for (const TEmuRawCommandDef &raw : EmuRawCommands())
        if (raw.command == command)
            return RawCommand(call, raw, bytes.mid(commandSize), bytes, hex);
    // The extended service commands (EmuServiceRaw.cpp).
    for (const TEmuRawCommandDef &raw : EmuServiceRawCommands())
        if (raw.command == command)
            return RawCommand(call, raw, bytes.mid(commandSize), bytes, hex);
    for (const TEmuRawCommandDef &raw : kExchangeRaw)
        if (raw.command == command)
            return RawCommand(call, raw, bytes.mid(commandSize), bytes, hex);
    const TEmuMethodDef *def = FindEmuCommand(command);
    const bool withPassword = def && def->access != TEmuAccess::None;

    // The password bytes never show in ECRInput.
    QStringList pairs = emu::ToHexText(bytes).split(QLatin1Char(' '));
    if (withPassword)
        for (int i = commandSize; i < commandSize + kPasswordSize && i < pairs.size(); ++i)
            pairs[i] = QStringLiteral("**");
    const QString input = pairs.join(QLatin1Char(' '));

    int code = emu::ResOk;
    QByteArray answer;
    // A command whose frame carries data beyond the password is known to the
    // device, but the exchange does not decode its data: a frame error.
    if (!def)
        code = emu::ResNotSupported;
    else if (def->request || bytes.size() != commandSize + (withPassword ? kPasswordSize : 0))
        code = emu::ResBadFrame;
    else if (!PasswordPasses(call.State(), def->access,
                             int(emu::FromLittleEndian(bytes, commandSize, kPasswordSize)), call.operatorNumber))
        code = emu::ResWrongPassword;
    else {
        // The answer fills no property of the control: run it on a copy.
        TEmuProps scratch = call.Props();
        TEmuCall inner(call.World(), scratch, &call.Device());
        inner.operatorNumber = call.operatorNumber;
        code = def->run(inner);
        answer = inner.AnswerData();
    }
    return Reply(call, command, code, answer, input, hex);
}

const TEmuMethodDef kMethods[] = {
    {Method::ExchangeBytes, 0, TEmuAccess::None, ExchangeBytes},
};

} // namespace

std::span<const TEmuMethodDef> EmuExchangeMethods() { return kMethods; }
