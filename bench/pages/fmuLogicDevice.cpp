/*
 * A page for editing the driver's logical devices: a form of name, number, index, count, port,
 * baud rate, timeout and computer name, beside a column of buttons that each run one driver call.
 * Handlers move data in fixed steps. SetLDParams copies the form into driver properties before a
 * call, and GetLDParams copies every property back afterwards, so the form then shows what the
 * driver holds. Port and baud-rate lists are filled in Initialize, not in the constructor, and
 * GetLDParams relies on the baud list being filled to select a rate.
 */
#include "fmuLogicDevice.h"

#include "LangUtils.h"
#include "Prompter.h"
#include "untComputerName.h"
#include "untConnectionLists.h"
#include "untDriver.h"
#include "untPageLayout.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>

namespace {

// Upper bound for every line edit made by CreateEdit, the read-only count field included.
constexpr int kMaxNameLength = 4096;

// The top of the range is the largest int, so only the lower bound limits input; value is the
// starting value.
QSpinBox *CreateSpin(QWidget *parent, const QString &name, const QString &tooltip, int min, int value)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setToolTip(tooltip);
    spin->setRange(min, std::numeric_limits<int>::max());
    spin->setValue(value);
    return spin;
}

QLineEdit *CreateEdit(QWidget *parent, const QString &name, const QString &tooltip)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setToolTip(tooltip);
    edit->setMaxLength(kMaxNameLength);
    return edit;
}

} // namespace

TfmLogicDevice::TfmLogicDevice(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmLogicDevice"));
    setWindowTitle(GetRes("ЛУ"));
    edtLDName = CreateEdit(this, QStringLiteral("edtLDName"), QStringLiteral("LDName"));
    seLDNumber = CreateSpin(this, QStringLiteral("seLDNumber"), QStringLiteral("LDNumber"), 0, 1);
    seLDIndex = CreateSpin(this, QStringLiteral("seLDIndex"), QStringLiteral("LDIndex"), 0, 0);
    edtLDCount = CreateEdit(this, QStringLiteral("edtLDCount"), QStringLiteral("LDCount"));
    // The count only ever comes back from the driver through GetLDParams, so it is shown but not
    // editable.
    edtLDCount->setReadOnly(true);
    cbComNumber = new QComboBox(this);
    cbComNumber->setObjectName(QStringLiteral("cbComNumber"));
    cbComNumber->setToolTip(QStringLiteral("LDComNumber"));
    cbBaudRate = new QComboBox(this);
    cbBaudRate->setObjectName(QStringLiteral("cbBaudRate"));
    cbBaudRate->setToolTip(QStringLiteral("LDBaudrate"));
    seTimeout = CreateSpin(this, QStringLiteral("seTimeout"), QStringLiteral("LDTimeout"), 0, 1);
    edtComputerName = CreateEdit(this, QStringLiteral("edtComputerName"), QStringLiteral("LDComputerName"));
    btnComputerName = CreateButton(this, QStringLiteral("btnComputerName"), QStringLiteral("..."));
    // Width fits the three dots plus 24 pixels of padding, so the button stays small beside the
    // stretching name field.
    btnComputerName->setFixedWidth(btnComputerName->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);

    btnAddLD = CreateButton(this, QStringLiteral("btnAddLD"), GetRes("Добавить ЛУ"), QStringLiteral("AddLD"));
    btnDeleteLD = CreateButton(this, QStringLiteral("btnDeleteLD"), GetRes("Удалить ЛУ"), QStringLiteral("DeleteLD"));
    btnSetParamLD = CreateButton(this, QStringLiteral("btnSetParamLD"), GetRes("Установить параметры ЛУ"),
                                 QStringLiteral("SetParamLD"));
    btnGetParamLD = CreateButton(this, QStringLiteral("btnGetParamLD"), GetRes("Получить параметры ЛУ"),
                                 QStringLiteral("GetParamLD"));
    btnSetActiveLD = CreateButton(this, QStringLiteral("btnSetActiveLD"), GetRes("Установить активное ЛУ"),
                                  QStringLiteral("SetActiveLD"));
    btnGetActiveLD = CreateButton(this, QStringLiteral("btnGetActiveLD"), GetRes("Получить активное ЛУ"),
                                  QStringLiteral("GetActiveLD"));
    btnGetCountLD = CreateButton(this, QStringLiteral("btnGetCountLD"), GetRes("Количество ЛУ"),
                                 QStringLiteral("GetCountLD"));
    btnEnumLD = CreateButton(this, QStringLiteral("btnEnumLD"), GetRes("Перечислить ЛУ"), QStringLiteral("EnumLD"));

    auto *fields = new QFormLayout;
    fields->addRow(new QLabel(GetRes("Название:"), this), edtLDName);
    fields->addRow(new QLabel(GetRes("Номер:"), this), seLDNumber);
    fields->addRow(new QLabel(GetRes("Индекс:"), this), seLDIndex);
    fields->addRow(new QLabel(GetRes("Количество:"), this), edtLDCount);
    fields->addRow(new QLabel(GetRes("СOM порт:"), this), cbComNumber);
    fields->addRow(new QLabel(GetRes("Скорость:"), this), cbBaudRate);
    fields->addRow(new QLabel(GetRes("Таймаут:"), this), seTimeout);
    auto *computer = new QHBoxLayout;
    computer->addWidget(edtComputerName, 1);
    computer->addWidget(btnComputerName);
    fields->addRow(new QLabel(GetRes("Компьютер:"), this), computer);
    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addStretch(1);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {btnAddLD, btnDeleteLD, btnSetParamLD, btnGetParamLD, btnSetActiveLD, btnGetActiveLD,
                           btnGetCountLD, btnEnumLD})
        buttons->addWidget(b);
    buttons->addStretch(1);
    // The fields take all spare width (stretch 1) while the button column keeps its natural width.
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    BindOperation(btnAddLD, &TfmLogicDevice::btnAddLDClick);
    BindOperation(btnDeleteLD, &TfmLogicDevice::btnDeleteLDClick);
    BindOperation(btnSetParamLD, &TfmLogicDevice::btnSetParamLDClick);
    BindOperation(btnGetParamLD, &TfmLogicDevice::btnGetParamLDClick);
    BindOperation(btnSetActiveLD, &TfmLogicDevice::btnSetActiveLDClick);
    BindOperation(btnGetActiveLD, &TfmLogicDevice::btnGetActiveLDClick);
    BindOperation(btnGetCountLD, &TfmLogicDevice::btnGetCountLDClick);
    BindOperation(btnEnumLD, &TfmLogicDevice::btnEnumLDClick);
    // This button is connected by hand, with its handler wrapped in Guarded, rather than through
    // BindOperation.
    connect(btnComputerName, &QPushButton::clicked, this, [this] { Guarded([this] { btnComputerNameClick(); }, this); });
}

// Fills both combo boxes; until this runs the baud list is empty, and GetLDParams finds no baud
// index in range.
void TfmLogicDevice::Initialize()
{
    FillComPorts(cbComNumber);
    FillBaudRates(cbBaudRate);
}

// Writes the form into the driver's LD properties, but not the number or the index, which each
// handler sets itself when its call needs them. The baud rate is sent as the combo index, not as a
// rate.
void TfmLogicDevice::SetLDParams()
{
    TDriver &d = Driver();
    d.setLDName(edtLDName->text());
    d.setLDBaudrate(cbBaudRate->currentIndex());
    d.setLDComNumber(SelectedComPort(cbComNumber));
    d.setLDComputerName(edtComputerName->text());
    d.setLDTimeout(seTimeout->value());
}

// Reads back every LD property, count and index included, so after each handler that calls it the
// whole form reflects the driver.
void TfmLogicDevice::GetLDParams()
{
    TDriver &d = Driver();
    edtLDName->setText(d.LDName());
    seLDNumber->setValue(d.LDNumber());
    SelectComPort(cbComNumber, d.LDComNumber());
    // A baud index outside the filled list becomes -1, which leaves the combo with no selection;
    // with n entries, index n shows blank.
    cbBaudRate->setCurrentIndex(d.LDBaudrate() >= 0 && d.LDBaudrate() < cbBaudRate->count() ? d.LDBaudrate() : -1);
    edtLDCount->setText(QString::number(d.LDCount()));
    seLDIndex->setValue(d.LDIndex());
    edtComputerName->setText(d.LDComputerName());
    seTimeout->setValue(d.LDTimeout());
}

// Sends the form's fields without a number, then reads back so the form shows the driver's
// properties after the add.
void TfmLogicDevice::btnAddLDClick()
{
    SetLDParams();
    Driver().AddLD();
    GetLDParams();
}

// Delete sends only the number; the other fields in the form are not passed to the driver.
void TfmLogicDevice::btnDeleteLDClick()
{
    TDriver &d = Driver();
    d.setLDNumber(seLDNumber->value());
    d.DeleteLD();
    GetLDParams();
}

// The number is set before SetLDParams so both are in place when SetParamLD runs; the form is not
// refreshed afterwards.
void TfmLogicDevice::btnSetParamLDClick()
{
    Driver().setLDNumber(seLDNumber->value());
    SetLDParams();
    Driver().SetParamLD();
}

void TfmLogicDevice::btnGetParamLDClick()
{
    TDriver &d = Driver();
    d.setLDNumber(seLDNumber->value());
    d.GetParamLD();
    GetLDParams();
}

void TfmLogicDevice::btnSetActiveLDClick()
{
    TDriver &d = Driver();
    d.setLDNumber(seLDNumber->value());
    d.SetActiveLD();
    GetLDParams();
}

// GetActiveLD is called with no input from the form; the form then shows whatever properties the
// call leaves in the driver.
void TfmLogicDevice::btnGetActiveLDClick()
{
    Driver().GetActiveLD();
    GetLDParams();
}

void TfmLogicDevice::btnGetCountLDClick()
{
    Driver().GetCountLD();
    GetLDParams();
}

// Enumeration takes the index spin box, not the number.
void TfmLogicDevice::btnEnumLDClick()
{
    TDriver &d = Driver();
    d.setLDIndex(seLDIndex->value());
    d.EnumLD();
    GetLDParams();
}

// An empty result from the chooser keeps the text already in the field.
void TfmLogicDevice::btnComputerNameClick()
{
    const QString name = ChooseComputerName(this, edtComputerName->text());
    if (!name.isEmpty())
        edtComputerName->setText(name);
}
