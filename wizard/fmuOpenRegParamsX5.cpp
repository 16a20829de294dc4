/*
 * Runs when "Далее" is pressed on this page: it asks for a registration parameters file, loads it
 * into the controller's shared RegParams and then fills the fiscal storage and device serial
 * numbers from the connected device. Next then points the wizard at the X5 registration parameters
 * page; any exception thrown before that keeps the wizard on this page.
 */
#include "fmuOpenRegParamsX5.h"

#include "Errors.h"
#include "fmuRegParamsX5.h"
#include "untController.h"
#include "untWizardDriver.h"
#include "untX5Files.h"

#include <QVBoxLayout>

using namespace Pelvane;

TfmOpenRegParamsX5::TfmOpenRegParamsX5(QWidget *parent)
    : TDataPage(QStringLiteral("Открыть файл с парметрами (X5)"),
                QStringLiteral("Нажмите \"Далее\", чтобы выбрать файл с параметрами регистрации"), parent)
{
    Body()->addStretch(1);
}

void TfmOpenRegParamsX5::Next()
{
    const QString fileName = AskX5OpenName(this);
    // An empty name throws before anything is loaded, so RegParams keeps what it had and
    // btnNextClick never reaches the page switch.
    if (fileName.isEmpty())
        throw EAbort();  // the page stays
    TRegParams &params = Controller().RegParams;
    LoadX5RegParams(fileName, params);
    // The serials are assigned after LoadX5RegParams, so the device's values replace any FNSerial
    // or KKTSerial that the file set.
    RunAndDisconnect([&params] {
        TZentor &driver = Driver();
        DriverCheck(driver.FNGetSerial());
        params.FNSerial = driver.SerialNumber();
        DriverCheck(driver.ReadSerialNumber());
        params.KKTSerial = driver.SerialNumber();
    });
    Controller().NextPageClass = PageClass<TfmRegParamsX5>();
}
