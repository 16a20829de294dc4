/*
 * In X5 mode, takes the factory code, automat number and FN model from the user and the serials
 * and model from the device, and saves them as an X5 parameters file. Next asks for the file name;
 * a cancelled dialog keeps the wizard on this page. Otherwise the file is written and the wizard
 * goes to the page that opens the registration parameters.
 */
#include "fmuKKTParamsX5.h"

#include "DriverClock.h"
#include "Errors.h"
#include "fmuOpenRegParamsX5.h"
#include "untController.h"
#include "untWizardDriver.h"
#include "untX5Files.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Pelvane;

TfmKKTParamsX5::TfmKKTParamsX5(QWidget *parent)
    : TDataPage(QStringLiteral("Сохранить параметры ФР (X5)"),
                QStringLiteral("Нажмите \"Далее\", чтобы сохранить параметры ФР"), parent)
{
    QFormLayout *form = AddForm();
    edtFactoryCode = AddEdit(form, QStringLiteral("edtFactoryCode"), QStringLiteral("Код завода:"));
    // The automat number is limited to 20 characters; the factory code takes AddEdit's default.
    edtAutomatNumber = AddEdit(form, QStringLiteral("edtAutomatNumber"), QStringLiteral("Номер автомата:"), 20);
    cbbModelFN = new QComboBox(this);
    cbbModelFN->setObjectName(QStringLiteral("cbbModelFN"));
    cbbModelFN->setMinimumWidth(220);
    cbbModelFN->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    cbbModelFN->addItems({QStringLiteral("1.0"), QStringLiteral("1.05"), QStringLiteral("1.1")});
    cbbModelFN->setCurrentIndex(0);
    form->addRow(QStringLiteral("Модель ФН:"), cbbModelFN);
    Body()->addStretch(1);
}

void TfmKKTParamsX5::Next()
{
    TRegParams &params = Controller().RegParams;
    TX5KKTParamsRec rec;
    rec.FactoryCode = edtFactoryCode->text();
    rec.AutomatNumber = edtAutomatNumber->text();
    // The automat number goes into the registration parameters before the device is read.
    params.AutomatNumber = rec.AutomatNumber;
    RunAndDisconnect([&rec] {
        TZentor &driver = Driver();
        DriverCheck(driver.ReadSerialNumber());
        // The device serial and the storage serial both come through SerialNumber, each right
        // after its own request.
        rec.KKTSerial = driver.SerialNumber();
        DriverCheck(driver.GetDeviceMetrics());
        rec.KKTModel = driver.UDescription();
        rec.KKTModelNumber = QString::number(driver.UModel());
        DriverCheck(driver.FNGetSerial());
        rec.FNSerial = driver.SerialNumber();
    });
    // The factory code is kept for the name of the X5 registration report saved later on the
    // result page.
    params.X5FactoryCode = rec.FactoryCode;
    // The list index 0, 1 or 2 is turned into the model text by FNModelText.
    rec.FNModel = FNModelText(cbbModelFN->currentIndex());

    // The file name is dated with DriverNow.
    const QString fileName =
        AskTextSaveName(this, X5FileName(X5DocKKTParams, rec.KKTSerial, rec.FactoryCode, DriverNow().date()));
    if (fileName.isEmpty())
        throw EAbort();  // the page stays
    SaveX5KKTParams(fileName, rec);
    Controller().NextPageClass = PageClass<TfmOpenRegParamsX5>();
}
