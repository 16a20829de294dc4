/*
 * Writes a loader or firmware file to the device's SD card one block at a time, and formats the
 * card with a raw command. A click goes through ChooseAndWrite, which asks for a file. WriteFile
 * then marks the write as running and runs WriteBlocks as one operation; afterwards it shows any
 * driver error. WriteBlocks validates the file size, sends the blocks and updates the label and
 * progress bar. Between blocks it calls processEvents, so the stop button or closing the page can
 * set FStopFlag. The loop checks that flag after each block it sends.
 */
#include "fmuSDCard.h"

#include "BinUtils.h"
#include "Errors.h"
#include "FileUtils.h"
#include "LangUtils.h"
#include "Prompter.h"
#include "untDriver.h"
#include "untPageLayout.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each LoadBlockOnSDCard call carries at most this many bytes. The last block holds whatever
// remains, because mid returns the shorter tail.
constexpr int kBlockSize = 128;
// The smallest files the device takes: a loader of 7000h bytes, a firmware
// image of 78000h bytes. Longer ones end with an empty block.
constexpr qsizetype kLoaderSize = 0x7000;
constexpr qsizetype kFirmwareSize = 0x78000;

} // namespace

TfmSDCard::TfmSDCard(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmSDCard"));
    setWindowTitle(GetRes("SD-карта"));
    lblLoading = new QLabel(GetRes("Загрузка: 0%"), this);
    lblLoading->setObjectName(QStringLiteral("lblLoading"));
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setRange(0, 100);
    Progress->setValue(0);
    Progress->setTextVisible(false);
    lblSuccess = new QLabel(this);
    lblSuccess->setObjectName(QStringLiteral("lblSuccess"));
    lblSuccess->hide();
    btnWriteLoader = CreateButton(this, QStringLiteral("btnWriteLoader"),
                                  GetRes("Загрузить файл загрузчика на SD-карту..."), QStringLiteral("LoadBlockOnSDCard"));
    btnWriteFirmware = CreateButton(this, QStringLiteral("btnWriteFirmware"),
                                    GetRes("Загрузить файл прошивки на SD-карту..."), QStringLiteral("LoadBlockOnSDCard"));
    btnStop = CreateButton(this, QStringLiteral("btnStop"), GetRes("Прервать"));
    btnStop->setEnabled(false);
    btnFormatSDCard = CreateButton(this, QStringLiteral("btnFormatSDCard"), GetRes("Отформатировать SD-карту"),
                                   QStringLiteral("ExchangeBytes"));

    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {btnWriteLoader, btnWriteFirmware, btnStop, btnFormatSDCard})
        buttons->addWidget(button);
    auto *row = new QHBoxLayout;
    row->addLayout(buttons);
    row->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblLoading);
    layout->addWidget(Progress);
    layout->addWidget(lblSuccess);
    layout->addLayout(row);
    layout->addStretch(1);

    connect(btnWriteLoader, &QPushButton::clicked, this, [this] { ChooseAndWrite(0); });
    connect(btnWriteFirmware, &QPushButton::clicked, this, [this] { ChooseAndWrite(1); });
    // This only sets the flag. The click is delivered during the loop's processEvents, so the loop
    // sees the flag after the next block has been sent.
    connect(btnStop, &QPushButton::clicked, this, [this] { FStopFlag = true; });
    connect(btnFormatSDCard, &QPushButton::clicked, this, [this] {
        // The format is one raw command given as hex bytes, not a named driver method. Its result
        // code goes through TDriver::Check.
        RunOperation([] { TDriver::Check(Driver().SendCommand(QByteArray::fromHex("FE0400000000"))); });
    });
}

// The base call switches every button, this one included. When buttons come back on, btnStop is
// turned off again; WriteBlocks enables it only once the file has passed its size check.
void TfmSDCard::EnableButtons(bool value)
{
    TPage::EnableButtons(value);
    if (value)
        btnStop->setEnabled(false);
}

void TfmSDCard::closeEvent(QCloseEvent *event)
{
    // A write still running sees the flag at its next check and ends with the cancellation
    // exception.
    FStopFlag = true;
    TPage::closeEvent(event);
}

void TfmSDCard::ChooseAndWrite(int fileType)
{
    // processEvents inside the write loop can deliver another click on a write button. This check
    // turns that click into a no-op instead of starting a second write.
    if (FWriting)
        return;
    QString name;
    // A false result from Guarded, or an empty name from a cancelled dialog, ends here before
    // anything is sent.
    if (!Guarded([&] {
            name = Prompter().OpenFileName(this, GetRes("Открыть"), QString(),
                                           QStringLiteral("*.bin (*.bin);;*.* (*)"));
        }, this) || name.isEmpty())
        return;
    WriteFile(WithDefaultExtension(name, QStringLiteral(".bin")), fileType);
}

void TfmSDCard::WriteFile(const QString &fileName, int fileType)
{
    FWriting = true;
    RunOperation([&] { WriteBlocks(fileName, fileType); });
    FWriting = false;
    // Whatever ended the write: a driver error shows with its description.
    Guarded([this] {
        // This reads the result code the driver last set. A zero code leaves lblSuccess as
        // WriteBlocks left it, whether it shows success or is still hidden.
        TDriverOperation op;
        if (op->ResultCode() != 0) {
            lblSuccess->setText(GetRes("Ошибка: ") + op->ResultCodeDescription());
            lblSuccess->show();
        }
    }, this);
    // WriteBlocks may have thrown with the stop button still on, so it is turned off here whatever
    // the outcome.
    btnStop->setEnabled(false);
}

void TfmSDCard::WriteBlocks(const QString &fileName, int fileType)
{
    TDriver &d = Driver();
    // The version prefix read next matters only for loaders: on D.3 versions a long loader gets no
    // closing empty block.
    TDriver::Check(d.GetECRStatus());
    const bool d3 = d.ECRSoftVersion().left(3) == QStringLiteral("D.3");
    lblLoading->setText(GetRes("Загрузка: 0%"));
    Progress->setValue(0);
    lblSuccess->hide();
    // Lets the cleared label, the bar and the hidden result repaint before the file is read and
    // the first block goes out.
    QCoreApplication::processEvents();
    d.setFileType(fileType);
    const QByteArray data = ReadFileData(fileName);
    const qsizetype size = data.size();
    const bool loader = fileType == 0;
    // For example, a loader of 6FFFh bytes throws here before any block is sent.
    if (size < (loader ? kLoaderSize : kFirmwareSize))
        throw Exception(QStringLiteral("Invalid file size"));
    Progress->setRange(0, 100);
    // The bar starts at 1 so it shows the transfer has begun before the first block finishes.
    Progress->setValue(1);
    btnStop->setEnabled(true);
    FStopFlag = false;
    // SendCommand leaves hexadecimal transfer on: blocks go one character a byte.
    d.setBinaryConversion(0);
    // Block numbers start at 0 and advance only after a block has been accepted.
    d.setBlockNumber(0);
    qsizetype sent = 0;
    for (qsizetype offset = 0; offset < size; offset += kBlockSize) {
        d.setBlockData(BytesToString(data.mid(offset, kBlockSize)));
        TDriver::Check(d.LoadBlockOnSDCard());
        d.setBlockNumber(d.BlockNumber() + 1);
        ++sent;
        // For a loader of 7000h (28672) bytes, the first block gives (128+1)/28672*100 ≈ 0.45,
        // shown as 0. The 224th and last block gives 28673/28672*100 ≈ 100.003, which qMin clamps
        // to 100.
        const double share = double(kBlockSize * sent + 1) / double(size) * 100.0;
        Progress->setValue(qMin(Progress->maximum(), int(share)));
        lblLoading->setText(GetRes("Загрузка: ") + QString::number(Progress->value()) + QStringLiteral("%"));
        // Cancelling is checked after a block is written and the progress is shown, so the blocks
        // already sent stay on the card.
        if (FStopFlag)
            throw Exception(GetRes("Операция отменена"));
        QCoreApplication::processEvents();
    }
    // A loader of exactly 7000h bytes sends no empty block. A loader of 7080h bytes sends one
    // unless the version starts with D.3. A firmware file longer than 78000h bytes always sends
    // one.
    if ((loader && size > kLoaderSize && !d3) || (!loader && size > kFirmwareSize)) {
        d.setBlockData(QString());
        TDriver::Check(d.LoadBlockOnSDCard());
    }
    lblSuccess->setText(GetRes("Запись прошла успешно"));
    lblSuccess->show();
}
