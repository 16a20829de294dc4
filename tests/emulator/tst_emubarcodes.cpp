// Barcodes of the emulated register: the device's EAN-13, the symbols the
// driver draws as lines or graphics, the printer's own symbologies, and
// two-dimensional codes loaded in blocks and printed, read back from the
// paper by the decoder.

#include "BinUtils.h"
#include "EmuDispatch.h"
#include "EmuModels.h"
#include "EmuPaperRender.h"
#include "EmuTestSupport.h"
#include "PaperTestSupport.h"

#include <QTest>

namespace {

// Bytes of every value, so that no byte is special.
QByteArray SampleBytes(int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes += char((i * 37 + 11) & 0xFF);
    return bytes;
}

QList<TDecodedSymbol> DecodeTape(TEmuDevice &device)
{
    // Renders the paper items at the model's print width, then decodes only the printed part.
    return DecodePrinted(EmuRenderPaper(device.PaperItems(), ModelDef(device.Model()).printWidth));
}

void SetParams(TZentor &ecr, int type, std::initializer_list<int> params, int alignment = 0)
{
    ecr.setBarcodeType(type);
    // params must hold at least five values, because p[0] to p[4] are read without a size check.
    const auto p = params.begin();
    ecr.setBarcodeParameter1(p[0]);
    ecr.setBarcodeParameter2(p[1]);
    ecr.setBarcodeParameter3(p[2]);
    ecr.setBarcodeParameter4(p[3]);
    ecr.setBarcodeParameter5(p[4]);
    ecr.setBarcodeAlignment(alignment);
}

// Loads data in blocks of 64 bytes from block 0, as the page does.
void LoadBlocks(TZentor &ecr, const QByteArray &data)
{
    // k runs while block k starts inside the data: 65 bytes give block 0 with 64 bytes and block 1
    // with 1 byte.
    for (int k = 0; k * 64 < data.size(); ++k) {
        ecr.setBlockType(0);
        ecr.setBlockNumber(k);
        ecr.setBlockDataHex(StrToHex(data.mid(k * 64, 64)));
        // A failing QCOMPARE here returns only from this helper, so loading stops but the calling
        // test goes on and fails at a later check.
        QCOMPARE(ecr.LoadBlockData(), 0);
    }
}

} // namespace

// Each test builds its own TEmuFixture, so the paper, the blocks and the call counters start
// empty.
class TstEmuBarcodes : public QObject {
    Q_OBJECT

private slots:
    // 65 bytes go in two blocks (64 and 1) and print as one QR code holding
    // them all; the frames show the print command.
    void blocksPrintAsOneCode()
    {
        TEmuFixture f;
        const QByteArray data = SampleBytes(65);
        LoadBlocks(f.ecr, data);
        // One LoadBlockData call per block reached the device.
        QCOMPARE(f.device->CallCount(Method::LoadBlockData), 2);
        SetParams(f.ecr, 3, {0, 0, 4, 0, 1});
        f.ecr.setBarcodeStartBlockNumber(0);
        f.ecr.setBarcodeDataLength(65);
        QCOMPARE(f.ecr.Print2DBarcode(), 0);
        // After the bytes shown as ** come 03, the type, and 41 00, the length 65 with its low
        // byte first.
        QVERIFY(f.ecr.ECRInput().startsWith(QStringLiteral("DE ** ** ** ** 03 41 00 00 00 00 04 00 01 00")));
        const QList<TEmuPaperItem> items = f.device->PaperItems();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].kind, TEmuPaperKind::Symbol);
        QCOMPARE(items[0].dataSent, data);
        const QList<TDecodedSymbol> decoded = DecodeTape(*f.device);
        QCOMPARE(decoded.size(), 1);
        QCOMPARE(decoded[0].format, QStringLiteral("QRCode"));
        QCOMPARE(decoded[0].data, data);

        // Part of the data from the second block.
        f.ecr.setBarcodeStartBlockNumber(1);
        // Block 1 holds only byte 64 of the data, so a length of 1 from block 1 prints exactly
        // that byte.
        f.ecr.setBarcodeDataLength(1);
        f.device->ClearPaper();
        QCOMPARE(f.ecr.Print2DBarcode(), 0);
        QCOMPARE(DecodeTape(*f.device).value(0).data, data.mid(64, 1));
    }

    // Data beyond what was loaded, a block or a type out of range and a
    // parameter the symbol library cannot honour are refused: nothing is
    // loaded or printed.
    void refusals()
    {
        TEmuFixture f;
        LoadBlocks(f.ecr, SampleBytes(65));
        SetParams(f.ecr, 3, {0, 0, 4, 0, 1});
        struct Case { const char *name; int start, length, type, p1, p3, alignment; };
        // Each case sets only the start block, length, type, parameters 1 and 3 and the alignment;
        // the others keep their SetParams values. Every case must answer 51 with empty paper. The
        // paper is never cleared between cases, so one stray print also fails every later case.
        const Case cases[] = {
            {"beyond the loaded data", 0, 66, 3, 0, 4, 0},
            {"second block beyond its byte", 1, 2, 3, 0, 4, 0},
            {"a block never loaded", 5, 1, 3, 0, 4, 0},
            {"no data", 0, 0, 3, 0, 4, 0},
            {"start block beyond the memory", 256, 1, 3, 0, 4, 0},
            {"unknown type", 0, 10, 4, 0, 4, 0},
            {"QR version 41", 0, 10, 3, 41, 4, 0},
            {"QR version too small for the data", 0, 65, 3, 1, 4, 0},
            {"QR dot size 2", 0, 10, 3, 0, 2, 0},
            {"alignment 3", 0, 10, 3, 0, 4, 3},
            {"wider than the paper", 0, 65, 3, 40, 8, 0},
        };
        for (const Case &c : cases) {
            f.ecr.setBarcodeStartBlockNumber(c.start);
            f.ecr.setBarcodeDataLength(c.length);
            f.ecr.setBarcodeType(c.type);
            f.ecr.setBarcodeParameter1(c.p1);
            f.ecr.setBarcodeParameter3(c.p3);
            f.ecr.setBarcodeAlignment(c.alignment);
            QVERIFY2(f.ecr.Print2DBarcode() == 51, c.name);
            QVERIFY2(f.device->PaperItems().isEmpty(), c.name);
        }

        // Block 256 lies past the block memory, which holds blocks 0 to 255.
        f.ecr.setBlockNumber(256);
        f.ecr.setBlockDataHex(QStringLiteral("01"));
        QCOMPARE(f.ecr.LoadBlockData(), 51);
        f.ecr.setBlockNumber(0);
        f.ecr.setBlockType(1);
        // Only block type 0 is accepted.
        QCOMPARE(f.ecr.LoadBlockData(), 51);
        f.ecr.setBlockType(0);
        f.ecr.setBlockDataHex(StrToHex(SampleBytes(65)));
        // 65 bytes do not fit into one 64-byte block.
        QCOMPARE(f.ecr.LoadBlockData(), 51);
        f.ecr.setBlockDataHex(QStringLiteral("0G"));
        // Text that is not hex answers -2, which is distinct from the 51 of the other refusals.
        QCOMPARE(f.ecr.LoadBlockData(), -2);
        f.ecr.setBlockDataHex(QString());
        QCOMPARE(f.ecr.LoadBlockData(), 51);
        // Block 0 still holds its 64 bytes.
        SetParams(f.ecr, 3, {0, 0, 4, 0, 1});
        f.ecr.setBarcodeStartBlockNumber(0);
        f.ecr.setBarcodeDataLength(64);
        QCOMPARE(f.ecr.Print2DBarcode(), 0);
        // The 64 bytes of block 0 survive all of the refused loads above.
        QCOMPARE(DecodeTape(*f.device).value(0).data, SampleBytes(64));

        // Without paper nothing prints.
        f.device->ClearPaper();
        f.device->Modify([](TEmuState &s) { s.receiptPaper = false; });
        // With no receipt paper the print answers 107 and adds no paper item.
        QCOMPARE(f.ecr.Print2DBarcode(), 107);
        QVERIFY(f.device->PaperItems().isEmpty());
    }

    // Every type prints what it was given, at the alignment asked for.
    void typesDecode_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<int>>("params");
        QTest::addColumn<QString>("format");
        QTest::newRow("PDF417") << 0 << QList<int>{0, 0, 2, 0, 2} << QStringLiteral("PDF417");
        QTest::newRow("PDF417 6 columns 20 rows") << 0 << QList<int>{6, 20, 2, 4, 3} << QStringLiteral("PDF417");
        QTest::newRow("Data Matrix") << 1 << QList<int>{0, 0, 4, 0, 0} << QStringLiteral("DataMatrix");
        QTest::newRow("Data Matrix turned") << 1 << QList<int>{0, 1, 4, 0, 0} << QStringLiteral("DataMatrix");
        QTest::newRow("Aztec") << 2 << QList<int>{0, 0, 4, 0, 2} << QStringLiteral("Aztec");
        QTest::newRow("QR") << 3 << QList<int>{0, 0, 6, 0, 2} << QStringLiteral("QRCode");
        QTest::newRow("QR version 10 mask 3") << 3 << QList<int>{10, 3, 3, 0, 0} << QStringLiteral("QRCode");
        QTest::newRow("EGAIS") << 131 << QList<int>{0, 0, 3, 0, 1} << QStringLiteral("QRCode");
    }
    void typesDecode()
    {
        QFETCH(int, type);
        QFETCH(QList<int>, params);
        QFETCH(QString, format);
        TEmuFixture f;
        // The same data serves every type and alignment, and the decoded bytes must equal it
        // exactly.
        const QByteArray data("https://check.example/t=20260302T1015&s=1234.50&fn=9999078900001234");
        const int paperWidth = ModelDef(f.device->Model()).printWidth;
        for (int alignment = 0; alignment < 3; ++alignment) {
            f.device->ClearPaper();
            SetParams(f.ecr, type, {params[0], params[1], params[2], params[3], params[4]}, alignment);
            // LoadAndPrint2DBarcode loads the data into the blocks from block 3 onwards.
            f.ecr.setBarcodeStartBlockNumber(3);
            f.ecr.setBarCode(QString::fromLatin1(data));
            QCOMPARE(f.ecr.LoadAndPrint2DBarcode(), 0);
            const QList<TEmuPaperItem> items = f.device->PaperItems();
            QCOMPARE(items.size(), 1);
            const int width = items[0].picture.width;
            // Alignment 0 centres, 1 is at the left edge and 2 at the right. With a 576-dot paper
            // and a 200-dot symbol the offsets are 188, 0 and 376.
            const int offsets[3] = {(paperWidth - width) / 2, 0, paperWidth - width};
            QCOMPARE(items[0].offset, offsets[alignment]);
            const QList<TDecodedSymbol> decoded = DecodeTape(*f.device);
            QVERIFY2(decoded.size() == 1, qPrintable(QStringLiteral("%1 %2").arg(alignment).arg(decoded.size())));
            QCOMPARE(decoded[0].format, format);
            QCOMPARE(decoded[0].data, data);
        }
        // The driver loaded the blocks from the start block.
        f.ecr.setBarcodeDataLength(int(data.size()));
        f.device->ClearPaper();
        // Printing from block 3 with the data's length gives the same symbol again, so the earlier
        // call really wrote the blocks.
        QCOMPARE(f.ecr.Print2DBarcode(), 0);
        QCOMPARE(DecodeTape(*f.device).value(0).data, data);
    }

    // LoadAndPrint2DBarcode takes BarCode or BlockDataHex, whichever was set
    // last; data beyond the blocks or refused loads nothing.
    void loadAndPrintTakesTheLastSet()
    {
        TEmuFixture f;
        SetParams(f.ecr, 3, {0, 0, 4, 0, 1});
        const QByteArray bytes = SampleBytes(200);
        f.ecr.setBarCode(QStringLiteral("text"));
        f.ecr.setBlockDataHex(StrToHex(bytes));
        // BlockDataHex was set after BarCode, so its 200 bytes are printed and the text is
        // ignored.
        QCOMPARE(f.ecr.LoadAndPrint2DBarcode(), 0);
        QCOMPARE(DecodeTape(*f.device).value(0).data, bytes);
        // C8 00 is the length 200. The combined call does not count as a LoadBlockData call.
        QVERIFY(f.ecr.ECRInput().startsWith(QStringLiteral("DE ** ** ** ** 03 C8 00 00")));
        QCOMPARE(f.device->CallCount(Method::LoadBlockData), 0);

        f.device->ClearPaper();
        f.ecr.setBarCode(QStringLiteral("Оплата 100 ₽"));
        // BarCode text is turned into single bytes before sending; the expected bytes end in ?
        // where the last character has no byte of its own.
        QCOMPARE(f.ecr.LoadAndPrint2DBarcode(), 0);
        QCOMPARE(DecodeTape(*f.device).value(0).data, QByteArray("\xCE\xEF\xEB\xE0\xF2\xE0 100 ?"));

        f.device->ClearPaper();
        f.ecr.setBlockDataHex(QStringLiteral("01 XX"));
        // Unreadable hex answers -2, and empty data answers 51.
        QCOMPARE(f.ecr.LoadAndPrint2DBarcode(), -2);
        f.ecr.setBlockDataHex(QString());
        QCOMPARE(f.ecr.LoadAndPrint2DBarcode(), 51);
        // 16 384 bytes fill every block: from block 1 they do not fit.
        f.ecr.setBarcodeStartBlockNumber(1);
        // 256 * 64 = 16 384 bytes need all 256 blocks, but starting at block 1 leaves only 255.
        f.ecr.setBlockDataHex(StrToHex(QByteArray(256 * 64, 'A')));
        QCOMPARE(f.ecr.LoadAndPrint2DBarcode(), 51);
        // A refused symbol loads nothing: block 0 keeps the last text.
        f.ecr.setBarcodeStartBlockNumber(0);
        f.ecr.setBarcodeParameter3(2);
        f.ecr.setBarCode(QStringLiteral("abc"));
        // Dot size 2 is refused, so the text abc is never loaded.
        QCOMPARE(f.ecr.LoadAndPrint2DBarcode(), 51);
        QVERIFY(f.device->PaperItems().isEmpty());
        f.ecr.setBarcodeParameter3(4);
        f.ecr.setBarcodeDataLength(12);
        // The 12 bytes in block 0 are still the converted text from above, untouched by the
        // refused call.
        QCOMPARE(f.ecr.Print2DBarcode(), 0);
        QCOMPARE(DecodeTape(*f.device).value(0).data, QByteArray("\xCE\xEF\xEB\xE0\xF2\xE0 100 ?"));
    }
    // The device's EAN-13: 12 digits, or 13 with the right check digit;
    // anything else is refused and the tape stays as it was.
    void ean13()
    {
        TEmuFixture f;
        f.ecr.setBarCode(QStringLiteral("460123456789"));
        // For 12 digits the device adds the check digit itself, which is 3 here.
        QCOMPARE(f.ecr.PrintBarCode(), 0);
        // 15 C5 7E 21 6B is 460123456789 as a five-byte number with its low byte first.
        QCOMPARE(f.ecr.ECRInput(), QStringLiteral("C2 ** ** ** ** 15 C5 7E 21 6B"));
        QList<TDecodedSymbol> decoded = DecodeTape(*f.device);
        QCOMPARE(decoded.size(), 1);
        QCOMPARE(decoded[0].format, QStringLiteral("EAN-13"));
        QCOMPARE(decoded[0].data, QByteArray("4601234567893"));
        // The text line printed with the symbol holds all 13 digits.
        QCOMPARE(f.device->Paper().last().text.trimmed(), QStringLiteral("4601234567893"));

        f.ecr.setBarCode(QStringLiteral("4601234567893"));
        QCOMPARE(f.ecr.PrintBarCode(), 0);
        const int items = f.device->PaperItems().size();
        // A wrong check digit, 11 digits, a letter among the digits, letters only and empty text
        // are each refused.
        for (const char *bad : {"4601234567890", "46012345678", "46012345678A", "ABCDEFGHIJKL", ""}) {
            f.ecr.setBarCode(QString::fromLatin1(bad));
            QVERIFY2(f.ecr.PrintBarCode() == 51, bad);
        }
        // None of the refused calls added a paper item.
        QCOMPARE(f.device->PaperItems().size(), items);
    }

    // The driver's drawing as a raster line: the symbol's row printed
    // LineNumber times at the alignment, the data above or below; with
    // LineSwapBytes the bytes sent change, not the symbol.
    void barcodeLine()
    {
        TEmuFixture f;
        const int paperWidth = ModelDef(f.device->Model()).printWidth;
        f.ecr.setBarCode(QStringLiteral("ZENTOR-42"));
        f.ecr.setBarcodeType(4);
        f.ecr.setBarWidth(2);
        f.ecr.setLineNumber(60);
        f.ecr.setBarcodeAlignment(2);
        f.ecr.setPrintBarcodeText(3);
        // Type 4 decodes as Code128. PrintBarcodeText 3 puts the same text above and below the
        // symbol, which gives three items.
        QCOMPARE(f.ecr.PrintBarcodeLine(), 0);
        // 3C 00 is the repeat count 60.
        QVERIFY(f.ecr.ECRInput().startsWith(QStringLiteral("C5 ** ** ** ** 3C 00 03 ")));
        const QString plainFrame = f.ecr.ECRInput();
        QList<TEmuPaperItem> items = f.device->PaperItems();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0].kind, TEmuPaperKind::Text);
        QCOMPARE(items[1].kind, TEmuPaperKind::Raster);
        QCOMPARE(items[1].repeat, 60);
        QCOMPARE(items[2].text, items[0].text);
        QVERIFY(items[0].text.endsWith(QStringLiteral("ZENTOR-42")));
        // Right-aligned: the last dot of the line is the symbol's last bar.
        const QByteArray &row = items[1].raster;
        // One raster row covers the full paper width at 8 dots per byte.
        QCOMPARE(row.size(), paperWidth / 8);
        QVERIFY(quint8(row.back()) & 0x80);
        QList<TDecodedSymbol> decoded = DecodeTape(*f.device);
        QCOMPARE(decoded.size(), 1);
        QCOMPARE(decoded[0].format, QStringLiteral("Code128"));
        QCOMPARE(decoded[0].data, QByteArray("ZENTOR-42"));

        f.device->ClearPaper();
        f.ecr.setLineSwapBytes(true);
        QCOMPARE(f.ecr.PrintBarcodeLine(), 0);
        QVERIFY(f.ecr.ECRInput() != plainFrame);
        // LineSwapBytes changes only the frame that is sent; the row reaching the paper is the
        // same as before.
        QCOMPARE(f.device->PaperItems()[1].raster, row);
    }

    // The driver's drawing as graphics: the symbol goes into graphics
    // buffer 0 from FirstLineNumber and is printed from there, so drawing
    // those lines prints it again.
    void barcodeGraphics()
    {
        TEmuFixture f;
        f.ecr.setBarCode(QStringLiteral("1234567890"));
        f.ecr.setBarcodeType(12);
        f.ecr.setBarWidth(2);
        f.ecr.setLineNumber(40);
        f.ecr.setFirstLineNumber(5);
        f.ecr.setBarcodeAlignment(1);
        f.ecr.setPrintBarcodeText(0);
        QCOMPARE(f.ecr.PrintBarcodeGraph(), 0);
        // Every line of the buffer printed once, as loaded.
        QList<TEmuPaperItem> items = f.device->PaperItems();
        QList<QByteArray> rows;
        for (const TEmuPaperItem &item : items)
            for (int i = 0; i < item.repeat; ++i)
                rows << item.raster.leftJustified(40, '\0');
        QCOMPARE(rows.size(), 40);
        QCOMPARE(f.device->GraphicsLine(0, 3), QByteArray(40, '\0'));
        for (int i = 0; i < 40; ++i)
            QCOMPARE(f.device->GraphicsLine(0, 4 + i), rows[i]);
        QCOMPARE(f.device->GraphicsLine(0, 44), QByteArray(40, '\0'));
        // The first loaded line is not blank, so the symbol really starts there.
        QVERIFY(rows[0] != QByteArray(40, '\0'));
        QCOMPARE(DecodeTape(*f.device).value(0).data, QByteArray("1234567890"));

        f.device->ClearPaper();
        f.ecr.setFirstLineNumber(5);
        f.ecr.setLastLineNumber(44);
        QCOMPARE(f.ecr.Draw(), 0);
        QCOMPARE(DecodeTape(*f.device).value(0).data, QByteArray("1234567890"));

        // A two-dimensional type is as high as it is.
        f.device->ClearPaper();
        f.ecr.setBarcodeType(3);
        f.ecr.setBarWidth(4);
        f.ecr.setFirstLineNumber(100);
        // Type 3 here is a QR code; its height comes from the symbol itself and not from
        // LineNumber.
        QCOMPARE(f.ecr.PrintBarcodeGraph(), 0);
        const QList<TDecodedSymbol> decoded = DecodeTape(*f.device);
        QCOMPARE(decoded.value(0).format, QStringLiteral("QRCode"));
        QCOMPARE(decoded.value(0).data, QByteArray("1234567890"));
    }

    // What each way of drawing refuses: nothing reaches the paper.
    void drawingRefusals()
    {
        TEmuFixture f;
        struct Case {
            const char *name;
            Method method;
            int type;
            const char *data;
            int width, height, first;
        };
        // Every case must answer 51 and print nothing; the paper is not cleared between cases.
        const Case cases[] = {
            {"lines only as graphics", Method::PrintBarcodeGraph, 0, "ABC", 2, 50, 1},
            {"graphics only as a line", Method::PrintBarcodeLine, 3, "ABC", 2, 50, 1},
            {"unknown type", Method::PrintBarcodeLine, 13, "123", 2, 50, 1},
            {"letters for Code128C", Method::PrintBarcodeLine, 2, "12AB", 2, 50, 1},
            {"odd digits for Code128C", Method::PrintBarcodeLine, 2, "123", 2, 50, 1},
            {"lower case for Code128A", Method::PrintBarcodeLine, 0, "abc", 2, 50, 1},
            {"20 digits for ITF14", Method::PrintBarcodeLine, 7, "12345678901234567890", 2, 50, 1},
            {"wrong check digit for UPC-A", Method::PrintBarcodeLine, 8, "123456789013", 2, 50, 1},
            {"wider than the paper", Method::PrintBarcodeLine, 4, "12345678901234567890ABCDEFGHIJ", 8, 50, 1},
            {"wider than a graphics line", Method::PrintBarcodeGraph, 4, "1234567890ABCDEF", 3, 50, 1},
            {"height 0", Method::PrintBarcodeLine, 4, "123", 2, 0, 1},
            {"bar width 0", Method::PrintBarcodeLine, 4, "123", 0, 50, 1},
            {"beyond the graphics memory", Method::PrintBarcodeGraph, 4, "123", 2, 50, 1160},
            {"printer: 20 digits for ITF14", Method::PrintBarcodeUsingPrinter, 13, "12345678901234567890", 2, 50, 1},
            {"printer: letters for EAN-13", Method::PrintBarcodeUsingPrinter, 2, "ABCDEFGHIJKL", 2, 50, 1},
            {"printer: unknown type", Method::PrintBarcodeUsingPrinter, 9, "123", 2, 50, 1},
            {"printer: CODE32 of 20 digits", Method::PrintBarcodeUsingPrinter, 20, "12345678901234567890", 2, 50, 1},
            {"printer: height 256", Method::PrintBarcodeUsingPrinter, 8, "123", 2, 256, 1},
        };
        for (const Case &c : cases) {
            f.ecr.setBarcodeType(c.type);
            f.ecr.setBarCode(QString::fromLatin1(c.data));
            f.ecr.setBarWidth(c.width);
            f.ecr.setLineNumber(c.height);
            f.ecr.setFirstLineNumber(c.first);
            // Case.method only chooses which call to make.
            const int code = c.method == Method::PrintBarcodeLine    ? f.ecr.PrintBarcodeLine()
                             : c.method == Method::PrintBarcodeGraph ? f.ecr.PrintBarcodeGraph()
                                                                     : f.ecr.PrintBarcodeUsingPrinter();
            QVERIFY2(code == 51, c.name);
            QVERIFY2(f.device->PaperItems().isEmpty(), c.name);
        }
    }

    // The printer's symbols: the data sent and the data encoded on the
    // tape, the human-readable text above, below or both.
    void printerSymbols()
    {
        TEmuFixture f;
        f.ecr.setBarWidth(2);
        f.ecr.setLineNumber(80);
        f.ecr.setFontType(0);
        struct Case { int type; const char *data; const char *encoded; };
        // dataEncoded is what the symbol holds. Type 1 keeps seven digits; type 14 adds [01], a
        // leading 0 and check digit 8 to 12 digits; type 2 drops the given check digit.
        const Case cases[] = {
            {1, "123456789012", "1234567"},
            {14, "123456789012", "[01]01234567890128"},
            {14, "[01]98765432109213[10]ABC", "[01]98765432109213[10]ABC"},
            {2, "4601234567893", "460123456789"},
        };
        for (const Case &c : cases) {
            f.device->ClearPaper();
            f.ecr.setBarcodeType(c.type);
            f.ecr.setBarCode(QString::fromLatin1(c.data));
            f.ecr.setHRIPosition(0);
            QCOMPARE(f.ecr.PrintBarcodeUsingPrinter(), 0);
            const QList<TEmuPaperItem> items = f.device->PaperItems();
            QCOMPARE(items.size(), 1);
            QCOMPARE(items[0].dataSent, QByteArray(c.data));
            QCOMPARE(items[0].dataEncoded, QByteArray(c.encoded));
        }
        for (int position = 1; position <= 3; ++position) {
            f.device->ClearPaper();
            f.ecr.setBarcodeType(2);
            f.ecr.setBarCode(QStringLiteral("460123456789"));
            f.ecr.setHRIPosition(position);
            QCOMPARE(f.ecr.PrintBarcodeUsingPrinter(), 0);
            const QList<TEmuPaperItem> items = f.device->PaperItems();
            // HRI position 1 puts the text above the symbol, 2 below it and 3 both, which gives
            // three items.
            QCOMPARE(items.size(), position == 3 ? 3 : 2);
            const TEmuPaperItem &text = position == 2 ? items[1] : items[0];
            QCOMPARE(text.kind, TEmuPaperKind::Text);
            QCOMPARE(text.text.trimmed(), QStringLiteral("4601234567893"));
            QCOMPARE(items[position == 2 ? 0 : 1].kind, TEmuPaperKind::Symbol);
        }
        // The HRI font 1 is the device's narrowest.
        f.device->ClearPaper();
        f.ecr.setFontType(1);
        QCOMPARE(f.ecr.PrintBarcodeUsingPrinter(), 0);
        // Font 1 becomes the device's font 4, and font 2 is refused.
        QCOMPARE(f.device->PaperItems()[0].font, 4);
        f.ecr.setFontType(2);
        QCOMPARE(f.ecr.PrintBarcodeUsingPrinter(), 51);
    }

    // With DelayedPrint a two-dimensional code waits in the print buffer,
    // survives a restart there, and prints before the next line printed
    // without delay.
    void delayedCodeWaitsInTheBuffer()
    {
        TEmuFixture f;
        SetParams(f.ecr, 3, {0, 0, 4, 0, 1});
        f.ecr.setDelayedPrint(true);
        f.ecr.setBarCode(QStringLiteral("delayed"));
        QCOMPARE(f.ecr.LoadAndPrint2DBarcode(), 0);
        QVERIFY(f.device->PaperItems().isEmpty());
        // Nothing has been printed yet: the call answers 0 and reports one line waiting in the
        // buffer.
        QCOMPARE(f.ecr.ReadPrintBufferLineNumber(), 0);
        QCOMPARE(f.ecr.PrintBufferLineNumber(), 1);

        TEmuFixture g;
        // A second fixture restored from f's serialized state acts as a restart, and the symbol is
        // waiting in its buffer too.
        QVERIFY(g.device->Deserialize(f.device->Serialize()));
        g.ecr.setDelayedPrint(false);
        g.ecr.setStringForPrinting(QStringLiteral("after"));
        // A line printed without delay first prints the waiting symbol, so the symbol comes before
        // it on the tape.
        QCOMPARE(g.ecr.PrintString(), 0);
        const QList<TEmuPaperItem> items = g.device->PaperItems();
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].kind, TEmuPaperKind::Symbol);
        QCOMPARE(items[1].text, QStringLiteral("after"));
        QCOMPARE(DecodeTape(*g.device).value(0).data, QByteArray("delayed"));

        // ContinuePrint prints it too.
        f.ecr.setDelayedPrint(true);
        // f's own buffer still holds the symbol, and ContinuePrint prints it.
        QCOMPARE(f.ecr.ContinuePrint(), 0);
        QCOMPARE(f.device->PaperItems().size(), 1);
    }
};

QTEST_MAIN(TstEmuBarcodes)
#include "tst_emubarcodes.moc"
