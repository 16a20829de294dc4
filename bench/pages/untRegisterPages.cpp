/*
 * Adds six pages to the device parameters group at fixed tab positions; the static flag makes any
 * later call return at once.
 */
#include "untRegisterPages.h"

#include "fmuCashTotalizer.h"
#include "fmuFont.h"
#include "fmuNonClearableSumm.h"
#include "fmuTotalizers.h"
#include "fmuWares.h"
#include "fmuWorkTotalizer.h"
#include "untPageGroups.h"

void RegisterRegisterPages()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    AddGroupPage(kGroupDeviceParams, 1, PageFactory<TfmTotalizers>());
    AddGroupPage(kGroupDeviceParams, 2, PageFactory<TfmCashTotalizer>());
    AddGroupPage(kGroupDeviceParams, 3, PageFactory<TfmWorkTotalizer>());
    AddGroupPage(kGroupDeviceParams, 4, PageFactory<TfmFont>());
    AddGroupPage(kGroupDeviceParams, 5, PageFactory<TfmWares>());
    AddGroupPage(kGroupDeviceParams, 7, PageFactory<TfmNonClearableSumm>());
}
