#pragma once
// Pictures as the device's raster lines, and the two black-and-white
// conversions of the image page. A raster line of L bytes covers the dots
// 0 .. 8L - 1 of a picture row: dot 8K + i sets bit i of byte K (0x01 the
// leftmost), 1 for a black pixel. Black is a colour of exactly 0 in red,
// green and blue; alpha does not count. Pixels are read a scan line at a
// time.

#include <QByteArray>
#include <QImage>
#include <functional>

// The length of a plain raster line of a graphics buffer: 40 bytes (320
// dots) for buffer type 0, 64 bytes (512 dots) for type 1.
int RasterLength(int bufferType);
// The length of a fitted line of a picture that wide: ceil(width / 8) bytes,
// at most the buffer's plain length.
int FittedRasterLength(int width, int bufferType);

// The picture in a format the raster lines read (32 bits a pixel).
QImage RasterSource(const QImage &image);
// The raster line of a row of a picture in RasterSource's format: Length
// bytes, the dots beyond the picture's width 0.
QByteArray RasterLine(const QImage &source, int row, int length);

// Called with the step reached (column, or column of the second pass); may
// throw to stop the conversion.
using TConvertProgress = std::function<void(int)>;

// The first conversion: a pixel's brightness is R² + G² + B²; it turns
// black when the mean brightness of the picture is greater than its own,
// white otherwise. Steps: one a column (width in all).
QImage MonochromeImage(const QImage &image, const TConvertProgress &progress = {});
// The second conversion, a local-contrast threshold: brightness R + G + B;
// the border pixels turn white; another pixel turns black when the sum of
// its eight neighbours' brightness is greater than eight times its own.
// Steps: one a column deciding, one a column writing (twice the width).
QImage MonochromeImage2(const QImage &image, const TConvertProgress &progress = {});
