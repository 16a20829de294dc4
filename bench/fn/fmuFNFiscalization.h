#pragma once
// "Фискализация ФН": registration and re-registration reports of the cash
// register, the registration totals and the registration document.

#include "fmuReasonCodes.h"
#include "untMemoLines.h"
#include "untPages.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Keeps a form's control values in TravonTst's settings key.
class TRegistryFormStore : public IFormSettingsStore {
public:
    void Load(const QString &prefix, QWidget *form) override;
    void Save(const QString &prefix, QWidget *form) override;
};

class TfmFNFiscalization : public TPage {
    Q_OBJECT
public:
    explicit TfmFNFiscalization(QWidget *parent = nullptr);
    ~TfmFNFiscalization() override;

    void Initialize() override;
    void UpdatePage() override;

    // The texts of the time zones and their descriptions (translated).
    static QString TimeZoneName(int index);
    static QString TimeZoneHint(int index);   // -1: no zone selected

    QLineEdit *edtINN;
    QComboBox *cbINNType;
    QLineEdit *edtKKTRegistrationNumber;
    QLineEdit *edtTaxType;
    QList<QCheckBox *> chbTax;          // bits 0, 1, 2, 4, 5
    QLineEdit *edtWorkMode;
    QList<QCheckBox *> chbWorkMode;     // bits 0 to 7
    QLineEdit *edtWorkModeEx;
    QList<QCheckBox *> chkWorkModeEx;   // bits 0 to 7
    QLabel *lblInfosupport;
    QLineEdit *edtAutomatNumber;
    QComboBox *cbReportTypeInt;
    QComboBox *cbReasonCode;
    QLineEdit *edtReasonCodeEx;
    QPushButton *btnReasonCodes;
    QComboBox *cbTimeZone;
    QLineEdit *edtRegistrationNumber;
    QLineEdit *edtTagNumber;
    QPlainTextEdit *Memo;
    TfmReasonCodes *ReasonCodesDialog() const { return FReasonCodes; }

private:
    void UpdateForm();
    void UpdateTaxType();
    void UpdateWorkModes();
    void cbTimeZoneChange(int index);

    // Asks about the options that need OSU support; false when cancelled.
    bool CheckAndQueryforOSU();
    void CheckINNLength();
    void BuildReport(bool reregistration);
    void ShowTotals(bool byNumber);
    void SetTaxBoxes(int value);
    void SetWorkModeBoxes(int value);
    void SetWorkModeExBoxes(int value);

    void btnBeginRegistrationReportClick();
    void btnBuildRegistrationReportClick();
    void btnBuildReregistrationReportClick();
    void btnGetFiscalizationResultClick();
    void btnGetFiscalizationResultByNumberClick();
    void btnGetRegistrationDocumentClick();
    void btnGetRegistrationTLVClick();
    void btnReasonCodesClick();

    TMemoLines FLines;
    TfmReasonCodes *FReasonCodes;
    bool FUpdating = false;
};
