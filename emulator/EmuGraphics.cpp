// Graphics: the graphics memory, its loading commands (line by line, in
// blocks, by the 512 command, and a picture file read by the driver), the
// print commands that put its lines on the paper, and raster lines printed
// directly.
//
// Line numbers start at the model's first graphics line (parameter 27).
// Lines are stored as sent: model parameter 26 (byte swap) is false on every
// model. Where model parameter 54 is set, the extended print commands carry
// the print flags: only the receipt tape exists on the emulated models, so a
// command without UseReceiptRibbon prints nothing and succeeds; DelayedPrint
// does not hold graphics back (the print buffer keeps text lines only).

#include "EmuGraphics.h"

#include "BinUtils.h"
#include "EmuBackend.h"
#include "EmuBytes.h"
#include "EmuDispatch.h"
#include "EmuPrinter.h"
#include "EmuResultCodes.h"

#include <QImage>
#include <QImageReader>
#include <algorithm>

namespace {

// Lines the basic commands (LoadLineData, Draw) reach, from the first line.
constexpr int kBasicLines = 200;
// The width a picture loaded from a file is centred in: one line of buffer 0.
constexpr int kImageDots = TEmuGraphics::kPlainBytes * 8;
// Bytes of a frame besides its data: the command code and the password.
constexpr int kFrameHead = 5;
// Command codes.
constexpr int kLoadLineExCommand = 0xC4;

int Param(TEmuCall &call, int number) { return EmuModelParam(call, number).toInt(); }
bool BlockGraphics(TEmuCall &call) { return EmuModelParam(call, 51).toBool(); }
bool PrintFlagsCount(TEmuCall &call) { return EmuModelParam(call, 54).toBool(); }

// A frame of that much data after the password is longer than the device
// takes (model parameter 53): the frame error.
bool TooLong(TEmuCall &call, int commandBytes, qsizetype dataBytes)
{
    return commandBytes + 4 + dataBytes > Param(call, 53);
}

// The bytes of LineData: one character a byte; false when a character is
// beyond one byte, which the driver cannot send.
bool LineDataBytes(TEmuCall &call, QByteArray &bytes)
{
    const QString text = call.Str(Prop::LineData);
    for (const QChar c : text)
        if (c.unicode() > 0xFF) {
            bytes.clear();
            return false;
        }
    bytes = text.toLatin1();
    return true;
}

QByteArray Fitted(const QByteArray &bytes, int length)
{
    QByteArray line = bytes.left(length);
    line.append(QByteArray(length - line.size(), '\0'));
    return line;
}

QByteArray Word(int value) { return emu::LittleEndian(quint64(value & 0xFFFF), 2); }

// The lines a LoadLineDataEx command carries: whole lines of buffer 0 on a
// model with block graphics, else one line.
QList<QByteArray> ExLines(TEmuCall &call, const QByteArray &bytes)
{
    constexpr int L = TEmuGraphics::kPlainBytes;
    if (!BlockGraphics(call) || bytes.size() <= L)
        return {Fitted(bytes, L)};
    QList<QByteArray> lines;
    for (qsizetype from = 0; from < bytes.size(); from += L)
        lines.append(Fitted(bytes.mid(from, L), L));
    return lines;
}

// Whether count lines from a line number lie in the memory; the index of
// the first.
bool InMemory(TEmuCall &call, int number, qsizetype count, int &index)
{
    index = number - emu::GraphicsFirstLine(call);
    return index >= 0 && count >= 0 && index + count <= TEmuGraphics::kLines;
}

void Store(TEmuCall &call, int buffer, int index, const QList<QByteArray> &lines)
{
    for (int i = 0; i < lines.size(); ++i)
        call.Graphics().SetLine(buffer, index + i, lines[i]);
}

// LoadLineData: one line of 40 bytes, lines 1 to 200.
QByteArray LoadLineRequest(TEmuCall &call)
{
    QByteArray bytes;
    LineDataBytes(call, bytes);
    return QByteArray(1, char(call.Int(Prop::LineNumber) & 0xFF)) + Fitted(bytes, TEmuGraphics::kPlainBytes);
}

int LoadLineData(TEmuCall &call)
{
    QByteArray bytes;
    if (!LineDataBytes(call, bytes))
        return emu::ResBadProperty;
    const int number = call.Int(Prop::LineNumber) - emu::GraphicsFirstLine(call);
    if (number < 0 || number >= kBasicLines)
        return emu::ResBadParameter;
    call.Graphics().SetLine(0, number, bytes);
    return emu::ResOk;
}

QByteArray LoadLineExRequest(TEmuCall &call)
{
    QByteArray bytes;
    LineDataBytes(call, bytes);
    return Word(call.Int(Prop::LineNumber)) + ExLines(call, bytes).join();
}

int LoadLineDataEx(TEmuCall &call)
{
    QByteArray bytes;
    if (!LineDataBytes(call, bytes))
        return emu::ResBadProperty;
    const QList<QByteArray> lines = ExLines(call, bytes);
    if (TooLong(call, 1, 2 + lines.size() * TEmuGraphics::kPlainBytes))
        return emu::ResBadFrame;
    int index = 0;
    if (!InMemory(call, call.Int(Prop::LineNumber), lines.size(), index))
        return emu::ResBadParameter;
    Store(call, 0, index, lines);
    return emu::ResOk;
}

// Lines of buffer 0 from a line number, sent by the driver as LoadLineDataEx
// commands of as many lines as one takes (one line without block graphics);
// the frames shown are those of the last command. Every line must fit the
// memory, else nothing is sent (51).
int SendPlainLines(TEmuCall &call, int number, const QList<QByteArray> &lines)
{
    int index = 0;
    if (!InMemory(call, number, lines.size(), index))
        return emu::ResBadParameter;
    constexpr int L = TEmuGraphics::kPlainBytes;
    const int perCommand = BlockGraphics(call) ? std::max(1, (Param(call, 53) - kFrameHead - 2) / L) : 1;
    QByteArray lastRequest;
    for (int from = 0; from < lines.size(); from += perCommand) {
        const QList<QByteArray> block = lines.mid(from, perCommand);
        Store(call, 0, index + from, block);
        lastRequest = Word(number + from) + block.join();
    }
    if (!lines.isEmpty())
        call.SetFrames(emu::RequestFrame(kLoadLineExCommand, true, lastRequest),
                       emu::AnswerFrame(kLoadLineExCommand, emu::ResOk, QByteArray()));
    return emu::ResOk;
}

// WideLoadLineData: any amount of data, cut by the driver into lines of 40
// bytes (the last padded).
int WideLoadLineData(TEmuCall &call)
{
    QByteArray bytes;
    if (!LineDataBytes(call, bytes))
        return emu::ResBadProperty;
    QList<QByteArray> lines;
    for (qsizetype from = 0; from < bytes.size(); from += TEmuGraphics::kPlainBytes)
        lines.append(Fitted(bytes.mid(from, TEmuGraphics::kPlainBytes), TEmuGraphics::kPlainBytes));
    return SendPlainLines(call, call.Int(Prop::LineNumber), lines);
}

// LoadGraphics512: LineNumber lines of LineLength bytes into the buffer of
// GraphBufferType from FirstLineNumber; the driver sends exactly that much
// data (LineData cut, or padded with zeros).
QByteArray Load512Data(TEmuCall &call)
{
    QByteArray bytes;
    LineDataBytes(call, bytes);
    const qint64 size = qint64(std::max(0, call.Int(Prop::LineNumber))) * std::max(0, call.Int(Prop::LineLength));
    // More than the memory holds is refused before it is sent.
    return Fitted(bytes, int(std::min<qint64>(size, qint64(TEmuGraphics::kLines) * TEmuGraphics::kWideBytes)));
}

QByteArray Load512Request(TEmuCall &call)
{
    return QByteArray(1, char(call.Int(Prop::GraphBufferType) & 0xFF)) + Word(call.Int(Prop::FirstLineNumber))
           + Word(call.Int(Prop::LineNumber)) + QByteArray(1, char(call.Int(Prop::LineLength) & 0xFF))
           + Load512Data(call);
}

int LoadGraphics512(TEmuCall &call)
{
    QByteArray bytes;
    if (!LineDataBytes(call, bytes))
        return emu::ResBadProperty;
    const int buffer = call.Int(Prop::GraphBufferType);
    const int length = call.Int(Prop::LineLength);
    const int count = call.Int(Prop::LineNumber);
    if (buffer < 0 || buffer >= TEmuGraphics::kBuffers || length < 1 || length > TEmuGraphics::LineBytes(buffer)
        || count < 1 || count > TEmuGraphics::kLines)
        return emu::ResBadParameter;
    const QByteArray data = Load512Data(call);
    if (TooLong(call, 1, 6 + data.size()))
        return emu::ResBadFrame;
    int index = 0;
    if (!InMemory(call, call.Int(Prop::FirstLineNumber), count, index))
        return emu::ResBadParameter;
    for (int i = 0; i < count; ++i)
        call.Graphics().SetLine(buffer, index + i, data.mid(qsizetype(i) * length, length));
    return emu::ResOk;
}

// The print commands. Lines First..Last, First not after Last, all in the
// range the command reaches (51 otherwise).
QByteArray RangeRequest(TEmuCall &call)
{
    return Word(call.Int(Prop::FirstLineNumber)) + Word(call.Int(Prop::LastLineNumber));
}

QByteArray FlagsByte(TEmuCall &call)
{
    int flags = 0;
    if (call.Bool(Prop::UseJournalRibbon)) flags |= 1;
    if (call.Bool(Prop::UseReceiptRibbon)) flags |= 2;
    if (call.Bool(Prop::UseSlipDocument)) flags |= 4;
    if (call.Bool(Prop::UseSlipCheck)) flags |= 8;
    if (call.Bool(Prop::DelayedPrint)) flags |= 16;
    return QByteArray(1, char(flags));
}

QByteArray ScalesBytes(TEmuCall &call)
{
    return QByteArray(1, char(call.Int(Prop::VertScale) & 0xFF)) + QByteArray(1, char(call.Int(Prop::HorizScale) & 0xFF));
}

QByteArray DrawExRequest(TEmuCall &call) { return RangeRequest(call) + FlagsByte(call); }
QByteArray DrawScaleRequest(TEmuCall &call) { return RangeRequest(call) + ScalesBytes(call) + FlagsByte(call); }
QByteArray Print512Request(TEmuCall &call)
{
    return QByteArray(1, char(call.Int(Prop::GraphBufferType) & 0xFF)) + DrawScaleRequest(call);
}

struct TPrintRange {
    int buffer = 0;
    int lines = TEmuGraphics::kLines;   // lines the command reaches
    bool flags = true;                  // the command carries the print flags
    bool scaled = false;
};

int PrintRange(TEmuCall &call, const TPrintRange &range)
{
    const int firstLine = emu::GraphicsFirstLine(call);
    const int first = call.Int(Prop::FirstLineNumber) - firstLine;
    const int last = call.Int(Prop::LastLineNumber) - firstLine;
    if (first < 0 || first > last || last >= range.lines)
        return emu::ResBadParameter;
    const int vert = range.scaled ? call.Int(Prop::VertScale) : 1;
    const int horiz = range.scaled ? call.Int(Prop::HorizScale) : 1;
    if (vert < 1 || vert > 255 || horiz < 1 || horiz > 255)
        return emu::ResBadParameter;
    if (const int code = emu::PrinterReady(call))
        return code;
    if (range.flags && PrintFlagsCount(call) && !call.Bool(Prop::UseReceiptRibbon))
        return emu::ResOk;
    emu::PrintDelayed(call);
    emu::PrintGraphicsLines(call, range.buffer, first, last, vert, horiz);
    return emu::ResOk;
}

int Draw(TEmuCall &call) { return PrintRange(call, {0, kBasicLines, false, false}); }
int DrawEx(TEmuCall &call) { return PrintRange(call, {0, TEmuGraphics::kLines, true, false}); }
int DrawScale(TEmuCall &call) { return PrintRange(call, {0, TEmuGraphics::kLines, true, true}); }

// PrintGraphics512 prints the buffer of GraphBufferType, as LoadGraphics512
// loads it.
int PrintGraphics512(TEmuCall &call)
{
    const int buffer = call.Int(Prop::GraphBufferType);
    if (buffer < 0 || buffer >= TEmuGraphics::kBuffers)
        return emu::ResBadParameter;
    return PrintRange(call, {buffer, TEmuGraphics::kLines, true, true});
}

// LoadImage: the driver reads FileName (any format the picture reader
// knows), takes a dot as black when its grey (0.299 R + 0.587 G + 0.114 B)
// is below mid-grey (128) and it is not mostly transparent, places the
// picture in the 320 dots of buffer 0 (centred with CenterImage, else from
// the left edge; a wider picture is cut) and loads its rows from LineNumber.
// A missing or unreadable file: -3; a picture that does not fit the memory
// from LineNumber: 51, nothing loaded. ShowProgress is accepted; the
// emulated driver shows no progress.
int LoadImage(TEmuCall &call)
{
    QImageReader reader(call.Str(Prop::FileName));
    QImage image;
    if (call.Str(Prop::FileName).isEmpty() || !reader.read(&image) || image.isNull())
        return emu::ResFileError;
    image = image.convertToFormat(QImage::Format_ARGB32);
    const int number = call.Int(Prop::LineNumber);
    int index = 0;
    if (!InMemory(call, number, image.height(), index))
        return emu::ResBadParameter;
    const int width = std::min(image.width(), kImageDots);
    const int offset = call.Bool(Prop::CenterImage) ? (kImageDots - width) / 2 : 0;
    QList<QByteArray> lines;
    lines.reserve(image.height());
    for (int y = 0; y < image.height(); ++y) {
        QByteArray line(TEmuGraphics::kPlainBytes, '\0');
        const QRgb *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb p = pixels[x];
            const int grey = (299 * qRed(p) + 587 * qGreen(p) + 114 * qBlue(p)) / 1000;
            if (qAlpha(p) >= 128 && grey < 128) {
                const int dot = x + offset;
                line[dot / 8] = char(quint8(line[dot / 8]) | (1u << (dot % 8)));
            }
        }
        lines.append(line);
    }
    const int code = SendPlainLines(call, number, lines);
    if (code == emu::ResOk) {
        call.Set(Prop::FirstLineNumber, number);
        call.Set(Prop::LastLineNumber, number + image.height() - 1);
    }
    return code;
}

// PrintLine: the bytes of LineData, or of LineDataHex when that was set
// last (hexadecimal that does not parse: -2), printed LineNumber times as a
// raster row from the left edge, cut at the paper's width. LineSwapBytes
// reverses the order of the bits in each byte (so the leftmost dot of a byte
// is its most significant bit): our reading of the flag, which names bytes
// but can only concern the dots within a byte of a single line. An empty
// line feeds LineNumber dot rows.
bool PrintLineBytes(TEmuCall &call, QByteArray &bytes)
{
    bool ok = true;
    if (call.Props().SetOrder(Prop::LineDataHex) > call.Props().SetOrder(Prop::LineData))
        ok = TryHexToStr(call.Str(Prop::LineDataHex), bytes);
    else
        ok = LineDataBytes(call, bytes);
    if (!ok)
        return false;
    bytes = bytes.left(call.Model().printWidth / 8);
    if (call.Bool(Prop::LineSwapBytes))
        bytes = emu::SwapBitOrder(bytes);
    return true;
}

QByteArray PrintLineRequest(TEmuCall &call)
{
    QByteArray bytes;
    PrintLineBytes(call, bytes);
    return Word(call.Int(Prop::LineNumber)) + FlagsByte(call) + bytes;
}

int PrintLine(TEmuCall &call)
{
    QByteArray bytes;
    if (!PrintLineBytes(call, bytes))
        return emu::ResBadProperty;
    const int repeat = call.Int(Prop::LineNumber);
    if (repeat < 0 || repeat > 0xFFFF)
        return emu::ResBadParameter;
    if (const int code = emu::PrinterReady(call))
        return code;
    if (PrintFlagsCount(call) && !call.Bool(Prop::UseReceiptRibbon))
        return emu::ResOk;
    emu::PrintDelayed(call);
    if (repeat == 0)
        return emu::ResOk;
    call.Paper().Add(bytes.isEmpty() ? TEmuPaperItem::Feed(repeat) : TEmuPaperItem::Raster(bytes, 0, repeat));
    return emu::ResOk;
}

const TEmuMethodDef kMethods[] = {
    {Method::LoadLineData, 0xC0, TEmuAccess::Operator, LoadLineData, LoadLineRequest},
    {Method::Draw, 0xC1, TEmuAccess::Operator, Draw, RangeRequest},
    {Method::DrawEx, 0xC3, TEmuAccess::Operator, DrawEx, DrawExRequest},
    {Method::LoadLineDataEx, kLoadLineExCommand, TEmuAccess::Operator, LoadLineDataEx, LoadLineExRequest},
    {Method::PrintLine, 0xC5, TEmuAccess::Operator, PrintLine, PrintLineRequest},
    {Method::LoadGraphics512, 0x4E, TEmuAccess::Operator, LoadGraphics512, Load512Request},
    {Method::DrawScale, 0x4F, TEmuAccess::Operator, DrawScale, DrawScaleRequest},
    {Method::PrintGraphics512, 0x4C, TEmuAccess::Operator, PrintGraphics512, Print512Request},
    // Sent by the driver as LoadLineDataEx commands.
    {Method::WideLoadLineData, 0, TEmuAccess::Operator, WideLoadLineData},
    {Method::LoadImage, 0, TEmuAccess::Operator, LoadImage},
};

} // namespace

TEmuGraphics::TEmuGraphics()
{
    Clear();
}

QByteArray TEmuGraphics::Line(int buffer, int index) const
{
    if (buffer < 0 || buffer >= kBuffers || index < 0 || index >= kLines)
        return QByteArray();
    const int length = LineBytes(buffer);
    return FData[std::size_t(buffer)].mid(qsizetype(index) * length, length);
}

void TEmuGraphics::SetLine(int buffer, int index, const QByteArray &bytes)
{
    if (buffer < 0 || buffer >= kBuffers || index < 0 || index >= kLines)
        return;
    const int length = LineBytes(buffer);
    QByteArray &data = FData[std::size_t(buffer)];
    const qsizetype n = std::min<qsizetype>(bytes.size(), length);
    char *line = data.data() + qsizetype(index) * length;
    std::copy_n(bytes.constData(), n, line);
    std::fill(line + n, line + length, '\0');
}

void TEmuGraphics::Clear()
{
    for (int b = 0; b < kBuffers; ++b)
        FData[std::size_t(b)] = QByteArray(qsizetype(kLines) * LineBytes(b), '\0');
    for (QByteArray &block : FBlocks)
        block.clear();
}

QByteArray TEmuGraphics::Block(int number) const
{
    return number >= 0 && number < kDataBlocks ? FBlocks[std::size_t(number)] : QByteArray();
}

void TEmuGraphics::SetBlock(int number, const QByteArray &bytes)
{
    if (number >= 0 && number < kDataBlocks)
        FBlocks[std::size_t(number)] = bytes.left(kBlockBytes);
}

std::span<const TEmuMethodDef> EmuGraphicsMethods() { return kMethods; }

int emu::GraphicsFirstLine(TEmuCall &call) { return Param(call, 27); }

QByteArray emu::SwapBitOrder(QByteArray bytes)
{
    for (char &b : bytes) {
        quint8 in = quint8(b), out = 0;
        for (int i = 0; i < 8; ++i)
            if (in & (1u << i))
                out |= quint8(0x80u >> i);
        b = char(out);
    }
    return bytes;
}

void emu::PrintGraphicsLines(TEmuCall &call, int buffer, int first, int last, int vertScale, int horizScale)
{
    const int widthBytes = call.Model().printWidth / 8;
    for (int index = first; index <= last; ++index) {
        const QByteArray line = call.Graphics().Line(buffer, index);
        QByteArray row;
        if (horizScale == 1) {
            row = line.left(widthBytes);
        } else {
            const qsizetype dots = std::min<qsizetype>(qsizetype(line.size()) * 8 * horizScale, qsizetype(widthBytes) * 8);
            row = QByteArray((dots + 7) / 8, '\0');
            for (qsizetype dot = 0; dot < dots; ++dot) {
                const qsizetype source = dot / horizScale;
                if (quint8(line[source / 8]) & (1u << (source % 8)))
                    row[dot / 8] = char(quint8(row[dot / 8]) | (1u << (dot % 8)));
            }
        }
        call.Paper().Add(TEmuPaperItem::Raster(row, 0, vertScale));
    }
}
