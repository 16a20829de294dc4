/*
 * Shows a device's printed paper as a stack of one-bit image chunks inside a scroll area. The
 * timer, a change of visibility and the buttons call Poll. Poll follows the device a call reached
 * last, checks the device's paper revision, fetches the items after the last sequence seen,
 * renders them into a new chunk and drops the chunks the device no longer keeps. TPaperCanvas
 * reads the view's chunks, width and height as a friend and paints only the rows of the exposed
 * strip, scaled to the viewport's width. Reset, and a change of print width, start the paper again
 * from nothing.
 */
#include "fmuPaper.h"

#include "ComPort.h"
#include "EmuModels.h"
#include "EmuPaperRender.h"
#include "EmuWorld.h"
#include "LangUtils.h"
#include "Prompter.h"
#include "untControlParams.h"
#include "untControls.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

// The paper at the scale that fits the view's width (never enlarged); paints
// only the chunks in the strip asked for.
class TPaperCanvas : public QWidget {
public:
    explicit TPaperCanvas(TfmPaper *view, QWidget *parent) : QWidget(parent), FView(view)
    {
        setObjectName(QStringLiteral("pbPaper"));
        // Opaque painting is sound because paintEvent fills the whole exposed rect with white
        // before it draws the chunks.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    double Scale() const { return FScale; }
    void Fit(int viewportWidth)
    {
        const int width = qMax(1, FView->FWidth);
        // The scale is clamped to 0.1..1. For a 576-dot paper, a 300-pixel viewport gives about
        // 0.52, an 800-pixel one gives 1 (never enlarged), and a 20-pixel one gives 0.035, raised
        // to 0.1.
        FScale = qMin(1.0, qMax(0.1, double(viewportWidth) / width));
        // The widget is fixed at the scaled paper size, so the scroll area's vertical range
        // follows the paper's height. Both sides are at least 1 so that an empty paper still has a
        // valid size.
        setFixedSize(qMax(1, int(width * FScale)), qMax(1, int(FView->FHeight * FScale)));
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), Qt::white);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, FScale < 1.0);
        // Widget rows are turned into paper rows. At scale 0.5, a strip from row 50 to row 149
        // covers paper rows 100 to 299, with one row added at the bottom against truncation.
        const int top = int(event->rect().top() / FScale);
        const int bottom = int(event->rect().bottom() / FScale) + 1;
        const auto &chunks = FView->FChunks;
        // The first chunk that ends below the top of the strip.
        auto it = std::upper_bound(chunks.begin(), chunks.end(), top,
                                   [](int y, const TfmPaper::TChunk &c) { return y < c.top + c.image.height(); });
        painter.scale(FScale, FScale);
        // Chunks are sorted by top, so drawing stops at the first chunk that starts below the
        // strip.
        for (; it != chunks.end() && it->top <= bottom; ++it)
            painter.drawImage(QPoint(0, it->top), it->image);
    }

private:
    TfmPaper *FView;
    double FScale = 1.0;
};

TfmPaper::TfmPaper(std::shared_ptr<TEmuWorld> world, QWidget *parent)
    : QDockWidget(GetRes("Лента"), parent), FWorld(std::move(world))
{
    setObjectName(QStringLiteral("fmPaper"));
    CreateControls();
    FTimer.setInterval(kPollInterval);
    connect(&FTimer, &QTimer::timeout, this, [this] { Poll(); });
    connect(this, &QDockWidget::visibilityChanged, this, &TfmPaper::VisibilityChanged);
    // The reached device is recorded before ShowDevice, so the first Poll does not take it for a
    // newly reached one. When no call has reached a device yet, the world's default device is
    // shown.
    const auto reached = FWorld->LastReached();
    FReached = reached;
    ShowDevice(reached ? reached : FWorld->Device());
}

TfmPaper::~TfmPaper() = default;

void TfmPaper::CreateControls()
{
    auto *body = new QWidget(this);
    cbDevice = new QComboBox(body);
    cbDevice->setObjectName(QStringLiteral("cbDevice"));
    cbDevice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbDevice->setMinimumContentsLength(12);
    // Only a choice the user makes in the list switches the device. Programmatic index changes are
    // also blocked in UpdateDeviceList.
    connect(cbDevice, &QComboBox::activated, this, &TfmPaper::DeviceSelected);
    btnSave = new QPushButton(GetRes("Сохранить как PNG"), body);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    connect(btnSave, &QPushButton::clicked, this, [this] { Guarded([this] { btnSaveClick(); }, this); });
    btnClear = new QPushButton(GetRes("Очистить"), body);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    connect(btnClear, &QPushButton::clicked, this, [this] { Guarded([this] { btnClearClick(); }, this); });
    // The view's own controls are not page settings.
    for (QWidget *control : {static_cast<QWidget *>(cbDevice), static_cast<QWidget *>(btnSave),
                             static_cast<QWidget *>(btnClear)})
        SetControlTag(control, NotStoredTag);

    sbPaper = new QScrollArea(body);
    sbPaper->setObjectName(QStringLiteral("sbPaper"));
    sbPaper->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sbPaper->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    sbPaper->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    sbPaper->setBackgroundRole(QPalette::Dark);
    Canvas = new TPaperCanvas(this, sbPaper);
    sbPaper->setWidget(Canvas);
    sbPaper->viewport()->installEventFilter(this);
    QScrollBar *bar = sbPaper->verticalScrollBar();
    // Following the end: while the user is at the bottom the view stays there.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { FFollowEnd = value >= bar->maximum(); });
    // When the canvas grows, the range grows and the bar jumps to the new end, but only while it
    // was following.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int max) {
        if (FFollowEnd)
            bar->setValue(max);
    });

    auto *top = new QHBoxLayout;
    top->addWidget(cbDevice, 1);
    top->addWidget(btnSave);
    top->addWidget(btnClear);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(sbPaper, 1);
    setWidget(body);
}

bool TfmPaper::eventFilter(QObject *watched, QEvent *event)
{
    // Each viewport resize refits the canvas to the new width. The event is still passed on.
    if (watched == sbPaper->viewport() && event->type() == QEvent::Resize)
        Canvas->Fit(sbPaper->viewport()->width());
    return QDockWidget::eventFilter(watched, event);
}

void TfmPaper::VisibilityChanged(bool visible)
{
    if (visible) {
        // Polling at once shows the paper without waiting for the first tick. A hidden view does
        // no polling.
        Poll();
        FTimer.start();
    } else {
        FTimer.stop();
    }
}

std::shared_ptr<TEmuDevice> TfmPaper::ShownDevice() const { return FDevice.lock(); }

void TfmPaper::ShowDevice(const std::shared_ptr<TEmuDevice> &device)
{
    // Showing the device already shown keeps its chunks. A null device while none is alive also
    // returns here.
    if (device == FDevice.lock())
        return;
    FDevice = device;
    // The new device's paper is fetched again from sequence 0, since Reset sets FLastSequence to
    // 0.
    Reset();
    UpdateDeviceList();
    Poll();
}

void TfmPaper::Reset()
{
    FChunks.clear();
    FLastSequence = 0;
    FRevisionKnown = false;
    FHeight = 0;
    FFollowEnd = true;
    UpdateCanvas();
}

void TfmPaper::UpdateDeviceList()
{
    const auto devices = FWorld->Devices();
    const auto shown = FDevice.lock();
    // The list is compared by device identity, not by text. The combo box is rebuilt only when the
    // set or order of devices changes, which keeps an open drop-down from being reset on every
    // tick.
    const bool same = devices.size() == FListed.size()
                      && std::equal(devices.begin(), devices.end(), FListed.begin(),
                                    [](const auto &d, const auto &w) { return d == w.lock(); });
    if (!same) {
        const QSignalBlocker blocker(cbDevice);
        cbDevice->clear();
        FListed.assign(devices.begin(), devices.end());
        for (const auto &device : devices) {
            const TEmuSerialPoint serial = device->SerialPoint();
            const TEmuTcpPoint tcp = device->TcpPoint();
            // Each entry shows the model name, the serial port and baud rate, and the TCP address
            // and port. The same text goes into the tooltip, since the box may be narrower than
            // the entry.
            const QString name = QStringLiteral("%1: COM%2, %3; %4:%5")
                                     .arg(ModelDef(device->Model()).name)
                                     .arg(serial.comNumber)
                                     .arg(IntToBaudRate(serial.baudRate))
                                     .arg(tcp.address)
                                     .arg(tcp.port);
            cbDevice->addItem(name);
            cbDevice->setItemData(cbDevice->count() - 1, name, Qt::ToolTipRole);
        }
    }
    const auto it = std::find(devices.begin(), devices.end(), shown);
    const QSignalBlocker blocker(cbDevice);
    // A shown device that is no longer in the world's list leaves the box with no current item
    // (index -1).
    cbDevice->setCurrentIndex(it == devices.end() ? -1 : int(it - devices.begin()));
}

void TfmPaper::DeviceSelected(int index)
{
    // The device behind an entry may have been removed since the list was built. A failed lock
    // then does nothing.
    if (index >= 0 && index < int(FListed.size()))
        if (const auto device = FListed[std::size_t(index)].lock())
            ShowDevice(device);
}

void TfmPaper::Poll()
{
    // A call that reached another device brings its paper into view.
    if (const auto reached = FWorld->LastReached(); reached && reached != FReached.lock()) {
        FReached = reached;
        ShowDevice(reached);
    }
    UpdateDeviceList();
    const auto device = FDevice.lock();
    // When the shown device is gone, the world's default device (if any) takes its place.
    // ShowDevice polls again for it.
    if (!device) {
        if (const auto first = FWorld->Device())
            ShowDevice(first);
        return;
    }
    const quint64 revision = device->PaperRevision();
    // An unchanged revision means nothing was printed, cut or cleared, so no items are fetched.
    if (FRevisionKnown && revision == FRevision)
        return;
    std::optional<TEmuPaperSlice> slice = device->TryPaperSince(FLastSequence);
    if (!slice)
        return;    // a call holds the device: the next tick takes it
    // The print width decides the chunk layout, so mixed widths cannot share the stack. The first
    // slice, with FWidth 0, also goes this way.
    if (slice->printWidth != FWidth) {
        // Another model: the paper is drawn anew at its width.
        FWidth = slice->printWidth;
        Reset();
        slice = device->TryPaperSince(0);
        if (!slice)
            return;
    }
    FRevision = revision;
    FRevisionKnown = true;
    // This runs before Append, so chunk tops are shifted before a new chunk is placed at FHeight.
    DropBefore(slice->firstKept);
    if (!slice->items.isEmpty()) {
        const bool ok = Guarded([&] {
            // Rendering happens outside the device's lock, on the copied items. The chunk covers
            // the sequences of the first and last item in the slice.
            Append(EmuRenderPaper(slice->items, FWidth), slice->items.first().sequence, slice->items.last().sequence);
        }, this);
        if (!ok) {
            // A paper font is missing: said once, then the view rests.
            FTimer.stop();
            return;
        }
    }
    UpdateCanvas();
}

void TfmPaper::Append(const QImage &image, qint64 first, qint64 last)
{
    // The last sequence advances even for an empty render, so those items are not asked for again.
    FLastSequence = last;
    if (image.isNull())
        return;
    TChunk chunk;
    chunk.first = first;
    chunk.last = last;
    chunk.top = FHeight;
    // Chunks are kept at one bit a dot, which holds memory low for long tapes.
    chunk.image = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    FHeight += chunk.image.height();
    FChunks.push_back(std::move(chunk));
}

// Drops what the tape no longer keeps: a chunk goes as a whole once its
// first item has gone.
void TfmPaper::DropBefore(qint64 sequence)
{
    const auto keep = std::find_if(FChunks.begin(), FChunks.end(), [sequence](const TChunk &c) { return c.first >= sequence; });
    if (keep == FChunks.begin())
        return;
    FChunks.erase(FChunks.begin(), keep);
    // Chunks are shifted so that the first kept one sits at 0. With tops 0, 100 and 250, first
    // items 1, 10 and 20, and height 400, a sequence of 12 keeps only the last chunk, which moves
    // to top 0, and the height becomes 150.
    const int shift = FChunks.empty() ? FHeight : FChunks.front().top;
    for (TChunk &chunk : FChunks)
        chunk.top -= shift;
    FHeight -= shift;
    if (FChunks.empty())
        FFollowEnd = true;
}

void TfmPaper::UpdateCanvas()
{
    // Reset can run from inside CreateControls before the canvas exists, so a null canvas is
    // skipped.
    if (Canvas)
        Canvas->Fit(sbPaper->viewport()->width());
}

QImage TfmPaper::Picture() const
{
    if (FHeight <= 0 || FWidth <= 0)
        return QImage();
    QImage rgb(FWidth, FHeight, QImage::Format_RGB32);
    // Chunks are composed on a white RGB image first and then reduced to one bit, so the file has
    // the same dots as the view at scale 1.
    rgb.fill(Qt::white);
    QPainter painter(&rgb);
    for (const TChunk &chunk : FChunks)
        painter.drawImage(QPoint(0, chunk.top), chunk.image);
    painter.end();
    return rgb.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
}

void TfmPaper::btnSaveClick()
{
    // Polling first puts whatever was printed since the last tick into the saved picture.
    Poll();
    const QImage picture = Picture();
    if (picture.isNull()) {
        ShowInfo(GetRes("Лента пуста"), this);
        return;
    }
    const QString fileName = Prompter().SaveFileName(this, GetRes("Сохранить как PNG"), QString(),
                                                     GetRes("Изображения PNG (*.png)"));
    if (fileName.isEmpty())
        return;
    // Written beside the file and put in its place only when whole.
    QSaveFile file(fileName);
    // Failure at opening, writing or committing all end in the same message. cancelWriting leaves
    // any existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        ShowError(GetRes("Не удалось сохранить файл \"%1\": %2").arg(fileName, reason), this);
    }
}

void TfmPaper::btnClearClick()
{
    const auto device = FDevice.lock();
    if (!device)
        return;
    // The prompt's default button is No, so pressing Enter keeps the paper.
    if (!Confirm(GetRes("Очистить ленту устройства?"), this, TPromptButton::No))
        return;
    device->ClearPaper();
    // Polling at once shows the cleared paper without waiting for the timer.
    Poll();
}
