/*
 * Adds the fiscal storage pages to two groups: five service pages at tab positions 0 to 4 and
 * seven receipt pages at positions 0 to 6. A static flag makes every call after the first do
 * nothing.
 */
#include "untFNPages.h"

#include "fmuFN.h"
#include "fmuFNArchive.h"
#include "fmuFNAgent.h"
#include "fmuFNCheckAttributes.h"
#include "fmuFNData.h"
#include "fmuFNFiscalization.h"
#include "fmuFNKTN.h"
#include "fmuFNKTN2.h"
#include "fmuFNOperation.h"
#include "fmuFNOFD.h"
#include "fmuFNOperation2.h"
#include "fmuFNTag.h"
#include "untPageGroups.h"

void RegisterFNPages()
{
    // Without this guard a second call would add every page twice.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    AddGroupPage(kGroupFNService, 0, PageFactory<TfmFN>());
    AddGroupPage(kGroupFNService, 1, PageFactory<TfmFNFiscalization>());
    AddGroupPage(kGroupFNService, 2, PageFactory<TfmFNData>());
    AddGroupPage(kGroupFNService, 3, PageFactory<TfmFNOFD>());
    AddGroupPage(kGroupFNService, 4, PageFactory<TfmFNArchive>());
    // Receipt pages start again at position 0, since positions count within each group.
    AddGroupPage(kGroupFNReceipts, 0, PageFactory<TfmFNOperation>());
    AddGroupPage(kGroupFNReceipts, 1, PageFactory<TfmFNCheckAttributes>());
    AddGroupPage(kGroupFNReceipts, 2, PageFactory<TfmFNTag>());
    AddGroupPage(kGroupFNReceipts, 3, PageFactory<TfmFNOperation2>());
    AddGroupPage(kGroupFNReceipts, 4, PageFactory<TfmFNKTN>());
    AddGroupPage(kGroupFNReceipts, 5, PageFactory<TfmFNKTN2>());
    AddGroupPage(kGroupFNReceipts, 6, PageFactory<TfmFNAgent>());
}
