#include "untAllPages.h"

#include "untDevicePages.h"
#include "untFNPages.h"
#include "untRegisterPages.h"

void RegisterAllPages()
{
    RegisterDevicePages();
    RegisterFNPages();
    RegisterRegisterPages();
}
