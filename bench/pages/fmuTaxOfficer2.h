/*
 * Declares the "НИ 2" page: the edits edtSumm1..edtSumm4, the session number, the device date and
 * the EKLZ number, three buttons for the short reports and the activation read, a public
 * ClearPage, and a ShortReport that reports by date or session range.
 */
#pragma once
// "НИ 2": the electronic control tape's short reports and activation.

#include "untTaxOfficerPage.h"

class QLineEdit;

class TfmTaxOfficer2 : public TTaxOfficerPage {
    Q_OBJECT
public:
    explicit TfmTaxOfficer2(QWidget *parent = nullptr);

    QLineEdit *edtSumm1;
    QLineEdit *edtSumm2;
    QLineEdit *edtSumm3;
    QLineEdit *edtSumm4;
    QLineEdit *edtSessionNumber;
    QLineEdit *edtECRDate;
    QLineEdit *edtEKLZNumber;
    QPushButton *btnGetShortReportInDatesRange;
    QPushButton *btnGetShortReportInSessionRange;
    QPushButton *btnReadEKLZActivizationParams;

    void ClearPage();

private:
    void ShortReport(bool byDates);
    void btnReadEKLZActivizationParamsClick();
};
