/*
 * Adds the payment manager page to its group once; repeat calls return early.
 */
#include "untPayManPages.h"

#include "fmuPayMan.h"
#include "untPageGroups.h"

void RegisterPayManPages()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    AddGroupPage(kGroupPayManager, 0, PageFactory<TfmPayMan>());
}
