/*
 * Adds the single and multi test receipt pages to the receipts group; the static flag makes every
 * later call return at once.
 */
#include "untTestReceiptPages.h"

#include "fmuTestMultiReceipt.h"
#include "fmuTestReceipt.h"
#include "untPageGroups.h"

void RegisterTestReceiptPages()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    AddGroupPage(kGroupReceipts, 1, PageFactory<TfmTestReceipt>());
    AddGroupPage(kGroupReceipts, 2, PageFactory<TfmTestMultiReceipt>());
}
