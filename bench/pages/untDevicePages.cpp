#include "untDevicePages.h"

#include "fmuDeviceStatus.h"
#include "fmuFullStatus.h"
#include "fmuReports.h"
#include "fmuTable.h"
#include "untPageGroups.h"

namespace {

// Groups, 0-based in list order.
constexpr int kStatusGroup = 0;
constexpr int kReportsGroup = 4;
constexpr int kDeviceParamsGroup = 7;

} // namespace

void RegisterDevicePages()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    AddGroupPage(kStatusGroup, PageFactory<TfmDeviceStatus>());
    AddGroupPage(kStatusGroup, PageFactory<TfmFullStatus>());
    AddGroupPage(kReportsGroup, PageFactory<TfmReports>());
    AddGroupPage(kDeviceParamsGroup, PageFactory<TfmTable>());
}
