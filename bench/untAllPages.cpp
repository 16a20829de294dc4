/*
 * Calls every page library's registration function once, in a fixed sequence; the sequence does
 * not set tab order, because each page gives its place and the group list sorts by it.
 */
#include "untAllPages.h"

#include "untBarcodePages.h"
#include "untDevicePages.h"
#include "untFNPages.h"
#include "untExtServicePages.h"
#include "untFirmwarePages.h"
#include "untGraphicsPages.h"
#include "untServerPages.h"
#include "untTextPages.h"
#include "untRegisterPages.h"
#include "untReceiptPages.h"
#include "untTestReceiptPages.h"
#include "untPeripheralPages.h"
#include "untPayManPages.h"

void RegisterAllPages()
{
    RegisterDevicePages();
    RegisterFNPages();
    RegisterExtServicePages();
    RegisterFirmwarePages();
    RegisterServerPages();
    RegisterTextPages();
    RegisterRegisterPages();
    RegisterReceiptPages();
    RegisterTestReceiptPages();
    RegisterGraphicsPages();
    RegisterPeripheralPages();
    RegisterPayManPages();
    RegisterBarcodePages();
}
