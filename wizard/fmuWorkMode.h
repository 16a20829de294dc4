#pragma once
// The wizard page "Тип налогообложения и режим работы ККТ": tax systems, work
// modes, extended work modes and agent kinds as bit sets, the automatic
// device's number, the re-registration reasons and the time zone.

#include "untDataPage.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TfmReasonCodes;

// The description of time zone 1 to 11: its heading and its regions.
QString TimeZoneHint(int zone);

class TfmWorkMode : public TDataPage {
public:
    explicit TfmWorkMode(QWidget *parent = nullptr);

    void PageShown() override;
    void Next() override;

    TfmReasonCodes *ReasonCodesDialog() const { return FReasonCodes; }

private:
    void UpdateAutomat();
    void ShowBoxes();
    void btnReasonCodesClick();
    void cbTimeZoneChange();

    QList<QCheckBox *> chkTax;        // bit i, null where no box
    QList<QCheckBox *> chkWorkMode;
    QList<QCheckBox *> chkWorkModeEx;
    QList<QCheckBox *> chkAgent;
    QLabel *lblAgent = nullptr;
    QLineEdit *edtAutomatNumber = nullptr;
    QComboBox *cbReasonCode = nullptr;
    QLineEdit *edtReasonCodes = nullptr;
    QPushButton *btnReasonCodes = nullptr;
    QComboBox *cbTimeZone = nullptr;
    // Created once with the page; keeps no values of its own here.
    TfmReasonCodes *FReasonCodes = nullptr;
};
