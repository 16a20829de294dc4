/*
 * Reads one of the device's memories as a numbered series of data blocks. DampRequest, given the
 * chosen device code, returns the block count. GetData fetches the next block, which is shown here
 * as hex lines, and InterruptDataStream ends the stream. "Закачать данные" runs the whole sequence
 * on a TNotifyThread: the worker appends each block to FDump and counts it in FBlockNumber, while
 * a 500 ms timer on the GUI thread shows that count. The worker's ReadEnded signal reaches
 * OnCompleted through a queued connection, and OnCompleted restores the buttons and reports any
 * error.
 */
#include "fmuReadDump.h"

#include "BinUtils.h"
#include "Errors.h"
#include "LangUtils.h"
#include "Prompter.h"
#include "fmuDump.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untServiceControls.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

struct TDeviceCodeItem {
    const char *text;
    int code;
};

// Twelve entries; each code is stored as item data, so the list order need not follow the codes.
const TDeviceCodeItem kDeviceCodes[] = {
    {QT_TRANSLATE_NOOP("TravonTst", "00h Стационарная проверка ФП"), 0},
    {QT_TRANSLATE_NOOP("TravonTst", "01h Накопитель ФП1"), 1},
    {QT_TRANSLATE_NOOP("TravonTst", "02h Накопитель ФП2"), 2},
    {QT_TRANSLATE_NOOP("TravonTst", "03h Часы"), 3},
    {QT_TRANSLATE_NOOP("TravonTst", "04h Энергонезависимая память"), 4},
    {QT_TRANSLATE_NOOP("TravonTst", "05h Процессор ФП / Память программ ФП"), 5},
    {QT_TRANSLATE_NOOP("TravonTst", "06h Память программ"), 6},
    {QT_TRANSLATE_NOOP("TravonTst", "07h Оперативная память"), 7},
    {QT_TRANSLATE_NOOP("TravonTst", "08h Образ файловой системы"), 8},
    {QT_TRANSLATE_NOOP("TravonTst", "09h Образ uLinux"), 9},
    {QT_TRANSLATE_NOOP("TravonTst", "0Ah Исполняемый файл ПО"), 10},
    {QT_TRANSLATE_NOOP("TravonTst", "86h Память программ КЯ"), 134},
};

// The block as lines of 16 bytes, each byte two upper-case digits and a blank.
QString BlockLines(const QByteArray &block)
{
    QStringList lines;
    // Example: a 20-byte block gives two lines, sixteen values and then four, and a byte 0x0A
    // shows as "0A ". Each line ends with a blank, and an empty block gives an empty string.
    for (qsizetype i = 0; i < block.size(); i += 16) {
        QString line;
        for (const char byte : block.mid(i, 16))
            line += QStringLiteral("%1 ").arg(quint8(byte), 2, 16, QLatin1Char('0')).toUpper();
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TfmReadDump::TfmReadDump(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmReadDump"));
    setWindowTitle(GetRes("Дамп"));
    cbDeviceCode = new QComboBox(this);
    cbDeviceCode->setObjectName(QStringLiteral("cbDeviceCode"));
    cbDeviceCode->setToolTip(QStringLiteral("DeviceCode"));
    edtBlockCount = CreateReadOnlyEdit(this, "edtBlockCount");
    edtBlockCount->setToolTip(QStringLiteral("DataBlockNumber"));
    edtBlockNumber = CreateEdit(this, "edtBlockNumber", QString(), 0, QStringLiteral("DataBlockNumber"));
    Memo = CreateMemo(this, QStringLiteral("Memo"));
    Memo->setToolTip(QStringLiteral("DataBlock"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->hide();
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblCount->hide();
    Timer = new QTimer(this);
    // Interval at which the worker's block count is polled while a read runs.
    Timer->setInterval(500);
    btnDampRequest = CreateButton(this, QStringLiteral("btnDampRequest"), GetRes("Запрос дампа"),
                                  QStringLiteral("DampRequest"));
    btnGetData = CreateButton(this, QStringLiteral("btnGetData"), GetRes("Получить данные"), QStringLiteral("GetData"));
    btnInterruptDataStream = CreateButton(this, QStringLiteral("btnInterruptDataStream"),
                                          GetRes("Прервать выдачу данных"), QStringLiteral("InterruptDataStream"));
    btnStart = CreateButton(this, QStringLiteral("btnStart"), GetRes("Закачать данные"));
    btnStop = CreateButton(this, QStringLiteral("btnStop"), GetRes("Прервать"));
    // Starts disabled; only btnStartClick turns it on.
    btnStop->setEnabled(false);
    btnViewData = CreateButton(this, QStringLiteral("btnViewData"), GetRes("Посмотреть..."));
    btnSaveDump = CreateButton(this, QStringLiteral("btnSaveDump"), GetRes("Сохранить"));

    auto *fields = new QWidget(this);
    auto *form = new QFormLayout(fields);
    form->addRow(CreateLabel(fields, GetRes("Устройство:"), cbDeviceCode), cbDeviceCode);
    form->addRow(CreateLabel(fields, GetRes("Количество блоков данных:"), edtBlockCount), edtBlockCount);
    form->addRow(CreateLabel(fields, GetRes("Номер блока данных:"), edtBlockNumber), edtBlockNumber);
    form->addRow(lblCount, ProgressBar);
    auto *memo = new QWidget(this);
    auto *memoLayout = new QVBoxLayout(memo);
    memoLayout->setContentsMargins(0, 0, 0, 0);
    memoLayout->addWidget(CreateLabel(memo, GetRes("Блок данных:"), Memo));
    memoLayout->addWidget(Memo, 1);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {btnDampRequest, btnGetData, btnInterruptDataStream, btnStart, btnStop, btnViewData,
                                btnSaveDump})
        buttons->addWidget(button);
    buttons->addStretch(1);
    FormWithButtons(this, fields, buttons, memo);

    connect(btnDampRequest, &QPushButton::clicked, this, [this] {
        RunOperation([this] {
            TDriver &d = Driver();
            d.setDeviceCode(DeviceCode());
            if (d.DampRequest() == 0)
                edtBlockCount->setText(QString::number(d.DataBlockNumber()));
            else
                edtBlockCount->clear();
        });
    });
    connect(btnGetData, &QPushButton::clicked, this, [this] { RunOperation([this] { btnGetDataClick(); }); });
    connect(btnInterruptDataStream, &QPushButton::clicked, this,
            [this] { RunOperation([] { Driver().InterruptDataStream(); }); });
    connect(btnStart, &QPushButton::clicked, this, [this] { Guarded([this] { btnStartClick(); }, this); });
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
    connect(btnViewData, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            // The braces end the driver operation before the dialog opens, so the dialog is never
            // shown while that operation is held.
            TDeviceRec device;
            {
                TDriverOperation op;
                device.Code = op->DeviceCode();
                device.Description = op->DeviceCodeDescription();
            }
            ShowDumpDlg(this, FDump, device);
        }, this);
    });
    connect(btnSaveDump, &QPushButton::clicked, this, [this] { Guarded([this] { SaveDumpFile(this, FDump); }, this); });
    connect(Timer, &QTimer::timeout, this, [this] { UpdateProgress(); });
    // The guard is made here, on the GUI thread, and read only there.
    connect(this, &TfmReadDump::ReadEnded, this,
            [guard = QPointer<TfmReadDump>(this)] {
                // If the page is gone by the time the queued call runs, the guard is null and
                // OnCompleted is skipped.
                if (guard)
                    guard->OnCompleted();
            },
            Qt::QueuedConnection);
}

// The worker is stopped first, so it no longer writes to this page's fields once destruction goes
// on.
TfmReadDump::~TfmReadDump() { StopWorker(); }

void TfmReadDump::closeEvent(QCloseEvent *event)
{
    // Only asks the worker to stop after its current block; the thread is waited for in the
    // destructor.
    FStopFlag = true;
    TPage::closeEvent(event);
}

void TfmReadDump::Initialize()
{
    cbDeviceCode->clear();
    for (const TDeviceCodeItem &item : kDeviceCodes)
        cbDeviceCode->addItem(GetRes(item.text), item.code);
    cbDeviceCode->setCurrentIndex(0);
}

void TfmReadDump::EnableButtons(bool value)
{
    TPage::EnableButtons(value);
    // Enabling all buttons must not enable Stop, which only a running read uses.
    if (value)
        btnStop->setEnabled(false);
}

int TfmReadDump::DeviceCode() const
{
    // With no item selected (index -1) the code is 0; otherwise it is the item's data, such as 134
    // for the last entry.
    return cbDeviceCode->currentIndex() < 0 ? 0 : cbDeviceCode->currentData().toInt();
}

void TfmReadDump::StopWorker()
{
    FStopFlag = true;
    // Never while holding the operation lock: the worker's step needs it.
    FThread.reset();
}

void TfmReadDump::btnGetDataClick()
{
    TDriver &d = Driver();
    Memo->clear();
    // SendCommand leaves hexadecimal transfer on: blocks come one character a byte.
    d.setBinaryConversion(0);
    // On failure the block number is cleared, and the memo stays empty because it was cleared
    // above.
    if (d.GetData() == 0) {
        edtBlockNumber->setText(QString::number(d.DataBlockNumber()));
        Memo->setPlainText(BlockLines(StringToBytes(d.DataBlock())));
    } else {
        edtBlockNumber->clear();
    }
}

void TfmReadDump::btnStartClick()
{
    // A second click during a read, or while another driver operation runs, does nothing.
    if (FReading || OperationRunning())
        return;
    // The last worker has ended (OnCompleted came); wait for its thread outside the lock.
    StopWorker();
    EnableButtons(false);
    btnStop->setEnabled(true);
    int code = 0;
    // DampRequest runs under its own operation; if it throws, the buttons are restored before the
    // exception goes on to Guarded.
    try {
        TDriverOperation op;
        op->setDeviceCode(DeviceCode());
        code = op->DampRequest();
        FCount = code == 0 ? op->DataBlockNumber() : 0;
    } catch (...) {
        EnableButtons(true);
        btnStop->setEnabled(false);
        throw;
    }
    if (code != 0) {
        EnableButtons(true);
        btnStop->setEnabled(false);
        return;
    }
    // This state is reset before the worker starts, because the worker reads FCount and FStopFlag
    // and writes the rest.
    FDump.clear();
    FResultCode = 0;
    FResultCodeDescription.clear();
    FError.clear();
    FBlockNumber = 0;
    FStopFlag = false;
    FReading = true;
    // At least 1, so a count of 0 does not give a maximum of 0, which QProgressBar shows as a busy
    // indicator.
    ProgressBar->setMaximum(qMax(1, FCount));
    ProgressBar->setValue(0);
    ProgressBar->show();
    UpdateProgress();
    lblCount->show();
    // The worker keeps its own reference to the driver and takes every step through it.
    std::shared_ptr<TDriver> driver = DriverRef();
    FThread = std::make_unique<TNotifyThread>(
        [this, driver](TNotifyThread *thread) { ThreadProc(driver, thread); });
    FThread->Resume();
    Timer->start();
}

void TfmReadDump::btnStopClick()
{
    // The other buttons come back with OnCompleted, when the worker no
    // longer calls the driver.
    FStopFlag = true;
    btnStop->setEnabled(false);
}

void TfmReadDump::ThreadProc(const std::shared_ptr<TDriver> &driver, TNotifyThread *thread)
{
    try {
        // Blocks are numbered from 1, and the stop flag and thread termination are checked before
        // each block, so a stop ends the read after the current block. Example: FCount 3 with no
        // error appends three blocks and leaves FBlockNumber at 3.
        for (int i = 1; i <= FCount && !FStopFlag && !thread->Terminated(); ++i) {
            // The operation is taken for one block and released after it, so it is held only one
            // block at a time.
            TDriverOperation step(driver);
            driver->setBinaryConversion(0);
            const int code = driver->GetData();
            // A failing block stops the loop and keeps its code and description; blocks read
            // before it stay in FDump.
            if (code != 0) {
                FResultCode = code;
                FResultCodeDescription = driver->ResultCodeDescription();
                break;
            }
            FDump += StringToBytes(driver->DataBlock());
            FBlockNumber = i;
        }
        // The stream is closed after a full read or a stop, but not after a device error.
        if (FResultCode == 0) {
            TDriverOperation step(driver);
            driver->InterruptDataStream();
        }
    } catch (...) {
        // Any exception ends the read; its message goes to FError, or an empty string if no
        // message can be got.
        FError = ExceptionMessage(std::current_exception()).value_or(QString());
    }
    // Hands over without waiting (the connection is queued).
    emit ReadEnded();
}

void TfmReadDump::UpdateProgress()
{
    const int blocks = FBlockNumber;
    // Clamped to the maximum, which is at least 1.
    ProgressBar->setValue(qMin(blocks, ProgressBar->maximum()));
    lblCount->setText(GetRes("Получено блоков: %1").arg(blocks));
}

void TfmReadDump::OnCompleted()
{
    // The timer stops first, so this last update shows the final count before the progress
    // controls hide.
    Timer->stop();
    UpdateProgress();
    FReading = false;
    EnableButtons(true);
    // Start is enabled again explicitly along with the other buttons, and Stop is disabled.
    btnStart->setEnabled(true);
    btnStop->setEnabled(false);
    ProgressBar->hide();
    lblCount->hide();
    // A device result code takes precedence over an exception message; only one of them is shown.
    if (FResultCode != 0)
        Prompter().Message(this, TPromptKind::Warning, ApplicationTitle(),
                           GetRes("Ошибка %1: %2").arg(FResultCode).arg(FResultCodeDescription) + QStringLiteral("\n"));
    else if (!FError.isEmpty())
        ShowError(FError, this);
}
