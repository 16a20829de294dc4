#pragma once
// The device's graphics memory: two buffers of raster lines that the loading
// commands fill and the print commands put on the paper. Buffer 0 holds
// lines of 40 bytes (320 dots), buffer 1 lines of 64 bytes (512 dots); each
// holds 1200 lines. Bit i of byte K of a line is dot 8K + i (0x01 the
// leftmost). Beside them lie the data blocks of two-dimensional codes. The memory lives beside the device state, like the paper, and
// is never saved: a restart starts with blank lines.

#include <QByteArray>
#include <array>

class TEmuCall;

class TEmuGraphics {
public:
    static constexpr int kBuffers = 2;
    static constexpr int kLines = 1200;
    static constexpr int kPlainBytes = 40;
    static constexpr int kWideBytes = 64;

    TEmuGraphics();

    static int LineBytes(int buffer) { return buffer == 1 ? kWideBytes : kPlainBytes; }
    // A line by its 0-based index in the buffer (blank when never loaded).
    QByteArray Line(int buffer, int index) const;
    // Writes a line, fitted to the buffer's line: cut, or padded with zeros.
    void SetLine(int buffer, int index, const QByteArray &bytes);
    void Clear();

    // The data blocks of two-dimensional codes (block type 0): 256 blocks of
    // 64 bytes, each holding what was last loaded into it (empty: never).
    static constexpr int kDataBlocks = 256;
    static constexpr int kBlockBytes = 64;
    QByteArray Block(int number) const;
    void SetBlock(int number, const QByteArray &bytes);

private:
    std::array<QByteArray, kBuffers> FData;
    std::array<QByteArray, kDataBlocks> FBlocks;
};

namespace emu {

// The number of the first line of the graphics memory (model parameter 27);
// line N is index N - first.
int GraphicsFirstLine(TEmuCall &call);
// Prints lines first..last (0-based indexes, checked by the caller) of a
// buffer as raster rows from the left edge: each dot HorizScale dots wide,
// each line VertScale rows high, cut at the paper's width.
// The bytes with the bit order of each reversed (as LineSwapBytes sends them).
QByteArray SwapBitOrder(QByteArray bytes);
void PrintGraphicsLines(TEmuCall &call, int buffer, int first, int last, int vertScale, int horizScale);

} // namespace emu
