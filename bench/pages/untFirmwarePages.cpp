/*
 * Registers the loader, firmware update, dump and SD card pages once per process, at tab positions
 * the device pages leave free.
 */
#include "untFirmwarePages.h"

#include "fmuFirmwareUpdate.h"
#include "fmuReadDump.h"
#include "fmuSDCard.h"
#include "untPageGroups.h"

void RegisterFirmwarePages()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    AddGroupPage(kGroupDeviceParams, 6, PageFactory<TfmLoader>());
    AddGroupPage(kGroupService, 0, PageFactory<TfmFirmwareUpdate>());
    AddGroupPage(kGroupService, 4, PageFactory<TfmReadDump>());
    AddGroupPage(kGroupService, 6, PageFactory<TfmSDCard>());
}
