#pragma once
// The emulated control instance: its own property values, calls dispatched
// to the device at the configured endpoint.

#include "EmuDispatch.h"
#include "EmuWorld.h"

class TEmuBackend : public IZentorBackend {
public:
    explicit TEmuBackend(std::shared_ptr<TEmuWorld> world);
    ~TEmuBackend() override;

    QVariant Get(Prop id) override;
    void Set(Prop id, const QVariant &value) override;
    int Call(Method id) override;

private:
    std::shared_ptr<TEmuDevice> Resolve() const;
    int Finish(int code, const QString &input, const QString &output);

    std::shared_ptr<TEmuWorld> FWorld;
    TEmuProps FProps;
};

namespace emu {
// The frames of a command as ECRInput and ECROutput show them: the command
// code, the password masked as "**", the data; the answer carries the code,
// the result byte and, on success, the data.
QByteArray CommandBytes(int command);
QString RequestFrame(int command, bool withPassword, const QByteArray &data);
QString AnswerFrame(int command, int result, const QByteArray &data);
} // namespace emu
