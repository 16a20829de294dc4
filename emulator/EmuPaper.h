#pragma once
// The paper the emulated printer puts out: a tape of items placed in dots at
// the model's print width. Text lines keep their font and its cell; fed lines,
// raster rows, symbols and cuts follow in the order printed. Every item has a
// sequence number that never repeats on the tape, so a reader can ask for
// what came after the last item it saw. The tape keeps its newest part up to
// a fixed length in dots and drops whole items from its start.
//
// The tape lives in memory beside the device state and is never saved. The
// device guards it with its lock; the revision counter may be read without it.

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <deque>

// One line of the text view of the paper: a printed line and its font; font 0
// marks a blank line fed without printing.
struct TEmuPaperLine {
    int font = 1;
    QString text;
    friend bool operator==(const TEmuPaperLine &, const TEmuPaperLine &) = default;
};

// A picture of black and white dots, packed eight to a byte: bit i of byte K
// of a row is dot 8K + i of that row (bit 0, value 0x01, the leftmost dot).
struct TEmuBitmap {
    int width = 0;
    int height = 0;
    QByteArray bits;   // height rows of BytesPerRow() bytes

    static int BytesPer(int width) { return (width + 7) / 8; }
    int BytesPerRow() const { return BytesPer(width); }
    bool Dot(int x, int y) const;
    void SetDot(int x, int y, bool black);
    static TEmuBitmap Blank(int width, int height);
    friend bool operator==(const TEmuBitmap &, const TEmuBitmap &) = default;
};

enum class TEmuPaperKind { Text, Feed, Raster, Symbol, Cut };
enum class TEmuCutKind { Full, Partial };

struct TEmuPaperItem {
    qint64 sequence = 0;       // given by the tape
    TEmuPaperKind kind = TEmuPaperKind::Text;
    int height = 0;            // dots of paper the item takes

    // Text: the font number, its cell in dots (charWidth 0: a proportional
    // font) and the text as the device printed it through its code page.
    // Feed: height only.
    int font = 0;
    int charWidth = 0;
    int charHeight = 0;
    QString text;

    // Raster row: the dots as sent (bit i of byte K is dot 8K + i), shifted
    // right by offset dots, printed repeat times (height = repeat).
    QByteArray raster;
    int offset = 0;
    int repeat = 1;

    // Symbol: its picture placed offset dots from the left edge, the
    // symbology (the picture library's number), the data sent to the device
    // and the data the symbol encodes.
    TEmuBitmap picture;
    int symbology = 0;
    QByteArray dataSent;
    QByteArray dataEncoded;

    // Cut.
    TEmuCutKind cut = TEmuCutKind::Full;

    static TEmuPaperItem Text(int font, int charWidth, int charHeight, const QString &text);
    static TEmuPaperItem Feed(int height);
    static TEmuPaperItem Raster(const QByteArray &bits, int offset, int repeat);
    static TEmuPaperItem Symbol(const TEmuBitmap &picture, int offset, int symbology,
                                const QByteArray &dataSent, const QByteArray &dataEncoded);
    static TEmuPaperItem Cut(TEmuCutKind kind);
};

// Dots of paper a cut takes on the tape (its dashed line in the middle).
constexpr int kEmuCutHeight = 16;

// What a reader gets from the tape: the items after a sequence number and the
// number of the oldest item the tape still keeps (the next number when empty);
// items before it were dropped or cleared.
struct TEmuPaperSlice {
    QList<TEmuPaperItem> items;
    qint64 firstKept = 1;
    int printWidth = 0;     // dots of the device's line (set by the device)
};

class TEmuPaper {
public:
    // The length kept by default: about 37 m of paper at 8 dots a millimetre.
    static constexpr qint64 kDefaultMaxDots = 300000;

    explicit TEmuPaper(qint64 maxDots = kDefaultMaxDots);
    TEmuPaper(const TEmuPaper &) = delete;
    TEmuPaper &operator=(const TEmuPaper &) = delete;

    // Puts the item on the tape and returns its sequence number; the oldest
    // items go while the tape is longer than its bound (the newest one stays
    // even when it alone is longer).
    qint64 Add(TEmuPaperItem item);
    void Clear();

    qint64 MaxDots() const { return FMaxDots; }
    qint64 LengthDots() const { return FLength; }
    int Count() const { return int(FItems.size()); }
    // The sequence number the next item will get.
    qint64 NextSequence() const { return FNextSequence; }
    // Changes with every item added and every clearing.
    quint64 Revision() const { return FRevision.load(std::memory_order_acquire); }

    QList<TEmuPaperItem> Items() const;
    TEmuPaperSlice Since(qint64 sequence) const;

    // The text view: text and fed lines in order, and the index of the line
    // after each cut.
    QList<TEmuPaperLine> Lines() const;
    QList<int> Cuts() const;

private:
    std::deque<TEmuPaperItem> FItems;
    qint64 FMaxDots;
    qint64 FLength = 0;
    qint64 FNextSequence = 1;
    std::atomic<quint64> FRevision{0};
};
