#include "untAllPages.h"

#include "untDevicePages.h"
#include "untFNPages.h"
#include "untFirmwarePages.h"

void RegisterAllPages()
{
    RegisterDevicePages();
    RegisterFNPages();
    RegisterFirmwarePages();
}
