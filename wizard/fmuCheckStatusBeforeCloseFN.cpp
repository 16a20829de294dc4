/*
 * Sends the status check shown before the archive is closed on to the TfmBeforeCloseFN page.
 */
#include "fmuCheckStatusBeforeCloseFN.h"

#include "fmuBeforeCloseFN.h"

TParamPageClass TFmCheckStatusBeforeCloseFN::NextPage() const
{
    return PageClass<TfmBeforeCloseFN>();
}
