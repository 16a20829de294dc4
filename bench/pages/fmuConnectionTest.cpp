/*
 * Measures the link to the device. Start copies the check boxes into atomics, sets the driver's FM
 * check and status command, and starts a TNotifyThread running Execute. Execute sends one status
 * command per pass and counts passes, errors and elapsed time. A 300 ms timer on the GUI thread
 * shows those counters, and the worker's queued PollingEnded makes ThreadDone stop the timer and
 * restore the buttons. Stop only sets FStopFlag; StopWorker, called by Start and the destructor,
 * also releases the thread. A separate test prints 100 lines and shows the time taken.
 */
#include "fmuConnectionTest.h"

#include "DriverClock.h"
#include "Errors.h"
#include "LangUtils.h"
#include "Prompter.h"
#include "untDriver.h"
#include "untPageLayout.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Timer period in milliseconds for refreshing the counters while polling.
constexpr int kTimerInterval = 300;
constexpr int kSpeedTestLines = 100;

QLabel *CreateValue(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(QStringLiteral("0"), parent);
    label->setObjectName(name);
    // Wide enough for ten digits, so the grid does not shift as the counts grow.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
    return label;
}

QCheckBox *CreateCheck(QWidget *parent, const QString &name, const QString &caption, const QString &tooltip)
{
    auto *check = new QCheckBox(caption, parent);
    check->setObjectName(name);
    if (!tooltip.isEmpty())
        check->setToolTip(tooltip);
    return check;
}

} // namespace

TfmConnectionTest::TfmConnectionTest(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmConnectionTest"));
    setWindowTitle(GetRes("Проверка связи"));

    lblRepCount = CreateValue(this, QStringLiteral("lblRepCount"));
    lblErrCount = CreateValue(this, QStringLiteral("lblErrCount"));
    lblSpeed = CreateValue(this, QStringLiteral("lblSpeed"));
    lblErrRate = CreateValue(this, QStringLiteral("lblErrRate"));
    lblTestTime = CreateValue(this, QStringLiteral("lblTestTime"));
    lblCommandTime = CreateValue(this, QStringLiteral("lblCommandTime"));
    chbStopOnError = CreateCheck(this, QStringLiteral("chbStopOnError"), GetRes("Остановка при ошибке"), QString());
    chkCheckFM = CreateCheck(this, QStringLiteral("chkCheckFM"), GetRes("Связь с ФН"),
                             QStringLiteral("CheckFMConnection"));
    chkUseShortStatus = CreateCheck(this, QStringLiteral("chkUseShortStatus"),
                                    GetRes("Использовать короткий запрос"), QStringLiteral("StatusCommand"));
    btnStart = CreateButton(this, QStringLiteral("btnStart"), GetRes("Начать"));
    btnStop = CreateButton(this, QStringLiteral("btnStop"), GetRes("Прервать"));
    // Disabled until polling starts.
    btnStop->setEnabled(false);
    btnConnectionTest = CreateButton(this, QStringLiteral("btnConnectionTest"), GetRes("Тест соединения"),
                                     QStringLiteral("PrintString"));
    edtTestTime = new QLineEdit(this);
    edtTestTime->setObjectName(QStringLiteral("edtTestTime"));
    edtTestTime->setReadOnly(true);
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(kTimerInterval);

    auto *polling = new QGroupBox(GetRes("Проверка связи"), this);
    auto *stats = new QGridLayout;
    const std::pair<const char *, QLabel *> rows[] = {
        {"Количество повторов:", lblRepCount}, {"Количество ошибок:", lblErrCount},
        {"Скорость, команд/c:", lblSpeed},     {"Процент ошибок:", lblErrRate},
        {"Время теста, секунд:", lblTestTime}, {"Время команды, мс.:", lblCommandTime},
    };
    int row = 0;
    for (const auto &[caption, value] : rows) {
        stats->addWidget(new QLabel(GetRes(caption), polling), row, 0);
        stats->addWidget(value, row, 1);
        ++row;
    }
    stats->setColumnStretch(1, 1);
    auto *controls = new QVBoxLayout;
    for (QCheckBox *c : {chbStopOnError, chkCheckFM, chkUseShortStatus}) {
        // Created with the page as parent, then moved into the group box where they are laid out.
        c->setParent(polling);
        controls->addWidget(c);
    }
    btnStart->setParent(polling);
    btnStop->setParent(polling);
    auto *pollingButtons = new QHBoxLayout;
    pollingButtons->addWidget(btnStart);
    pollingButtons->addWidget(btnStop);
    controls->addLayout(pollingButtons);
    controls->addStretch(1);
    auto *pollingLayout = new QHBoxLayout(polling);
    pollingLayout->addLayout(stats, 1);
    pollingLayout->addLayout(controls);

    auto *speed = new QGroupBox(GetRes("Тест соединения"), this);
    auto *speedLayout = new QVBoxLayout(speed);
    auto *note = new QLabel(GetRes("Тест печатает 100 строк и выдает общее время печати."), speed);
    note->setWordWrap(true);
    speedLayout->addWidget(note);
    auto *speedRow = new QHBoxLayout;
    btnConnectionTest->setParent(speed);
    edtTestTime->setParent(speed);
    speedRow->addWidget(btnConnectionTest);
    speedRow->addWidget(new QLabel(GetRes("Время теста, мс:"), speed));
    speedRow->addWidget(edtTestTime, 1);
    speedLayout->addLayout(speedRow);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(polling);
    layout->addWidget(speed);
    layout->addStretch(1);

    // Start goes through Guarded, not RunOperation. btnStartClick checks OperationRunning itself
    // and holds the operation lock only briefly, because the polling carries on in the worker.
    connect(btnStart, &QPushButton::clicked, this, [this] { Guarded([this] { btnStartClick(); }, this); });
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
    connect(btnConnectionTest, &QPushButton::clicked, this,
            [this] { RunOperation([this] { btnConnectionTestClick(); }); });
    connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
    // The guard is made here, on the GUI thread, and read only there.
    connect(this, &TfmConnectionTest::PollingEnded, this,
            [guard = QPointer<TfmConnectionTest>(this)] {
                // The page may be destroyed before the queued call runs; the QPointer is then null
                // and ThreadDone is skipped.
                if (guard)
                    guard->ThreadDone();
            },
            Qt::QueuedConnection);
    // The worker reads the boxes through atomics, never the widgets.
    connect(chkCheckFM, &QCheckBox::toggled, this, [this](bool on) { FCheckFM = on; });
    // ShowPollingState never disables chkUseShortStatus, so this toggle switches the worker
    // between the short status and the device metrics request on its next pass.
    connect(chkUseShortStatus, &QCheckBox::toggled, this, [this](bool on) { FUseShortStatus = on; });
}

TfmConnectionTest::~TfmConnectionTest()
{
    StopWorker();
}

void TfmConnectionTest::closeEvent(QCloseEvent *event)
{
    // Only requests the stop and does not wait for the thread; waiting is StopWorker's job.
    FStopFlag = true;
    TPage::closeEvent(event);
}

void TfmConnectionTest::StopWorker()
{
    FStopFlag = true;
    // Never while holding the operation lock: the worker's step needs it.
    FThread.reset();
}

void TfmConnectionTest::EnableButtons(bool value)
{
    TPage::EnableButtons(value);
    // Only when enabling: the base turns every button on, and ShowPollingState then disables Start
    // and the two locked boxes again while polling.
    if (value)
        ShowPollingState();
}

void TfmConnectionTest::ShowPollingState()
{
    btnStart->setEnabled(!FPolling);
    btnStop->setEnabled(FPolling);
    chkCheckFM->setEnabled(!FPolling);
    chbStopOnError->setEnabled(!FPolling);
}

void TfmConnectionTest::btnStartClick()
{
    // Refused while polling or while another operation runs, so two workers never share the
    // driver.
    if (FPolling || OperationRunning())
        return;
    // The previous worker has left its loop; wait for its end outside the lock.
    StopWorker();
    // The counters are reset before the new worker exists, so the first timer tick shows this run
    // only.
    FRepCount = 0;
    FErrCount = 0;
    FResultCode = 0;
    FTimeLeft = 0;
    FStopFlag = false;
    FStopOnError = chbStopOnError->isChecked();
    FCheckFM = chkCheckFM->isChecked();
    FUseShortStatus = chkUseShortStatus->isChecked();
    // The driver settings are made under the operation lock. The shared pointer is captured by the
    // worker's lambda, which keeps the driver alive for the worker.
    std::shared_ptr<TDriver> driver;
    {
        TDriverOperation operation;
        driver = DriverRef();
        driver->setCheckFMConnection(FCheckFM);
        driver->setStatusCommand(FUseShortStatus ? 1 : 2);
    }
    FPolling = true;
    ShowPollingState();
    // Shows the zeroed counters at once. FTickCount is taken just before the thread starts, so
    // FTimeLeft counts from the first command.
    TimerTimer();
    FTickCount = DriverTicks();
    FThread = std::make_unique<TNotifyThread>([this, driver](TNotifyThread *thread) { Execute(driver, thread); });
    FThread->Resume();
    Timer->start();
}

void TfmConnectionTest::btnStopClick()
{
    FStopFlag = true;
}

void TfmConnectionTest::Execute(const std::shared_ptr<TDriver> &driver, TNotifyThread *thread)
{
    // Checked before every pass, so a Stop click or termination of the thread ends the loop after
    // the current command.
    const auto stopped = [this, thread] { return FStopFlag.load() || thread->Terminated(); };
    while (!stopped()) {
        // Each pass holds the operation lock for one command only, so GUI operations can run
        // between the polling steps.
        TDriverOperation step(driver);
        ++FRepCount;
        int code;
        // FCheckFM takes priority over FUseShortStatus; with neither set, GetDeviceMetrics is the
        // polled command.
        if (FCheckFM)
            code = driver->FNGetStatus();
        else if (FUseShortStatus)
            code = driver->GetShortECRStatus();
        else
            code = driver->GetDeviceMetrics();
        FResultCode = code;
        if (code != 0)
            ++FErrCount;
        FTimeLeft = DriverTicks() - FTickCount;
        // A failure is counted and timed before the stop-on-error break, so the final figures
        // include it.
        if (code != 0 && FStopOnError)
            break;
    }
    {
        // The driver is disconnected under the lock whichever way the loop ended.
        TDriverOperation last(driver);
        driver->Disconnect();
    }
    // Hands over without waiting (the connection is queued).
    emit PollingEnded();
}

void TfmConnectionTest::ThreadDone()
{
    // The timer stops first, then a last refresh shows the totals the worker left.
    Timer->stop();
    FPolling = false;
    TimerTimer();
    ShowPollingState();
}

void TfmConnectionTest::TimerTimer()
{
    // Each atomic is read once here, so every figure below is computed from the same values.
    const int repCount = FRepCount;
    const int errCount = FErrCount;
    const qint64 timeLeft = FTimeLeft;
    // Before the first command has been counted and timed the rates read 0.
    const qint64 speed = repCount > 0 && timeLeft > 0 ? qint64(repCount) * 1000 / timeLeft : 0;
    const double errRate = repCount > 0 ? errCount * 100.0 / repCount : 0.0;
    // Example: 250 commands in 5000 ms give 250 * 1000 / 5000 = 50 commands per second and 5000 /
    // 250 = 20 ms per command. 5 errors among them give 2.00 percent.
    const qint64 commandTime = repCount > 0 && timeLeft > 0 ? timeLeft / repCount : 0;
    lblRepCount->setText(QString::number(repCount));
    lblErrCount->setText(QString::number(errCount));
    lblSpeed->setText(QString::number(speed));
    lblErrRate->setText(QString::asprintf("%.2f", errRate));
    // The test time is shown in whole seconds by dividing by 1000; the command time stays in the
    // tick unit, labelled ms.
    lblTestTime->setText(QString::number(timeLeft / 1000));
    lblCommandTime->setText(QString::number(commandTime));
}

void TfmConnectionTest::btnConnectionTestClick()
{
    TDriver &d = Driver();
    d.setStringForPrinting(GetRes("Строка для печати"));
    const qint64 start = DriverTicks();
    // Stops at the first line the driver fails on. The cut and the time display still follow, so
    // the time then covers fewer lines.
    for (int i = 0; i < kSpeedTestLines; ++i)
        if (d.PrintString() != 0)
            break;
    // The elapsed time shown includes this cut.
    d.setCutType(1);
    d.CutCheck();
    edtTestTime->setText(QString::number(DriverTicks() - start));
}
