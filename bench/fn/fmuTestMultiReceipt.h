#pragma once
// "Тестовые чеки": series of fiscal receipts, day after day with the day's
// report between days when asked, each item's values fixed, random or
// cycled, until the count is reached or the user interrupts.

#include "ValueTypes.h"
#include "untPageWait.h"

#include <QDateTime>
#include <QString>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The counters of a run; they stay on display after it.
struct TReceiptTestState {
    int DayCount = 0;       // days done
    int RecCount = 0;       // receipts done
    QDateTime StartTime;    // driver clock at the start
    qint64 Elapsed = -1;    // milliseconds at the last update; -1 before any run
};

// How a value of each item is chosen: the item index of an apply-type list.
enum TApplyType { kApplyExact = 0, kApplyRandom = 1, kApplyCycle = 2 };

// The parameters of a run, read from the controls once at its start.
struct TTestReceiptParams {
    int ReceiptType = 1;
    int ReceiptTypeApplyType = kApplyExact;
    int Department = 0;
    int DepartmentApplyType = kApplyExact;
    double Quantity = 1;
    bool RandomQuantity = false;
    Currency Price;
    bool RandomPrice = false;
    int OperationCount = 1;
    bool RandomOperationCount = false;
    int ReceiptCount = 1;
    bool RandomReceiptCount = false;
    bool CloseDay = false;
    int DayCount = 1;
    bool UnlimitedDayCount = false;
    int PaymentType = 1;
    int PaymentApplyType = kApplyExact;
    int SNO = 1;             // tax system bit mask
    int SNOIndex = 0;        // the bit of SNO
    int SNOApplyType = kApplyExact;
    QString PositionName;
    bool PositionAddNumber = true;
    int Tax = 1;
    int TaxApplyType = kApplyExact;
    int ItemType = 1;
    int ItemTypeApplyType = kApplyExact;
    int ItemSign = 1;        // code of the chosen item
    int ItemSignIndex = 0;   // its index in the list
    int ItemSignApplyType = kApplyExact;
    bool GetExchangeStatus = false;
};

class TfmTestMultiReceipt : public TLoopPage {
    Q_OBJECT
public:
    explicit TfmTestMultiReceipt(QWidget *parent = nullptr);

    // Shows the counters; inside a run it also lets the window process
    // pending events.
    void UpdatePage() override;

    const TReceiptTestState &State() const { return FState; }
    // Milliseconds as total hours, minutes and seconds ("25:00:00").
    static QString ElapsedText(qint64 milliseconds);

    QComboBox *cbReceiptType;
    QComboBox *cbReceipTypeApplyType;
    QComboBox *cbDepartment;
    QComboBox *cbDepartmentApplyType;
    QLineEdit *edtQuantity;
    QCheckBox *chbRandomQuantity;
    QLineEdit *edtPrice;
    QCheckBox *chbRandomPrice;
    QSpinBox *seOperationCount;
    QCheckBox *chbRandomOperationCount;
    QSpinBox *seReceiptCount;
    QCheckBox *chbRandomReceiptCount;
    QCheckBox *chbCloseDay;
    QSpinBox *seDayCount;
    QCheckBox *chbUnlimitedDayCount;
    QComboBox *cbPaymentType;
    QComboBox *cbPaymentApplyType;
    QComboBox *cbSNO;
    QComboBox *cbSNOApplyType;
    QLineEdit *edtPositionName;
    QCheckBox *chbPositionAddNumber;
    QComboBox *cbTax;
    QComboBox *cbTaxApplyType;
    QComboBox *cbItemType;
    QComboBox *cbItemTypeApplyType;
    QComboBox *cbItemSign;
    QComboBox *cbItemSignApplyType;
    QCheckBox *chkGetExchangeStatus;
    QLineEdit *edtTimeLeft;
    QLineEdit *edtDayCount;
    QLineEdit *edtRecCount;
    QPushButton *btnStart;
    QPushButton *btnStop;

private:
    void btnStartClick();
    void OnUpdatePage();
    TTestReceiptParams ReadParams() const;
    // Locked is set once the port lock is asked for.
    void Run(bool &locked);
    void PrintDay();
    void PrintReceipt(int receipt, int type);
    void PrintReceiptItem(int item, int receipt, int type);
    void SetPaymentType(int receipt, const Currency &total);
    void ShowStatistics();
    bool Stop() const { return Stopped(); }

    TReceiptTestState FState;
    TTestReceiptParams FParams;
    int FCurrentDocumentNumber = 0;
};
