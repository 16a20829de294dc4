#include "untAllPages.h"

#include "untDevicePages.h"
#include "untFNPages.h"
#include "untServerPages.h"

void RegisterAllPages()
{
    RegisterDevicePages();
    RegisterFNPages();
    RegisterServerPages();
}
