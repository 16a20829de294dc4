#include "untAllPages.h"

#include "untDevicePages.h"
#include "untFNPages.h"
#include "untTextPages.h"

void RegisterAllPages()
{
    RegisterDevicePages();
    RegisterFNPages();
    RegisterTextPages();
}
