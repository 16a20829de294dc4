/*
 * Sends this status check on to client-type selection and picks the storage use from the new-FN
 * flag of the registration parameters.
 */
#include "fmuCheckStatusBeforeReRegistration.h"

#include "fmuSelectClientType.h"
#include "untController.h"

TParamPageClass TFmCheckStatusBeforeReRegistration::NextPage() const
{
    return PageClass<TfmSelectClientType>();
}

std::optional<TStorageUse> TFmCheckStatusBeforeReRegistration::StorageUse() const
{
    // With NewFN set the storage is checked as for a new registration, otherwise as a registered
    // one.
    return Controller().RegParams.NewFN ? TStorageUse::NewRegistration : TStorageUse::Registered;
}
