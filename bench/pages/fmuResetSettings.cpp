/*
 * Builds the reset page as a column of three buttons. Each button is bound to one driver method
 * that takes no arguments, and that method runs through RunOperation when the button is clicked. A
 * note sits beside the last button.
 */
#include "fmuResetSettings.h"

#include "LangUtils.h"
#include "untDriver.h"
#include "untPageLayout.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfmResetSettings::TfmResetSettings(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmResetSettings"));
    setWindowTitle(GetRes("Обнуление"));
    auto *grid = new QGridLayout;
    int row = 0;
    // None of them asks first: each is one command to the device.
    const auto add = [&](QPushButton *&button, const char *name, const char *caption, const char *method,
                         int (TDriver::*call)()) {
        button = CreateButton(this, QString::fromLatin1(name), GetRes(caption), QString::fromLatin1(method));
        grid->addWidget(button, row++, 0);
        // The member pointer is captured by value, so each button keeps its own driver method
        // after add returns. Driver() is looked up at click time, not while the page is built.
        connect(button, &QPushButton::clicked, this, [this, call] { RunOperation([call] { (Driver().*call)(); }); });
    };
    add(btnResetSettings, "btnResetSettings", "Технологическое обнуление", "ResetSettings", &TDriver::ResetSettings);
    add(btnResetSummary, "btnResetSummary", "Общее гашение", "ResetSummary", &TDriver::ResetSummary);
    add(btnInitEEPROM, "btnInitEEPROM", "Инициализировать EEPROM", "InitEEPROM", &TDriver::InitEEPROM);
    // row has already moved past the EEPROM button, so row - 1 (here 2) puts the note in the same
    // row as that button, in column 1.
    grid->addWidget(new QLabel(GetRes("(для Белорусского ФР)"), this), row - 1, 1);
    // Column 2 holds nothing and takes all spare width, which keeps the buttons and the note at
    // their natural size on the left.
    grid->setColumnStretch(2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
}
