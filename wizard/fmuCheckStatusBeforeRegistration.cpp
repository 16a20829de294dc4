/*
 * Sends this status check on to serial-number entry and always checks the storage as for a new
 * registration.
 */
#include "fmuCheckStatusBeforeRegistration.h"

#include "fmuEnterSerial.h"

TParamPageClass TFmCheckStatusBeforeRegistration::NextPage() const
{
    return PageClass<TfmEnterSerial>();
}

std::optional<TStorageUse> TFmCheckStatusBeforeRegistration::StorageUse() const
{
    return TStorageUse::NewRegistration;
}
