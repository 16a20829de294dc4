#pragma once
// "ОФД": the state of the data exchange with the fiscal data operator and
// with the marking server, the operator's ticket for a document, and an
// extended report with the device's exchange log and network settings.

#include "untMemoLines.h"
#include "untPages.h"

#include <QString>
#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The text of the operator's answer in the exchange log: "0, Нет ошибок"
// without the flag, else the code and its text.
QString OFDErrorToStr(int flag, int code);

// Whether a service of the machine is installed and runs.
struct TServiceState {
    bool installed = false;
    bool running = false;
};
using TServiceStateQuery = std::function<TServiceState(const QString &name)>;
// Tests replace the service query; an empty one restores the system's.
// Returns the previous.
TServiceStateQuery SetServiceStateQuery(TServiceStateQuery query);

class TfmFNOFD : public TPage {
    Q_OBJECT
public:
    explicit TfmFNOFD(QWidget *parent = nullptr);

    QLineEdit *edtDocumentNumber;
    QPlainTextEdit *Memo;

private:
    QPushButton *AddButton(const char *name, const char *caption, const QString &hint, void (TfmFNOFD::*handler)());

    void btnGetInfoExchangeStatusClick();
    void btnGetUnconfirmedDocCountClick();
    void btnGetOFDTicketByDocNumberClick();
    void btnPrintOperatorConfirmClick();
    void btnGetKMServerExchangeStatusClick();
    void btnGetInfoExchangeStatusExClick();
    void btnPrintClick();
    void btnSaveClick();

    void AddInfoExchangeStatus();
    void AddExtendedReport();

    TMemoLines FLines;
};
