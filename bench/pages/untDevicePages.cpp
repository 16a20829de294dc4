#include "untDevicePages.h"

#include "fmuDeviceStatus.h"
#include "fmuFullStatus.h"
#include "fmuReports.h"
#include "fmuTable.h"
#include "untPageGroups.h"

#include "fmuConnection.h"
#include "fmuConnectionTest.h"
#include "fmuFindDevice.h"
#include "fmuLogicDevice.h"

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
    // Connection pages.
    AddGroupPage(kGroupOther, 1, PageFactory<TfmConnectionTest>());
    AddGroupPage(kGroupOther, 2, PageFactory<TfmLogicDevice>());
    AddGroupPage(kGroupOther, 3, PageFactory<TfmFindDevice>());
    AddGroupPage(kGroupOther, 11, PageFactory<TfmConnection>());
}
