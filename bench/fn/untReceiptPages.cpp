/*
 * Adds the receipt page to the receipts group; the static flag makes every later call return at
 * once.
 */
#include "untReceiptPages.h"

#include "fmuReceipt.h"
#include "untPageGroups.h"

void RegisterReceiptPages()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    AddGroupPage(kGroupReceipts, 0, PageFactory<TfmReceipt>());
}
