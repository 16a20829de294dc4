#include "untDevicePages.h"

#include "fmuDeviceStatus.h"
#include "fmuFullStatus.h"
#include "fmuReports.h"
#include "fmuTable.h"
#include "untPageGroups.h"

void RegisterDevicePages()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    AddGroupPage(kGroupStatus, 0, PageFactory<TfmDeviceStatus>());
    AddGroupPage(kGroupStatus, 1, PageFactory<TfmFullStatus>());
    AddGroupPage(kGroupReports, 0, PageFactory<TfmReports>());
    AddGroupPage(kGroupDeviceParams, 0, PageFactory<TfmTable>());
}
