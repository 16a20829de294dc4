// The emulated device's graphics: the graphics memory and its loading
// commands, the print commands that put its lines on the paper, pictures
// loaded by the driver from a file, raster lines printed directly, and the
// model parameters they agree with.

#include "BinUtils.h"
#include "EmuTestSupport.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Tests the graphics commands of the emulated device through the TZentor driver: loading lines
// into the graphics memory, printing those lines with and without scaling, loading a picture file,
// and printing single raster lines. Results are read back through GraphicsLine(buffer, zero-based
// line) and through the paper items that print commands add, which Rasters filters to graphics
// rows. Buffer 0 holds 40-byte lines (320 dots) and buffer 1 holds 64-byte lines (512 dots). The
// driver's line numbers start at 1, so driver line n is index n - 1. The classic paper is 576 dots
// wide and the cash-core paper 384, and both widths show in the raster sizes.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

QByteArray Padded(const QByteArray &bytes, int length)
{
    // Cuts bytes to length and fills the rest with zero bytes: two bytes padded to 40 gain 38
    // zeros.
    return bytes.left(length) + QByteArray(length - std::min<qsizetype>(bytes.size(), length), '\0');
}

QList<TEmuPaperItem> Rasters(const TEmuDevice &device)
{
    // Feeds and other items are dropped, so the counts see only printed graphics rows.
    QList<TEmuPaperItem> out;
    for (const TEmuPaperItem &item : device.PaperItems())
        if (item.kind == TEmuPaperKind::Raster)
            out.append(item);
    return out;
}

// A line of buffer 0 whose bytes tell its number.
QByteArray NumberedLine(int number)
{
    // Byte 1 is 98h, so every block carries that value. Byte 39 is FF, so a line that is cut short
    // or shifted shows.
    QByteArray line(40, '\0');
    line[0] = char(number & 0xFF);
    line[1] = char(0x98);
    line[39] = char(0xFF);
    return line;
}

} // namespace

class TstEmuGraphics : public QObject {
    Q_OBJECT

private slots:
    void modelParametersAgree()
    {
        TEmuFixture f;
        auto param = [&f](int number) {
            f.ecr.setModelParamNumber(number);
            f.ecr.ReadModelParamValue();
            return f.ecr.ModelParamValue();
        };
        // Parameter 55 is the print width in bytes: 72 × 8 = 576 dots. Parameter 53 is the 256
        // that limits LoadLineDataEx frames below.
        QCOMPARE(param(55).toInt(), 72);   // 576 dots
        QCOMPARE(param(53).toInt(), 256);
        f.device->SetModel(TEmuModel::CashCore);
        // 48 × 8 = 384 dots, and the cash-core command length is half as long.
        QCOMPARE(param(55).toInt(), 48);   // 384 dots
        QCOMPARE(param(51).toBool(), false);
        QCOMPARE(param(53).toInt(), 128);
    }

    // Every byte value travels, 98h included; a line is fitted to 40 bytes.
    void loadLineDataAndDraw()
    {
        TEmuFixture f;
        const QByteArray all = [] {
            QByteArray b;
            for (int i = 0; i < 256; ++i)
                b.append(char(i));
            return b;
        }();
        f.ecr.setLineNumber(1);
        // Fifty bytes from 80h up are sent; only the first 40 are kept.
        f.ecr.setLineData(BytesToString(all.mid(0x80, 50)));
        QCOMPARE(f.ecr.LoadLineData(), 0);
        QCOMPARE(f.device->GraphicsLine(0, 0), all.mid(0x80, 40));
        f.ecr.setLineNumber(200);
        f.ecr.setLineData(BytesToString(Bytes({0x98, 0x01})));
        QCOMPARE(f.ecr.LoadLineData(), 0);
        QCOMPARE(f.device->GraphicsLine(0, 199), Padded(Bytes({0x98, 0x01}), 40));
        // After the masked password, the frame holds line C8 (200) and then the data, with 98h
        // sent unchanged.
        QVERIFY(f.ecr.ECRInput().startsWith(QLatin1String("C0 ** ** ** ** C8 98 01 00")));

        f.ecr.setFirstLineNumber(199);
        f.ecr.setLastLineNumber(200);
        QCOMPARE(f.ecr.Draw(), 0);
        const QList<TEmuPaperItem> rows = Rasters(*f.device);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].raster, QByteArray(40, '\0'));   // never loaded: blank
        QCOMPARE(rows[1].raster, Padded(Bytes({0x98, 0x01}), 40));
        QCOMPARE(rows[1].offset, 0);
        QCOMPARE(rows[1].repeat, 1);
    }

    // Ranges outside what a command reaches answer 51 and change nothing.
    void refusedRanges_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("code");
        QTest::newRow("LoadLineData line 0") << int(Method::LoadLineData) << 0 << 0 << 51;
        QTest::newRow("LoadLineData line 201") << int(Method::LoadLineData) << 201 << 0 << 51;
        QTest::newRow("LoadLineDataEx line 1201") << int(Method::LoadLineDataEx) << 1201 << 0 << 51;
        QTest::newRow("Draw first after last") << int(Method::Draw) << 5 << 4 << 51;
        QTest::newRow("Draw beyond 200") << int(Method::Draw) << 1 << 201 << 51;
        QTest::newRow("DrawEx beyond the memory") << int(Method::DrawEx) << 1 << 1201 << 51;
        QTest::newRow("DrawEx from line 0") << int(Method::DrawEx) << 0 << 3 << 51;
        QTest::newRow("DrawEx whole memory") << int(Method::DrawEx) << 1 << 1200 << 0;
    }
    void refusedRanges()
    {
        QFETCH(int, method);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, code);
        TEmuFixture f;
        f.ecr.setLineNumber(first);
        // A full FF line makes any partial load visible in the GraphicsLine checks.
        f.ecr.setLineData(BytesToString(QByteArray(40, char(0xFF))));
        f.ecr.setFirstLineNumber(first);
        f.ecr.setLastLineNumber(last);
        QCOMPARE(f.ecr.Backend()->Call(Method(method)), code);
        if (code != 0) {
            QVERIFY(f.device->PaperItems().isEmpty());
            // Samples every 199th index, from 0 to 1194, for stray writes.
            for (int i = 0; i < 1200; i += 199)
                QCOMPARE(f.device->GraphicsLine(0, i), QByteArray(40, '\0'));
        } else {
            // The whole-memory DrawEx prints one raster per line.
            QCOMPARE(Rasters(*f.device).size(), 1200);
        }
    }

    // Block graphics: whole 40-byte lines as long as the frame fits the
    // command length (model parameter 53); without them one line a command.
    void loadLineDataExBlocks()
    {
        TEmuFixture f;
        // Six numbered lines are 240 bytes of data.
        QByteArray six;
        for (int i = 0; i < 6; ++i)
            six += NumberedLine(i + 1);
        f.ecr.setLineNumber(10);
        f.ecr.setLineData(BytesToString(six + Bytes({0xAA})));
        QCOMPARE(f.ecr.LoadLineDataEx(), 1);   // 7 lines: 292 bytes > 256
        // The refused frame writes nothing, not even its first line.
        QCOMPARE(f.device->GraphicsLine(0, 9), QByteArray(40, '\0'));
        f.ecr.setLineData(BytesToString(six));
        QCOMPARE(f.ecr.LoadLineDataEx(), 0);
        for (int i = 0; i < 6; ++i)
            QCOMPARE(f.device->GraphicsLine(0, 9 + i), NumberedLine(i + 1));
        // Six lines from 1196 would end at 1201, past the 1200-line memory, so nothing is written.
        f.ecr.setLineNumber(1196);
        QCOMPARE(f.ecr.LoadLineDataEx(), 51);   // 1196..1201
        QCOMPARE(f.device->GraphicsLine(0, 1195), QByteArray(40, '\0'));

        // With the cash-core command length of 128, only index 2 gets the first numbered line, and
        // the call still answers 0.
        f.device->SetModel(TEmuModel::CashCore);
        f.ecr.setLineNumber(3);
        QCOMPARE(f.ecr.LoadLineDataEx(), 0);
        QCOMPARE(f.device->GraphicsLine(0, 2), NumberedLine(1));
        QCOMPARE(f.device->GraphicsLine(0, 3), QByteArray(40, '\0'));
    }

    // The driver cuts the data into lines and sends them in commands that fit.
    void wideLoadLineData()
    {
        TEmuFixture f;
        QByteArray data;
        for (int i = 0; i < 13; ++i)
            data += NumberedLine(i + 1);
        // Thirteen full lines plus 3 bytes make 14 lines, and the last one is padded.
        data += Bytes({1, 2, 3});
        f.ecr.setLineNumber(100);
        f.ecr.setLineData(BytesToString(data));
        QCOMPARE(f.ecr.WideLoadLineData(), 0);
        for (int i = 0; i < 13; ++i)
            QCOMPARE(f.device->GraphicsLine(0, 99 + i), NumberedLine(i + 1));
        QCOMPARE(f.device->GraphicsLine(0, 112), Padded(Bytes({1, 2, 3}), 40));
        // Blocks of 6: the last command carries lines 112 and 113.
        QVERIFY2(f.ecr.ECRInput().startsWith(QLatin1String("C4 ** ** ** ** 70 00 0D 98")), qPrintable(f.ecr.ECRInput()));
        // The last answer is C4 with result 00.
        QCOMPARE(f.ecr.ECROutput(), QStringLiteral("C4 00"));
        f.ecr.setLineNumber(1199);
        // Fourteen lines from 1199 would pass 1200, and the first line stays blank, so nothing is
        // written.
        QCOMPARE(f.ecr.WideLoadLineData(), 51);
        QCOMPARE(f.device->GraphicsLine(0, 1198), QByteArray(40, '\0'));
    }

    void loadAndPrintGraphics512()
    {
        TEmuFixture f;
        // Two 3-byte lines for buffer 1, whose lines are 64 bytes. LineLength gives the bytes per
        // line and LineNumber the count.
        const QByteArray data = Bytes({0x01, 0x80, 0xFF}) + Bytes({0x0F, 0, 0x10});
        f.ecr.setGraphBufferType(1);
        f.ecr.setFirstLineNumber(5);
        f.ecr.setLineLength(3);
        f.ecr.setLineNumber(2);
        f.ecr.setLineData(BytesToString(data));
        QCOMPARE(f.ecr.LoadGraphics512(), 0);
        // FirstLineNumber 5 puts the lines at indexes 4 and 5, and buffer 0 stays empty.
        QCOMPARE(f.device->GraphicsLine(1, 4), Padded(Bytes({0x01, 0x80, 0xFF}), 64));
        QCOMPARE(f.device->GraphicsLine(1, 5), Padded(Bytes({0x0F, 0, 0x10}), 64));
        QCOMPARE(f.device->GraphicsLine(0, 4), QByteArray(40, '\0'));
        // A line longer than the buffer's, and a frame longer than the device takes.
        f.ecr.setLineLength(65);
        QCOMPARE(f.ecr.LoadGraphics512(), 51);
        f.ecr.setLineLength(64);
        f.ecr.setLineNumber(4);
        // Four 64-byte lines are 256 bytes of data, more than one frame takes, which answers 1.
        QCOMPARE(f.ecr.LoadGraphics512(), 1);

        f.ecr.setFirstLineNumber(5);
        f.ecr.setLastLineNumber(6);
        f.ecr.setVertScale(2);
        f.ecr.setHorizScale(1);
        // VertScale 2 shows as repeat 2 on each row; HorizScale 1 keeps the width.
        QCOMPARE(f.ecr.PrintGraphics512(), 0);
        const QList<TEmuPaperItem> rows = Rasters(*f.device);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].raster, Padded(Bytes({0x01, 0x80, 0xFF}), 64));
        QCOMPARE(rows[0].repeat, 2);
    }

    // Each dot HorizScale dots wide, each line VertScale rows high, cut at
    // the paper's width.
    void drawScale()
    {
        TEmuFixture f;
        f.ecr.setLineNumber(1);
        // Bits count from the lowest, so 05h sets dots 0 and 2.
        f.ecr.setLineData(BytesToString(Bytes({0x05})));   // dots 0 and 2
        QCOMPARE(f.ecr.LoadLineData(), 0);
        f.ecr.setFirstLineNumber(1);
        f.ecr.setLastLineNumber(1);
        f.ecr.setVertScale(3);
        f.ecr.setHorizScale(3);
        QCOMPARE(f.ecr.DrawScale(), 0);
        QList<TEmuPaperItem> rows = Rasters(*f.device);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].repeat, 3);
        QCOMPARE(rows[0].raster.size(), 72);   // 960 dots cut at 576
        // Scale 3 turns dot 0 into dots 0-2 and dot 2 into dots 6-8. Byte 0 gets bits 0, 1, 2, 6
        // and 7 (C7h), and byte 1 gets bit 0 (01h).
        QCOMPARE(rows[0].raster.left(2), Bytes({0xC7, 0x01}));   // dots 0-2 and 6-8
        f.ecr.setHorizScale(0);
        // HorizScale 0 is refused with 51, and so is VertScale 256.
        QCOMPARE(f.ecr.DrawScale(), 51);
        f.ecr.setHorizScale(1);
        f.ecr.setVertScale(256);
        QCOMPARE(f.ecr.DrawScale(), 51);

        // Buffer 1 is 512 dots; the cash-core paper takes 384.
        f.device->SetModel(TEmuModel::CashCore);
        f.device->ClearPaper();
        f.ecr.setGraphBufferType(1);
        f.ecr.setFirstLineNumber(1);
        f.ecr.setLastLineNumber(1);
        f.ecr.setVertScale(1);
        // 512 dots at scale 1, cut to the 384-dot paper, give 48 bytes.
        QCOMPARE(f.ecr.PrintGraphics512(), 0);
        rows = Rasters(*f.device);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].raster.size(), 48);
    }

    // Where model parameter 54 is set the extended commands carry the print
    // flags: without the receipt tape nothing prints.
    void printFlags()
    {
        TEmuFixture f;
        f.ecr.setUseReceiptRibbon(false);
        f.ecr.setFirstLineNumber(1);
        f.ecr.setLastLineNumber(3);
        // On the classic model, DrawEx with the receipt ribbon off answers 0 but prints nothing.
        QCOMPARE(f.ecr.DrawEx(), 0);
        QVERIFY(f.device->PaperItems().isEmpty());
        QCOMPARE(f.ecr.Draw(), 0);   // the basic command has no flags
        QCOMPARE(Rasters(*f.device).size(), 3);
        f.device->SetModel(TEmuModel::CashCore);
        f.device->ClearPaper();
        // The cash-core DrawEx prints all three lines though UseReceiptRibbon is still false.
        QCOMPARE(f.ecr.DrawEx(), 0);
        QCOMPARE(Rasters(*f.device).size(), 3);
        // No paper: nothing prints.
        f.device->ClearPaper();
        f.device->Modify([](TEmuState &s) { s.receiptPaper = false; });
        // Without receipt paper, DrawEx answers 107 and prints nothing.
        QCOMPARE(f.ecr.DrawEx(), 107);
        QVERIFY(f.device->PaperItems().isEmpty());
    }

    void loadImage()
    {
        TEmuFixture f;
        QTemporaryDir dir;
        // A 100 × 3 picture with one black dot, one dark grey dot and one light grey dot, each on
        // its own row.
        QImage picture(100, 3, QImage::Format_RGB32);
        picture.fill(Qt::white);
        picture.setPixel(0, 0, qRgb(0, 0, 0));
        picture.setPixel(99, 1, qRgb(100, 100, 100));    // darker than mid-grey
        picture.setPixel(50, 2, qRgb(200, 200, 200));    // lighter
        const QString file = dir.filePath(QStringLiteral("p.bmp"));
        QVERIFY(picture.save(file, "BMP"));

        f.ecr.setFileName(file);
        f.ecr.setLineNumber(7);
        f.ecr.setCenterImage(true);
        f.ecr.setShowProgress(true);
        // LoadImage writes the lines it used into FirstLineNumber and LastLineNumber: 7..9 for
        // three rows.
        QCOMPARE(f.ecr.LoadImage(), 0);
        QCOMPARE(f.ecr.FirstLineNumber(), 7);
        QCOMPARE(f.ecr.LastLineNumber(), 9);
        // Centred: 110 dots from the left edge.
        QByteArray line(40, '\0');
        // (320 - 100) / 2 = 110, which is bit 6 of byte 13.
        line[110 / 8] = char(1 << (110 % 8));
        QCOMPARE(f.device->GraphicsLine(0, 6), line);
        line.fill('\0');
        // The dark grey dot at x 99 lands at 110 + 99 = 209, which is bit 1 of byte 26.
        line[209 / 8] = char(1 << (209 % 8));
        QCOMPARE(f.device->GraphicsLine(0, 7), line);
        // The light grey row prints blank.
        QCOMPARE(f.device->GraphicsLine(0, 8), QByteArray(40, '\0'));
        QVERIFY(f.ecr.ECRInput().startsWith(QLatin1String("C4 ** ** ** ** 07 00")));

        f.ecr.setCenterImage(false);
        f.ecr.setLineNumber(20);
        QCOMPARE(f.ecr.LoadImage(), 0);
        // Uncentred, the black dot at x 0 is bit 0 of byte 0.
        QCOMPARE(f.device->GraphicsLine(0, 19).left(1), Bytes({0x01}));

        // Taller than the memory from the line: nothing loaded.
        f.ecr.setLineNumber(1199);
        // Three rows from 1199 would end at 1201. The refusal leaves FirstLineNumber as the
        // previous load set it.
        QCOMPARE(f.ecr.LoadImage(), 51);
        QCOMPARE(f.device->GraphicsLine(0, 1198), QByteArray(40, '\0'));
        QCOMPARE(f.ecr.FirstLineNumber(), 20);

        f.ecr.setFileName(dir.filePath(QStringLiteral("missing.bmp")));
        // A missing file and a file that is not a picture both answer -3.
        QCOMPARE(f.ecr.LoadImage(), -3);
        const QString text = dir.filePath(QStringLiteral("text.bmp"));
        QFile out(text);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("not a picture");
        out.close();
        f.ecr.setFileName(text);
        QCOMPARE(f.ecr.LoadImage(), -3);
    }

    void printLine_data()
    {
        QTest::addColumn<QString>("hex");      // set as LineDataHex when not null
        QTest::addColumn<QByteArray>("data");  // else LineData
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("swap");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("raster");   // empty: a feed of count rows
        QTest::newRow("default hex") << QStringLiteral("FF FF FF FF FF FF FF FF FF FF FF FF ") << QByteArray() << 10
                                     << false << 0 << QByteArray(12, char(0xFF));
        // Swapping reverses the bit order within each byte: 01h becomes 80h and C0h becomes 03h.
        QTest::newRow("swapped bits") << QStringLiteral("01 C0") << QByteArray() << 1 << true << 0
                                      << Bytes({0x80, 0x03});
        QTest::newRow("line data, 98h kept") << QString() << Bytes({0x98, 0x00, 0x01}) << 2 << false << 0
                                             << Bytes({0x98, 0x00, 0x01});
        // One hundred bytes are cut to the 72-byte paper width.
        QTest::newRow("cut at the paper") << QString() << QByteArray(100, char(0x55)) << 1 << false << 0
                                          << QByteArray(72, char(0x55));
        QTest::newRow("empty line feeds") << QString() << QByteArray() << 20 << false << 0 << QByteArray();
        QTest::newRow("malformed hex") << QStringLiteral("FF GG") << QByteArray() << 1 << false << -2
                                       << QByteArray();
        // 65536 is one past the two-byte maximum 65535.
        QTest::newRow("count beyond two bytes") << QStringLiteral("FF") << QByteArray() << 65536 << false << 51
                                                << QByteArray();
    }
    void printLine()
    {
        QFETCH(QString, hex);
        QFETCH(QByteArray, data);
        QFETCH(int, count);
        QFETCH(bool, swap);
        QFETCH(int, code);
        QFETCH(QByteArray, raster);
        TEmuFixture f;
        // Both data properties are set first and then one is overwritten. Each row thus shows that
        // the property set last is the one printed.
        f.ecr.setLineDataHex(QStringLiteral("00"));
        f.ecr.setLineData(QStringLiteral("x"));
        if (hex.isNull())
            f.ecr.setLineData(BytesToString(data));
        else
            f.ecr.setLineDataHex(hex);
        // For PrintLine, LineNumber is the repeat count, or the feed height for an empty line.
        f.ecr.setLineNumber(count);
        f.ecr.setLineSwapBytes(swap);
        QCOMPARE(f.ecr.PrintLine(), code);
        const QList<TEmuPaperItem> items = f.device->PaperItems();
        if (code != 0) {
            QVERIFY(items.isEmpty());
            return;
        }
        QCOMPARE(items.size(), 1);
        if (raster.isEmpty()) {
            QCOMPARE(items[0].kind, TEmuPaperKind::Feed);
            QCOMPARE(items[0].height, count);
        } else {
            QCOMPARE(items[0].kind, TEmuPaperKind::Raster);
            QCOMPARE(items[0].raster, raster);
            QCOMPARE(items[0].repeat, count);
        }
    }

    // A character beyond one byte cannot be sent.
    void lineDataBeyondOneByte()
    {
        TEmuFixture f;
        f.ecr.setLineNumber(1);
        // Ж has no one-byte form here, so both calls answer -2 and nothing is printed.
        f.ecr.setLineData(QStringLiteral("Ж"));
        QCOMPARE(f.ecr.LoadLineData(), -2);
        QCOMPARE(f.ecr.PrintLine(), -2);
        QVERIFY(f.device->PaperItems().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstEmuGraphics)
#include "tst_emugraphics.moc"
