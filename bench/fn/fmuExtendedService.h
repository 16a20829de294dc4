#pragma once
// "Расширенное": one-click device settings written to the service table with
// the service password, raw service commands, the modernisation board's
// firmware version and the storage's support of the autonomous mode.

#include "untPages.h"

#include <QByteArray>

class QComboBox;
class QLineEdit;
class QPushButton;

// The service password TravonTst writes the service table with unless the
// secret store holds another one (key "ServicePassword").
inline constexpr int kDefaultServicePassword = 73519;

// The text of an FNOSUSupportStatus value.
QString OsuSupportValueToString(int value);

class TfmExtendedService : public TPage {
    Q_OBJECT
public:
    explicit TfmExtendedService(QWidget *parent = nullptr);

    QComboBox *cbLogSettings;
    QLineEdit *edtFwVersion;
    QLineEdit *edtOSUSupport;

    // Writes a value to row 1 of a table: remembers Password, asks the
    // field's structure, writes with the service password and gives the
    // remembered password back in every case.
    void SetServiceTableValue(int table, int field, int value);
    // The same write without touching Password.
    static void SetTableValue(int table, int field, int value);

private:
    void SendServiceCommand(const QByteArray &bytes);
    void btnFwVersionClick();
    void btnOSUSupportClick();
    void SetPrintForm(bool compact);

    int FServicePassword = kDefaultServicePassword;
};
