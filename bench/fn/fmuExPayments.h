#pragma once
// "Доп. типы оплаты": the payment sums 3 to 13 of the extended closing. One
// dialog for the program: it loads its values when created, keeps the amounts
// last accepted with "OK" and saves its values when destroyed.

#include <QDialog>
#include "ValueTypes.h"

#include <QList>

class QLineEdit;

class TfmExPayments : public QDialog {
    Q_OBJECT
public:
    explicit TfmExPayments(QWidget *parent = nullptr);
    ~TfmExPayments() override;

    // The program's dialog, created on first use when the program has not
    // created it at start.
    static TfmExPayments &Instance();

    // The payment sums 3 to 13 as last parsed.
    const QList<Currency> &Summs() const { return FSumms; }
    // Shows the dialog modally; true when closed with "OK".
    bool Execute() { return exec() == QDialog::Accepted; }

    QList<QLineEdit *> edtSumm;      // edtSumm3 to edtSumm13

private:
    // Parses every edit; a value that does not parse raises the parser's error.
    void ParseSumms();
    void btnOKClick();

    QList<Currency> FSumms;
};
