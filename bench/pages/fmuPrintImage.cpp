/*
 * Builds the "Изображение" page. It opens a BMP, can turn it monochrome, loads its rows into the
 * device's graphics memory in several ways, and prints a line range. ShowPicture keeps FImage and
 * its raster source FSource in step. The monochrome and loading buttons go through RunWithPicture:
 * it does nothing without a picture and hides the progress bar when the work ends. Long steps call
 * StartProgress once, then Progress, which also calls Step. The print buttons send the first and
 * last line numbers through SetRange. All but Draw apply Flags first.
 */
#include "fmuPrintImage.h"

#include "BinUtils.h"
#include "Errors.h"
#include "LangUtils.h"
#include "Prompter.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untRasterLines.h"
#include "untTextPrint.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QImageReader>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace {

// Lines the basic loading reaches.
constexpr int kLineLoadingRows = 200;

// A failed read throws Exception with the reader's message, so ShowPicture never receives the
// image of a failed read.
QImage ReadPicture(const QString &fileName)
{
    QImageReader reader(fileName);
    QImage image;
    if (!reader.read(&image))
        throw Exception(reader.errorString());
    return image;
}

} // namespace

TfmPrintImage::TfmPrintImage(QWidget *parent) : TLoopPage(parent)
{
    setObjectName(QStringLiteral("fmPrintImage"));
    setWindowTitle(GetRes("Изображение"));
    TTextForm form(this);
    QWidget *c = form.Content();
    cbGraphBufferType = new QComboBox(c);
    cbGraphBufferType->setObjectName(QStringLiteral("cbGraphBufferType"));
    cbGraphBufferType->addItems({GetRes("Буфер расшир. графики"), GetRes("Буфер графики 512")});
    cbGraphBufferType->setToolTip(QStringLiteral("GraphBufferType"));
    form.Row(GetRes("Графический буфер:"), cbGraphBufferType);
    // Wide enough that height + first line - 1 of any picture fits.
    seFirstLineNumber = CreateSpinEdit(c, "seFirstLineNumber", 0, INT_MAX, 1, "FirstLineNumber");
    form.Row(GetRes("№ первой строки:"), seFirstLineNumber);
    seLastLineNumber = CreateSpinEdit(c, "seLastLineNumber", 0, INT_MAX, 200, "LastLineNumber");
    form.Row(GetRes("№ посл. строки:"), seLastLineNumber);
    edtVertScale = CreateSpinEdit(c, "edtVertScale", 1, 255, 1, "VertScale");
    form.Row(GetRes("Коэф. верт. масшт.:"), edtVertScale);
    edtHorizScale = CreateSpinEdit(c, "edtHorizScale", 1, 255, 1, "HorizScale");
    form.Row(GetRes("Коэф. гориз. масшт.:"), edtHorizScale);
    // The Flags controls join the form. Flags.Apply runs only before DrawEx, DrawScale and
    // PrintGraphics512.
    Flags.Create(form);

    // The picture in a panel, its size below, the progress bar under both.
    auto *panel = new QWidget(this);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    pnlImage = new QScrollArea(panel);
    pnlImage->setObjectName(QStringLiteral("pnlImage"));
    Image = new QLabel(pnlImage);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setAlignment(Qt::AlignCenter);
    pnlImage->setWidget(Image);
    pnlImage->setWidgetResizable(true);
    pnlImage->setAlignment(Qt::AlignCenter);
    lblImageSize = new QLabel(panel);
    lblImageSize->setObjectName(QStringLiteral("lblImageSize"));
    ProgressBar = new QProgressBar(panel);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    // Stays hidden until StartProgress shows it.
    ProgressBar->setVisible(false);
    column->addWidget(pnlImage, 1);
    column->addWidget(lblImageSize);
    column->addWidget(ProgressBar);

    auto *buttons = new QVBoxLayout;
    btnOpenPicture = CreateButton(this, QStringLiteral("btnOpenPicture"), GetRes("Открыть файл"));
    btnMonochrome1 = CreateButton(this, QStringLiteral("btnMonochrome1"), GetRes("Монохромизировать1"));
    btnMonochrome2 = CreateButton(this, QStringLiteral("btnMonochrome2"), GetRes("Монохромизировать2"));
    btnLoadImage = CreateButton(this, QStringLiteral("btnLoadImage"), GetRes("Загрузка изображения"),
                                QStringLiteral("LoadLineData"));
    btnLoadLineDataEx = CreateButton(this, QStringLiteral("btnLoadLineDataEx"), GetRes("Расширенная загрузка"),
                                     QStringLiteral("LoadLineDataEx"));
    btnWideLoadLineData = CreateButton(this, QStringLiteral("btnWideLoadLineData"),
                                       GetRes("Загрузка одной командой"), QStringLiteral("WideLoadLineData"));
    btnLoadGraphics512 = CreateButton(this, QStringLiteral("btnLoadGraphics512"), GetRes("Загрузка графики 512"),
                                      QStringLiteral("LoadGraphics512"));
    btnDraw = CreateButton(this, QStringLiteral("btnDraw"), GetRes("Печать изображения"), QStringLiteral("Draw"));
    btnDrawEx = CreateButton(this, QStringLiteral("btnDrawEx"), GetRes("Расширенная печать"), QStringLiteral("DrawEx"));
    btnPrintScale = CreateButton(this, QStringLiteral("btnPrintScale"), GetRes("Печать с масштабир."),
                                 QStringLiteral("DrawScale"));
    btnPrintGraphics512 = CreateButton(this, QStringLiteral("btnPrintGraphics512"), GetRes("Печать графики 512"),
                                       QStringLiteral("PrintGraphics512"));
    for (QPushButton *b : {btnOpenPicture, btnMonochrome1, btnMonochrome2, btnLoadImage, btnLoadLineDataEx,
                           btnWideLoadLineData, btnLoadGraphics512, btnDraw, btnDrawEx, btnPrintScale,
                           btnPrintGraphics512})
        buttons->addWidget(b);
    FormWithButtons(this, c, buttons, panel);

    // Opening a file is bound separately, as it is the one image action that needs no picture yet.
    BindOperation(btnOpenPicture, &TfmPrintImage::btnOpenPictureClick);
    connect(btnMonochrome1, &QPushButton::clicked, this, [this] { RunWithPicture(&TfmPrintImage::btnMonochrome1Click); });
    connect(btnMonochrome2, &QPushButton::clicked, this, [this] { RunWithPicture(&TfmPrintImage::btnMonochrome2Click); });
    connect(btnLoadImage, &QPushButton::clicked, this, [this] { RunWithPicture(&TfmPrintImage::btnLoadImageClick); });
    connect(btnLoadLineDataEx, &QPushButton::clicked, this,
            [this] { RunWithPicture(&TfmPrintImage::btnLoadLineDataExClick); });
    connect(btnWideLoadLineData, &QPushButton::clicked, this,
            [this] { RunWithPicture(&TfmPrintImage::btnWideLoadLineDataClick); });
    connect(btnLoadGraphics512, &QPushButton::clicked, this,
            [this] { RunWithPicture(&TfmPrintImage::btnLoadGraphics512Click); });
    BindOperation(btnDraw, &TfmPrintImage::btnDrawClick);
    BindOperation(btnDrawEx, &TfmPrintImage::btnDrawExClick);
    BindOperation(btnPrintScale, &TfmPrintImage::btnPrintScaleClick);
    BindOperation(btnPrintGraphics512, &TfmPrintImage::btnPrintGraphics512Click);
}

// With no picture loaded the click is ignored. Otherwise the handler runs in RunLoop without a
// stop button. THide's destructor hides the progress bar both when the handler returns and when it
// throws.
void TfmPrintImage::RunWithPicture(void (TfmPrintImage::*handler)())
{
    if (FImage.isNull())
        return;
    RunLoop(nullptr, [this, handler] {
        struct THide {
            QProgressBar *bar;
            ~THide() { bar->setVisible(false); }
        } hide{ProgressBar};
        (this->*handler)();
    });
}

void TfmPrintImage::StartProgress(int steps)
{
    // A picture 0 pixels wide or high still gets a range of 0..1, not an empty one. processEvents
    // lets the bar appear before the loop starts.
    ProgressBar->setRange(0, std::max(steps, 1));
    ProgressBar->setValue(0);
    ProgressBar->setVisible(true);
    QCoreApplication::processEvents();
}

void TfmPrintImage::Progress(int value)
{
    ProgressBar->setValue(value);
    Step();
}

void TfmPrintImage::ShowPicture(const QImage &image)
{
    FImage = image;
    FSource = RasterSource(image);
    Image->setPixmap(QPixmap::fromImage(image));
    // The size label reads width x height, for example "640x480".
    lblImageSize->setText(QStringLiteral("%1x%2").arg(image.width()).arg(image.height()));
}

void TfmPrintImage::btnOpenPictureClick()
{
    const QString fileName = Prompter().OpenFileName(this, GetRes("Открыть файл"),
                                                     QCoreApplication::applicationDirPath(),
                                                     QStringLiteral("Bitmaps (*.bmp)"));
    // An empty name means the dialog was cancelled; the current picture stays.
    if (fileName.isEmpty())
        return;
    ShowPicture(ReadPicture(fileName));
    TDriver &d = Driver();
    d.setModelParamNumber(27);
    // If model parameter 27 cannot be read, the line fields keep their values. Otherwise its value
    // becomes the first line.
    if (d.ReadModelParamValue() != 0)
        return;
    const qint64 first = d.ModelParamValue().toLongLong();
    seFirstLineNumber->setValue(int(std::clamp<qint64>(first, 0, INT_MAX)));
    // The last line is first + height - 1. For example, a first line of 1 and a height of 200 give
    // 200. Both are clamped to the spin box range.
    seLastLineNumber->setValue(int(std::clamp<qint64>(first + FImage.height() - 1, 0, INT_MAX)));
}

void TfmPrintImage::btnMonochrome1Click()
{
    StartProgress(FImage.width());
    ShowPicture(MonochromeImage(FImage, [this](int step) { Progress(step); }));
}

void TfmPrintImage::btnMonochrome2Click()
{
    // The second method reports up to twice the width in steps, so the range doubles to match.
    StartProgress(2 * FImage.width());
    ShowPicture(MonochromeImage2(FImage, [this](int step) { Progress(step); }));
}

void TfmPrintImage::btnLoadImageClick()
{
    LineLoading();
}

void TfmPrintImage::btnLoadLineDataExClick()
{
    // Devices that can load graphics in blocks use BlockLoading; the rest get one LoadLineDataEx
    // per row.
    if (Driver().CapLoadBlockGraphics())
        BlockLoading();
    else
        ExtendedLineLoading();
}

// Rows 1 to 200 at most, one LoadLineData each, lines of the chosen buffer
// type; a failed row is loaded again when the user asks to go on.
void TfmPrintImage::LineLoading()
{
    TDriver &d = Driver();
    // Only the first 200 rows are loaded. The line length follows the buffer type chosen in the
    // combo.
    const int rows = std::min(FImage.height(), kLineLoadingRows);
    const int length = RasterLength(cbGraphBufferType->currentIndex());
    StartProgress(rows);
    for (int row = 0; row < rows;) {
        // Device lines are numbered from 1, whatever the first-line spin box says.
        d.setLineNumber(row + 1);
        d.setLineData(BytesToString(RasterLine(FSource, row, length)));
        if (d.LoadLineData() == 0)
            Progress(++row);
        else if (!ContinueExecution(this))
            throw EAbort();
    }
}

// Every row from the first line number, one LoadLineDataEx each.
void TfmPrintImage::ExtendedLineLoading()
{
    TDriver &d = Driver();
    const int rows = FImage.height();
    const int first = seFirstLineNumber->value();
    StartProgress(rows);
    for (int row = 0; row < rows;) {
        d.setLineNumber(first + row);
        // Always uses the length for buffer type 0, whatever the combo shows.
        d.setLineData(BytesToString(RasterLine(FSource, row, RasterLength(0))));
        if (d.LoadLineDataEx() == 0)
            Progress(++row);
        else if (!ContinueExecution(this))
            throw EAbort();
    }
}

// Blocks of as many lines as a command of the device takes, from the
// model's first graphics line; a failed block is skipped when the user asks
// to go on.
void TfmPrintImage::BlockLoading()
{
    TDriver &d = Driver();
    const int length = RasterLength(0);
    const int maxLength = d.MaxCmdLength();
    // Ten bytes of each command are set aside. For example, a MaxCmdLength of 256 and a line
    // length of 40 give (256-10)/40 = 6 lines per block.
    const int perBlock = (maxLength - 10) / length;
    if (perBlock < 1)
        throw Exception(GetRes("Максимальная длина команды устройства (%1 байт) меньше блока из одной строки (%2 байт)")
                            .arg(maxLength)
                            .arg(length + 10));
    // The start line comes from the device, not from the spin box.
    const int first = d.FirstDrawLine();
    const int rows = FImage.height();
    StartProgress(rows);
    for (int row = 0; row < rows;) {
        d.setLineNumber(first + row);
        d.setLineData(QString());
        // Appends up to perBlock rows to one LineData. With 13 rows and 6 per block, the blocks
        // hold 6, 6 and 1 rows.
        for (int i = 0; i < perBlock && row < rows; ++i, ++row)
            d.setLineData(d.LineData() + BytesToString(RasterLine(FSource, row, length)));
        // Here row has already advanced, so a failed block the user chooses to continue past is
        // not sent again.
        if (d.LoadLineDataEx() != 0 && !ContinueExecution(this))
            throw EAbort();
        Progress(row);
    }
}

// All rows as 40-byte lines in one WideLoadLineData.
void TfmPrintImage::btnWideLoadLineDataClick()
{
    TDriver &d = Driver();
    const int rows = FImage.height();
    QByteArray data;
    data.reserve(qsizetype(rows) * RasterLength(0));
    StartProgress(rows);
    for (int row = 0; row < rows; ++row) {
        data += RasterLine(FSource, row, RasterLength(0));
        // Updates the bar once every 64 rows: after rows 63 and 127 it shows 64 and 128.
        if (row % 64 == 63)
            Progress(row + 1);
    }
    d.setLineNumber(seFirstLineNumber->value());
    d.setLineData(BytesToString(data));
    // The whole picture goes in this single call, starting at the first-line number. The bar is
    // then set to full.
    d.WideLoadLineData();
    Progress(rows);
}

// Blocks of fitted lines by LoadGraphics512 into the chosen buffer, from the
// first line number; a failed block is sent again when the user asks to go on.
void TfmPrintImage::btnLoadGraphics512Click()
{
    TDriver &d = Driver();
    const int first = seFirstLineNumber->value();
    const int type = cbGraphBufferType->currentIndex();
    const int height = FImage.height();
    const int length = FittedRasterLength(FImage.width(), type);
    const int maxLength = d.MaxCmdLength();
    // The check on length keeps a zero line length from reaching the division. Twelve bytes of
    // each command are set aside here.
    const int perBlock = length > 0 ? (maxLength - 12) / length : 0;
    if (perBlock < 1)
        throw Exception(GetRes("Максимальная длина команды устройства (%1 байт) меньше блока из одной строки (%2 байт)")
                            .arg(maxLength)
                            .arg(length + 12));
    StartProgress(height);
    int start = 1;
    for (;;) {
        d.setFirstLineNumber(start + first - 1);
        d.setLineLength(length);
        int end = start + perBlock - 1;
        // With a height of 100 and 30 rows per block, the blocks are 1-30, 31-60, 61-90 and
        // 91-100. In the last block end is clipped from 120 to 100, giving a count of 11 rows.
        const bool last = end >= height;
        if (last)
            end = height;
        const int count = end - start + 1;
        QByteArray data;
        data.reserve(qsizetype(count) * length);
        for (int row = start - 1; row < end; ++row)
            data += RasterLine(FSource, row, length);
        d.setLineData(BytesToString(data));
        // A picture with no rows gives a count of 0 and no data, so the loop ends here without
        // sending.
        if (d.LineData().isEmpty())
            return;
        // LineNumber carries the number of rows in this block, not a line position.
        d.setLineNumber(count);
        d.setGraphBufferType(type);
        if (d.LoadGraphics512() == 0) {
            start += count;
            // start - 1 is the number of rows loaded so far. start moves only after a successful
            // load, so a failed block the user continues past is sent again.
            Progress(start - 1);
            if (last)
                return;
        } else if (!ContinueExecution(this)) {
            throw EAbort();
        }
    }
}

void TfmPrintImage::SetRange()
{
    Driver().setFirstLineNumber(seFirstLineNumber->value());
    Driver().setLastLineNumber(seLastLineNumber->value());
}

// Plain Draw sends only the range; Flags is not applied.
void TfmPrintImage::btnDrawClick()
{
    SetRange();
    Driver().Draw();
}

void TfmPrintImage::btnDrawExClick()
{
    Flags.Apply();
    SetRange();
    Driver().DrawEx();
}

void TfmPrintImage::btnPrintScaleClick()
{
    Flags.Apply();
    SetRange();
    // Vertical and horizontal factors, each 1..255, go to the driver before DrawScale.
    Driver().setVertScale(edtVertScale->value());
    Driver().setHorizScale(edtHorizScale->value());
    Driver().DrawScale();
}

void TfmPrintImage::btnPrintGraphics512Click()
{
    Flags.Apply();
    SetRange();
    Driver().setVertScale(edtVertScale->value());
    Driver().setHorizScale(edtHorizScale->value());
    Driver().PrintGraphics512();
}
