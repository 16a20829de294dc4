#pragma once
// The QR code the payment page shows: the symbol of a text as a bitmap of one
// pixel a module, and how a paint box scales it.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

// The QR code of the text's UTF-8 bytes (encoding modes chosen
// automatically, error correction level L) with a quiet zone of 2 modules:
// black dark modules on white, one pixel a module. A null image, with the
// encoder's reason in Error, when the text does not fit a QR code.
QImage QrCodeBitmap(const QString &text, QString *error = nullptr);

// Where a box of BoxSize draws a bitmap of BitmapSize: from the top left
// corner, scaled by the box width over the bitmap width when the box is
// narrower than high, else by the box height over the bitmap height, the
// scaled size truncated to whole pixels.
QRect QrDrawRect(const QSize &boxSize, const QSize &bitmapSize);
