#pragma once
// "Принтер IBM": the status of a device working in IBM printer mode,
// decoded bit by bit.

#include "untPages.h"

#include <QStringList>

class QPlainTextEdit;
class QPushButton;

// The lines of the status reports (exposed for the tests).
namespace ibm {
// "%s %d: %d = 0x%xh" of "Байт состояния", the byte's number and value.
QString StatusByteText(int number, int value);
// A separator, the eight status byte lines, a separator.
QStringList StatusBytes(const int (&bytes)[8]);
// Each byte's line followed by its bit lines, framed by separators.
QStringList StatusBits(const int (&bytes)[8]);
} // namespace ibm

class TfmIBMPrinter : public TPage {
    Q_OBJECT
public:
    explicit TfmIBMPrinter(QWidget *parent = nullptr);

    QPlainTextEdit *Memo;
    QPushButton *btnGetShortIBMStatus;
    QPushButton *btnGetIBMStatus;
    QPushButton *btnClear;

private:
    void btnGetShortIBMStatusClick();
    void btnGetIBMStatusClick();
    // Fills the memo with the lines, its updates suspended meanwhile.
    void ShowLines(const QStringList &lines);
};
