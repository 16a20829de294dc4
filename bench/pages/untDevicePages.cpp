/*
 * Registers the status, report, table, service and connection pages on their group tabs, each as a
 * page factory at a fixed tab position. A static flag makes later calls return without adding the
 * pages a second time. The tab positions are shared with the firmware and peripheral
 * registrations, so each group's numbering is split across those functions.
 */
#include "untDevicePages.h"

#include "fmuDeviceStatus.h"
#include "fmuFullStatus.h"
#include "fmuReports.h"
#include "fmuTable.h"
#include "fmuAuthKey.h"
#include "fmuCashDrawer.h"
#include "fmuDateTime.h"
#include "fmuReboot.h"
#include "fmuResetSettings.h"
#include "fmuTaxOfficer.h"
#include "fmuTaxOfficer2.h"
#include "fmuWriteSerial.h"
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
    // Service
    AddGroupPage(kGroupService, 1, PageFactory<TfmDateTime>());
    AddGroupPage(kGroupService, 2, PageFactory<TfmWriteSerial>());
    AddGroupPage(kGroupService, 3, PageFactory<TfmResetSettings>());
    AddGroupPage(kGroupService, 5, PageFactory<TfmCashDrawer>());
    AddGroupPage(kGroupService, 7, PageFactory<TfmTaxOfficer>());
    AddGroupPage(kGroupService, 8, PageFactory<TfmTaxOfficer2>());
    AddGroupPage(kGroupService, 9, PageFactory<TfmAuthKey>());
    AddGroupPage(kGroupService, 10, PageFactory<TfmReboot>());
    // Connection pages.
    AddGroupPage(kGroupOther, 1, PageFactory<TfmConnectionTest>());
    AddGroupPage(kGroupOther, 2, PageFactory<TfmLogicDevice>());
    AddGroupPage(kGroupOther, 3, PageFactory<TfmFindDevice>());
    AddGroupPage(kGroupOther, 11, PageFactory<TfmConnection>());
}
