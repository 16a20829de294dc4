#pragma once
// The wizard page "Проверка состояния" before a registration.

#include "fmuCheckStatus.h"

class TFmCheckStatusBeforeRegistration : public TfmCheckStatus {
public:
    using TfmCheckStatus::TfmCheckStatus;

protected:
    TParamPageClass NextPage() const override;
    std::optional<TStorageUse> StorageUse() const override;
};
