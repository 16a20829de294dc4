/*
 * Edits the driver's connection settings and runs connection operations. Initialize fills the COM
 * port, baud rate and interface lists. Each time the application shows the page, FormShow copies
 * the driver's timeout, baud rate, COM port, TCP port and wait timeout into the fields. The
 * buttons write fields back into the driver before calling Connect, SetExchangeParam or a wait,
 * and each handler ends with UpdatePage, which ticks the check box from Connected. The TCP port is
 * edited as a one-byte code, and two flags keep a port that has no exact code from being
 * overwritten when the user never touched that field.
 */
#include "fmuConnection.h"

#include "LangUtils.h"
#include "untConnectionLists.h"
#include "untControlParams.h"
#include "untControls.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untUtil.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>

namespace {

// The interface code whose selection enables the four TCP port controls.
constexpr int kTcpSocket = 128;

struct TInterface {
    const char *name;
    int code;
};

// Display name and driver code of each interface. The code becomes the combo item's data, which
// InterfaceCode returns, so the list order only decides the order on screen.
const TInterface kInterfaces[] = {
    {"RS-232", 0}, {"Bluetooth", 1}, {"USB", 2}, {"WiFi", 3}, {"TCP socket", kTcpSocket},
};

// The range is set before the value, so a value outside min..max is clamped by the spin box.
QSpinBox *CreateSpin(QWidget *parent, const QString &name, const QString &tooltip, int min, int max, int value)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setToolTip(tooltip);
    spin->setRange(min, max);
    spin->setValue(value);
    return spin;
}

QComboBox *CreateList(QWidget *parent, const QString &name, const QString &tooltip)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    list->setToolTip(tooltip);
    return list;
}

} // namespace

TfmConnection::TfmConnection(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmConnection"));
    setWindowTitle(GetRes("Связь"));
    constexpr int kMaxInt = std::numeric_limits<int>::max();

    cbPortNumber = CreateList(this, QStringLiteral("cbPortNumber"), QStringLiteral("PortNumber"));
    cbCOMNumber = CreateList(this, QStringLiteral("cbCOMNumber"), QStringLiteral("ComNumber"));
    cbBaudRate = CreateList(this, QStringLiteral("cbBaudRate"), QStringLiteral("BaudRate"));
    // The timeout shows 150 until FormShow reads the driver. The TCP code field accepts only 0 to
    // 255, one byte.
    seTimeout = CreateSpin(this, QStringLiteral("seTimeout"), QStringLiteral("Timeout"), 0, kMaxInt, 150);
    seTCPPortCode = CreateSpin(this, QStringLiteral("seTCPPortCode"), QStringLiteral("TCPPort"), 0, 255, 0);
    edtTCPPortReal = new QLineEdit(this);
    edtTCPPortReal->setObjectName(QStringLiteral("edtTCPPortReal"));
    edtTCPPortReal->setReadOnly(true);
    edtTCPPortReal->setToolTip(QStringLiteral("TCPPort"));
    chkConnected = new QCheckBox(GetRes("Устройство подключено"), this);
    chkConnected->setObjectName(QStringLiteral("chkConnected"));
    chkConnected->setToolTip(QStringLiteral("Connected"));
    SetControlTag(chkConnected, NotStoredTag);
    seConnectionTimeout = CreateSpin(this, QStringLiteral("seConnectionTimeout"), QStringLiteral("ConnectionTimeout"),
                                     0, kMaxInt, 0);

    btnConnect = CreateButton(this, QStringLiteral("btnConnect"), GetRes("Установить связь"), QStringLiteral("Connect"));
    btnDisconnect = CreateButton(this, QStringLiteral("btnDisconnect"), GetRes("Разорвать связь"),
                                 QStringLiteral("Disconnect"));
    btnGetExchangeParam = CreateButton(this, QStringLiteral("btnGetExchangeParam"), GetRes("Получить параметры"),
                                       QStringLiteral("GetExchangeParam"));
    btnSetExchangeParam = CreateButton(this, QStringLiteral("btnSetExchangeParam"), GetRes("Установить параметры"),
                                       QStringLiteral("SetExchangeParam"));
    btnWaitConnection = CreateButton(this, QStringLiteral("btnWaitConnection"), GetRes("Ожидать подключения"),
                                     QStringLiteral("WaitConnection"));
    btnWaitForPrinting = CreateButton(this, QStringLiteral("btnWaitForPrinting"), GetRes("Ожидать завершения печати"),
                                      QStringLiteral("WaitForPrinting"));
    btnWaitForCheckClose = CreateButton(this, QStringLiteral("btnWaitForCheckClose"),
                                        GetRes("Ожидать закрытия чека"), QStringLiteral("WaitForCheckClose"));

    lblTCPPortCode = new QLabel(GetRes("TCP порт (код):"), this);
    lblTCPPortReal = new QLabel(GetRes("TCP порт:"), this);
    auto *fields = new QFormLayout;
    fields->addRow(new QLabel(GetRes("Интерфейс:"), this), cbPortNumber);
    fields->addRow(new QLabel(GetRes("Порт:"), this), cbCOMNumber);
    fields->addRow(new QLabel(GetRes("Скорость:"), this), cbBaudRate);
    fields->addRow(new QLabel(GetRes("Таймаут:"), this), seTimeout);
    fields->addRow(lblTCPPortCode, seTCPPortCode);
    fields->addRow(lblTCPPortReal, edtTCPPortReal);
    fields->addRow(chkConnected);
    fields->addRow(new QLabel(GetRes("Таймаут ожидания:"), this), seConnectionTimeout);

    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addStretch(1);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {btnConnect, btnDisconnect, btnGetExchangeParam, btnSetExchangeParam})
        buttons->addWidget(b);
    buttons->addSpacing(12);
    for (QPushButton *b : {btnWaitConnection, btnWaitForPrinting, btnWaitForCheckClose})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    // The tab order is the order of creation.

    BindOperation(btnConnect, &TfmConnection::btnConnectClick);
    BindOperation(btnDisconnect, &TfmConnection::btnDisconnectClick);
    BindOperation(btnGetExchangeParam, &TfmConnection::btnGetExchangeParamClick);
    BindOperation(btnSetExchangeParam, &TfmConnection::btnSetExchangeParamClick);
    // All three waits go through the same Wait helper with a different driver member, so the wait
    // timeout field is sent first for each of them.
    connect(btnWaitConnection, &QPushButton::clicked, this,
            [this] { RunOperation([this] { Wait(&TDriver::WaitConnection); }); });
    connect(btnWaitForPrinting, &QPushButton::clicked, this,
            [this] { RunOperation([this] { Wait(&TDriver::WaitForPrinting); }); });
    connect(btnWaitForCheckClose, &QPushButton::clicked, this,
            [this] { RunOperation([this] { Wait(&TDriver::WaitForCheckClose); }); });
    // Uses clicked, not toggled, so setChecked from UpdatePage never feeds back into setConnected.
    connect(chkConnected, &QCheckBox::clicked, this, [this] { RunOperation([this] { chkConnectedClick(); }); });
    connect(cbPortNumber, &QComboBox::currentIndexChanged, this, [this] { cbPortNumberChange(); });
    // Changes made by ShowTCPPort are skipped through FShowingTCPPort. A change by the user marks
    // the code as edited and shows the port it decodes to.
    connect(seTCPPortCode, &QSpinBox::valueChanged, this, [this](int code) {
        if (FShowingTCPPort)
            return;
        FTCPPortCodeEdited = true;
        edtTCPPortReal->setText(QString::number(DecodeTCPPort(code)));
    });
}

void TfmConnection::Initialize()
{
    FillComPorts(cbCOMNumber);
    FillBaudRates(cbBaudRate);
    // Cleared first so that a repeated Initialize does not add the interfaces twice.
    cbPortNumber->clear();
    for (const TInterface &i : kInterfaces)
        cbPortNumber->addItem(GetRes(i.name), i.code);
    cbPortNumber->setCurrentIndex(0);
    // Called directly because setCurrentIndex(0) emits no change when the first added item is
    // already current, which would leave the TCP controls' enabled state stale.
    cbPortNumberChange();
}

void TfmConnection::UpdatePage()
{
    // Without a driver the check box keeps its last state.
    if (DriverExists())
        chkConnected->setChecked(Driver().Connected());
}

void TfmConnection::showEvent(QShowEvent *event)
{
    TPage::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized window. Only
    // shows the application makes reload the fields, so unsent edits survive a minimize.
    if (!event->spontaneous())
        FormShow();
}

void TfmConnection::FormShow()
{
    if (!DriverExists())
        return;
    // The reads run under a TDriverOperation of their own, because showEvent does not go through
    // RunOperation.
    TDriverOperation operation;
    TDriver &d = operation.Driver();
    seTimeout->setValue(d.Timeout());
    // BaudRate is an index into the list. A value past the list's end selects nothing (-1) rather
    // than a wrong speed.
    cbBaudRate->setCurrentIndex(d.BaudRate() < cbBaudRate->count() ? d.BaudRate() : -1);
    SelectComPort(cbCOMNumber, d.ComNumber());
    ShowTCPPort(d.TCPPort());
    seConnectionTimeout->setValue(d.ConnectionTimeout());
}

int TfmConnection::InterfaceCode() const
{
    return cbPortNumber->currentData().toInt();
}

void TfmConnection::cbPortNumberChange()
{
    const bool tcp = InterfaceCode() == kTcpSocket;
    for (QWidget *w : std::initializer_list<QWidget *>{lblTCPPortCode, seTCPPortCode, lblTCPPortReal, edtTCPPortReal})
        w->setEnabled(tcp);
}

void TfmConnection::ShowTCPPort(int port)
{
    // The flag is raised only around setValue, so the valueChanged handler skips this change. The
    // real-port field then shows the driver's port as it is, not the decoded code.
    FShowingTCPPort = true;
    seTCPPortCode->setValue(EncodeTCPPort(port));
    FShowingTCPPort = false;
    FTCPPortCodeEdited = false;
    edtTCPPortReal->setText(QString::number(port));
}

void TfmConnection::SendTCPPort()
{
    TDriver &d = Driver();
    const int port = d.TCPPort();
    // Example: the field is unedited and the port's code decodes to a different number, so the
    // driver keeps its port. Once the user edits the code, or the port round-trips exactly, the
    // decoded field value is sent.
    if (!FTCPPortCodeEdited && DecodeTCPPort(EncodeTCPPort(port)) != port)
        return;
    d.setTCPPort(DecodeTCPPort(seTCPPortCode->value()));
}

void TfmConnection::btnConnectClick()
{
    TDriver &d = Driver();
    // The settings reach the driver before Connect so that it connects with them; the baud rate is
    // sent as the list index. PortNumber is not set on this path.
    d.setComNumber(SelectedComPort(cbCOMNumber));
    d.setBaudRate(cbBaudRate->currentIndex());
    d.setTimeout(seTimeout->value());
    SendTCPPort();
    d.Connect();
    UpdatePage();
}

void TfmConnection::btnDisconnectClick()
{
    Driver().Disconnect();
    UpdatePage();
}

void TfmConnection::btnGetExchangeParamClick()
{
    TDriver &d = Driver();
    // PortNumber picks the interface whose parameters are read. The fields change only when
    // GetExchangeParam returns 0, and the connection state is refreshed either way.
    d.setPortNumber(InterfaceCode());
    if (d.GetExchangeParam() == 0) {
        seTimeout->setValue(d.Timeout());
        cbBaudRate->setCurrentIndex(d.BaudRate() < cbBaudRate->count() ? d.BaudRate() : -1);
        ShowTCPPort(d.TCPPort());
    }
    UpdatePage();
}

void TfmConnection::btnSetExchangeParamClick()
{
    TDriver &d = Driver();
    d.setTimeout(seTimeout->value());
    d.setBaudRate(cbBaudRate->currentIndex());
    SendTCPPort();
    // PortNumber is set just before SetExchangeParam, after the timeout, the baud rate index and
    // the TCP port from the fields.
    d.setPortNumber(InterfaceCode());
    d.SetExchangeParam();
    UpdatePage();
}

void TfmConnection::chkConnectedClick()
{
    // The driver gets the box's new state, and UpdatePage then shows whatever Connected reports
    // afterwards.
    Driver().setConnected(chkConnected->isChecked());
    UpdatePage();
}

void TfmConnection::Wait(int (TDriver::*method)())
{
    TDriver &d = Driver();
    // The wait timeout from its field is sent before each wait. The wait's result is not looked at
    // here, and the check box is refreshed afterwards.
    d.setConnectionTimeout(seConnectionTimeout->value());
    (d.*method)();
    UpdatePage();
}
