#pragma once
// The wizard page "Поиск устройств".

#include "untParamPage.h"

class TfmSearchDevice : public TParamPage {
public:
    explicit TfmSearchDevice(QWidget *parent = nullptr) : TParamPage(QStringLiteral("Поиск устройств"), parent) {}
};
