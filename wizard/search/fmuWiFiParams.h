#pragma once
// The wizard page "Настройки подключения WiFi".

#include "untParamPage.h"

class TfmWiFiParams : public TParamPage {
public:
    explicit TfmWiFiParams(QWidget *parent = nullptr) : TParamPage(QStringLiteral("Настройки подключения WiFi"), parent) {}
};
