/*
 * Reads barcodes back from rendered paper pictures with the ZXing library and compares pictures
 * with stored golden PNG files. DecodePrinted crops a tape picture to the columns that hold dark
 * pixels and pads them with white, then hands the result to DecodeSymbols, which converts it to
 * 8-bit gray and runs ZXing over it. DifferingPixels counts mismatches over the larger of the two
 * sizes. CompareGolden uses that count against a file in ZENTOR_GOLDEN_DIR and, on failure, saves
 * the actual picture and a difference picture from DifferencePicture into the current folder. With
 * ZENTOR_UPDATE_GOLDEN=1 it writes the golden file instead of comparing.
 */
#include "PaperTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <cstring>

// Defined before the include so that the ZXing header sees it.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

QList<TDecodedSymbol> DecodeSymbols(const QImage &image)
{
    QList<TDecodedSymbol> symbols;
    // A null image yields an empty list and never reaches the conversion or the decoder.
    if (image.isNull())
        return symbols;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // bytesPerLine is the row stride because Qt pads scan lines to 4 bytes; passing the width
    // would skew every row when the width is not a multiple of 4. gray must outlive view, which
    // only points into its bits.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints)) {
        // Results the decoder could not complete are dropped, so callers see only symbols with
        // data.
        if (!result.isValid())
            continue;
        const ZXing::ByteArray &bytes = result.bytes();
        // The format is ZXing's symbology name, such as QRCode or EAN-13 as the tests compare it.
        // The data is the raw byte content, so non-ASCII bytes pass through unchanged.
        symbols.append({QString::fromLatin1(ZXing::ToString(result.format())),
                        QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()))});
    }
    return symbols;
}

QList<TDecodedSymbol> DecodePrinted(const QImage &tape)
{
    if (tape.isNull())
        return {};
    const QImage image = tape.convertToFormat(QImage::Format_Grayscale8);
    // left starts past the last column and right at -1, so a picture with no dark pixel ends with
    // right < left.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (row[x] < 128) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
    }
    // Blank tape: there is nothing to decode.
    if (right < left)
        return {};
    constexpr int kMargin = 32;
    // Width is the dark span plus both margins: print in columns 100 to 299 gives 200 + 64 = 264
    // columns. Rows keep the full height, because only columns are trimmed.
    QImage paper(right - left + 1 + 2 * kMargin, image.height() + 2 * kMargin, QImage::Format_Grayscale8);
    paper.fill(255);
    for (int y = 0; y < image.height(); ++y)
        memcpy(paper.scanLine(y + kMargin) + kMargin, image.constScanLine(y) + left, size_t(right - left + 1));
    return DecodeSymbols(paper);
}

int DifferingPixels(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    const int width = qMax(x.width(), y.width());
    const int height = qMax(x.height(), y.height());
    int count = 0;
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            const bool inX = x.valid(col, row);
            const bool inY = y.valid(col, row);
            // A pixel inside one picture but outside the other counts: 10x10 against 10x12 differs
            // in at least the 20 pixels of the extra rows.
            if (inX != inY || (inX && x.pixel(col, row) != y.pixel(col, row)))
                ++count;
        }
    return count;
}

namespace {

// Red marks every pixel that DifferingPixels counts, light gray shows the dark pixels where both
// pictures agree, and the rest is white, so each mismatch is seen in context.
QImage DifferencePicture(const QImage &actual, const QImage &golden)
{
    const int width = qMax(actual.width(), golden.width());
    const int height = qMax(actual.height(), golden.height());
    QImage diff(width, height, QImage::Format_RGB32);
    diff.fill(Qt::white);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            const bool inA = actual.valid(col, row);
            const bool inG = golden.valid(col, row);
            if (inA != inG || (inA && actual.pixel(col, row) != golden.pixel(col, row)))
                diff.setPixel(col, row, qRgb(255, 0, 0));
            else if (inA && qGray(actual.pixel(col, row)) < 128)
                diff.setPixel(col, row, qRgb(190, 190, 190));
        }
    return diff;
}

} // namespace

QString CompareGolden(const QImage &actual, const QString &name, int tolerance)
{
    const QString goldenPath = QStringLiteral(ZENTOR_GOLDEN_DIR "/") + name;
    // In update mode the actual picture becomes the golden one, and the compare fails only when
    // the file cannot be written.
    if (qEnvironmentVariableIntValue("ZENTOR_UPDATE_GOLDEN") == 1) {
        if (!actual.save(goldenPath, "PNG"))
            return QStringLiteral("cannot write %1").arg(goldenPath);
        return QString();
    }
    const QImage golden(goldenPath);
    const QImage shown = actual.convertToFormat(QImage::Format_RGB32);
    if (golden.isNull())
        return QStringLiteral("no golden picture %1 (set ZENTOR_UPDATE_GOLDEN=1 to write it)").arg(goldenPath);
    const int differing = DifferingPixels(shown, golden);
    if (differing <= tolerance)
        return QString();
    // The files go to the current working folder, named after the golden name without its
    // extension: receipt.png gives receipt.actual.png and receipt.diff.png.
    const QString base = QDir::current().filePath(QFileInfo(name).completeBaseName());
    shown.save(base + QStringLiteral(".actual.png"), "PNG");
    DifferencePicture(shown, golden.convertToFormat(QImage::Format_RGB32)).save(base + QStringLiteral(".diff.png"), "PNG");
    return QStringLiteral("%1: %2 pixels differ (tolerance %3); see %4.actual.png and %4.diff.png")
        .arg(name).arg(differing).arg(tolerance).arg(base);
}
