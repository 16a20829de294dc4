/*
 * Offers Ethernet, WiFi and RNDIS as the link to the ОФД. On Next, it picks the page that asks for
 * that link's settings. The RNDIS choice also sets the controller's IsRNDIS flag, which the LAN
 * check task reads.
 */
#include "fmuSelectNetType.h"

#include "fmuEthernetParams.h"
#include "fmuRNDISParams.h"
#include "fmuWiFiParams.h"
#include "untController.h"

namespace {
// The enumerators follow the order of the choices given in the constructor, so ChoiceIndex maps
// straight onto them.
enum { NetEthernet, NetWiFi, NetRNDIS };
}

TfmSelectNetType::TfmSelectNetType(QWidget *parent)
    : TChoicePage(QStringLiteral("Выберите тип подключения к ОФД"), parent)
{
    SetChoices({QStringLiteral("Ethernet"), QStringLiteral("WiFi"), QStringLiteral("RNDIS")});
}

void TfmSelectNetType::PageShown()
{
    SelectFirstChoice();
}

void TfmSelectNetType::Next()
{
    TController &controller = Controller();
    // Cleared first, so an earlier RNDIS choice does not carry the flag over to Ethernet or WiFi.
    controller.IsRNDIS = false;
    switch (ChoiceIndex()) {
    case NetEthernet:
        controller.NextPageClass = PageClass<TfmEthernetParams>();
        break;
    case NetWiFi:
        controller.NextPageClass = PageClass<TfmWiFiParams>();
        break;
    case NetRNDIS:
        controller.IsRNDIS = true;
        controller.NextPageClass = PageClass<TfmRNDISParams>();
        break;
    default:
        break;  // nothing chosen: the page stays
    }
}
