/*
 * Searches every serial port for a cash register at once and lists each one that answers. Start
 * enumerates the ports, skips the excluded USB devices, and starts one TZentorSearchDevice per
 * port. A timer then polls their states every ViewInterval ms in UpdateView, which lists each
 * success once and stops polling when all searches have finished. Each list item keeps its port
 * number, which Next uses to find the search, connect the shared driver at the port and rate that
 * answered, and check the firmware date.
 */
#include "fmuSearchDevice.h"

#include "Errors.h"
#include "Prompter.h"
#include "USBUtils.h"
#include "ZentorSearchDevice.h"
#include "fmuSelectWorkType.h"
#include "untBusyIndicator.h"
#include "untController.h"
#include "untUtil.h"
#include "untWizardDriver.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Pelvane;

namespace {

// Ports of these devices are never probed.
constexpr int ExcludedVid = 0x0E8D;
constexpr int ExcludedPid = 0x2012;
constexpr int ViewInterval = 100;
// Passed to each search as its timeout in milliseconds.
constexpr int ProbeTimeout = 300;
// Older firmware cannot do what the wizard asks of it.
const QDate MinFirmwareDate(2018, 10, 24);

QDateTime ToDateTime(TDateTime value)
{
    // Kept in UTC, so date() gives the date of the Unix value with no local-zone shift.
    return QDateTime::fromSecsSinceEpoch(DateTimeToUnix(value), Qt::UTC);
}

// The date, and the time when there is one.
QString DateTimeText(const QDateTime &value)
{
    // A value at exactly 00:00:00 shows only day, month and year.
    return value.time() == QTime(0, 0) ? value.toString(QStringLiteral("dd.MM.yyyy"))
                                       : value.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

} // namespace

TfmSearchDevice::TfmSearchDevice(QWidget *parent) : TParamPage(QStringLiteral("Поиск устройств"), parent)
{
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    gifProgress = new TBusyIndicator(this);
    gifProgress->setObjectName(QStringLiteral("gifProgress"));
    gifProgress->hide();
    lvDevices = new QListWidget(this);
    lvDevices->setObjectName(QStringLiteral("lvDevices"));
    lvDevices->setSelectionMode(QAbstractItemView::SingleSelection);
    lvDevices->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lblNext = new QLabel(QStringLiteral("Выберите устройство и нажмите \"Далее...\""), this);
    lblNext->setObjectName(QStringLiteral("lblNext"));
    btnStop = new QPushButton(QStringLiteral("Остановить поиск"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStart = new QPushButton(QStringLiteral("Повторить поиск"), this);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(ViewInterval);

    auto *status = new QHBoxLayout;
    status->addWidget(lblStatus);
    status->addWidget(gifProgress);
    status->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblNext, 1);
    buttons->addWidget(btnStop);
    buttons->addWidget(btnStart);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 12, 20, 12);
    layout->addLayout(status);
    layout->addWidget(lvDevices, 1);
    layout->addLayout(buttons);

    connect(Timer, &QTimer::timeout, this, [this] { Guarded([this] { UpdateView(); }, this); });
    connect(btnStop, &QPushButton::clicked, this, [this] { Guarded([this] { Stop(); }, this); });
    connect(btnStart, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            Stop();
            Start();
        }, this);
    });
    connect(lvDevices, &QListWidget::itemSelectionChanged, this, [this] { UpdateNext(); });
    connect(lvDevices, &QListWidget::itemClicked, this, [this] { UpdateNext(); });
    // A double-click moves on just as the Next button does, using the selection that the click
    // made.
    connect(lvDevices, &QListWidget::itemDoubleClicked, this, [] { Controller().Next(); });
}

TfmSearchDevice::~TfmSearchDevice()
{
    // All cancel at once; each search then waits for its thread.
    Stop();
    FSearchDevices.clear();
}

void TfmSearchDevice::UpdateNext()
{
    // Next is allowed only while a device is selected.
    Controller().EnableNext(!lvDevices->selectedItems().isEmpty());
}

void TfmSearchDevice::PageShown()
{
    Controller().EnableNext(false);
    Driver().Disconnect();
    Start();
}

void TfmSearchDevice::Start()
{
    gifProgress->show();
    btnStart->setEnabled(false);
    btnStop->setEnabled(true);
    lvDevices->clear();
    FPorts.Clear();
    // Signalling every search before dropping any lets all the threads wind down in parallel.
    Stop();
    FSearchDevices.clear();  // waits for the threads of the last search
    FPorts.EnumPorts();
    for (int i = 0; i < FPorts.Count(); ++i) {
        const TSerialPortRec &port = FPorts.GetItem(i);
        const TVidPid ids = ParseVidPid(port.HWStr);
        // Ports with a negative ComNumber are skipped, just like the ports of the excluded
        // devices.
        if (ids.Vid == ExcludedVid || ids.Pid == ExcludedPid || port.ComNumber < 0)
            continue;
        auto search = std::make_shared<TZentorSearchDevice>();
        // The fields are the port number, a Baudrate of 0 that a success overwrites with the
        // answering rate, and the probe timeout.
        search->SetParams({port.ComNumber, 0, ProbeTimeout});
        FSearchDevices.append(search);
        // Starts the thread and returns at once; the timer picks up the results.
        search->Search();
    }
    Timer->start();
    // Runs once right away, so with no ports the finished state appears without waiting for a
    // tick.
    UpdateView();
}

void TfmSearchDevice::Stop()
{
    for (const ISearchDevicePtr &search : FSearchDevices)
        search->Stop();
}

bool TfmSearchDevice::AllFinished() const
{
    // True for an empty list, which UpdateView reports as no COM ports found.
    for (const ISearchDevicePtr &search : FSearchDevices)
        if (!search->GetState().Finished)
            return false;
    return true;
}

void TfmSearchDevice::UpdateView()
{
    if (AllFinished()) {
        gifProgress->hide();
        // Polling ends once every search has finished; the next Start restarts it.
        Timer->stop();
        lblStatus->setText(FSearchDevices.isEmpty() ? QStringLiteral("Поиск завершен: COM-порты не найдены")
                                                    : QStringLiteral("Поиск завершен"));
        btnStart->setEnabled(true);
        btnStop->setEnabled(false);
    } else {
        lblStatus->setText(QStringLiteral("Поиск устройств.."));
        btnStart->setEnabled(false);
    }
    for (const ISearchDevicePtr &search : FSearchDevices) {
        const TSearchState state = search->GetState();
        // Added is set right after listing, so each success is listed once, however many ticks see
        // it.
        if (!state.Finished || !state.Succeded || state.Added)
            continue;
        auto *item = new QListWidgetItem(state.Text, lvDevices);
        // The port number stored here is the key Next uses to find the search.
        item->setData(Qt::UserRole, search->GetParams().PortNumber);
        search->Added();
    }
}

ISearchDevicePtr TfmSearchDevice::FindSearchDevice(int portNumber) const
{
    for (const ISearchDevicePtr &search : FSearchDevices)
        if (search->GetParams().PortNumber == portNumber)
            return search;
    return nullptr;
}

void TfmSearchDevice::Next()
{
    // Signals the remaining searches without waiting for them.
    Stop();
    TController &controller = Controller();
    // Set first, before either of the early returns below.
    controller.NextPageClass = PageClass<TfmSelectWorkType>();
    Driver().Disconnect();
    const QList<QListWidgetItem *> selected = lvDevices->selectedItems();
    if (selected.isEmpty())
        return;
    const ISearchDevicePtr search = FindSearchDevice(selected.first()->data(Qt::UserRole).toInt());
    if (!search)
        return;
    // The selected search had finished before it was listed, so its name, serial and rate are
    // final.
    RunAndDisconnect([&controller, &search] {
        const TSearchParamsRec params = search->GetParams();
        controller.KKTName = search->GetName();
        controller.KKTSN = search->GetSerial();
        TZentor &driver = Driver();
        driver.setConnectionType(0);
        driver.setProtocolType(0);
        driver.setComNumber(params.PortNumber);
        // Connects at the rate the search found, converted to the driver's code.
        driver.setBaudRate(TZentorBaudrate::BaudRateToCode(params.Baudrate));
        driver.setTimeout(1000);
        DriverCheck(driver.GetECRStatus());
        const QDateTime firmware = ToDateTime(driver.ECRSoftDate());
        // Older firmware stops the move with an exception whose text shows the firmware date.
        if (firmware.date() < MinFirmwareDate)
            throw Exception(QStringLiteral("Прошивка ККТ устарела (%1).\r\n Требуется обновить прошивку")
                                .arg(DateTimeText(firmware)));
    });
}

void TfmSearchDevice::Prev()
{
    Stop();
    // Re-enabled because PageShown disabled it and the page is being left.
    Controller().EnableNext(true);
}

void TfmSearchDevice::Home()
{
    Stop();
    Controller().EnableNext(true);
}

void TfmSearchDevice::CloseEvent()
{
    // Only signals the searches; the waits happen when the page is destroyed.
    Stop();
}
