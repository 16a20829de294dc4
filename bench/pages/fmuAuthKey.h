#pragma once
// "Авторизация": the device's 16-byte authorisation key.

#include "untPages.h"

class QLineEdit;
class TDriver;
class QPushButton;

class TfmAuthKey : public TPage {
    Q_OBJECT
public:
    explicit TfmAuthKey(QWidget *parent = nullptr);

    QLineEdit *edtAuthKey;
    QPushButton *btnWriteAuthKey;
    QPushButton *btnRewriteAuthKey;
    QPushButton *btnResetAuthKey;

private:
    // AuthKey := the field as typed; the method; the field cleared on success.
    void WriteKey(int (TDriver::*method)());
};
