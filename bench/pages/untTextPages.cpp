/*
 * Adds seven text printing pages to the print text group, in tabs 0 to 6 in this order; the static
 * flag makes any later call return at once.
 */
#include "untTextPages.h"

#include "fmuPrintAttribute.h"
#include "fmuPrintBuffer.h"
#include "fmuPrintHeader.h"
#include "fmuPrintOperations.h"
#include "fmuPrintTest.h"
#include "fmuPrintText.h"
#include "fmuTestEncoding.h"
#include "untPageGroups.h"

void RegisterTextPages()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    AddGroupPage(kGroupPrintText, 0, PageFactory<TfmPrintText>());
    AddGroupPage(kGroupPrintText, 1, PageFactory<TfmPrintHeader>());
    AddGroupPage(kGroupPrintText, 2, PageFactory<TfmPrintAttribute>());
    AddGroupPage(kGroupPrintText, 3, PageFactory<TfmPrintBuffer>());
    AddGroupPage(kGroupPrintText, 4, PageFactory<TfmPrintOperations>());
    AddGroupPage(kGroupPrintText, 5, PageFactory<TfmPrintTest>());
    AddGroupPage(kGroupPrintText, 6, PageFactory<TfmTestEncoding>());
}
