/*
 * Adds the registration number page and three other pages to their group tabs at fixed positions;
 * the static flag makes every call after the first do nothing.
 */
#include "untExtServicePages.h"

#include "fmuBitSetPages.h"
#include "fmuExtendedService.h"
#include "fmuRNM.h"
#include "untPageGroups.h"

void RegisterExtServicePages()
{
    // Without this guard a second call would add each page twice.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    AddGroupPage(kGroupFNService, 5, PageFactory<TfmRNM>());
    AddGroupPage(kGroupDeviceParams, 8, PageFactory<TfmPrintCheckAttributeParams>());
    AddGroupPage(kGroupDeviceParams, 9, PageFactory<TfmMinimizeEF>());
    AddGroupPage(kGroupOther, 0, PageFactory<TfmExtendedService>());
}
