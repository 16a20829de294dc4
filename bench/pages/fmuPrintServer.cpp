/*
 * Builds the print-server page: a computer name with a chooser button, a serial port list, and
 * three button groups for the server connection, port locking and the driver object's lifetime.
 * Server and port buttons run through RunOperation and set the name or port on the driver just
 * before their call. Freeing and creating the driver, and choosing a name, go through Guarded
 * instead. Initialize fills the port list, and UpdatePage copies the driver's current port and
 * name back into the fields.
 */
#include "fmuPrintServer.h"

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
#include <QVBoxLayout>

namespace {

constexpr int kMaxNameLength = 4096;

} // namespace

TfmPrintServer::TfmPrintServer(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmPrintServer"));
    setWindowTitle(GetRes("Сервер печати"));

    edtComputerName = new QLineEdit(this);
    edtComputerName->setObjectName(QStringLiteral("edtComputerName"));
    edtComputerName->setToolTip(QStringLiteral("ComputerName"));
    edtComputerName->setMaxLength(kMaxNameLength);
    btnComputerName = CreateButton(this, QStringLiteral("btnComputerName"), QStringLiteral("..."));
    // The chooser button is sized to its three dots plus 24 pixels, so it stays narrow beside the
    // stretching name field.
    btnComputerName->setFixedWidth(btnComputerName->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    cbCOMNumber = new QComboBox(this);
    cbCOMNumber->setObjectName(QStringLiteral("cbCOMNumber"));
    cbCOMNumber->setToolTip(QStringLiteral("ComNumber"));

    btnServerConnect = CreateButton(this, QStringLiteral("btnServerConnect"), GetRes("Подключиться к серверу"),
                                    QStringLiteral("ServerConnect"));
    btnServerDisconnect = CreateButton(this, QStringLiteral("btnServerDisconnect"), GetRes("Отключиться от сервера"),
                                       QStringLiteral("ServerDisconnect"));
    btnLockPort = CreateButton(this, QStringLiteral("btnLockPort"), GetRes("Занять порт"), QStringLiteral("LockPort"));
    btnUnlockPort = CreateButton(this, QStringLiteral("btnUnlockPort"), GetRes("Освободить порт"),
                                 QStringLiteral("UnlockPort"));
    btnAdminUnlockPort = CreateButton(this, QStringLiteral("btnAdminUnlockPort"),
                                      GetRes("Освободить порт (администратор)"), QStringLiteral("AdminUnlockPort"));
    btnAdminUnlockPorts = CreateButton(this, QStringLiteral("btnAdminUnlockPorts"),
                                       GetRes("Освободить порты (администратор)"), QStringLiteral("AdminUnlockPorts"));
    btnFreeDriver = CreateButton(this, QStringLiteral("btnFreeDriver"), GetRes("Удалить драйвер"));
    btnCreateDriver = CreateButton(this, QStringLiteral("btnCreateDriver"), GetRes("Создать драйвер"));

    auto *fields = new QFormLayout;
    auto *computer = new QHBoxLayout;
    computer->addWidget(edtComputerName, 1);
    computer->addWidget(btnComputerName);
    fields->addRow(new QLabel(GetRes("Имя компьютера:"), this), computer);
    fields->addRow(new QLabel(GetRes("COM порт:"), this), cbCOMNumber);
    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addStretch(1);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {btnServerConnect, btnServerDisconnect})
        buttons->addWidget(b);
    // Spacing of 12 separates the connection, port and driver groups, and the final stretch keeps
    // the buttons packed at the top.
    buttons->addSpacing(12);
    for (QPushButton *b : {btnLockPort, btnUnlockPort, btnAdminUnlockPort, btnAdminUnlockPorts})
        buttons->addWidget(b);
    buttons->addSpacing(12);
    for (QPushButton *b : {btnFreeDriver, btnCreateDriver})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    // call connects a button to its body wrapped in RunOperation; the body is captured by value so
    // it outlives this constructor.
    const auto call = [this](QPushButton *button, const std::function<void()> &body) {
        connect(button, &QPushButton::clicked, this, [this, body] { RunOperation(body); });
    };
    call(btnServerConnect, [this] { btnServerConnectClick(); });
    call(btnServerDisconnect, [] { Driver().ServerDisconnect(); });
    call(btnLockPort, [this] { btnLockPortClick(); });
    call(btnUnlockPort, [] { Driver().UnlockPort(); });
    call(btnAdminUnlockPort, [] { Driver().AdminUnlockPort(); });
    call(btnAdminUnlockPorts, [] { Driver().AdminUnlockPorts(); });
    // These three use Guarded with this page rather than RunOperation, so they are not page
    // operations themselves; the free and create handlers rely on that when they check
    // OperationRunning.
    connect(btnFreeDriver, &QPushButton::clicked, this, [this] { Guarded([this] { btnFreeDriverClick(); }, this); });
    connect(btnCreateDriver, &QPushButton::clicked, this,
            [this] { Guarded([this] { btnCreateDriverClick(); }, this); });
    connect(btnComputerName, &QPushButton::clicked, this, [this] { Guarded([this] { btnComputerNameClick(); }, this); });
}

void TfmPrintServer::Initialize()
{
    // The port list must be filled before UpdatePage can select the driver's port in it.
    FillComPorts(cbCOMNumber);
}

void TfmPrintServer::UpdatePage()
{
    // With no driver object, the fields keep whatever they currently show.
    if (!DriverExists())
        return;
    SelectComPort(cbCOMNumber, Driver().ComNumber());
    edtComputerName->setText(Driver().ComputerName());
}

void TfmPrintServer::btnServerConnectClick()
{
    TDriver &d = Driver();
    // The typed name is sent as it stands, even when empty, and the connection is made with it.
    d.setComputerName(edtComputerName->text());
    d.ServerConnect();
}

void TfmPrintServer::btnLockPortClick()
{
    TDriver &d = Driver();
    // The port is taken from the combo just before locking; the unlock buttons send no port, only
    // their call.
    d.setComNumber(SelectedComPort(cbCOMNumber));
    d.LockPort();
}

// Freeing or creating the driver is no page operation; while another page's
// operation runs (its loop may reach the driver again) it does nothing. A
// worker that holds the control keeps it until its last step.
void TfmPrintServer::btnFreeDriverClick()
{
    if (OperationRunning())
        return;
    FreeDriver();
}

void TfmPrintServer::btnCreateDriverClick()
{
    if (OperationRunning())
        return;
    // Creating the driver object creates its control.
    DriverRef();
}

void TfmPrintServer::btnComputerNameClick()
{
    const QString name = ChooseComputerName(this, edtComputerName->text());
    // An empty result leaves the field unchanged.
    if (!name.isEmpty())
        edtComputerName->setText(name);
}
