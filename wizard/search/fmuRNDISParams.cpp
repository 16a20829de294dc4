/*
 * Loads the device's network addresses and TCP port into the page when it is shown, and on Next
 * writes them back with the settings for a link over USB. Unlike the Ethernet page, it offers no
 * DHCP choice. Next always writes a static address and always hands the address and port to the
 * controller for the link check that follows.
 */
#include "fmuRNDISParams.h"

#include "Prompter.h"
#include "fmuCheckRNDIS.h"
#include "untController.h"
#include "untWizardDriver.h"

#include <QLineEdit>

using namespace Pelvane;

TfmRNDISParams::TfmRNDISParams(QWidget *parent)
    : TNetParamsPage(QStringLiteral("Настройки подключения RNDIS"),
                     QStringLiteral("Введите настройки сети, подключите ККТ к ПК при помощи USB кабеля и нажмите \"Далее\""),
                     false, parent)
{
    AddRow(lblStatic, ipStatic);
    AddRow(lblMask, ipMask);
    AddRow(lblGateway, ipGateway);
    AddRow(lblDNS, ipDNS);
    AddRow(lblTCPPort, edtTCPPort);
}

void TfmRNDISParams::PageShown()
{
    RunAndDisconnect([this] {
        ReadEthernetAddresses();
        ReadPort();
    });
    // Focus moves to the address field after the values are loaded.
    ipStatic->setFocus();
}

void TfmRNDISParams::Next()
{
    const int port = Port();
    RunAndDisconnect([this, port] {
        WriteLinkKind(false);
        // 1 in this field is what the Ethernet page writes when DHCP is off, so the address here
        // is always static.
        WriteTableInt(16, 1, 1, 1);
        WriteEthernetAddresses();
        WriteTableInt(21, 1, 4, port);
        // The Ethernet page writes 0 to this field.
        WriteTableInt(21, 1, 9, 1);
        TController &controller = Controller();
        controller.IP = ipStatic->text().trimmed();
        controller.TCPPort = port;
        controller.NextPageClass = PageClass<TfmCheckRNDIS>();
    });
    ShowInfo(QStringLiteral("Настройки RNDIS успешно записаны.\r\nПерезагрузите устройство и нажмите \"ОК\""), this);
}
