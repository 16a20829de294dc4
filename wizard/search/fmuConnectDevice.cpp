/*
 * Shows connection instructions and, each time the page is shown, creates the driver control and
 * checks its version. If creation throws, the page reports a missing driver and disables Next and
 * Settings. If the version is older than MinDriverVersion, it says so and disables Next only;
 * otherwise Next is enabled. Next always leads to the port type page.
 */
#include "fmuConnectDevice.h"

#include "Errors.h"
#include "fmuSelectPortType.h"
#include "untController.h"
#include "untWizardDriver.h"

#include <QLabel>
#include <QVBoxLayout>
#include <array>

using namespace Pelvane;

namespace {

// The oldest driver the wizard works with, compared component by component.
constexpr std::array<int, 4> MinDriverVersion{4, 13, 0, 594};

// Formats MinDriverVersion with dots for the two warning messages.
QString MinVersionText()
{
    return QString::asprintf("%d.%d.%d.%d", MinDriverVersion[0], MinDriverVersion[1], MinDriverVersion[2],
                             MinDriverVersion[3]);
}

} // namespace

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
    // Hidden first so that a message from an earlier showing does not linger.
    lblInfo->hide();
    TController &controller = Controller();
    try {
        // Any std::exception thrown during creation is reported as a missing driver.
        CreateDriver();
    } catch (const std::exception &) {
        lblInfo->setText(QStringLiteral("Внимание! Не установлен драйвер ФР\r\n"
                                        "Для корректной работы установите драйвер версии не ниже ")
                         + MinVersionText() + QStringLiteral(" и перезапустите приложение"));
        controller.EnableNext(false);
        controller.EnableSettings(false);
        lblInfo->show();
        return;
    }
    TZentor &driver = Driver();
    const std::array<int, 4> version{driver.DriverMajorVersion(), driver.DriverMinorVersion(),
                                     driver.DriverRelease(), driver.DriverBuild()};
    if (version < MinDriverVersion) {
        lblInfo->setText(QStringLiteral("Внимание! Установленная версия драйвера ФР меньше минимальной\r\n"
                                        "Для корректной работы необходима версия не ниже ")
                         + MinVersionText());
        lblInfo->show();
        // Settings is left as it was here; only the missing driver disables it.
        controller.EnableNext(false);
        return;
    }
    lblInfo->hide();
    // Re-enables Next in case an earlier showing disabled it.
    controller.EnableNext(true);
}

void TfmConnectDevice::Next()
{
    Controller().NextPageClass = PageClass<TfmSelectPortType>();
}
