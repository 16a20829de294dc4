#include "fmuCheckStatusBeforeRegistration.h"

#include "fmuEnterSerial.h"

TParamPageClass TFmCheckStatusBeforeRegistration::NextPage() const
{
    return PageClass<TfmEnterSerial>();
}
