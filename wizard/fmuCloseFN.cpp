/*
 * Closes the fiscal storage's archive each time the page is shown and reports the result in a
 * label, red on failure. In X5 mode, after a successful closing, ReadX5Params gathers the closing
 * document and registration fields into FX5Params and the X5 row appears. That row has the
 * factory-code field and the save button. The save button writes FX5Params to a file named from
 * the serial, the typed factory code and the closing date. PageShown must therefore run before
 * btnSaveX5Click, which saves the record as last read.
 */
#include "fmuCloseFN.h"

#include "Prompter.h"
#include "fmuSelectWorkType.h"
#include "untController.h"
#include "untMemoLines.h"
#include "untWizardDriver.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Pelvane;

TfmCloseFN::TfmCloseFN(QWidget *parent) : TParamPage(QStringLiteral("Закрытие архива ФН"), parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    column->addWidget(lblStatus);
    column->addSpacing(16);
    auto *x5 = new QHBoxLayout;
    lblX5FactoryCode = new QLabel(QStringLiteral("Код завода:"), this);
    lblX5FactoryCode->setObjectName(QStringLiteral("lblX5FactoryCode"));
    edtX5FactoryCode = new QLineEdit(this);
    edtX5FactoryCode->setObjectName(QStringLiteral("edtX5FactoryCode"));
    edtX5FactoryCode->setMinimumWidth(160);
    lblX5FactoryCode->setBuddy(edtX5FactoryCode);
    btnSaveX5 = new QPushButton(QStringLiteral("Сохранить в формате X5..."), this);
    btnSaveX5->setObjectName(QStringLiteral("btnSaveX5"));
    x5->addWidget(lblX5FactoryCode);
    x5->addWidget(edtX5FactoryCode);
    x5->addWidget(btnSaveX5);
    x5->addStretch(1);
    column->addLayout(x5);
    column->addStretch(1);
    // The X5 row starts hidden; only a successful closing in X5 mode shows it.
    ShowX5Controls(false);
    // The click runs through Guarded with this page, like the other button handlers of the wizard.
    connect(btnSaveX5, &QPushButton::clicked, this, [this] { Guarded([this] { btnSaveX5Click(); }, this); });
}

void TfmCloseFN::ShowX5Controls(bool visible)
{
    // The casts give the braced list one element type, QWidget *, so a label, an edit and a button
    // can share one loop.
    for (QWidget *control : {static_cast<QWidget *>(lblX5FactoryCode), static_cast<QWidget *>(edtX5FactoryCode),
                             static_cast<QWidget *>(btnSaveX5)})
        control->setVisible(visible);
}

void TfmCloseFN::ReadX5Params()
{
    TZentor &driver = Driver();
    TX5CloseFNRec rec;
    rec.DocNumber = driver.DocumentNumber();
    rec.FiscalSign = driver.FiscalSignAsString();
    // Each registration field is read from table 18, row 1, by its field number and trimmed of
    // surrounding blanks.
    rec.Address = ReadTableStr(18, 1, 9).trimmed();
    rec.PayPlace = ReadTableStr(18, 1, 14).trimmed();
    rec.UserName = ReadTableStr(18, 1, 7).trimmed();
    rec.INN = ReadTableStr(18, 1, 2).trimmed();
    rec.RNM = ReadTableStr(18, 1, 3).trimmed();
    rec.KKTSerial = ReadTableStr(18, 1, 1).trimmed();
    rec.FFD = ReadFFDSetting();
    rec.Cashier = ReadTableStr(18, 1, 8).trimmed();
    rec.FNSerial = ReadTableStr(18, 1, 4).trimmed();
    DriverCheck(driver.FNGetStatus());
    DriverCheck(driver.FNFindDocument());
    // Date and time come back as day counts and their sum is one TDateTime: a date of 45000 days
    // plus a time of 0.5 days is noon of that day.
    rec.DateTime = TDateTime{driver.Date().days + driver.Time().days};
    DriverCheck(driver.FNGetCurrentSessionParams());
    rec.SessionNumber = driver.SessionNumber();
    // rec is filled locally and copied into FX5Params in one step at the end.
    FX5Params = rec;
}

void TfmCloseFN::PageShown()
{
    // Hidden again on every showing, so a failed closing after an earlier success shows no stale
    // save row.
    ShowX5Controls(false);
    // A failed closing is no error of the wizard: the page tells it.
    RunAndDisconnect([this] {
        TZentor &driver = Driver();
        // The result code is tested directly, not through DriverCheck, so a refusal becomes the
        // red status text rather than an exception.
        const int code = driver.FNCloseFiscalMode();
        if (code != 0) {
            lblStatus->setText(QStringLiteral("Ошибка при закрытии архива ФН: %1, %2").arg(driver.ResultCode()).arg(driver.ResultCodeDescription()));
            lblStatus->setStyleSheet(QStringLiteral("color: #d00000"));
            return;
        }
        lblStatus->setText(QStringLiteral("Архив ФН успешно закрыт "));
        lblStatus->setStyleSheet(QStringLiteral("color: black"));
        // The X5 data is read inside the same RunAndDisconnect call, right after the closing
        // succeeded.
        if (Controller().X5Mode) {
            ReadX5Params();
            ShowX5Controls(true);
        }
    });
}

void TfmCloseFN::btnSaveX5Click()
{
    // The suggested name uses the serial read at closing, the factory code as typed now and the
    // closing date. A cancelled dialog gives an empty name and nothing is saved.
    const QString name = AskTextSaveName(
        this, X5FileName(X5DocCloseArchive, FX5Params.KKTSerial, edtX5FactoryCode->text(),
                         FromTDateTime(FX5Params.DateTime).date()));
    if (!name.isEmpty())
        SaveX5CloseReport(name, FX5Params);
}

void TfmCloseFN::Next()
{
    // The wizard goes back to the work-type choice whether or not the closing succeeded.
    Controller().NextPageClass = PageClass<TfmSelectWorkType>();
}
