/*
 * Turns pictures into the device's raster lines and into one-bit black-and-white pictures.
 * RasterSource brings a picture to 32 bits a pixel, which RasterLine and both conversions read
 * directly as QRgb scan lines. A caller must therefore pass a picture through RasterSource before
 * RasterLine; the conversions call it themselves. Each conversion first stores a brightness per
 * pixel, then decides each pixel and sets black bits in a blank Format_Mono picture, reporting
 * progress column by column.
 */
#include "untRasterLines.h"

#include <algorithm>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// A picture of one bit a pixel: index 0 white, 1 black, all white at first.
QImage BlankMonochrome(const QSize &size)
{
    QImage out(size, QImage::Format_Mono);
    out.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    // Filling with 0 sets every pixel to index 0, which the colour table makes white.
    out.fill(0);
    return out;
}

void SetBlack(QImage &mono, int x, int y)
{
    uchar *line = mono.scanLine(y);
    // Format_Mono keeps the leftmost pixel in the high bit (0x80), the reverse of a raster line's
    // bit order.
    line[x >> 3] = uchar(line[x >> 3] | (0x80u >> (x & 7)));
}

} // namespace

// Any buffer type other than 1 gets 40 bytes.
int RasterLength(int bufferType) { return bufferType == 1 ? 64 : 40; }

int FittedRasterLength(int width, int bufferType)
{
    // A negative width counts as 0; width 100 gives (100 + 7) / 8 = 13 bytes, and width 600 on
    // type 0 gives 75, capped to 40.
    return std::min((std::max(width, 0) + 7) / 8, RasterLength(bufferType));
}

QImage RasterSource(const QImage &image)
{
    // Both hold a pixel as one QRgb; the mask of RasterLine leaves alpha aside.
    if (image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32);
}

QByteArray RasterLine(const QImage &source, int row, int length)
{
    // A row outside the picture gives a line of zeros (all white); a negative length gives an
    // empty line.
    QByteArray line(std::max(length, 0), '\0');
    if (row < 0 || row >= source.height())
        return line;
    // For example, width 20 with length 40 reads 20 dots: two whole bytes, then dots 16 to 19 in
    // the tail loop.
    const int dots = std::min(source.width(), length * 8);
    const QRgb *pixels = reinterpret_cast<const QRgb *>(source.constScanLine(row));
    uchar *bytes = reinterpret_cast<uchar *>(line.data());
    // Whole bytes eight pixels at a time, without branches; then the rest.
    const int whole = dots / 8;
#ifdef __SSE2__
    // Four pixels compared at once: the sign bits of the comparison are the
    // four dots, the leftmost in bit 0.
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    const __m128i zero = _mm_setzero_si128();
    for (int k = 0; k < whole; ++k) {
        const __m128i *p = reinterpret_cast<const __m128i *>(pixels + 8 * k);
        // Masking drops alpha, and a lane becomes all ones when its pixel is black; unaligned
        // loads are used because scan line addresses need not be 16-byte aligned.
        const __m128i low = _mm_cmpeq_epi32(_mm_and_si128(_mm_loadu_si128(p), colour), zero);
        const __m128i high = _mm_cmpeq_epi32(_mm_and_si128(_mm_loadu_si128(p + 1), colour), zero);
        // movemask takes the sign bit of each 32-bit lane, lane 0 into bit 0; the second group of
        // four pixels fills bits 4 to 7.
        bytes[k] = uchar(_mm_movemask_ps(_mm_castsi128_ps(low)) | (_mm_movemask_ps(_mm_castsi128_ps(high)) << 4));
    }
#else
    for (int k = 0; k < whole; ++k) {
        const QRgb *p = pixels + 8 * k;
        unsigned b = 0;
        for (int i = 0; i < 8; ++i)
            b |= unsigned((p[i] & 0x00FFFFFFu) == 0) << i;
        bytes[k] = uchar(b);
    }
#endif
    // The tail byte starts at zero, so only the black bits need to be ORed in.
    for (int x = whole * 8; x < dots; ++x)
        if ((pixels[x] & 0x00FFFFFFu) == 0)
            bytes[x >> 3] = uchar(bytes[x >> 3] | (1u << (x & 7)));
    return line;
}

QImage MonochromeImage(const QImage &image, const TConvertProgress &progress)
{
    const QImage source = RasterSource(image);
    const int width = source.width(), height = source.height();
    std::vector<quint32> brightness(std::size_t(width) * std::size_t(height));
    // The sum over a large picture exceeds 32 bits (195075 a pixel).
    quint64 sum = 0;
    for (int y = 0; y < height; ++y) {
        const QRgb *pixels = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb p = pixels[x];
            const quint32 b = quint32(qRed(p) * qRed(p) + qGreen(p) * qGreen(p) + qBlue(p) * qBlue(p));
            brightness[std::size_t(y) * std::size_t(width) + std::size_t(x)] = b;
            sum += b;
        }
    }
    const quint64 pixels = quint64(width) * quint64(height);
    // An empty picture gives a mean of 0 and loops that do nothing, so the result is an empty
    // picture.
    const quint64 mean = pixels ? sum / pixels : 0;
    QImage out = BlankMonochrome(source.size());
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y)
            if (mean > brightness[std::size_t(y) * std::size_t(width) + std::size_t(x)])
                SetBlack(out, x, y);
        if (progress)
            progress(x + 1);
    }
    return out;
}

QImage MonochromeImage2(const QImage &image, const TConvertProgress &progress)
{
    const QImage source = RasterSource(image);
    const int width = source.width(), height = source.height();
    std::vector<int> brightness(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const QRgb *pixels = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < width; ++x)
            brightness[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                qRed(pixels[x]) + qGreen(pixels[x]) + qBlue(pixels[x]);
    }
    auto at = [&](int x, int y) { return brightness[std::size_t(y) * std::size_t(width) + std::size_t(x)]; };
    // Every decision on the unchanged picture first, then written.
    std::vector<char> black(brightness.size(), 0);
    for (int x = 0; x < width; ++x) {
        // Columns 0 and width - 1, and rows 0 and height - 1, stay unset (white); a picture under
        // 3 pixels wide or high comes out all white.
        if (x > 0 && x < width - 1)
            for (int y = 1; y < height - 1; ++y) {
                const int around = at(x - 1, y - 1) + at(x, y - 1) + at(x + 1, y - 1) + at(x - 1, y)
                                   + at(x + 1, y) + at(x - 1, y + 1) + at(x, y + 1) + at(x + 1, y + 1);
                // For example, brightness 300 with neighbours summing to 3200: 3200 > 2400, so
                // black. A pixel at least as bright as its neighbours' average stays white.
                black[std::size_t(y) * std::size_t(width) + std::size_t(x)] = around > 8 * at(x, y);
            }
        if (progress)
            progress(x + 1);
    }
    QImage out = BlankMonochrome(source.size());
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y)
            if (black[std::size_t(y) * std::size_t(width) + std::size_t(x)])
                SetBlack(out, x, y);
        if (progress)
            progress(width + x + 1);
    }
    return out;
}
