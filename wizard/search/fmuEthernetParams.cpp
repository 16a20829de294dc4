/*
 * Loads the device's DHCP flag, addresses and TCP port into the page when it is shown, and writes
 * them back on Next. Both steps run inside RunAndDisconnect, using the read and write helpers of
 * TNetParamsPage. The constructor only places the base class's widgets in rows.
 */
#include "fmuEthernetParams.h"

#include "Prompter.h"
#include "fmuCheckEthernet.h"
#include "untController.h"
#include "untWizardDriver.h"

#include <QCheckBox>
#include <QLineEdit>

using namespace Pelvane;

TfmEthernetParams::TfmEthernetParams(QWidget *parent)
    : TNetParamsPage(QStringLiteral("Параметры Ethernet"), QStringLiteral("Введите настройки сети и нажмите \"Далее\""),
                     true, parent)
{
    AddRow(nullptr, chkDHCP);
    AddRow(lblStatic, ipStatic);
    AddRow(lblMask, ipMask);
    AddRow(lblGateway, ipGateway);
    AddRow(lblDNS, ipDNS);
    AddRow(lblTCPPort, edtTCPPort);
}

void TfmEthernetParams::PageShown()
{
    RunAndDisconnect([this] {
        // Field 16,1,1 holds 0 for DHCP, so the box is checked on 0, and Next writes 0 back when
        // the box is checked.
        chkDHCP->setChecked(ReadTableInt(16, 1, 1) == 0);
        UpdateDHCP();
        ReadEthernetAddresses();
        ReadPort();
    });
}

void TfmEthernetParams::Next()
{
    // Read before the lambda and captured by value.
    const int port = Port();
    RunAndDisconnect([this, port] {
        WriteLinkKind(false);
        TController &controller = Controller();
        // Only with a static address does the controller get the IP and port to reach the device
        // at; with DHCP both are left as they were.
        if (chkDHCP->isChecked()) {
            WriteTableInt(16, 1, 1, 0);
        } else {
            WriteTableInt(16, 1, 1, 1);
            WriteEthernetAddresses();
            controller.IP = ipStatic->text().trimmed();
            controller.TCPPort = port;
        }
        WriteTableInt(21, 1, 4, port);
        // The RNDIS page writes 1 to this field.
        WriteTableInt(21, 1, 9, 0);
        controller.NextPageClass = PageClass<TfmCheckEthernet>();
    });
    // Shown after RunAndDisconnect returns.
    ShowInfo(QStringLiteral("Настройки Ethernet успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\""), this);
}
