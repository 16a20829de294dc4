#include "fmuConnectDevice.h"

#include "Errors.h"
#include "fmuSelectWorkType.h"
#include "untController.h"
#include "untWizardDriver.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Pelvane;

namespace {
const char *const MinDriverVersion = "4.13.0.594";
}

TfmConnectDevice::TfmConnectDevice(QWidget *parent)
    : TParamPage(QStringLiteral("Подключите устройство"), parent)
{
    lbl1 = new QLabel(QStringLiteral("1. Подключите устройство к  ПК\n"
                                     "2. Включите устройство, дождитесь звукового сигнала\n"
                                     "3. Нажмите \"Далее\""),
                      this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    QFont font = lbl1->font();
    font.setPixelSize(15);
    lbl1->setFont(font);
    lbl1->setTextFormat(Qt::PlainText);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    lblInfo->setTextFormat(Qt::PlainText);
    lblInfo->setStyleSheet(QStringLiteral("color: #b00000;"));
    lblInfo->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(60, 40, 60, 20);
    layout->setSpacing(20);
    layout->addWidget(lbl1);
    layout->addWidget(lblInfo);
    layout->addStretch(1);
}

void TfmConnectDevice::PageShown()
{
    lblInfo->hide();
    try {
        CreateDriver();
    } catch (const std::exception &) {
        lblInfo->setText(QStringLiteral("Внимание! Не установлен драйвер ФР\r\n"
                                        "Для корректной работы установите драйвер версии не ниже ")
                         + QLatin1String(MinDriverVersion) + QStringLiteral(" и перезапустите приложение"));
        Controller().EnableNext(false);
        Controller().EnableSettings(false);
        lblInfo->show();
    }
}

void TfmConnectDevice::Next()
{
    // The device is reached with the connection settings the driver control holds.
    TController &controller = Controller();
    RunAndDisconnect([&controller] {
        TZentor &driver = Driver();
        DriverCheck(driver.GetDeviceMetrics());
        controller.KKTName = driver.UDescription().trimmed();
        DriverCheck(driver.ReadSerialNumber());
        controller.KKTSN = driver.SerialNumber().trimmed();
    });
    controller.NextPageClass = PageClass<TfmSelectWorkType>();
}
