/*
 * Registers four barcode pages in the print-graphics group and provides the steps those pages
 * share: a paper cut on the receipt tape, a black line across the full print width, ten full-width
 * graphics lines, the alignment list, and reading a two-dimensional code's data file under a size
 * limit. Each driver call's result goes through TPage::Check before the next step runs. A static
 * flag stops repeated calls from registering the pages again.
 */
#include "untBarcodePages.h"

#include "BinUtils.h"
#include "Errors.h"
#include "LangUtils.h"
#include "Prompter.h"
#include "fmu2DBarcode.h"
#include "fmuPDF417.h"
#include "fmuPrintBarcode.h"
#include "fmuPrintBarcodePrinter.h"
#include "untDriver.h"
#include "untPageGroups.h"
#include "untPageWait.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>

void RegisterBarcodePages()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // The second argument is the tab position in the group; positions 0, 1 and 4 of this group are
    // taken by RegisterGraphicsPages.
    AddGroupPage(kGroupPrintGraphics, 2, PageFactory<TfmPrintBarcode>());
    AddGroupPage(kGroupPrintGraphics, 3, PageFactory<TfmPrintBarcodePrinter>());
    AddGroupPage(kGroupPrintGraphics, 5, PageFactory<Tfm2DBarcode>());
    AddGroupPage(kGroupPrintGraphics, 6, PageFactory<TfmPDF417>());
}

void BarcodeCutPaper(int pauseBefore, int pauseAfter)
{
    TDriver &d = Driver();
    if (pauseBefore > 0)
        PageWait(pauseBefore);
    // Only the receipt tape is selected, so the feed and the cut leave the journal and slip alone.
    d.setUseJournalRibbon(false);
    d.setUseReceiptRibbon(true);
    d.setUseSlipDocument(false);
    d.setStringQuantity(10);
    TPage::Check(d.FeedDocument());
    d.setCutType(1);
    TPage::Check(d.CutCheck());
    if (pauseAfter > 0)
        PageWait(pauseAfter);
}

void BarcodePrintMaxWidthLine(int pauseAfter)
{
    TDriver &d = Driver();
    d.setFontType(1);
    TPage::Check(d.GetFontMetrics());
    d.setLineNumber(10);
    // PrintWidth, read after GetFontMetrics for font 1, is divided by 8 to give bytes of eight
    // dots each; for example, a 576-dot width gives 72 bytes of 0xFF.
    d.setLineData(BytesToString(QByteArray(d.PrintWidth() / 8, char(0xFF))));
    TPage::Check(d.PrintLine());
    if (pauseAfter > 0)
        PageWait(pauseAfter);
}

void BarcodePrintMaxWidthGraphics()
{
    TDriver &d = Driver();
    PageWait(kBarcodePause);
    d.setLineData(BytesToString(QByteArray(80, char(0xFF))));
    for (int line = 1; line <= 10; ++line) {
        d.setLineNumber(line);
        TPage::Check(d.LoadLineData());
    }
    d.setFirstLineNumber(1);
    d.setLastLineNumber(10);
    TPage::Check(d.Draw());
}

void FillAlignment(QComboBox *box)
{
    box->clear();
    box->addItems({GetRes("По центру"), GetRes("Влево"), GetRes("Вправо")});
    box->setCurrentIndex(0);
}

QComboBox *CreateComboBox(QWidget *parent, const char *name, const char *tooltip)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    if (tooltip)
        box->setToolTip(QLatin1String(tooltip));
    return box;
}

namespace {

Exception TooLarge(qint64 size)
{
    // The message gives the actual size and the limit of 256 × 64 = 16384 bytes.
    return Exception(GetRes("Файл слишком большой: %1 байт, не более %2 байт (256 блоков по 64 байта)")
                         .arg(size)
                         .arg(kBarcodeMaxFileSize));
}

} // namespace

bool ReadBarcodeFile(QWidget *parent, QByteArray &data)
{
    const QString fileName = Prompter().OpenFileName(parent, GetRes("Открыть файл"),
                                                     QCoreApplication::applicationDirPath(),
                                                     GetRes("Все файлы (*.*)") + QStringLiteral(" (*)"));
    if (fileName.isEmpty())
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(file.errorString());
    // Refused before it is read: more than the blocks hold cannot be loaded.
    if (file.size() > kBarcodeMaxFileSize)
        throw TooLarge(file.size());
    // Reading one byte past the limit catches a file that grew after the size check; 16385 bytes
    // read means it is too large.
    const QByteArray bytes = file.read(kBarcodeMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw EFileError(file.errorString());
    if (bytes.size() > kBarcodeMaxFileSize)
        throw TooLarge(bytes.size());
    // Data is assigned only after every check passes, so a cancel or an exception leaves the
    // caller's array as it was.
    data = bytes;
    return true;
}

QString BarcodeFileStatus(qsizetype length)
{
    // The translated text uses a printf-style %d, so it is replaced literally; QString::arg
    // expects %1.
    return GetRes("Файл открыт, длина %d байт").replace(QLatin1String("%d"), QString::number(length));
}
