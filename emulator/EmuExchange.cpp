// Raw exchange: a command given as bytes goes to the device as it is and the
// device's answer comes back in TransferBytes. The device answers the
// commands of its methods that carry no data beyond the password.

#include "EmuBackend.h"
#include "EmuBytes.h"
#include "EmuDispatch.h"
#include "EmuResultCodes.h"

namespace {

constexpr int kPasswordSize = 4;
constexpr quint8 kTwoByteCommand = 0xFE;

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
    if (command == kTwoByteCommand && bytes.size() >= 2) {
        command = (command << 8) | quint8(bytes[1]);
        commandSize = 2;
    }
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
    if (!def || def->request)
        code = emu::ResNotSupported;
    else if (bytes.size() != commandSize + (withPassword ? kPasswordSize : 0))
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
    QByteArray reply = emu::CommandBytes(command);
    reply.append(char(code & 0xFF));
    if (code == emu::ResOk)
        reply.append(answer);
    call.Set(Prop::TransferBytes, hex ? emu::ToHexText(reply) : QString::fromLatin1(reply));
    call.SetFrames(input, emu::ToHexText(reply));
    return code;
}

const TEmuMethodDef kMethods[] = {
    {Method::ExchangeBytes, 0, TEmuAccess::None, ExchangeBytes},
};

} // namespace

std::span<const TEmuMethodDef> EmuExchangeMethods() { return kMethods; }
