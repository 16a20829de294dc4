/*
 * Turns paper items into a picture one dot a pixel. EmuRenderPaper first calls EnsureFonts, which
 * checks for a GUI application and loads the two paper fonts once, then sizes a white image to the
 * items' total height and walks them with a running top. Text goes through CellFont, which picks
 * and caches the largest font fitting a cell. Raster rows and symbols go through DrawBits, cuts
 * through DrawCut, and feeds only advance the top.
 */
#include "EmuPaperRender.h"

#include "Errors.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <limits>
#include <mutex>

namespace {

const QString kFixedFamily = QStringLiteral("DejaVu Sans Mono");
const QString kProportionalFamily = QStringLiteral("DejaVu Sans");
// An opaque black pixel, written straight into the scan lines of the RGB32 image.
constexpr QRgb kBlack = 0xFF000000;

// Where Debian keeps the fonts when the font configuration does not list them.
const char *const kFontFiles[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                                  "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};

void EnsureFonts()
{
    // The font check runs once per process and its result is kept; the GUI application check runs
    // on every call.
    static std::once_flag once;
    static bool present = false;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        throw Exception(QStringLiteral("The paper is drawn only in a GUI application"));
    std::call_once(once, [] {
        auto has = [](const QString &family) { return QFontDatabase::families().contains(family); };
        // The font files are added only when a family is missing; afterwards both families are
        // looked up again to set the result.
        if (!has(kFixedFamily) || !has(kProportionalFamily))
            for (const char *file : kFontFiles)
                QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        present = has(kFixedFamily) && has(kProportionalFamily);
    });
    // After a failed check every later call raises the same exception.
    if (!present)
        throw Exception(QStringLiteral("The paper fonts \"%1\" and \"%2\" are missing (Debian package "
                                       "fonts-dejavu-core)").arg(kFixedFamily, kProportionalFamily));
}

QFont PaperFont(const QString &family, int pixelSize)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    // No smoothing keeps the dots black or white; no font merging keeps glyphs from being taken
    // from other fonts.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setKerning(false);
    return font;
}

// The largest font of the family whose characters fit the cell (width 0:
// only the height counts).
QFont CellFont(int charWidth, int charHeight)
{
    static QHash<quint64, QFont> cache;
    static std::mutex lock;
    // Width goes in the high 32 bits and height in the low 32, so each cell size has its own cache
    // entry.
    const quint64 key = (quint64(quint32(charWidth)) << 32) | quint32(charHeight);
    // One mutex guards the shared cache for every caller.
    std::lock_guard guard(lock);
    if (auto it = cache.constFind(key); it != cache.cend())
        return *it;
    const QString family = charWidth > 0 ? kFixedFamily : kProportionalFamily;
    // The 4-pixel font is the fallback when no larger size fits; the loop below never tries size 4
    // itself.
    QFont font = PaperFont(family, 4);
    // Sizes are tried from the cell height downward and the first one whose line height fits, and,
    // for a fixed cell, whose 'W' is no wider than the cell, is taken. For example, a 12 by 24
    // cell tries 24, 23 and so on down to 5. A cell height of 4 or less skips the loop and gets
    // size 4.
    for (int size = qMax(4, charHeight); size > 4; --size) {
        const QFont candidate = PaperFont(family, size);
        const QFontMetrics metrics(candidate);
        if (metrics.height() <= charHeight
            && (charWidth <= 0 || metrics.horizontalAdvance(QLatin1Char('W')) <= charWidth)) {
            font = candidate;
            break;
        }
    }
    cache.insert(key, font);
    return font;
}

void DrawText(QPainter &painter, const TEmuPaperItem &item, int top, int width)
{
    if (item.text.isEmpty() || item.charHeight <= 0)
        return;
    const QFont font = CellFont(item.charWidth, item.charHeight);
    const QFontMetrics metrics(font);
    painter.setFont(font);
    // The font's line height is centred in the cell, and the baseline sits one ascent below that.
    const int baseline = top + (item.charHeight - metrics.height()) / 2 + metrics.ascent();
    if (item.charWidth <= 0) {
        // A proportional line is drawn as one run, clipped to the band of its cell height across
        // the paper width.
        painter.setClipRect(QRect(0, top, width, item.charHeight));
        painter.drawText(QPoint(0, baseline), item.text);
        painter.setClipping(false);
        return;
    }
    // Each character in its cell: N characters cover N cells exactly.
    int x = 0;
    for (const QChar ch : item.text) {
        // Characters that would start at or past the paper width are not drawn.
        if (x >= width)
            break;
        // Spaces draw nothing but still take their cell.
        if (!ch.isSpace()) {
            painter.setClipRect(QRect(x, top, item.charWidth, item.charHeight));
            const int advance = metrics.horizontalAdvance(ch);
            // Each glyph is centred in its cell and clipped to it, so a wide glyph cannot spill
            // into its neighbours.
            painter.drawText(QPoint(x + (item.charWidth - advance) / 2, baseline), QString(ch));
        }
        x += item.charWidth;
    }
    painter.setClipping(false);
}

// Dots of a row: bit i of byte K is dot 8K + i, shifted right by offset.
void DrawBits(QImage &image, const char *bits, int bytes, int offset, int y)
{
    // A row above or below the picture is skipped.
    if (y < 0 || y >= image.height())
        return;
    auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
    for (int k = 0; k < bytes; ++k) {
        const quint8 byte = quint8(bits[k]);
        if (!byte)
            continue;
        for (int i = 0; i < 8; ++i) {
            const int x = offset + 8 * k + i;
            // Dots shifted past either edge are dropped; bit 0 of each byte is the leftmost of its
            // eight dots.
            if ((byte >> i) & 1 && x >= 0 && x < image.width())
                line[x] = kBlack;
        }
    }
}

void DrawCut(QImage &image, const TEmuPaperItem &item, int top)
{
    // The dashed line lies across the middle of the cut's height; with the 16-dot cut height that
    // is 8 dots below its top.
    const int y = top + item.height / 2;
    if (y < 0 || y >= image.height())
        return;
    // A full cut: dashes of 8 dots; a partial one: dashes of 3 dots.
    const int dash = item.cut == TEmuCutKind::Full ? 8 : 3;
    auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
    // For a full cut, x from 0 to 7 is black, 8 to 15 white, and so on across the width.
    for (int x = 0; x < image.width(); ++x)
        if ((x / dash) % 2 == 0)
            line[x] = kBlack;
}

} // namespace

int EmuPaperHeight(const QList<TEmuPaperItem> &items)
{
    qint64 height = 0;
    for (const TEmuPaperItem &item : items)
        height += item.height;
    // The sum is taken in 64 bits and clamped, so a very long tape gives the largest int rather
    // than overflowing.
    return int(qMin<qint64>(height, std::numeric_limits<int>::max()));
}

QImage EmuRenderPaper(const QList<TEmuPaperItem> &items, int width)
{
    EnsureFonts();
    const int height = EmuPaperHeight(items);
    // A width or height of zero gives a null image with no painting.
    if (width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setPen(Qt::black);
    int top = 0;
    for (const TEmuPaperItem &item : items) {
        switch (item.kind) {
        case TEmuPaperKind::Text:
            DrawText(painter, item, top, width);
            break;
        case TEmuPaperKind::Feed:
            break;
        case TEmuPaperKind::Raster:
            // Each repeat draws the same bytes on the next row down.
            for (int r = 0; r < item.repeat; ++r)
                DrawBits(image, item.raster.constData(), int(item.raster.size()), item.offset, top + r);
            break;
        case TEmuPaperKind::Symbol:
            // Row r of the picture starts at r * BytesPerRow() in its bits.
            for (int r = 0; r < item.picture.height; ++r)
                DrawBits(image, item.picture.bits.constData() + r * item.picture.BytesPerRow(),
                         item.picture.BytesPerRow(), item.offset, top + r);
            break;
        case TEmuPaperKind::Cut:
            DrawCut(image, item, top);
            break;
        }
        // The top always moves by the item's height, whether or not anything was drawn.
        top += item.height;
    }
    // The painter is ended before the image is returned, so it no longer paints on it.
    painter.end();
    return image;
}
