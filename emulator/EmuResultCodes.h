#pragma once
// Result codes of the emulated control: negative codes are the driver's own,
// 0..255 the device's. One table holds every text.

#include <QString>

namespace emu {

enum Result : int {
    ResOk = 0,
    ResNoLink = -1,            // the device does not answer at the endpoint
    ResBadProperty = -2,       // a property value the driver cannot send
    ResFileError = -3,         // a file the driver reads or writes is not accessible
    ResPortBusy = -4,          // the port is locked by another control instance (LockPort)
    ResBadFrame = 1,           // a command of wrong length or format
    ResBadParameter = 51,      // a parameter out of range or unknown
    ResNotSupported = 55,      // the command is not supported
    ResPrintBufferFull = 75,
    ResWrongPassword = 79,
    ResPrinting = 80,          // the previous command is still printing
    ResNoSuchTable = 93,       // table, row or field does not exist
    ResWaitContinue = 88,      // the printer waits for ContinuePrint
    ResNoPaper = 107,
    ResWrongMode = 115,        // the command is not allowed in this mode
    ResPaymentsShort = 69,     // the payments do not cover the receipt total
    ResNoCash = 70,            // not enough cash in the drawer
    // Driver codes of the link: device search, waits, logical devices.
    ResDeviceNotFound = -5,    // FindDevice: no device answers on any port and rate
    ResWaitTimeout = -6,       // a wait of the driver ran out of time
    ResNoSuchLD = -7,          // no logical device with that number or index
    ResNoSdCard = 0xC8,        // no SD card inserted
    ResNetworkDown = 234,      // the device's network link does not work
    ResWareNotFound = 0xA5,    // no entry of the goods base under that code
    ResDbNotFound = -41,       // receipt database: no such document, or the walk's end
    // The payment service: its server does not answer; no such payment.
    ResPayServerDown = -30,
    ResPaymentNotFound = -31,
};

// The text of a result code; codes without a text of their own give a
// generic text with the code.
QString ResultText(int code);
// Whether the device has a text of its own for the code.
bool HasResultText(int code);

} // namespace emu
