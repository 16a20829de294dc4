// The barcode pages driven offscreen in the main window against the
// emulator: every symbology each page prints read back from the tape (or
// compared with its golden picture where the decoder cannot read it), the
// printout of all the printer's symbologies, the cut and the full-width
// line with their pauses, the data file of the two-dimensional codes in
// blocks, and the refusals that leave the tape as it was.

#include "DriverClock.h"
#include "EmuModels.h"
#include "EmuPaperRender.h"
#include "MainWindowKit.h"
#include "PaperTestSupport.h"
#include "RecordingBackend.h"
#include "fmu2DBarcode.h"
#include "fmuPDF417.h"
#include "fmuPrintBarcode.h"
#include "fmuPrintBarcodePrinter.h"
#include "untBarcodePages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>

namespace {

// The fixed time starts every session in init.
const QDateTime kNow(QDate(2026, 6, 2), QTime(10, 15));

// Byte i is (53·i + 7) mod 256; since 53 is odd, every 256 consecutive bytes take each byte value
// once, so a file also carries non-printable bytes.
QByteArray SampleBytes(int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes += char((i * 53 + 7) & 0xFF);
    return bytes;
}

// The pages and their ways of printing in the symbology table.
enum TWay { Line, Graph, Printer, String2D, File417 };

} // namespace

class TstBarcodePages : public QObject, private TMainWindowTest {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The default locale is set to Russian before the pages are registered.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        RegisterBarcodePages();
    }
    void init()
    {
        StartSession(kNow);
        // A fresh call log records the backend calls of each test.
        FLog = InstallRecordingFactory();
        FSleeps.clear();
        // Driver pauses are recorded instead of waited out, so the tests can check their lengths.
        SetDriverSleepHook([this](int ms) { FSleeps.append(ms); });
    }
    void cleanup()
    {
        // The sleep hook is removed first, then the session ends, and only then is the call log
        // released.
        SetDriverSleepHook(nullptr);
        EndSession();
        FLog.reset();
    }

    void symbologiesPrintWhatWasSent_data();
    void symbologiesPrintWhatWasSent();
    void printAllBarcodes();
    void cutAndFullWidthSteps_data();
    void cutAndFullWidthSteps();
    void fileInBlocks();
    void fileRefusals();
    void refusedDataLeavesTheTape_data();
    void refusedDataLeavesTheTape();
    void parameterCaptionsFollowTheType();

private:
    QImage Tape()
    {
        // The paper is rendered at the model's print width, which is the picture the decoder and
        // golden comparisons read.
        return EmuRenderPaper(Device().PaperItems(), ModelDef(Device().Model()).printWidth);
    }
    QString WriteFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = FDir.filePath(name);
        QFile file(path);
        // An empty path is returned if the file cannot be written in full, and that empty path is
        // what the prompter is then given.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }
    QStringList Calls() const { return FLog->Calls(); }

    std::shared_ptr<TCallLog> FLog;
    QList<int> FSleeps;
    QTemporaryDir FDir;
};

// One table over the pages: the way of printing, the type, the data, the
// decoder's name of the symbology and the text it reads; an empty format
// names a symbology the decoder cannot read, compared with its golden
// picture instead.
void TstBarcodePages::symbologiesPrintWhatWasSent_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("text");
    // A row gives the way, the type (a combo index on the line/graphics page, otherwise an item's
    // data value), the data, the expected decoder format and the text it should read.
    const auto row = [](const char *name, TWay way, int type, const QByteArray &data, const char *format,
                        const QByteArray &text) {
        QTest::newRow(name) << int(way) << type << data << QString::fromLatin1(format) << text;
    };
    // "Штрихкод" as lines.
    row("line Code128A", Line, 0, "ZENTOR-128A", "Code128", "ZENTOR-128A");
    row("line Code128B", Line, 1, "Zentor 128b", "Code128", "Zentor 128b");
    row("line Code128C", Line, 2, "12345678901234567890", "Code128", "12345678901234567890");
    row("line Code128 auto", Line, 4, "Zentor 12345678", "Code128", "Zentor 12345678");
    row("line Code39", Line, 5, "ZENTOR 39", "Code39", "ZENTOR 39");
    row("line Code93", Line, 6, "ZENTOR-93", "Code93", "ZENTOR-93");
    row("line ITF14", Line, 7, "1234567890123", "ITF", "12345678901231");
    row("line UPCA", Line, 8, "12345678901", "UPC-A", "123456789012");
    row("line UPCE", Line, 9, "0123456", "UPC-E", "01234565");
    row("line ITF", Line, 12, "1234567890", "ITF", "1234567890");
    // "Штрихкод" as graphics.
    row("graphics Code128 auto", Graph, 4, "Zentor", "Code128", "Zentor");
    row("graphics QR", Graph, 3, "Zentor QR", "QRCode", "Zentor QR");
    row("graphics PDF417", Graph, 10, "Zentor PDF417", "PDF417", "Zentor PDF417");
    row("graphics Aztec", Graph, 11, "Zentor Aztec", "Aztec", "Zentor Aztec");
    // "Штрихкод 2".
    row("printer UPC-A", Printer, 0, "123456789012", "UPC-A", "123456789012");
    // The printer's UPC-E turns the 12 digits into 8, and its EAN-13 and EAN-8 add a check digit
    // to the data given.
    row("printer UPC-E", Printer, 1, "123456789012", "UPC-E", "12345670");
    row("printer EAN13", Printer, 2, "123456789012", "EAN-13", "1234567890128");
    row("printer EAN8", Printer, 3, "1234567", "EAN-8", "12345670");
    row("printer CODE39", Printer, 4, "123456789012", "Code39", "123456789012");
    row("printer ITF", Printer, 5, "123456789012", "ITF", "123456789012");
    // The decoder gives the data without its start and stop characters.
    row("printer CODABAR", Printer, 6, "A123456789012D", "Codabar", "123456789012");
    row("printer CODE93", Printer, 7, "123456789012", "Code93", "123456789012");
    row("printer CODE128", Printer, 8, "123456789012", "Code128", "123456789012");
    row("printer PDF417", Printer, 10, "123456789012", "PDF417", "123456789012");
    row("printer DataBar", Printer, 11, "1234567890123", "DataBar", "12345678901231");
    row("printer DataBar truncated", Printer, 12, "1234567890123", "DataBar", "12345678901231");
    // An empty format sends the row to the golden picture comparison instead of the decoder.
    row("printer DataBar limited", Printer, 13, "1234567890123", "", "");
    row("printer DataBar expanded", Printer, 14, "123456789012", "", "");
    row("printer DataBar stacked", Printer, 15, "1234567890123", "", "");
    row("printer DataBar stacked omni", Printer, 16, "1234567890123", "", "");
    row("printer DataBar expanded stacked", Printer, 17, "123456789012", "", "");
    row("printer CODE32", Printer, 20, "12345678", "", "");
    // "2D штрихкод" from the string, and "PDF417" from a file.
    row("2D PDF 417", String2D, 0, "Zentor 2D PDF", "PDF417", "Zentor 2D PDF");
    row("2D DATAMATRIX", String2D, 1, "Zentor 2D DM", "DataMatrix", "Zentor 2D DM");
    row("2D AZTEC", String2D, 2, "Zentor 2D Aztec", "Aztec", "Zentor 2D Aztec");
    row("2D QR Code", String2D, 3, "Zentor 2D QR", "QRCode", "Zentor 2D QR");
    // Type 131 is printed as a QR code, which is why the decoder reports it as QRCode.
    row("2D EGAIS", String2D, 131, "https://check.example/egais?id=1", "QRCode", "https://check.example/egais?id=1");
    row("PDF417 file", File417, 0, SampleBytes(300), "PDF417", SampleBytes(300));
}

void TstBarcodePages::symbologiesPrintWhatWasSent()
{
    QFETCH(int, way);
    QFETCH(int, type);
    QFETCH(QByteArray, data);
    QFETCH(QString, format);
    QFETCH(QByteArray, text);
    switch (TWay(way)) {
    case Line:
    case Graph: {
        auto *page = Page<TfmPrintBarcode>();
        page->edtBarcode->setText(QString::fromLatin1(data));
        page->cbBarcodeType->setCurrentIndex(type);
        // A bar width of 4 is used for types 3 and 11 (QR and Aztec in the table), and 2 for the
        // line symbologies.
        page->seBarWidth->setValue(type == 3 || type == 11 ? 4 : 2);
        page->seLineNumber->setValue(60);
        // Cutting and the full-width step are turned off so the tape holds only the symbol.
        page->chbCutPaper->setChecked(false);
        page->chbPrintMaxWidth->setChecked(false);
        Click(page, way == Line ? "btnPrintBarcodeLine" : "btnPrintBarcodeGraph");
        break;
    }
    case Printer: {
        auto *page = Page<TfmPrintBarcodePrinter>();
        page->edtBarcode->setText(QString::fromLatin1(data));
        // On this page the combo's item data holds the type code, so the item is found by data and
        // not by index.
        page->cbBarcodeType->setCurrentIndex(page->cbBarcodeType->findData(type));
        page->chbCutPaper->setChecked(false);
        page->chbPrintMaxWidth->setChecked(false);
        Click(page, "btnPrintBarcodeUsingPrinter");
        break;
    }
    case String2D: {
        auto *page = Page<Tfm2DBarcode>();
        page->cbBarcodeType->setCurrentIndex(page->cbBarcodeType->findData(type));
        // A dot size of 2 for PDF 417 and 4 for the others is the third parameter of the 2D page.
        const int dotSize = type == 0 ? 2 : 4;
        page->seBarcodeParameter[2]->setValue(dotSize);
        page->edtBarcode->setText(QString::fromLatin1(data));
        Click(page, "btnLoadAndPrint");
        break;
    }
    case File417: {
        auto *page = Page<TfmPDF417>();
        // The prompter answers the page's file dialog with the path just written.
        FPrompter->AnswerFile(WriteFile(QStringLiteral("data.bin"), data));
        Click(page, "btnOpenFile");
        page->cbModuleWidth->setCurrentIndex(0);
        page->chbCutPaper->setChecked(false);
        Click(page, "btnPrintPDF417");
        break;
    }
    }
    QVERIFY2(Result().startsWith(QStringLiteral("(0)")), qPrintable(Result()));
    const QImage tape = Tape();
    QVERIFY(!tape.isNull());
    if (format.isEmpty()) {
        // The decoder cannot read these (DataBar Limited and Code 32 it does
        // not know, DataBar Expanded it does not find, and on the stacked
        // ones it stops on an assertion): the picture is kept as golden.
        const QString name = QStringLiteral("barcode-%1.png")
                                 .arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
        const QString failure = CompareGolden(tape, name, 0);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        return;
    }
    const QList<TDecodedSymbol> decoded = DecodePrinted(tape);
    // Exactly one symbol must be found on the tape.
    QCOMPARE(decoded.size(), 1);
    QCOMPARE(decoded[0].format, format);
    QCOMPARE(decoded[0].data, text);
}

// The printout of every symbology: a rule and a label before each of the 17
// symbols, then the cut and the full-width line; compared with its golden
// picture (looked at when it was written).
void TstBarcodePages::printAllBarcodes()
{
    auto *page = Page<TfmPrintBarcodePrinter>();
    Click(page, "btnPrintAllBarcodes");
    QVERIFY2(Result().startsWith(QStringLiteral("(0)")), qPrintable(Result()));
    const QList<TEmuPaperItem> items = Device().PaperItems();
    int symbols = 0;
    for (const TEmuPaperItem &item : items)
        symbols += item.kind == TEmuPaperKind::Symbol;
    QCOMPARE(symbols, 17);
    const QList<TEmuPaperLine> lines = Device().Paper();
    // The tape begins with a rule of 35 dashes and the label of the first symbol.
    QCOMPARE(lines.value(0).text, QString(35, QLatin1Char('-')));
    QCOMPARE(lines.value(1).text, QStringLiteral("UPC-A: "));
    QVERIFY(lines.contains(TEmuPaperLine{1, QStringLiteral("GS1 DataBar Expanded Stacked: ")}));
    QCOMPARE(Device().Cuts().size(), 1);
    QCOMPARE(items.last().kind, TEmuPaperKind::Raster);
    // The last item is the full-width line: printWidth/8 bytes of 0xFF repeated 10 times, with ten
    // pauses of 10 ms, one for each repeat.
    QCOMPARE(items.last().raster, QByteArray(ModelDef(Device().Model()).printWidth / 8, char(0xFF)));
    QCOMPARE(items.last().repeat, 10);
    QCOMPARE(FSleeps, QList<int>(10, 10));
    const QString failure = CompareGolden(Tape(), QStringLiteral("barcode-print-all.png"), 0);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// The calls and pauses of each button with the cut and the full-width line
// (or graphics) checked.
void TstBarcodePages::cutAndFullWidthSteps_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("pause");
    // The full-width text step reads the font metrics and then prints one line.
    const QStringList line{QStringLiteral("GetFontMetrics -> 0"), QStringLiteral("PrintLine -> 0")};
    // The cut feeds the document and then cuts.
    const QStringList cut{QStringLiteral("FeedDocument -> 0"), QStringLiteral("CutCheck -> 0")};
    // The graphics full-width step loads 10 lines of data and draws them once.
    QStringList graphics;
    for (int i = 0; i < 10; ++i)
        graphics << QStringLiteral("LoadLineData -> 0");
    graphics << QStringLiteral("Draw -> 0");
    // The barcode page puts the full-width step before the cut and pauses 300 ms in all; the
    // printer page cuts first and pauses 100 ms.
    QTest::newRow("EAN-13") << "barcode" << "btnPrintBarcode" << QStringList{QStringLiteral("PrintBarCode -> 0")} + line + cut << 300;
    QTest::newRow("line") << "barcode" << "btnPrintBarcodeLine"
                          << QStringList{QStringLiteral("PrintBarcodeLine -> 0")} + line + cut << 300;
    QTest::newRow("graphics") << "barcode" << "btnPrintBarcodeGraph"
                              << QStringList{QStringLiteral("PrintBarcodeGraph -> 0")} + graphics + cut << 300;
    QTest::newRow("printer") << "printer" << "btnPrintBarcodeUsingPrinter"
                             << QStringList{QStringLiteral("PrintBarcodeUsingPrinter -> 0")} + cut + line << 100;
    // The 2D page and the PDF417 cut button only cut, with no pause.
    QTest::newRow("2D file") << "2d" << "btnPrint2DBarcode" << QStringList{QStringLiteral("Print2DBarcode -> 0")} + cut << 0;
    QTest::newRow("PDF417 cut") << "pdf417" << "btnCutPaper" << cut << 0;
}

void TstBarcodePages::cutAndFullWidthSteps()
{
    QFETCH(QString, page);
    QFETCH(QString, button);
    QFETCH(QStringList, calls);
    QFETCH(int, pause);
    QWidget *shown = nullptr;
    if (page == QLatin1String("barcode")) {
        auto *p = Page<TfmPrintBarcode>();
        p->edtBarcode->setText(QStringLiteral("460123456789"));
        // Index 4 is the automatic Code128 in the line/graphics table, and the full-width box is
        // checked for all three buttons of this page.
        p->cbBarcodeType->setCurrentIndex(4);
        p->chbPrintMaxWidth->setChecked(true);
        shown = p;
    } else if (page == QLatin1String("printer")) {
        auto *p = Page<TfmPrintBarcodePrinter>();
        p->edtBarcode->setText(QStringLiteral("123456789012"));
        shown = p;
    } else if (page == QLatin1String("2d")) {
        auto *p = Page<Tfm2DBarcode>();
        // A 2-byte file is opened and loaded first, so the print button has data to print.
        FPrompter->AnswerFile(WriteFile(QStringLiteral("qr.bin"), "2D"));
        Click(p, "btnOpenFile");
        Click(p, "btnLoadBlockData");
        p->cbBarcodeType->setCurrentIndex(3);
        p->chbCutPaper->setChecked(true);
        shown = p;
    } else {
        shown = Page<TfmPDF417>();
    }
    // The log and the pauses are cleared after the setup, so only the button's own calls and
    // pauses are compared.
    FLog->Clear();
    FSleeps.clear();
    Click(shown, button.toLatin1().constData());
    QVERIFY2(Result().startsWith(QStringLiteral("(0)")), qPrintable(Result()));
    QCOMPARE(Calls(), calls);
    int slept = 0;
    for (int ms : FSleeps)
        slept += ms;
    QCOMPARE(slept, pause);
    QCOMPARE(Device().Cuts().size(), 1);
    // The cut: the receipt tape alone, 10 lines, a partial cut.
    const QStringList lines = FLog->Lines();
    const qsizetype feed = lines.indexOf(QStringLiteral("call FeedDocument -> 0"));
    QVERIFY(feed >= 4);
    QCOMPARE(lines.mid(feed - 4, 4), (QStringList{QStringLiteral("set UseJournalRibbon=false"),
                                                  QStringLiteral("set UseReceiptRibbon=true"),
                                                  QStringLiteral("set UseSlipDocument=false"),
                                                  QStringLiteral("set StringQuantity=10")}));
    // Right after the feed the cut type is set to 1, the partial cut.
    QCOMPARE(lines.value(feed + 1), QStringLiteral("set CutType=1"));
}

// "2D штрихкод": 65 bytes go in blocks of 64 and 1, the length becomes 65
// and the printed QR code holds the file; an empty file loads nothing.
// "PDF417" prints a file as one symbol.
void TstBarcodePages::fileInBlocks()
{
    auto *page = Page<Tfm2DBarcode>();
    QCOMPARE(page->edtStatus->text(), QStringLiteral("Файл не открыт"));
    const QByteArray data = SampleBytes(65);
    FPrompter->AnswerFile(WriteFile(QStringLiteral("65.bin"), data));
    Click(page, "btnOpenFile");
    QCOMPARE(page->edtStatus->text(), QStringLiteral("Файл открыт, длина 65 байт"));
    // The file dialog opens in the application's directory, which is the text of the last prompter
    // record.
    QCOMPARE(FPrompter->Records().last().text, QCoreApplication::applicationDirPath());
    // The start block is set to 7, but loading begins at block 0 and sets it back to 0 afterwards.
    page->seStartBlockNumber->setValue(7);
    FLog->Clear();
    Click(page, "btnLoadBlockData");
    QStringList blocks;
    // Only the block properties are kept, each value cut to its first 8 characters and followed by
    // its full length.
    for (const TCallRecord &r : FLog->Records())
        if (r.kind == TCallRecord::Kind::Set && (r.name == QLatin1String("BlockNumber") || r.name == QLatin1String("BlockDataHex")
                                                 || r.name == QLatin1String("BlockType")))
            blocks << r.name + QLatin1Char('=') + r.value.toString().left(8) + QLatin1Char('/')
                          + QString::number(r.value.toString().size());
    // Block 0 holds 64 bytes as spaced hex, 64·3 − 1 = 191 characters starting 07 3C 71 (bytes 7,
    // 60 and 113); block 1 holds byte 64, (53·64 + 7) mod 256 = 71, shown as "47".
    QCOMPARE(blocks, (QStringList{QStringLiteral("BlockType=0/1"), QStringLiteral("BlockNumber=0/1"),
                                  QStringLiteral("BlockDataHex=07 3C 71/191"), QStringLiteral("BlockType=0/1"),
                                  QStringLiteral("BlockNumber=1/1"), QStringLiteral("BlockDataHex=47/2")}));
    QCOMPARE(page->seBarcodeDataLength->value(), 65);
    QCOMPARE(page->seStartBlockNumber->value(), 0);
    page->cbBarcodeType->setCurrentIndex(3);
    page->seBarcodeParameter[2]->setValue(4);
    // Print2DBarcode prints the data already loaded into the blocks, which must come back whole
    // from the QR code.
    Click(page, "btnPrint2DBarcode");
    QVERIFY2(Result().startsWith(QStringLiteral("(0)")), qPrintable(Result()));
    QList<TDecodedSymbol> decoded = DecodePrinted(Tape());
    QCOMPARE(decoded.size(), 1);
    QCOMPARE(decoded[0].format, QStringLiteral("QRCode"));
    QCOMPARE(decoded[0].data, data);

    FPrompter->AnswerFile(WriteFile(QStringLiteral("empty.bin"), QByteArray()));
    Click(page, "btnOpenFile");
    QCOMPARE(page->edtStatus->text(), QStringLiteral("Файл открыт, длина 0 байт"));
    FLog->Clear();
    // An empty file loads no blocks and makes no calls, and the data length becomes 0.
    Click(page, "btnLoadBlockData");
    QVERIFY(Calls().isEmpty());
    QCOMPARE(page->seBarcodeDataLength->value(), 0);

    auto *pdf = Page<TfmPDF417>();
    const QByteArray file = SampleBytes(500);
    FPrompter->AnswerFile(WriteFile(QStringLiteral("500.bin"), file));
    Click(pdf, "btnOpenFile");
    QCOMPARE(pdf->edtStatus->text(), QStringLiteral("Файл открыт, длина 500 байт"));
    Device().ClearPaper();
    FLog->Clear();
    Click(pdf, "btnPrintPDF417");
    QVERIFY2(Result().startsWith(QStringLiteral("(0)")), qPrintable(Result()));
    // The PDF417 page prints the whole file with one LoadAndPrint2DBarcode call, then feeds and
    // cuts.
    QCOMPARE(Calls(), (QStringList{QStringLiteral("LoadAndPrint2DBarcode -> 0"), QStringLiteral("FeedDocument -> 0"),
                                   QStringLiteral("CutCheck -> 0")}));
    decoded = DecodePrinted(Tape());
    QCOMPARE(decoded.size(), 1);
    QCOMPARE(decoded[0].format, QStringLiteral("PDF417"));
    QCOMPARE(decoded[0].data, file);
}

// A file larger than the blocks hold is refused at opening with a message,
// and so is one that cannot be read; the data opened before stays.
void TstBarcodePages::fileRefusals()
{
    // Both file pages are checked in one run of the test, and the error count is taken again on
    // each pass.
    for (const bool pdf : {false, true}) {
        QWidget *page = pdf ? static_cast<QWidget *>(Page<TfmPDF417>()) : Page<Tfm2DBarcode>();
        auto status = [&] {
            return pdf ? static_cast<TfmPDF417 *>(page)->edtStatus->text()
                       : static_cast<Tfm2DBarcode *>(page)->edtStatus->text();
        };
        auto data = [&] {
            return pdf ? static_cast<TfmPDF417 *>(page)->Data() : static_cast<Tfm2DBarcode *>(page)->Data();
        };
        // 16384 bytes is the most the blocks take, so it opens; one byte more is refused.
        const QByteArray kept = SampleBytes(16384);
        FPrompter->AnswerFile(WriteFile(QStringLiteral("full.bin"), kept));
        Click(page, "btnOpenFile");
        QCOMPARE(status(), QStringLiteral("Файл открыт, длина 16384 байт"));
        const qsizetype before = FPrompter->Messages(TPromptKind::Error).size();
        FPrompter->AnswerFile(WriteFile(QStringLiteral("over.bin"), SampleBytes(16385)));
        Click(page, "btnOpenFile");
        // A path to a file that was never written cannot be read, and it is refused with a message
        // of its own.
        FPrompter->AnswerFile(FDir.filePath(QStringLiteral("missing.bin")));
        Click(page, "btnOpenFile");
        const QStringList errors = FPrompter->Messages(TPromptKind::Error).mid(before);
        QCOMPARE(errors.size(), 2);
        // The size refusal names the file's length.
        QVERIFY2(errors[0].contains(QStringLiteral("16385")), qPrintable(errors[0]));
        QCOMPARE(status(), QStringLiteral("Файл открыт, длина 16384 байт"));
        // After both refusals the status and data are still those of the file opened before them.
        QCOMPARE(data(), kept);
    }
}

// Data a symbology refuses: the device's 51 in the result, nothing on the
// tape, no cut.
void TstBarcodePages::refusedDataLeavesTheTape_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("data");
    // Letters for EAN-13, 20 digits for ITF14, and a line symbology (index 1) printed as graphics
    // are the three cases of refused data.
    QTest::newRow("letters for EAN-13") << "btnPrintBarcode" << 0 << "ABCDEFGHIJKL";
    QTest::newRow("20 digits for ITF14") << "btnPrintBarcodeLine" << 7 << "12345678901234567890";
    QTest::newRow("lines only as graphics") << "btnPrintBarcodeGraph" << 1 << "ABC";
}

void TstBarcodePages::refusedDataLeavesTheTape()
{
    QFETCH(QString, button);
    QFETCH(int, type);
    QFETCH(QString, data);
    auto *page = Page<TfmPrintBarcode>();
    page->edtBarcode->setText(QStringLiteral("460123456789"));
    // A valid code is printed first, so there is a last paper item to compare against.
    Click(page, "btnPrintBarcode");
    const QList<TEmuPaperItem> before = Device().PaperItems();
    page->edtBarcode->setText(data);
    page->cbBarcodeType->setCurrentIndex(type);
    page->chbPrintMaxWidth->setChecked(true);
    Click(page, button.toLatin1().constData());
    QVERIFY2(Result().startsWith(QStringLiteral("(51)")), qPrintable(Result()));
    QCOMPARE(Device().PaperItems().size(), before.size());
    QCOMPARE(Device().PaperItems().last().sequence, before.last().sequence);
}

void TstBarcodePages::parameterCaptionsFollowTheType()
{
    auto *page = Page<Tfm2DBarcode>();
    // The parameter captions are read from the page as it opens; after each type change they are
    // read again.
    QCOMPARE(page->lblBarcodeParameter[0]->text(), QStringLiteral("Количество столбцов:"));
    page->cbBarcodeType->setCurrentIndex(3);
    QCOMPARE(page->lblBarcodeParameter[2]->text(), QStringLiteral("Размер точки, 3-8:"));
    QCOMPARE(page->lblBarcodeParameter[3]->text(), QStringLiteral("Не используется"));
    page->cbBarcodeType->setCurrentIndex(4);
    // Index 4 of the 2D type combo carries type 131.
    QCOMPARE(page->cbBarcodeType->currentData().toInt(), 131);
    QCOMPARE(page->lblBarcodeParameter[4]->text(), QStringLiteral("Ур. коррекц. ошибок, 0-3:"));
    page->cbBarcodeType->setCurrentIndex(1);
    QCOMPARE(page->lblBarcodeParameter[1]->text(), QStringLiteral("Поворот:"));
    // After switching to index 1, parameters 2 and 4 hold 6 and 2.
    QCOMPARE(page->seBarcodeParameter[2]->value(), 6);
    QCOMPARE(page->seBarcodeParameter[4]->value(), 2);
}

QTEST_MAIN(TstBarcodePages)
#include "tst_barcodepages.moc"
