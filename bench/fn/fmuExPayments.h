#pragma once
// "Доп. типы оплаты": the extra payment sums of the closings. Each dialog is
// one for the program: it loads its values when created, keeps the amounts
// last accepted with "OK" and saves its values when destroyed.

#include <QDialog>
#include "ValueTypes.h"

#include <QList>

class QLineEdit;

// A dialog of payment sums First to First + Count - 1, one amount edit each.
class TSummsDialog : public QDialog {
    Q_OBJECT
public:
    // Name is the dialog's object name, the prefix of its stored values;
    // LastEditName, when given, names the edit of the last sum instead of
    // "edtSumm<number>".
    TSummsDialog(QWidget *parent, const QString &name, int first, int count, const QString &lastEditName = {});
    ~TSummsDialog() override;

    // The payment sums as last parsed.
    const QList<Currency> &Summs() const { return FSumms; }
    // Shows the dialog modally; true when closed with "OK".
    bool Execute() { return exec() == QDialog::Accepted; }

    QList<QLineEdit *> edtSumm;

private:
    QString FieldName(int index) const { return QStringLiteral("Summ%1").arg(FFirst + index); }
    // Parses every edit; a value that does not parse raises the parser's error.
    void ParseSumms();
    void btnOKClick();

    int FFirst;
    QList<Currency> FSumms;
};

// The payment sums 3 to 13 of the extended closing of the fiscal storage pages.
class TfmExPayments : public TSummsDialog {
    Q_OBJECT
public:
    explicit TfmExPayments(QWidget *parent = nullptr);
    ~TfmExPayments() override;

    // The program's dialog, created on first use when the program has not
    // created it at start.
    static TfmExPayments &Instance();
    // Destroys the program's dialog, if it was made (its values are saved).
    static void FreeInstance();
};
