#pragma once
// The device's attachments and special modes: the receipt presenter with its
// shutter, and the IBM printer mode (EmuPeripherals.cpp).

#include <QJsonObject>
#include <QString>

struct TEmuPeripheralState {
    // Hardware settings (the settings dialog): a presenter is fitted; the
    // device works in IBM printer mode.
    bool presenter = false;
    bool ibmMode = false;
    // The presenter: a cut receipt waits at its entry; a receipt handed out
    // waits at its exit until taken; a held receipt stays where it is until
    // the next output command; the shutter over the exit.
    bool receiptAtEntry = false;
    bool receiptAtExit = false;
    bool receiptHeld = false;
    bool screenOpen = true;
    // Transient: the device refused the last command it took (IBM status
    // byte 1, bit 7).
    bool lastRejected = false;
    friend bool operator==(const TEmuPeripheralState &, const TEmuPeripheralState &) = default;
};

namespace emu {
// Saved under "peripherals" (absent: none fitted, IBM mode off).
QJsonObject PeripheralsToJson(const TEmuPeripheralState &p);
TEmuPeripheralState PeripheralsFromJson(const QJsonObject &o);
} // namespace emu
