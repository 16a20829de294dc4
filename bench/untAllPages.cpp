#include "untAllPages.h"

#include "untDevicePages.h"
#include "untFNPages.h"
#include "untExtServicePages.h"

void RegisterAllPages()
{
    RegisterDevicePages();
    RegisterFNPages();
    RegisterExtServicePages();
}
