/*
 * Declares the tax inspector page with the result fields and buttons it adds to TTaxOfficerPage.
 * The date range, session range and registration number controls that the page lays out come from
 * that base class.
 */
#pragma once
// "НИ": the tax inspector's functions of a device with a fiscal memory.

#include "untTaxOfficerPage.h"

class QComboBox;
class QLineEdit;

class TfmTaxOfficer : public TTaxOfficerPage {
    Q_OBJECT
public:
    explicit TfmTaxOfficer(QWidget *parent = nullptr);

    // The .cpp creates this as a TMaskedEdit and keeps it through its QLineEdit base.
    QLineEdit *edtNewPasswordTI;
    QLineEdit *edtRNM;
    QLineEdit *edtINN;
    QLineEdit *edtFreeRegistration;
    QLineEdit *edtSessionNumber;
    QLineEdit *edtDate;
    QComboBox *cbReportType;
    QPushButton *btnFiscalization;
    QPushButton *btnGetFiscalizationParameters;
    QPushButton *btnGetRangeDatesAndSessions;
    QPushButton *btnFiscalReportforDatesRange;
    QPushButton *btnFiscalReportforSessionRange;
    QPushButton *btnInterruptFullReport;
    QPushButton *btnOperationalTaxReport;

private:
    void btnFiscalizationClick();
    void Fiscalize();
    void btnGetFiscalizationParametersClick();
    void FiscalReport(bool byDates);
};
