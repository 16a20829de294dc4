// The emulated paper: the bounded tape and its text view, the picture it
// renders (text cells, raster rows, symbols, goldens of a report and a
// receipt), the QR code ending a receipt, and a reader polling the tape while
// another thread prints.

#include "EmuModels.h"
#include "EmuPaperRender.h"
#include "EmuSymbols.h"
#include "EmuTestSupport.h"
#include "PaperTestSupport.h"

#include <QTest>
#include <atomic>
#include <thread>

namespace {

const QDateTime kNow(QDate(2026, 3, 2), QTime(10, 15));

// Black dots of a picture's row as a string of '#' and '.'.
QString Row(const QImage &image, int y, int width)
{
    QString row;
    for (int x = 0; x < width; ++x)
        row += qGray(image.pixel(x, y)) < 128 ? QLatin1Char('#') : QLatin1Char('.');
    return row;
}

// A sale receipt of two items, paid in cash; returns its document number.
int SellTwoItems(TZentor &ecr)
{
    if (ecr.OpenCheck() != 0) {
        ecr.setCheckType(0);
        if (ecr.OpenCheck() != 0)
            return -1;
    }
    const struct { const char *name; qint64 price; double quantity; } items[] = {
        {"Хлеб ржаной", 455000, 2}, {"Молоко 3,2%", 899000, 1}};
    for (const auto &item : items) {
        ecr.setCheckType(1);
        ecr.setStringForPrinting(QString::fromUtf8(item.name));
        ecr.setPrice(Currency::FromRaw(item.price));
        ecr.setQuantity(item.quantity);
        ecr.setTax1(1);
        if (ecr.FNOperation() != 0)
            return -1;
    }
    ecr.setSumm1(Currency::FromRaw(2000000));
    ecr.setTaxType(1);
    ecr.setStringForPrinting(QString());
    if (ecr.FNCloseCheckEx() != 0)
        return -1;
    return ecr.DocumentNumber();
}

} // namespace

class TstEmuPaper : public QObject {
    Q_OBJECT

private slots:
    void init() { SetDriverClock([] { return kNow; }); }
    void cleanup() { SetDriverClock(nullptr); }

    // The tape numbers its items for good, keeps its newest part within its
    // bound, dropping whole items, and tells a reader what it dropped.
    void tapeKeepsItsNewestPart()
    {
        TEmuPaper paper(100);
        QCOMPARE(paper.Add(TEmuPaperItem::Text(1, 12, 24, QStringLiteral("a"))), 1);
        paper.Add(TEmuPaperItem::Feed(24));
        paper.Add(TEmuPaperItem::Raster(QByteArray("\x01", 1), 0, 30));
        paper.Add(TEmuPaperItem::Cut(TEmuCutKind::Partial));
        QCOMPARE(paper.LengthDots(), 24 + 24 + 30 + kEmuCutHeight);
        QCOMPARE(paper.Lines(), QList<TEmuPaperLine>({{1, QStringLiteral("a")}, {0, QString()}}));
        QCOMPARE(paper.Cuts(), QList<int>({2}));

        // 94 + 24 dots: the first text line goes, whole.
        const quint64 revision = paper.Revision();
        QCOMPARE(paper.Add(TEmuPaperItem::Text(1, 12, 24, QStringLiteral("b"))), 5);
        QVERIFY(paper.Revision() != revision);
        QCOMPARE(paper.Count(), 4);
        QCOMPARE(paper.LengthDots(), 24 + 30 + kEmuCutHeight + 24);
        TEmuPaperSlice slice = paper.Since(0);
        QCOMPARE(slice.firstKept, 2);
        QCOMPARE(slice.items.size(), 4);
        slice = paper.Since(3);
        QCOMPARE(slice.items.size(), 2);
        QCOMPARE(slice.items.first().sequence, 4);

        // An item longer than the bound stays alone.
        paper.Add(TEmuPaperItem::Raster(QByteArray("\xFF", 1), 0, 150));
        QCOMPARE(paper.Count(), 1);

        // After clearing, numbers go on: a reader sees what it missed.
        paper.Clear();
        QCOMPARE(paper.Count(), 0);
        QCOMPARE(paper.Since(6).firstKept, 7);
        QCOMPARE(paper.Add(TEmuPaperItem::Feed(24)), 7);
    }

    // What the printer methods put on the paper, in the device's code page.
    void printerMethodsReachTheTape()
    {
        TEmuFixture f;
        f.ecr.setStringForPrinting(QStringLiteral("Итог ✓ 日本 €5"));
        QCOMPARE(f.ecr.PrintString(), 0);
        f.ecr.setStringQuantity(2);
        QCOMPARE(f.ecr.FeedDocument(), 0);
        f.ecr.setCutType(1);
        QCOMPARE(f.ecr.CutCheck(), 0);
        f.ecr.setFontType(4);
        f.ecr.setStringForPrinting(QStringLiteral("мелкий"));
        QCOMPARE(f.ecr.PrintStringWithFont(), 0);

        const QList<TEmuPaperItem> items = f.device->PaperItems();
        QCOMPARE(items.size(), 5);
        QCOMPARE(items[0].text, QStringLiteral("Итог ? ?? €5"));
        QCOMPARE(items[0].charWidth, 12);
        QCOMPARE(items[0].height, 24);
        QCOMPARE(items[1].kind, TEmuPaperKind::Feed);
        QCOMPARE(items[3].kind, TEmuPaperKind::Cut);
        QCOMPARE(items[3].cut, TEmuCutKind::Partial);
        QCOMPARE(items[4].font, 4);
        QCOMPARE(items[4].charHeight, 16);
        QCOMPARE(f.device->Paper(), QList<TEmuPaperLine>({{1, QStringLiteral("Итог ? ?? €5")}, {0, QString()},
                                                          {0, QString()}, {4, QStringLiteral("мелкий")}}));
        QCOMPARE(f.device->Cuts(), QList<int>({3}));
        // The paper is not part of the saved state.
        QVERIFY(!f.device->Serialize().contains("мелкий"));
    }

    void rasterRows_data()
    {
        QTest::addColumn<QByteArray>("bits");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<QString>("row");
        QTest::newRow("0x01 is the leftmost dot") << QByteArray("\x01", 1) << 0 << 1 << "#.........";
        QTest::newRow("0x80 the eighth") << QByteArray("\x80", 1) << 0 << 1 << ".......#..";
        QTest::newRow("second byte") << QByteArray("\x00\x03", 2) << 0 << 1 << "........##";
        QTest::newRow("partial last byte cut at the paper")
            << QByteArray("\xFF\xFF", 2) << 0 << 1 << "##########";
        QTest::newRow("offset") << QByteArray("\x05", 1) << 3 << 2 << "...#.#....";
        QTest::newRow("repeat") << QByteArray("\x0F", 1) << 1 << 3 << ".####.....";
    }

    void rasterRows()
    {
        QFETCH(QByteArray, bits);
        QFETCH(int, offset);
        QFETCH(int, repeat);
        QFETCH(QString, row);
        TEmuPaper paper;
        paper.Add(TEmuPaperItem::Raster(bits, offset, repeat));
        paper.Add(TEmuPaperItem::Raster(QByteArray(), 0, 1));   // a white row after
        const QImage image = EmuRenderPaper(paper.Items(), 10);
        QCOMPARE(image.size(), QSize(10, repeat + 1));
        for (int y = 0; y < repeat; ++y)
            QCOMPARE(Row(image, y, 10), row);
        QCOMPARE(Row(image, repeat, 10), QString(10, QLatin1Char('.')));
    }

    // N characters of a fixed font cover exactly N cells; a proportional font
    // prints at its cell height.
    void textFillsItsCells()
    {
        const TEmuModelDef &model = ModelDef(TEmuModel::Classic);
        for (int number = 1; number <= model.fonts.size(); ++number) {
            const TEmuFont &font = model.fonts[number - 1];
            const int n = qMin(5, font.lineChars);
            const QList<TEmuPaperItem> items{
                TEmuPaperItem::Text(number, font.charWidth, font.charHeight, QString(n, QLatin1Char('W')))};
            const QImage image = EmuRenderPaper(items, model.printWidth);
            QCOMPARE(image.height(), font.charHeight);
            int right = -1;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (qGray(image.pixel(x, y)) < 128)
                        right = qMax(right, x);
            QVERIFY2(right >= 0, qPrintable(QStringLiteral("font %1 printed nothing").arg(number)));
            if (font.charWidth == 0)
                continue;
            QVERIFY2(right < n * font.charWidth, qPrintable(QStringLiteral("font %1 ends at %2").arg(number).arg(right)));
            // Every cell has ink.
            for (int c = 0; c < n; ++c) {
                bool ink = false;
                for (int y = 0; y < image.height() && !ink; ++y)
                    for (int x = c * font.charWidth; x < (c + 1) * font.charWidth && !ink; ++x)
                        ink = qGray(image.pixel(x, y)) < 128;
                QVERIFY2(ink, qPrintable(QStringLiteral("font %1 cell %2 empty").arg(number).arg(c)));
            }
            // Black and white only.
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    QVERIFY(image.pixel(x, y) == qRgb(0, 0, 0) || image.pixel(x, y) == qRgb(255, 255, 255));
        }
    }

    void symbols_data()
    {
        QTest::addColumn<int>("symbology");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("format");   // empty: refused
        QTest::newRow("Code 128") << int(SymCode128) << QByteArray("ABC-123") << "Code128";
        QTest::newRow("QR code") << int(SymQrCode) << QByteArray("t=20260302T1015&s=1.00") << "QRCode";
        QTest::newRow("EAN-13 with a letter") << int(SymEan13) << QByteArray("12345678901X") << "";
        QTest::newRow("QR code too long") << int(SymQrCode) << QByteArray(8000, 'A') << "";
        QTest::newRow("unknown symbology") << 9999 << QByteArray("1") << "";
    }

    void symbols()
    {
        QFETCH(int, symbology);
        QFETCH(QByteArray, data);
        QFETCH(QString, format);
        TEmuSymbolRequest request;
        request.symbology = symbology;
        request.data = data;
        request.moduleSize = 3;
        request.height = 60;
        request.quietModules = 4;
        const TEmuSymbolResult result = EmuDrawSymbol(request);
        QCOMPARE(result.ok, !format.isEmpty());
        if (!result.ok) {
            QVERIFY(!result.error.isEmpty());
            return;
        }
        TEmuPaper paper;
        paper.Add(TEmuPaperItem::Symbol(result.picture, 10, symbology, data, data));
        const QList<TDecodedSymbol> decoded = DecodeSymbols(EmuRenderPaper(paper.Items(), result.picture.width + 20));
        QCOMPARE(decoded.size(), 1);
        QCOMPARE(decoded[0].format, format);
        QCOMPARE(decoded[0].data, data);
    }

    // A closed receipt ends with the QR code of its document, before the cut.
    void receiptEndsWithItsQrCode()
    {
        TEmuFixture f;
        f.device->ApplyPreset(TEmuPreset::ShiftOpen);
        const int number = SellTwoItems(f.ecr);
        QVERIFY(number > 0);
        const QList<TEmuPaperItem> items = f.device->PaperItems();
        QCOMPARE(items.last().kind, TEmuPaperKind::Cut);
        QCOMPARE(items[items.size() - 2].kind, TEmuPaperKind::Symbol);

        f.ecr.setDocumentNumber(number);
        QCOMPARE(f.ecr.FNReadFiscalBarcode(), 0);
        const QByteArray expected = f.ecr.BarCode().toLatin1();
        QVERIFY(expected.contains("&i=" + QByteArray::number(number)));
        const QList<TDecodedSymbol> decoded = DecodeSymbols(EmuRenderPaper(items, 576));
        QCOMPARE(decoded.size(), 1);
        QCOMPARE(decoded[0].format, QStringLiteral("QRCode"));
        QCOMPARE(decoded[0].data, expected);
        QCOMPARE(items[items.size() - 2].dataSent, expected);
    }

    void goldens_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("receipt");
        QTest::addColumn<QString>("golden");
        QTest::newRow("classic X report") << int(TEmuModel::Classic) << false << "classic-x-report.png";
        QTest::newRow("classic receipt") << int(TEmuModel::Classic) << true << "classic-receipt.png";
        QTest::newRow("cash-core X report") << int(TEmuModel::CashCore) << false << "cashcore-x-report.png";
        QTest::newRow("cash-core receipt") << int(TEmuModel::CashCore) << true << "cashcore-receipt.png";
    }

    // The pictures of an X report and a two-item receipt match their goldens
    // within a tolerance that a missing line or a moved QR code exceeds.
    void goldens()
    {
        QFETCH(int, model);
        QFETCH(bool, receipt);
        QFETCH(QString, golden);
        constexpr int kTolerance = 40;
        TEmuFixture f;
        f.device->SetModel(TEmuModel(model));
        f.device->ApplyPreset(TEmuPreset::ShiftOpen);
        f.device->ClearPaper();
        if (receipt)
            QVERIFY(SellTwoItems(f.ecr) > 0);
        else
            QCOMPARE(f.ecr.PrintReportWithoutCleaning(), 0);
        const QList<TEmuPaperItem> items = f.device->PaperItems();
        const int width = ModelDef(TEmuModel(model)).printWidth;
        const QImage image = EmuRenderPaper(items, width);
        QCOMPARE(image.width(), width);
        QCOMPARE(image, EmuRenderPaper(items, width));
        const QString failure = CompareGolden(image, golden, kTolerance);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        // A line less, or the QR code moved by two modules, shows.
        QList<TEmuPaperItem> changed = items;
        changed.removeAt(1);
        QVERIFY(DifferingPixels(EmuRenderPaper(changed, width), image) > kTolerance);
        if (receipt) {
            changed = items;
            auto qr = std::find_if(changed.begin(), changed.end(),
                                   [](const TEmuPaperItem &item) { return item.kind == TEmuPaperKind::Symbol; });
            QVERIFY(qr != changed.end());
            qr->offset += 8;
            QVERIFY(DifferingPixels(EmuRenderPaper(changed, width), image) > kTolerance);
        }
    }

    // Another thread prints while a reader takes what is new by the revision
    // and clears the tape once: nothing is seen twice or out of order, and
    // every item printed after the clearing arrives.
    void readerPollsWhileAThreadPrints()
    {
        TEmuFixture f;
        constexpr int kLines = 400;
        std::atomic<bool> started{false};
        std::atomic<bool> cleared{false};
        std::thread worker([&] {
            auto ecr = f.NewInstance();
            started = true;
            for (int i = 0; i < kLines; ++i) {
                // Half way, the printing waits for the clearing to happen.
                while (i == kLines / 2 && !cleared)
                    std::this_thread::yield();
                ecr->setStringForPrinting(QString::number(i));
                ecr->PrintString();
            }
        });
        while (!started)
            std::this_thread::yield();
        qint64 last = 0;
        quint64 revision = 0;
        QList<int> seen;
        qint64 clearedAfter = 0;
        const auto poll = [&] {
            // The revision is read before the slice, as the paper view does:
            // read after it, a print in between would be skipped for good.
            const quint64 now = f.device->PaperRevision();
            if (now == revision)
                return;
            const std::optional<TEmuPaperSlice> slice = f.device->TryPaperSince(last);
            if (!slice)
                return;
            for (const TEmuPaperItem &item : slice->items) {
                QVERIFY(item.sequence > last);
                last = item.sequence;
                seen.append(item.text.toInt());
            }
            revision = now;
        };
        // Clear while the printer waits half way.
        while (seen.size() < kLines / 2)
            poll();
        f.device->ClearPaper();
        clearedAfter = f.device->PaperSince(0).firstKept;
        cleared = true;
        while (seen.isEmpty() || seen.last() != kLines - 1)
            poll();
        worker.join();
        for (int i = 1; i < seen.size(); ++i)
            QVERIFY(seen[i] > seen[i - 1]);
        QCOMPARE(seen.last(), kLines - 1);
        // What was printed after the clearing is on the tape, in full.
        const QList<TEmuPaperItem> kept = f.device->PaperItems();
        QCOMPARE(kept.size(), kLines / 2);
        QCOMPARE(kept.first().sequence, clearedAfter);
        QCOMPARE(kept.last().sequence - kept.first().sequence + 1, qint64(kept.size()));
    }
};

QTEST_MAIN(TstEmuPaper)
#include "tst_emupaper.moc"
