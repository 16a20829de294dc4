#include "untFNPages.h"

#include "fmuFN.h"
#include "fmuFNFiscalization.h"
#include "untPageGroups.h"

namespace {

// "ФН сервис", 0-based in list order.
constexpr int kFNServiceGroup = 1;

} // namespace

void RegisterFNPages()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    AddGroupPage(kFNServiceGroup, PageFactory<TfmFN>());
    AddGroupPage(kFNServiceGroup, PageFactory<TfmFNFiscalization>());
}
