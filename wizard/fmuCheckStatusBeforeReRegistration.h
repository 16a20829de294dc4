#pragma once
// The wizard page "Проверка состояния" before a re-registration.

#include "fmuCheckStatus.h"

class TFmCheckStatusBeforeReRegistration : public TfmCheckStatus {
public:
    using TfmCheckStatus::TfmCheckStatus;

protected:
    TParamPageClass NextPage() const override;
    std::optional<TStorageUse> StorageUse() const override;
};
