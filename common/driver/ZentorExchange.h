#pragma once
// What a control instance may tell beside the contract: the frames its last
// call exchanged with the device (the emulator builds them; a wrapper passes
// the question on to the instance it wraps).

#include <QString>

class IZentorExchange {
public:
    virtual ~IZentorExchange() = default;
    // The frames of the last call, both empty when it made no exchange;
    // false when the instance cannot tell (ECRInput and ECROutput are then
    // all there is).
    virtual bool LastExchange(QString &input, QString &output) const = 0;
};
