/*
 * Runs the LAN check on a worker thread. Execute copies the link settings from the controller on
 * the calling thread and starts the run. DoExecute turns the outcome of CheckLAN into the final
 * state text and success flag. Without RNDIS, the device's table is polled until DHCP reports an
 * address, and the IP and port are read from the device; with RNDIS, the controller's address is
 * used. A separate driver instance then tries a TCP status request. The DHCP wait and the
 * connection timeout are process-wide atomics, changed for every task through the static setters.
 */
#include "untCheckLANTask.h"

#include "Errors.h"
#include "untController.h"
#include "untWizardDriver.h"

#include <QThread>
#include <atomic>

using namespace Pelvane;

namespace {

constexpr int ConnectionType_TCP = 6;
// The DHCP state value that the wait loop treats as an obtained address.
constexpr int DhcpObtained = 10;

// The worker thread reads these, while the static setters may be called from any thread.
std::atomic<int> dhcpStep{TCheckLANWorkTask::DefaultDhcpStep};
std::atomic<int> dhcpLimit{TCheckLANWorkTask::DefaultDhcpLimit};
std::atomic<int> connectionTimeout{TCheckLANWorkTask::DefaultConnectionTimeout};

} // namespace

TCheckLANWorkTask::TCheckLANWorkTask(QObject *parent) : TWorkThread(QStringLiteral("CheckLAN"), parent)
{
}

TCheckLANWorkTask::~TCheckLANWorkTask()
{
    // The run uses this object: it ends before the object goes.
    Stop();
}

void TCheckLANWorkTask::SetDhcpWait(int stepMs, int limitMs)
{
    dhcpStep = stepMs;
    dhcpLimit = limitMs;
}

int TCheckLANWorkTask::DhcpStep() { return dhcpStep; }
int TCheckLANWorkTask::DhcpLimit() { return dhcpLimit; }
void TCheckLANWorkTask::SetConnectionTimeout(int timeoutMs) { connectionTimeout = timeoutMs; }
int TCheckLANWorkTask::ConnectionTimeout() { return connectionTimeout; }

void TCheckLANWorkTask::Execute()
{
    const TController &controller = Controller();
    FIsRNDIS = controller.IsRNDIS;
    FIP = controller.IP;
    FTCPPort = controller.TCPPort;
    // The run starts here, not on the worker: a stop pressed before the
    // worker's first step is kept.
    FState.Start(2);
    TWorkThread::Execute();
}

void TCheckLANWorkTask::Cancel()
{
    FState.UserCancel();
    TWorkThread::Cancel();
}

void TCheckLANWorkTask::DoExecute()
{
    try {
        CheckLAN();
        FState.Stop(FState.SuccessText(), true);
    } catch (const Exception &e) {
        // Any Exception ends the run with its message and a false result.
        FState.Stop(e.Message(), false);
    } catch (...) {
        // Other errors give their message if ExceptionMessage finds one, and an empty text
        // otherwise.
        FState.Stop(ExceptionMessage(std::current_exception()).value_or(QString()), false);
    }
}

void TCheckLANWorkTask::CheckLAN()
{
    FState.CheckStopFlag();
    QString address;
    int port = 0;
    if (FIsRNDIS) {
        address = FIP;
        port = FTCPPort;
    } else {
        // The wizard's control: the page keeps the GUI away from it meanwhile.
        if (ReadTableInt(16, 1, 1) == 0) {
            FState.SetText(QStringLiteral("Ожидание получения IP адреса..."));
            const qint64 start = TTaskState::Ticks();
            int state = 0;
            for (;;) {
                state = ReadTableInt(16, 1, 2);
                FState.CheckStopFlag();
                // The state is read before the stop check and the limit test, so one last read
                // always happens. With the defaults of 50 and 60000 ms, that comes to about 1200
                // reads.
                if (state == DhcpObtained || TTaskState::Ticks() - start > dhcpLimit)
                    break;
                QThread::msleep(unsigned(dhcpStep.load()));
            }
            // The last state read goes into the message, so a timeout shows what the device
            // reported.
            if (state != DhcpObtained)
                throw Exception(QStringLiteral("Не удается получить IP по DHCP %1").arg(state));
        }
        FState.StepProgress(1);
        // Four separate reads, one per octet, are joined into the dotted address.
        address = QStringLiteral("%1.%2.%3.%4")
                      .arg(ReadTableInt(16, 1, 3))
                      .arg(ReadTableInt(16, 1, 4))
                      .arg(ReadTableInt(16, 1, 5))
                      .arg(ReadTableInt(16, 1, 6));
        port = ReadTableInt(21, 1, 4);
    }

    FState.CheckStopFlag();
    FState.SetText(QStringLiteral("Подключение по сети... %1: %2").arg(address).arg(port));
    // The wizard's shared driver is disconnected before the probe connects to the same device.
    Driver().Disconnect();

    TZentor probe;
    // Closes the probe's connection however CheckLAN exits, including through the throw just
    // below. Any error from Disconnect is dropped.
    struct TDisconnect {
        TZentor &probe;
        ~TDisconnect()
        {
            try {
                probe.Disconnect();
            } catch (...) {  // freed with the instance in any case
            }
        }
    } closeProbe{probe};
    probe.setConnectionType(ConnectionType_TCP);
    probe.setComputerName(address);
    probe.setUseIPAddress(false);
    probe.setTCPPort(port);
    probe.setTCPConnectionTimeout(connectionTimeout);
    // A nonzero status result fails the check with the address, the port and the probe's result
    // description.
    if (probe.GetECRStatus() != 0)
        throw Exception(QStringLiteral("Ошибка подключения к : %1:%2, %3 \r\nПроверьте настройки сети")
                            .arg(address)
                            .arg(port)
                            .arg(probe.ResultCodeDescription()));

    FState.StepProgress(1);
    FState.SetSuccessText(
        QStringLiteral("Связь успешно установлена: %1:%2\r\nНажмите \"Далее\"").arg(address).arg(port));
    FState.Success();
}
