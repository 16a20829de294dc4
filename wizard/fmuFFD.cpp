/*
 * Lets the user choose FFD 1.05 or 1.2, preselected from the device's current setting. On Next the
 * firmware version is checked, except on model ModelAnyFFD or when ReadModelFlag28 is true.
 * Choosing 1.2 on firmware that may refuse it asks for confirmation. The chosen code then goes
 * into the registration parameters and the wizard moves to the OFD settings page.
 */
#include "fmuFFD.h"

#include "fmuOFDParams.h"
#include "untController.h"
#include "untWizardDriver.h"

#include <QComboBox>
#include <QFormLayout>

using namespace Pelvane;

namespace {
// A model whose firmware takes every FFD version.
constexpr int ModelAnyFFD = 152;

// Firmware that may not take FFD 1.2.
bool MayRefuseFFD12(const QString &version)
{
    // E.g. "D.1" and "C.4" count as taking 1.2, while "C.5" or "E.1" may refuse it; the list is
    // matched against the whole version string.
    return !version.startsWith(QLatin1Char('D'))
           && !QStringList{QStringLiteral("C.4"), QStringLiteral("C.3"), QStringLiteral("E.3")}.contains(version);
}
} // namespace

TfmFFD::TfmFFD(QWidget *parent)
    : TDataPage(QStringLiteral("Версия ФФД"), QStringLiteral("Укажите нужные параметры и нажмите \"Далее\""), parent)
{
    QFormLayout *form = AddForm();
    cbbFFD = new QComboBox(this);
    cbbFFD->setObjectName(QStringLiteral("cbbFFD"));
    cbbFFD->addItem(QStringLiteral("ФФД 1.05"), FFD105);
    cbbFFD->addItem(QStringLiteral("ФФД 1.2"), FFD12);
    cbbFFD->setMinimumWidth(160);
    form->addRow(QStringLiteral("Версия ФФД:"), cbbFFD);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
}

void TfmFFD::PageShown()
{
    RunAndDisconnect([this] {
        const int index = cbbFFD->findData(ReadFFDSetting());
        // A setting not in the list makes findData give -1, which falls back to the first item,
        // FFD 1.05.
        cbbFFD->setCurrentIndex(index < 0 ? 0 : index);
    });
}

void TfmFFD::Next()
{
    // The item data holds the FFD code itself, FFD105 or FFD12.
    const int code = cbbFFD->currentData().toInt();
    RunAndDisconnect([this, code] {
        TZentor &driver = Driver();
        DriverCheck(driver.GetDeviceMetrics());
        // Either condition skips the firmware check for both choices.
        if (driver.UModel() == ModelAnyFFD || ReadModelFlag28())
            return;
        DriverCheck(driver.GetECRStatus());
        if (code == FFD12 && MayRefuseFFD12(driver.ECRSoftVersion()))
            ConfirmOrAbort(this, QStringLiteral("Внимание!"),
                           QStringLiteral("Установленная в ККТ версия прошивки\r\nскорее всего несовместима ФФД 1.2\r\n"
                                          "Вы уверены, что хотите продолжить?"));
    });
    Controller().RegParams.FFD = code;
    Controller().NextPageClass = PageClass<TfmOFDParams>();
}
