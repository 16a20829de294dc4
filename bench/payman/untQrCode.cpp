/*
 * Turns text into a QR code bitmap through the zint library and works out where a paint box draws
 * that bitmap. QrCodeBitmap encodes the UTF-8 bytes and copies each dark module into one black
 * pixel inside a white quiet-zone border. QrDrawRect scales that bitmap to fit a box, starting
 * from the box's top left corner.
 */
#include "untQrCode.h"

#include <zint.h>

#include <memory>

namespace {

constexpr int kQuietModules = 2;
constexpr int kLevelL = 1;

// The library keeps a symbol's modules packed eight to a byte.
bool ModuleSet(const zint_symbol &symbol, int row, int column)
{
    // Reads bit column mod 8 of byte column div 8: column 10 reads bit 2 of byte 1.
    return (symbol.encoded_data[row][column >> 3] >> (column & 7)) & 1;
}

} // namespace

QImage QrCodeBitmap(const QString &text, QString *error)
{
    // Writes the reason only when the caller passed somewhere to put it, and always returns a null
    // image.
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return QImage();
    };
    const QByteArray data = text.toUtf8();
    if (data.isEmpty())
        return fail(QStringLiteral("no data"));
    // The deleter frees the symbol on every return path, failures included.
    const std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol)
        return fail(QStringLiteral("out of memory"));
    symbol->symbology = BARCODE_QRCODE;
    symbol->input_mode = DATA_MODE;
    symbol->option_1 = kLevelL;
    symbol->show_hrt = 0;
    const int code = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()),
                                     int(data.size()));
    // Warnings below ZINT_ERROR are accepted; a symbol with no rows or no width is refused as
    // well.
    if (code >= ZINT_ERROR || symbol->rows < 1 || symbol->width < 1)
        return fail(QString::fromLatin1(symbol->errtxt));

    // Two quiet modules on every side: a 21-module symbol becomes a 25 by 25 bitmap.
    const int size = symbol->width + 2 * kQuietModules;
    QImage bitmap(size, symbol->rows + 2 * kQuietModules, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    for (int row = 0; row < symbol->rows; ++row)
        for (int column = 0; column < symbol->width; ++column)
            if (ModuleSet(*symbol, row, column))
                bitmap.setPixel(kQuietModules + column, kQuietModules + row, qRgb(0, 0, 0));
    return bitmap;
}

QRect QrDrawRect(const QSize &boxSize, const QSize &bitmapSize)
{
    if (bitmapSize.isEmpty())
        return QRect();
    // A 200 by 200 box is not narrower than it is high, so the height ratio 200 / 25 = 8 scales a
    // 25-pixel bitmap to 200 by 200.
    const double scale = boxSize.width() < boxSize.height() ? double(boxSize.width()) / bitmapSize.width()
                                                             : double(boxSize.height()) / bitmapSize.height();
    return QRect(0, 0, int(bitmapSize.width() * scale), int(bitmapSize.height() * scale));
}
