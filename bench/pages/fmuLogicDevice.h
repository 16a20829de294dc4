/*
 * Declares the logical-device page: its form widgets and buttons are public members, while the
 * click handlers and the two copy steps between form and driver stay private. Initialize fills the
 * port and baud lists after construction.
 */
#pragma once
// "ЛУ": the driver's logical devices, each a named set of connection
// parameters kept under a number.

#include "untPages.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TfmLogicDevice : public TPage {
    Q_OBJECT
public:
    explicit TfmLogicDevice(QWidget *parent = nullptr);

    void Initialize() override;

    QLineEdit *edtLDName;
    QSpinBox *seLDNumber;
    QSpinBox *seLDIndex;
    QLineEdit *edtLDCount;
    QComboBox *cbComNumber;
    QComboBox *cbBaudRate;
    QSpinBox *seTimeout;
    QLineEdit *edtComputerName;
    QPushButton *btnComputerName;
    QPushButton *btnAddLD;
    QPushButton *btnDeleteLD;
    QPushButton *btnSetParamLD;
    QPushButton *btnGetParamLD;
    QPushButton *btnSetActiveLD;
    QPushButton *btnGetActiveLD;
    QPushButton *btnGetCountLD;
    QPushButton *btnEnumLD;

private:
    void btnAddLDClick();
    void btnDeleteLDClick();
    void btnSetParamLDClick();
    void btnGetParamLDClick();
    void btnSetActiveLDClick();
    void btnGetActiveLDClick();
    void btnGetCountLDClick();
    void btnEnumLDClick();
    void btnComputerNameClick();

    // SetLDParams copies form to driver and GetLDParams copies driver to form; handlers call them
    // around each driver call.
    void SetLDParams();
    void GetLDParams();
};
