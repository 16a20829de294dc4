#pragma once
// The emulated control instance: its own property values, calls dispatched
// to the device at the configured endpoint.

#include "EmuDispatch.h"
#include "EmuLink.h"
#include "EmuWorld.h"
#include "ZentorExchange.h"

#include <optional>

class TEmuBackend : public IZentorBackend, public IZentorExchange {
public:
    explicit TEmuBackend(std::shared_ptr<TEmuWorld> world);
    ~TEmuBackend() override;

    QVariant Get(Prop id) override;
    void Set(Prop id, const QVariant &value) override;
    int Call(Method id) override;
    bool LastExchange(QString &input, QString &output) const override;

private:
    // The device of the call: at the endpoint of the settings for Connect
    // (and for any call while not connected), else at the endpoint reached.
    std::shared_ptr<TEmuDevice> Resolve(bool fromSettings);
    int CallDriver(Method id, const TEmuMethodDef &def);
    int Finish(int code, const QString &input, const QString &output);

    std::shared_ptr<TEmuWorld> FWorld;
    TEmuProps FProps;
    // The endpoint this instance is connected to: its calls go there until
    // Disconnect, a failed call or a change of the settings by the driver
    // itself (the settings dialog, the active logical device), even when
    // the connection properties change meanwhile.
    std::optional<emu::TEmuEndpoint> FReached;
    // The frames of the last call; empty when it made no exchange.
    QString FExchangeInput;
    QString FExchangeOutput;
};

namespace emu {
// The frames of a command as ECRInput and ECROutput show them: the command
// code, the password masked as "**", the data; the answer carries the code,
// the result byte and, on success, the data.
QByteArray CommandBytes(int command);
QString RequestFrame(int command, bool withPassword, const QByteArray &data);
QString AnswerFrame(int command, int result, const QByteArray &data);
} // namespace emu
