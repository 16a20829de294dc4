#pragma once
// The wizard page "Проверка состояния" before the archive is closed.

#include "fmuCheckStatus.h"

class TFmCheckStatusBeforeCloseFN : public TfmCheckStatus {
public:
    using TfmCheckStatus::TfmCheckStatus;

protected:
    TParamPageClass NextPage() const override;
};
