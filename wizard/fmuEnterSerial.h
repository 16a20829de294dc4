#pragma once
// The wizard page "Введите заводской номер": the factory serial number of a
// new device, typed or scanned, written once.

#include "untParamPage.h"

class QLabel;
class QLineEdit;

// A scanned label "a;b;c;..." carries the serial number as its third part;
// any other text is the number itself.
QString ScannerField(const QString &text);
// True for a text of "0" characters only, also for an empty one.
bool AllZeros(const QString &text);

class TfmEnterSerial : public TParamPage {
public:
    explicit TfmEnterSerial(QWidget *parent = nullptr);

    void PageShown() override;
    void Next() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether the device has a serial number; serial receives it.
    static bool SerialIsSet(QString &serial);
    void WriteSerial();

    QLineEdit *edtSerial = nullptr;
    QLabel *lblSerialEntered = nullptr;
};
