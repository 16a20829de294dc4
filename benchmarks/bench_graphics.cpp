// Raster lines of a 2000 × 2000 picture: read a scan line at a time, as the
// image page does, against a QImage::pixel call per pixel. The scan-line
// reading should be at least ten times faster.

#include "untRasterLines.h"

#include <QImage>
#include <benchmark/benchmark.h>

namespace {

constexpr int kSide = 2000;
constexpr int kBytes = kSide / 8;

const QImage &Picture()
{
    static const QImage picture = [] {
        QImage image(kSide, kSide, QImage::Format_RGB32);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                image.setPixel(x, y, (x * 7 + y * 3) % 11 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        return image;
    }();
    return picture;
}

// The same lines read one pixel at a time.
QByteArray PixelLine(const QImage &image, int row, int length)
{
    QByteArray line(length, '\0');
    const int dots = std::min(image.width(), length * 8);
    for (int x = 0; x < dots; ++x)
        if ((image.pixel(x, row) & 0x00FFFFFFu) == 0)
            line[x >> 3] = char(uchar(line[x >> 3]) | (1u << (x & 7)));
    return line;
}

void BM_RasterLinesByScanLine(benchmark::State &state)
{
    const QImage &picture = Picture();
    for (auto _ : state) {
        const QImage source = RasterSource(picture);
        for (int row = 0; row < kSide; ++row)
            benchmark::DoNotOptimize(RasterLine(source, row, kBytes));
    }
    state.SetItemsProcessed(state.iterations() * qint64(kSide) * kSide);
}
BENCHMARK(BM_RasterLinesByScanLine)->Unit(benchmark::kMillisecond);

void BM_RasterLinesByPixel(benchmark::State &state)
{
    const QImage &picture = Picture();
    for (auto _ : state)
        for (int row = 0; row < kSide; ++row)
            benchmark::DoNotOptimize(PixelLine(picture, row, kBytes));
    state.SetItemsProcessed(state.iterations() * qint64(kSide) * kSide);
}
BENCHMARK(BM_RasterLinesByPixel)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
