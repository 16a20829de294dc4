#pragma once
// "Отчеты": the day reports and day operations of the cash register.

#include "untMemoLines.h"
#include "untPages.h"

class QPlainTextEdit;
class QPushButton;

class TfmReports : public TPage {
    Q_OBJECT
public:
    explicit TfmReports(QWidget *parent = nullptr);

    QPlainTextEdit *memResult;
    QPushButton *btnOpenSession;
    QPushButton *btnPrintReportWithCleaning;
    QPushButton *btnPrintReportWithoutCleaning;
    QPushButton *btnPrintZReportInBuffer;
    QPushButton *btnPrintZReportFromBuffer;
    QPushButton *btnPrintDepartmentReport;
    QPushButton *btnPrintTaxReport;
    QPushButton *btnPrintCashierReport;
    QPushButton *btnPrintHourlyReport;
    QPushButton *btnPrintWareReport;
    QPushButton *btnPrintOperationReg;
    QPushButton *btnBuildCalculationStateReport;

private:
    void btnOpenSessionClick();
    void btnBuildCalculationStateReportClick();

    TMemoLines FLines;
};

// The key update text after a shift opened on model 254.
QString GetUpdateKeysResult(int resultCode, int status);
