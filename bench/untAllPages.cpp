#include "untAllPages.h"

#include "untDevicePages.h"
#include "untFNPages.h"
#include "untExtServicePages.h"
#include "untFirmwarePages.h"

void RegisterAllPages()
{
    RegisterDevicePages();
    RegisterFNPages();
    RegisterExtServicePages();
    RegisterFirmwarePages();
}
