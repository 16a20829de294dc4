#pragma once
// The wizard page "Введите заводской номер".

#include "untParamPage.h"

class TfmEnterSerial : public TParamPage {
public:
    explicit TfmEnterSerial(QWidget *parent = nullptr) : TParamPage(QStringLiteral("Введите заводской номер"), parent) {}
};
