#include "untAllPages.h"

#include "untDevicePages.h"
#include "untFNPages.h"
#include "untReceiptPages.h"

void RegisterAllPages()
{
    RegisterDevicePages();
    RegisterFNPages();
    RegisterReceiptPages();
}
