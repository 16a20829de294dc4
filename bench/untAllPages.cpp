#include "untAllPages.h"

#include "untDevicePages.h"
#include "untFNPages.h"

void RegisterAllPages()
{
    RegisterDevicePages();
    RegisterFNPages();
}
