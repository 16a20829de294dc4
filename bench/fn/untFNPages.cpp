#include "untFNPages.h"

#include "fmuFN.h"
#include "fmuFNAgent.h"
#include "fmuFNCheckAttributes.h"
#include "fmuFNFiscalization.h"
#include "fmuFNKTN.h"
#include "fmuFNKTN2.h"
#include "fmuFNOperation.h"
#include "fmuFNOperation2.h"
#include "fmuFNTag.h"
#include "untPageGroups.h"

namespace {

// "ФН сервис", 0-based in list order.
constexpr int kFNServiceGroup = 1;
// "ФН чеки (ФФД 1.05-1.2)".
constexpr int kFNReceiptsGroup = 2;

} // namespace

void RegisterFNPages()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    AddGroupPage(kFNServiceGroup, PageFactory<TfmFN>());
    AddGroupPage(kFNServiceGroup, PageFactory<TfmFNFiscalization>());
    AddGroupPage(kFNReceiptsGroup, PageFactory<TfmFNOperation>());
    AddGroupPage(kFNReceiptsGroup, PageFactory<TfmFNCheckAttributes>());
    AddGroupPage(kFNReceiptsGroup, PageFactory<TfmFNTag>());
    AddGroupPage(kFNReceiptsGroup, PageFactory<TfmFNOperation2>());
    AddGroupPage(kFNReceiptsGroup, PageFactory<TfmFNKTN>());
    AddGroupPage(kFNReceiptsGroup, PageFactory<TfmFNKTN2>());
    AddGroupPage(kFNReceiptsGroup, PageFactory<TfmFNAgent>());
}
