#include "untPeripheralPages.h"

#include "fmuDB.h"
#include "fmuDBSession.h"
#include "untPageGroups.h"

void RegisterPeripheralPages()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    AddGroupPage(kGroupReceiptDB, 0, PageFactory<TfmDB>());
    AddGroupPage(kGroupReceiptDB, 1, PageFactory<TfmDBSession>());
}
