/*
 * Draws and reads the emulated paper: TEmuBitmap packs dots eight to a byte, the TEmuPaperItem
 * factories set each kind's fields and its height in dots, and TEmuPaper keeps the items in a
 * deque with a running length. Add numbers each item, adds its height and drops the oldest items
 * past the bound. Since, Lines and Cuts read the kept items without changing them, and Add and
 * Clear bump the revision counter after they change the tape.
 */
#include "EmuPaper.h"

#include <algorithm>

bool TEmuBitmap::Dot(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return false;
    // Row y starts at y * BytesPerRow(); dot x is bit x % 8 of byte x / 8 of that row. For
    // example, with width 20 there are 3 bytes a row, so Dot(10, 2) reads bit 2 of byte 7. Dots
    // outside the picture read as white.
    return (quint8(bits[y * BytesPerRow() + x / 8]) >> (x % 8)) & 1;
}

void TEmuBitmap::SetDot(int x, int y, bool black)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    char &byte = bits[y * BytesPerRow() + x / 8];
    // Only the one bit of the dot changes; the other seven dots sharing the byte keep their
    // values.
    const char mask = char(1 << (x % 8));
    byte = black ? char(byte | mask) : char(byte & ~mask);
}

TEmuBitmap TEmuBitmap::Blank(int width, int height)
{
    TEmuBitmap bitmap;
    bitmap.width = qMax(0, width);
    bitmap.height = qMax(0, height);
    // Negative sizes become 0, so the smallest bitmap is an empty one with no bytes; every dot
    // starts white.
    bitmap.bits = QByteArray(BytesPer(bitmap.width) * bitmap.height, '\0');
    return bitmap;
}

TEmuPaperItem TEmuPaperItem::Text(int font, int charWidth, int charHeight, const QString &text)
{
    TEmuPaperItem item;
    item.kind = TEmuPaperKind::Text;
    item.font = font;
    item.charWidth = charWidth;
    item.charHeight = charHeight;
    item.height = charHeight;
    item.text = text;
    return item;
}

TEmuPaperItem TEmuPaperItem::Feed(int height)
{
    TEmuPaperItem item;
    item.kind = TEmuPaperKind::Feed;
    item.height = height;
    return item;
}

TEmuPaperItem TEmuPaperItem::Raster(const QByteArray &bits, int offset, int repeat)
{
    TEmuPaperItem item;
    item.kind = TEmuPaperKind::Raster;
    item.raster = bits;
    item.offset = offset;
    item.repeat = repeat;
    // Each repeat prints the row once more, so a row repeated 3 times takes 3 dots of paper.
    item.height = repeat;
    return item;
}

TEmuPaperItem TEmuPaperItem::Symbol(const TEmuBitmap &picture, int offset, int symbology,
                                    const QByteArray &dataSent, const QByteArray &dataEncoded)
{
    TEmuPaperItem item;
    item.kind = TEmuPaperKind::Symbol;
    item.picture = picture;
    item.offset = offset;
    item.symbology = symbology;
    item.dataSent = dataSent;
    item.dataEncoded = dataEncoded;
    // A symbol takes as much paper as its picture has rows.
    item.height = picture.height;
    return item;
}

TEmuPaperItem TEmuPaperItem::Cut(TEmuCutKind kind)
{
    TEmuPaperItem item;
    item.kind = TEmuPaperKind::Cut;
    item.cut = kind;
    item.height = kEmuCutHeight;
    return item;
}

// The bound is at least 1 dot, so a zero or negative bound still keeps the newest item.
TEmuPaper::TEmuPaper(qint64 maxDots) : FMaxDots(qMax<qint64>(1, maxDots)) {}

qint64 TEmuPaper::Add(TEmuPaperItem item)
{
    // The number is taken before any trimming and never reused, so numbers keep growing even when
    // items are dropped or cleared. A negative height becomes 0, so the running length never
    // shrinks on Add.
    item.sequence = FNextSequence++;
    item.height = qMax(0, item.height);
    FLength += item.height;
    FItems.push_back(std::move(item));
    // Whole items leave from the front until the length fits, but the last one always stays. For
    // example, with a bound of 100 and items of 60 and 50 dots, the length is 110, the 60-dot item
    // goes and the length becomes 50.
    while (FLength > FMaxDots && FItems.size() > 1) {
        FLength -= FItems.front().height;
        FItems.pop_front();
    }
    FRevision.fetch_add(1, std::memory_order_acq_rel);
    return FItems.back().sequence;
}

void TEmuPaper::Clear()
{
    FItems.clear();
    FLength = 0;
    FRevision.fetch_add(1, std::memory_order_acq_rel);
}

QList<TEmuPaperItem> TEmuPaper::Items() const
{
    return QList<TEmuPaperItem>(FItems.begin(), FItems.end());
}

TEmuPaperSlice TEmuPaper::Since(qint64 sequence) const
{
    TEmuPaperSlice slice;
    // When the tape is empty, firstKept is the number the next item will get.
    slice.firstKept = FItems.empty() ? FNextSequence : FItems.front().sequence;
    // The sequence numbers grow along the tape.
    const auto first = std::upper_bound(FItems.begin(), FItems.end(), sequence,
                                        [](qint64 s, const TEmuPaperItem &item) { return s < item.sequence; });
    // upper_bound finds the first item numbered above the given one, so passing 0 returns every
    // kept item and passing the last number seen returns only newer ones.
    slice.items = QList<TEmuPaperItem>(first, FItems.end());
    return slice;
}

QList<TEmuPaperLine> TEmuPaper::Lines() const
{
    QList<TEmuPaperLine> lines;
    for (const TEmuPaperItem &item : FItems) {
        if (item.kind == TEmuPaperKind::Text)
            lines.append({item.font, item.text});
        else if (item.kind == TEmuPaperKind::Feed)
            lines.append({0, QString()});
    }
    return lines;
}

QList<int> TEmuPaper::Cuts() const
{
    QList<int> cuts;
    int lines = 0;
    for (const TEmuPaperItem &item : FItems) {
        if (item.kind == TEmuPaperKind::Text || item.kind == TEmuPaperKind::Feed)
            ++lines;
        else if (item.kind == TEmuPaperKind::Cut)
            cuts.append(lines);
    }
    return cuts;
}
