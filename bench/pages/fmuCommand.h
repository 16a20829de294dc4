#pragma once
// "Команда": any command frame sent to the device as hexadecimal text, the
// scan of one-byte command codes for those the device does not support, and
// a ping of a network address by the device.

#include "untPages.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfmCommand : public TPage {
    Q_OBJECT
public:
    explicit TfmCommand(QWidget *parent = nullptr);

    QLineEdit *edtTxData;
    QLineEdit *edtRxData;
    QPlainTextEdit *memOut;
    QLineEdit *edtURL;
    QLineEdit *edtPingResult;
    QLineEdit *edtPingTime;
    QPushButton *btnSend;
    QPushButton *btnUnsupportedCommands;
    QPushButton *btnPing;

private:
    void btnSendClick();
    void btnUnsupportedCommandsClick();
    void btnPingClick();
};
