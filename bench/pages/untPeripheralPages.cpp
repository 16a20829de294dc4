/*
 * Registers the two receipt database pages and six pages of the other group, once per process
 * through a static flag. Its positions in the other group (5 to 7, 9, 10 and 12) sit between those
 * used by the device pages.
 */
#include "untPeripheralPages.h"

#include "fmuCashControl.h"
#include "fmuCashCore.h"
#include "fmuDB.h"
#include "fmuDBSession.h"
#include "fmuIBMPrinter.h"
#include "fmuPresenter.h"
#include "fmuTest.h"
#include "fmuUserContext.h"
#include "untPageGroups.h"

void RegisterPeripheralPages()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    AddGroupPage(kGroupReceiptDB, 0, PageFactory<TfmDB>());
    AddGroupPage(kGroupReceiptDB, 1, PageFactory<TfmDBSession>());
    AddGroupPage(kGroupOther, 5, PageFactory<TfmCashControl>());
    AddGroupPage(kGroupOther, 6, PageFactory<TfmPresenter>());
    AddGroupPage(kGroupOther, 7, PageFactory<TfmIBMPrinter>());
    AddGroupPage(kGroupOther, 9, PageFactory<TfmCashCore>());
    AddGroupPage(kGroupOther, 10, PageFactory<TfmTest>());
    AddGroupPage(kGroupOther, 12, PageFactory<TfmUserContext>());
}
