/*
 * Adds two pages to the other group at positions 4 and 8, only once.
 */
#include "untServerPages.h"

#include "fmuCommand.h"
#include "fmuPrintServer.h"
#include "untPageGroups.h"

void RegisterServerPages()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    AddGroupPage(kGroupOther, 4, PageFactory<TfmPrintServer>());
    AddGroupPage(kGroupOther, 8, PageFactory<TfmCommand>());
}
