/*
 * Shows the menu of work on the connected device, headed by its name and serial number. There are
 * five fixed choices, plus a sixth for the operator link set-up when the model has the operator
 * settings table. Each showing clears the registration parameters. Next sets the first-time and
 * storage-replacement flags for the registration choices and picks the next page by the chosen
 * index.
 */
#include "fmuSelectWorkType.h"

#include "fmuCalculationStateReport.h"
#include "fmuCheckStatusBeforeCloseFN.h"
#include "fmuCheckStatusBeforeReRegistration.h"
#include "fmuCheckStatusBeforeRegistration.h"
#include "fmuConnectDevice.h"
#include "fmuKKTParamsX5.h"
#include "fmuOFDParams.h"
#include "untController.h"
#include "untWizardDriver.h"

#include <QLabel>
#include <QListWidget>

using namespace Pelvane;

namespace {
// The model parameter that names the table of operator settings (0: none).
constexpr int ModelParamOFDTable = 73;
} // namespace

TfmSelectWorkType::TfmSelectWorkType(QWidget *parent)
    : TChoicePage(QStringLiteral("Выберите тип работы"), parent)
{
    lblDevice = new QLabel(this);
    lblDevice->setObjectName(QStringLiteral("lblDevice"));
}

// Places the device label above the list with the list's width and a 12-pixel gap.
void TfmSelectWorkType::ListPlaced()
{
    lblDevice->setFixedWidth(listBox->width());
    lblDevice->move(listBox->x(), listBox->y() - lblDevice->sizeHint().height() - 12);
}

void TfmSelectWorkType::PageShown()
{
    TController &controller = Controller();
    // PageShown runs after btnNextClick has set PrevPage, so this assignment wins: "Назад" always
    // returns to the connection page, whichever page led here.
    PrevPage = controller.FindPage<TfmConnectDevice>();
    // Every return to this menu starts the registration parameters afresh.
    controller.ClearRegParams();
    SetChoices({QStringLiteral("Регистрация новой ККТ"), QStringLiteral("Перерегистрация ККТ без замены ФН"),
                QStringLiteral("Перерегистрация ККТ с заменой ФН"),
                QStringLiteral("Отчет о текущем состоянии расчетов"), QStringLiteral("Закрытие архива ФН")});
    lblDevice->setText(controller.KKTName + QStringLiteral(", зав. номер ") + controller.KKTSN);
    // Without the table of operator settings the device is not offered a link set-up.
    controller.RegParams.OFDEnabled = false;
    RunAndDisconnect([this, &controller] {
        TZentor &driver = Driver();
        driver.setModelParamNumber(ModelParamOFDTable);
        DriverCheck(driver.ReadModelParamValue());
        // A positive value means the model has the table; when it is 0 the sixth choice is not
        // added and OFDEnabled stays false.
        if (driver.ModelParamValue().toInt() > 0) {
            AddChoice(QStringLiteral("Настройка связи с ОФД"));
            controller.RegParams.OFDEnabled = true;
        }
        // Selecting inside the call, after the optional choice is added, leaves the first item
        // selected either way.
        SelectFirstChoice();
    });
}

void TfmSelectWorkType::Next()
{
    TController &controller = Controller();
    TRegParams &params = controller.RegParams;
    controller.IsOFDSettingMode = false;
    // Index 5 exists only when PageShown added the link set-up choice. IsOFDSettingMode is cleared
    // first, so only that choice leaves it set.
    switch (ChoiceIndex()) {
    case 0:
        params.FirstTime = true;
        params.NewFN = false;  // a registration never carries a storage replacement over
        controller.NextPageClass = PageClass<TFmCheckStatusBeforeRegistration>();
        break;
    case 1:
    case 2:
        params.FirstTime = false;
        // Index 1 keeps the fiscal storage and index 2 replaces it.
        params.NewFN = ChoiceIndex() == 2;
        // X5Mode is fixed once, when the main window is built, by whether X5.ini is present.
        controller.NextPageClass = controller.X5Mode ? PageClass<TfmKKTParamsX5>()
                                                     : PageClass<TFmCheckStatusBeforeReRegistration>();
        break;
    case 3:
        controller.NextPageClass = PageClass<TfmCalculationStateReport>();
        break;
    case 4:
        controller.NextPageClass = PageClass<TFmCheckStatusBeforeCloseFN>();
        break;
    case 5:
        controller.IsOFDSettingMode = true;
        controller.NextPageClass = PageClass<TfmOFDParams>();
        break;
    default:
        controller.NextPageClass = PageClass<TfmSelectWorkType>();  // nothing chosen: stay
        break;
    }
}
