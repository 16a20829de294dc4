/*
 * Runs an endurance test on a worker thread while the GUI shows progress. Start resets the shared
 * counters, copies the driver reference and starts a TNotifyThread that runs ThreadProc. Stop and
 * closing the window only raise FStopFlag, which the worker checks between driver steps. A 300 ms
 * timer copies the atomic repetition and error counts into the labels. When the worker returns it
 * emits RunEnded, which is queued to the GUI thread. There ThreadFinished disconnects the device,
 * enables Start again and shows the last error.
 */
#include "fmuTest.h"

#include "LangUtils.h"
#include "Prompter.h"
#include "SysUtils.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untTextPrint.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Milliseconds between label refreshes while a run is active.
constexpr int kTimerInterval = 300;
// Random lines printed before every cut, each followed by a wait for printing.
constexpr int kLinesPerRepetition = 10;
// Money registers read in each repetition, both ends included: 193..208 is 16 reads.
constexpr int kFirstRegister = 193;
constexpr int kLastRegister = 208;

} // namespace

TfmTest::TfmTest(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmTest"));
    setWindowTitle(GetRes("Тест"));
    auto *group = new QGroupBox(GetRes("Открытие/отмена чека"), this);
    group->setObjectName(QStringLiteral("gbReceipt"));
    group->setProperty("layoutOnly", true);
    auto *groupLayout = new QVBoxLayout(group);
    TTextForm form(group);
    QWidget *c = form.Content();
    edtCount = CreateLineEdit(c, "edtCount", QStringLiteral("10"), nullptr, 10);
    form.Row(GetRes("Количество повторов:"), edtCount);
    chkStopOnError = CreateCheckBox(c, "chkStopOnError", "Останавливать при ошибке", false);
    form.Wide(chkStopOnError);
    lblRepCount = new QLabel(QStringLiteral("0"), c);
    lblRepCount->setObjectName(QStringLiteral("lblRepCount"));
    form.Row(GetRes("Выполнено:"), lblRepCount);
    lblErrorCount = new QLabel(QStringLiteral("0"), c);
    lblErrorCount->setObjectName(QStringLiteral("lblErrorCount"));
    form.Row(GetRes("Кол-во ошибок:"), lblErrorCount);
    lblError = new QLabel(c);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setWordWrap(true);
    form.Wide(lblError);
    groupLayout->addWidget(c);
    auto *row = new QHBoxLayout;
    btnStart = CreateButton(group, QStringLiteral("btnStart"), GetRes("Начать"), QStringLiteral("OpenCheck"));
    btnStop = CreateButton(group, QStringLiteral("btnStop"), GetRes("Прервать"));
    // Stop stays disabled until a run starts, and ThreadFinished disables it again.
    btnStop->setEnabled(false);
    row->addWidget(btnStart);
    row->addWidget(btnStop);
    row->addStretch(1);
    groupLayout->addLayout(row);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addStretch(1);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(kTimerInterval);
    connect(Timer, &QTimer::timeout, this, [this] { UpdateInfo(); });
    connect(btnStart, &QPushButton::clicked, this, [this] { Guarded([this] { btnStartClick(); }, this); });
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
    // The guard is made here, on the GUI thread, and read only there.
    connect(this, &TfmTest::RunEnded, this,
            [guard = QPointer<TfmTest>(this)] {
                // The QPointer is null once the page is destroyed, so a late queued signal never
                // calls ThreadFinished on a page that is gone.
                if (guard)
                    guard->ThreadFinished();
            },
            Qt::QueuedConnection);
}

TfmTest::~TfmTest()
{
    // The flag is raised first so the worker leaves its loop at its next check and the thread can
    // end.
    FStopFlag = true;
    // Never while holding the operation lock: the worker's step needs it.
    FThread.reset();
}

QString TfmTest::GetRandomStr()
{
    QRandomGenerator *random = QRandomGenerator::global();
    const int length = int(random->bounded(40));
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text += QChar(char16_t(192 + random->bounded(20)));
    return text;
}

void TfmTest::btnStartClick()
{
    // A click while the worker is still running is ignored.
    if (Running())
        return;
    // FRepCount reaches 1 at the start of the first repetition, so a total of 3 ends the run after
    // the third. A total of 0 or less never matches, and the run goes on until Stop or an error.
    const int total = StrToInt(edtCount->text());
    FRepCount = 0;
    FTotalCount = total;
    lblError->clear();
    FStopFlag = false;
    FStopOnError = chkStopOnError->isChecked();
    FErrCount = 0;
    FResultCode = 0;
    {
        std::lock_guard lock(FDescriptionLock);
        FResultDescription.clear();
    }
    btnStop->setEnabled(true);
    btnStart->setEnabled(false);
    // The previous worker has ended; wait for it outside the lock.
    FThread.reset();
    // Kept for ThreadFinished's disconnect. The worker gets its own shared_ptr copy, so the driver
    // lives as long as either one holds it.
    FDriver = DriverRef();
    // Makes Running() true until ThreadFinished sets the flag back.
    FFinished = false;
    const std::shared_ptr<TDriver> driver = FDriver;
    FThread = std::make_unique<TNotifyThread>([this, driver](TNotifyThread *) {
        ThreadProc(driver);
        // Hands over without waiting (the connection is queued).
        emit RunEnded();
    });
    FThread->Resume();
    Timer->start();
}

// Only raises the flag. The driver call in progress completes, and the worker ends at its next
// check.
void TfmTest::btnStopClick() { FStopFlag = true; }

void TfmTest::UpdateInfo()
{
    lblRepCount->setText(QString::number(FRepCount.load()));
    lblErrorCount->setText(QString::number(FErrCount.load()));
}

void TfmTest::ThreadProc(const std::shared_ptr<TDriver> &driver)
{
    // One step: the properties set and the method called under one driver
    // operation; false when the run ends on its error.
    const auto step = [this, &driver](const std::function<int(TDriver &)> &body) {
        TDriverOperation operation(driver);
        const int code = body(*driver);
        // Every step overwrites the code, so it is 0 after a clean run and holds the failing code
        // after a stop on error.
        FResultCode = code;
        if (code == 0)
            return true;
        {
            std::lock_guard lock(FDescriptionLock);
            FResultDescription = driver->ResultCodeDescription();
        }
        ++FErrCount;
        // With stop on error off, the error is counted and the run continues.
        return !FStopOnError;
    };
    while (!FStopFlag) {
        // Counted when a repetition begins, so the label includes a repetition that was cut short.
        ++FRepCount;
        for (int line = 0; line < kLinesPerRepetition && !FStopFlag; ++line) {
            if (!step([](TDriver &d) {
                    d.setStringForPrinting(GetRandomStr());
                    return d.PrintString();
                }))
                return;
            if (!step([](TDriver &d) { return d.WaitForPrinting(); }))
                return;
        }
        if (!step([](TDriver &d) {
                d.setCutType(1);
                return d.CutCheck();
            }))
            return;
        if (!step([](TDriver &d) { return d.WaitForPrinting(); }))
            return;
        for (int reg = kFirstRegister; reg <= kLastRegister && !FStopFlag; ++reg)
            if (!step([reg](TDriver &d) {
                    d.setRegisterNumber(reg);
                    return d.GetCashReg();
                }))
                return;
        if (!step([](TDriver &d) {
                d.setCheckType(0);
                return d.OpenCheck();
            }))
            return;
        // A stop request made before this point leaves the receipt open.
        if (FStopFlag)
            return;
        if (!step([](TDriver &d) { return d.CancelCheck(); }))
            return;
        if (FRepCount == FTotalCount)
            return;
    }
}

void TfmTest::ThreadFinished()
{
    // The timer stops first. The UpdateInfo call below shows the final counts the timer would have
    // missed.
    Timer->stop();
    if (FDriver) {
        // The disconnect holds a driver operation, as each of the worker's steps did.
        TDriverOperation operation(FDriver);
        FDriver->Disconnect();
    }
    FFinished = true;
    btnStop->setEnabled(false);
    btnStart->setEnabled(true);
    UpdateInfo();
    // The error text appears only when stop on error ended the run. With it off, errors are only
    // counted.
    if (FResultCode != 0 && FStopOnError) {
        std::lock_guard lock(FDescriptionLock);
        lblError->setText(GetRes("Ошибка: ") + QString::number(FResultCode.load()) + QStringLiteral(", ")
                          + FResultDescription);
    }
}

