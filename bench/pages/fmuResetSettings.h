#pragma once
// "Обнуление": technological reset, general clearing, EEPROM initialisation.

#include "untPages.h"

class QPushButton;

class TfmResetSettings : public TPage {
    Q_OBJECT
public:
    explicit TfmResetSettings(QWidget *parent = nullptr);

    QPushButton *btnResetSettings;
    QPushButton *btnResetSummary;
    QPushButton *btnInitEEPROM;
};
