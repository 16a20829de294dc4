#include "fmuCheckStatusBeforeReRegistration.h"

#include "fmuSelectClientType.h"

TParamPageClass TFmCheckStatusBeforeReRegistration::NextPage() const
{
    return PageClass<TfmSelectClientType>();
}
