/*
 * Lets the user give the device's IP address and TCP port, either by typing them or by clicking a
 * row among the devices that the UDP search reports while the page is shown. The check button
 * configures the shared driver for TCP and queries the device status. On success it stores the
 * device's name and serial number in the controller and enables Next. The search starts in
 * PageShown and is stopped by the destructor, Next, Prev, Home and CloseEvent. Next, Prev and Home
 * also disconnect the driver.
 */
#include "fmuTCPParams.h"

#include "Prompter.h"
#include "TCPDeviceSearch.h"
#include "fmuSelectWorkType.h"
#include "untBusyIndicator.h"
#include "untController.h"
#include "untSearchSettings.h"
#include "untWizardDriver.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Pelvane;

namespace {
constexpr int ConnectionType_TCP = 6;
// The timeout for the manual check in milliseconds. It is shorter than the LAN check task's
// default of 10000.
constexpr int ConnectionTimeout = 2000;
const QString DevicesCaption = QStringLiteral("Устройства в сети (поиск по UDP) :");
} // namespace

TfmTCPParams::TfmTCPParams(QWidget *parent)
    : TParamPage(QStringLiteral("Параметры подключения по TCP"), parent), FSearch(new TTCPDeviceSearch(this))
{
    FSearch->SetOnFound([this](TTCPSearchItem *item) { DeviceFound(item); });

    edtIP = new QLineEdit(this);
    edtIP->setObjectName(QStringLiteral("edtIP"));
    edtIP->setToolTip(QStringLiteral("ComputerName"));
    // Accepts partial input too: up to four octets of 0–255, each followed by a dot, with the last
    // octet optional. So an empty field or "1.2." passes while typing, but "256" or a fifth octet
    // is refused.
    edtIP->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^((25[0-5]|2[0-4]\\d|1?\\d?\\d)\\.){0,3}(25[0-5]|2[0-4]\\d|1?\\d?\\d)?$")),
        edtIP));
    edtIP->setFixedWidth(140);
    lblIP = new QLabel(QStringLiteral("IP адрес:"), this);
    lblIP->setBuddy(edtIP);
    edtTCPPort = new QLineEdit(this);
    edtTCPPort->setObjectName(QStringLiteral("edtTCPPort"));
    edtTCPPort->setToolTip(QStringLiteral("TCPPort"));
    edtTCPPort->setValidator(new QIntValidator(1, 65535, edtTCPPort));
    edtTCPPort->setFixedWidth(80);
    lblTCPPort = new QLabel(QStringLiteral("Порт:"), this);
    lblTCPPort->setBuddy(edtTCPPort);
    btnCheckConnection = new QPushButton(QStringLiteral("Проверить связь c ККТ"), this);
    btnCheckConnection->setObjectName(QStringLiteral("btnCheckConnection"));
    btnCheckConnection->setToolTip(QStringLiteral("GetECRStatus"));
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    lblInfo->setTextFormat(Qt::PlainText);
    lblDevices = new QLabel(DevicesCaption, this);
    lblDevices->setObjectName(QStringLiteral("lblDevices"));
    gifProgress = new TBusyIndicator(this);
    gifProgress->setObjectName(QStringLiteral("gifProgress"));
    gifProgress->hide();
    ListView = new QTreeWidget(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setRootIsDecorated(false);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setHeaderLabels({QStringLiteral("Зав.Номер"), QStringLiteral("IP адрес"), QStringLiteral("Порт")});
    // Only the IP column header is centred here. DeviceFound centres each row's IP cell to match.
    ListView->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    ListView->setColumnWidth(0, 150);
    ListView->setColumnWidth(1, 120);

    auto *address = new QGridLayout;
    address->addWidget(lblIP, 0, 0);
    address->addWidget(edtIP, 0, 1);
    address->addWidget(lblTCPPort, 1, 0);
    address->addWidget(edtTCPPort, 1, 1);
    address->addWidget(btnCheckConnection, 0, 2);
    address->setColumnStretch(3, 1);
    auto *devices = new QHBoxLayout;
    devices->addWidget(lblDevices);
    devices->addWidget(gifProgress);
    devices->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 12, 20, 12);
    layout->addLayout(address);
    layout->addWidget(lblInfo);
    layout->addLayout(devices);
    layout->addWidget(ListView, 1);

    connect(btnCheckConnection, &QPushButton::clicked, this,
            [this] { Guarded([this] { btnCheckConnectionClick(); }, this); });
    // A click on a found device copies its IP and port columns into the edits. Nothing is checked
    // until the button is pressed.
    connect(ListView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        edtIP->setText(item->text(1));
        edtTCPPort->setText(item->text(2));
    });
}

TfmTCPParams::~TfmTCPParams()
{
    // The search's found callback writes into ListView, so the search is stopped here while the
    // page's widgets still exist.
    FSearch->Stop();
}

void TfmTCPParams::StopListening()
{
    FSearch->Stop();
    gifProgress->hide();
}

void TfmTCPParams::PageShown()
{
    // Next stays off until a check in btnCheckConnectionClick succeeds.
    Controller().EnableNext(false);
    TZentor &driver = Driver();
    edtIP->setText(driver.ComputerName());
    edtTCPPort->setText(QString::number(driver.TCPPort()));
    edtIP->setFocus();
    lblInfo->clear();
    ListView->clear();
    // The driver is disconnected before the search starts. A later check connects again with the
    // settings typed here.
    driver.Disconnect();
    // Another program may hold the port: the search is then off, and the
    // user is told so beside the list.
    const int port = AnnouncementPort();
    const bool listening = FSearch->Start(port);
    lblDevices->setText(listening ? DevicesCaption
                                  : DevicesCaption + QStringLiteral(" не удалось открыть UDP порт %1: %2")
                                                         .arg(port)
                                                         .arg(FSearch->ErrorString()));
    // The caption turns red only when the UDP port could not be opened. The busy indicator shows
    // only while the search is listening.
    lblDevices->setStyleSheet(listening ? QString() : QStringLiteral("color: #d00000"));
    gifProgress->setVisible(listening);
}

void TfmTCPParams::DeviceFound(TTCPSearchItem *item)
{
    // The row is created with ListView as its parent. Its columns follow the header: serial
    // number, IP address, port.
    auto *row = new QTreeWidgetItem(ListView, {item->Serial(), item->IP(), QString::number(item->Port())});
    row->setTextAlignment(1, Qt::AlignCenter);
}

void TfmTCPParams::btnCheckConnectionClick()
{
    TController &controller = Controller();
    // A new check: only its own success lets the user on.
    controller.EnableNext(false);
    lblInfo->clear();
    const int port = PortOf(edtTCPPort->text(), QStringLiteral("Порт"));
    RunAndDisconnect([this, &controller, port] {
        TZentor &driver = Driver();
        driver.setConnectionType(ConnectionType_TCP);
        driver.setProtocolType(0);
        // The address is passed as ComputerName with UseIPAddress off, the same way the LAN check
        // task sets up its probe.
        driver.setComputerName(edtIP->text().trimmed());
        driver.setUseIPAddress(false);
        driver.setTCPPort(port);
        driver.setTCPConnectionTimeout(ConnectionTimeout);
        // A nonzero status result means there is no link: Next stays off, and the controller's
        // name and serial number keep their old values.
        if (driver.GetECRStatus() != 0) {
            lblInfo->setText(QStringLiteral("Нет связи с устройством"));
            controller.EnableNext(false);
            return;
        }
        // The device's name comes with its metrics.
        DriverCheck(driver.GetDeviceMetrics());
        // Unlike the status call, these two results go through DriverCheck rather than a message
        // of their own.
        DriverCheck(driver.ReadSerialNumber());
        const QString name = driver.UDescription().trimmed();
        const QString serial = driver.SerialNumber().trimmed();
        lblInfo->setText(QStringLiteral("Найдено устройство %1, Зав. номер: %2\r\nДля продолжения нажмите \"Далее\"")
                             .arg(name, serial));
        // KKTName and KKTSN are written only on this successful path.
        controller.KKTName = name;
        controller.KKTSN = serial;
        controller.EnableNext(true);
    });
}

void TfmTCPParams::Next()
{
    // Disconnects and stops the UDP search before moving on to TfmSelectWorkType.
    Driver().Disconnect();
    Controller().NextPageClass = PageClass<TfmSelectWorkType>();
    StopListening();
}

void TfmTCPParams::Prev()
{
    Driver().Disconnect();
    StopListening();
    // PageShown turned Next off on the same controller, so it is switched back on for the previous
    // page.
    Controller().EnableNext(true);
}

void TfmTCPParams::Home()
{
    Driver().Disconnect();
    StopListening();
}

void TfmTCPParams::CloseEvent()
{
    // Only the search is stopped here; the driver connection is left as it is.
    StopListening();
}
