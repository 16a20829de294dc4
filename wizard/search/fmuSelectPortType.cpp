/*
 * Asks for the system administrator password and whether the device is reached over a serial port
 * or TCP. Next stores the typed password in the driver as both the admin password and the current
 * password, then chooses either the serial search page or the TCP parameters page. The password
 * row is placed under the choice list in ListPlaced, once the base page has positioned the list. A
 * double click on the page acts like Next.
 */
#include "fmuSelectPortType.h"

#include "SysUtils.h"
#include "fmuSearchDevice.h"
#include "fmuTCPParams.h"
#include "untController.h"
#include "untPasswordEdit.h"
#include "untSearchSettings.h"
#include "untWizardDriver.h"

#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>

using namespace Pelvane;

namespace {
constexpr int EditGap = 10;
constexpr int PasswordTop = 20;  // below the list
} // namespace

TfmSelectPortType::TfmSelectPortType(QWidget *parent)
    : TChoicePage(QStringLiteral("Выберите тип подключения к ККТ"), parent)
{
    SetChoices({QStringLiteral("COM-порт"), QStringLiteral("TCP (Ethernet, WiFi, RNDIS)")});
    lbl1 = new QLabel(QStringLiteral("Пароль системного администратора:"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->adjustSize();
    edtSysAdminPassword = new TPasswordEdit(this);
    edtSysAdminPassword->setObjectName(QStringLiteral("edtSysAdminPassword"));
    edtSysAdminPassword->setToolTip(QStringLiteral("SysAdminPassword"));
    edtSysAdminPassword->setFixedWidth(100);
    if (const auto password = DefaultSysAdminPassword())
        edtSysAdminPassword->setText(QString::number(*password));
    lbl1->setBuddy(edtSysAdminPassword);
}

void TfmSelectPortType::ListPlaced()
{
    // Example: a list at y 40 with height 60 puts the row top at 120. The label is then centred on
    // the edit's height, and the edit starts 10 pixels right of the label.
    const int top = listBox->y() + listBox->height() + PasswordTop;
    const int editHeight = edtSysAdminPassword->sizeHint().height();
    lbl1->move(listBox->x(), top + (editHeight - lbl1->height()) / 2);
    edtSysAdminPassword->move(lbl1->x() + lbl1->width() + EditGap, top);
}

void TfmSelectPortType::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    Controller().Next();
}

void TfmSelectPortType::PageShown()
{
    SelectFirstChoice();
    // Each time the page appears, the driver's current value replaces the default set in the
    // constructor.
    edtSysAdminPassword->setText(QString::number(Driver().SysAdminPassword()));
}

void TfmSelectPortType::Next()
{
    // A text that is no number raises the conversion error: the page stays.
    const int password = StrToInt(edtSysAdminPassword->text());
    TZentor &driver = Driver();
    driver.setSysAdminPassword(password);
    driver.setPassword(driver.SysAdminPassword());
    Controller().NextPageClass =
        ChoiceIndex() == 1 ? PageClass<TfmTCPParams>() : PageClass<TfmSearchDevice>();
}
