/*
 * Programs the device's serial number, decimal point position and SC password, each from its own
 * group box. Each button runs, through RunOperation, a lambda that copies the group's controls
 * into driver properties and then calls the matching driver method. The two password edits are
 * TMaskedEdit controls tagged so the page does not store them.
 */
#include "fmuWriteSerial.h"

#include "LangUtils.h"
#include "SysUtils.h"
#include "untControlParams.h"
#include "untControls.h"
#include "untDriver.h"
#include "untMaskedEdit.h"
#include "untPageLayout.h"
#include "untServiceControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfmWriteSerial::TfmWriteSerial(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmWriteSerial"));
    setWindowTitle(GetRes("Программирование"));

    // Serial number group: label, edit and write button in one grid row.
    auto *gbSerial = CreateGroup(this, GetRes("Заводской номер"));
    edtSerialNumber = CreateEdit(gbSerial, "edtSerialNumber", QStringLiteral("0"), 16, QStringLiteral("SerialNumber"));
    btnSetSerialNumber = CreateButton(gbSerial, QStringLiteral("btnSetSerialNumber"), GetRes("Записать"),
                                      QStringLiteral("SetSerialNumber"));
    auto *serial = new QGridLayout(gbSerial);
    serial->addWidget(CreateLabel(gbSerial, GetRes("Зав. номер:"), edtSerialNumber), 0, 0);
    serial->addWidget(edtSerialNumber, 0, 1);
    serial->addWidget(btnSetSerialNumber, 0, 2);

    auto *gbPoint = CreateGroup(this, GetRes("Десятичная точка"));
    cbPointPosition = new QComboBox(gbPoint);
    cbPointPosition->setObjectName(QStringLiteral("cbPointPosition"));
    cbPointPosition->setToolTip(QStringLiteral("PointPosition"));
    // Two choices: index 0 is "0" and index 1 is "2".
    cbPointPosition->addItems({QStringLiteral("0"), QStringLiteral("2")});
    btnSetPointPosition = CreateButton(gbPoint, QStringLiteral("btnSetPointPosition"),
                                       GetRes("Установить положение точки"), QStringLiteral("SetPointPosition"));
    auto *point = new QGridLayout(gbPoint);
    point->addWidget(CreateLabel(gbPoint, GetRes("Количество знаков:"), cbPointPosition), 0, 0);
    point->addWidget(cbPointPosition, 0, 1);
    point->addWidget(btnSetPointPosition, 0, 2);

    // The passwords are masked while not edited and never saved with the page.
    auto *gbPassword = CreateGroup(this, GetRes("Пароль ЦТО"));
    edtSCPassword = new TMaskedEdit(gbPassword);
    edtSCPassword->setObjectName(QStringLiteral("edtSCPassword"));
    edtSCPassword->setToolTip(QStringLiteral("SCPassword"));
    edtNewSCPassword = new TMaskedEdit(gbPassword);
    edtNewSCPassword->setObjectName(QStringLiteral("edtNewSCPassword"));
    edtNewSCPassword->setToolTip(QStringLiteral("NewSCPassword"));
    for (QLineEdit *edit : {edtSCPassword, edtNewSCPassword}) {
        // Each password edit accepts up to 100 characters.
        edit->setMaxLength(100);
        SetControlTag(edit, NotStoredTag);
    }
    btnSetSCPassword = CreateButton(gbPassword, QStringLiteral("btnSetSCPassword"), GetRes("Установить пароль ЦТО"),
                                    QStringLiteral("SetSCPassword"));
    auto *password = new QGridLayout(gbPassword);
    // The caption spans all three columns above the two password rows.
    password->addWidget(new QLabel(GetRes("Установка нового пароля ЦТО длиной до 8 символов"), gbPassword), 0, 0, 1, 3);
    password->addWidget(CreateLabel(gbPassword, GetRes("Пароль ЦТО:"), edtSCPassword), 1, 0);
    password->addWidget(edtSCPassword, 1, 1);
    password->addWidget(CreateLabel(gbPassword, GetRes("Новый пароль ЦТО:"), edtNewSCPassword), 2, 0);
    password->addWidget(edtNewSCPassword, 2, 1);
    password->addWidget(btnSetSCPassword, 2, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbSerial);
    layout->addWidget(gbPoint);
    layout->addWidget(gbPassword);
    layout->addStretch(1);

    connect(btnSetSerialNumber, &QPushButton::clicked, this, [this] {
        RunOperation([this] {
            // The serial number is passed as the edit's text.
            Driver().setSerialNumber(edtSerialNumber->text());
            Driver().SetSerialNumber();
        });
    });
    connect(btnSetPointPosition, &QPushButton::clicked, this, [this] {
        RunOperation([this] {
            // True only when "2" is selected.
            Driver().setPointPosition(cbPointPosition->currentIndex() > 0);
            Driver().SetPointPosition();
        });
    });
    // The password handler runs inside RunOperation, like the other two.
    connect(btnSetSCPassword, &QPushButton::clicked, this, [this] { RunOperation([this] { btnSetSCPasswordClick(); }); });
}

// Both fields are converted before anything goes to the driver.
void TfmWriteSerial::btnSetSCPasswordClick()
{
    const int password = StrToInt(edtSCPassword->text());
    const int newPassword = StrToInt(edtNewSCPassword->text());
    Driver().setSCPassword(password);
    Driver().setNewSCPassword(newPassword);
    // SetSCPassword runs after both the current and the new password properties are set.
    Driver().SetSCPassword();
}
