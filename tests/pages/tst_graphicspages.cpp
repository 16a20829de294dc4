// The graphics printing pages driven offscreen in the main window against
// the emulator: raster lines of pictures, the two black-and-white
// conversions, the five loadings with the calls they send and what the
// print commands then put on the paper, the error question, the picture the
// driver loads from a file, and the raster line page.

#include "BinUtils.h"
#include "EmuPaperRender.h"
#include "EmuModels.h"
#include "EmuResultCodes.h"
#include "MainWindowKit.h"
#include "PaperTestSupport.h"
#include "RecordingBackend.h"
#include "fmuPrintImage.h"
#include "fmuPrintImage2.h"
#include "fmuPrintLine.h"
#include "untGraphicsPages.h"
#include "untRasterLines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <climits>

namespace {

// Every session in this file starts at this fixed moment, so any output that depends on the clock
// is the same on each run.
const QDateTime kNow(QDate(2026, 6, 2), QTime(10, 15));

// Turns a list of small integers into raw bytes, each value narrowed to one char; Bytes({0x01,
// 0x80}) gives two bytes, the second with only its top bit set.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The fixture of the loadings: 100 × Height, a pattern of black dots on
// white, with near-black dots that must stay white.
bool FixtureBlack(int x, int y) { return (x * 7 + y * 3) % 11 == 0 || x == y % 100; }

// Pixels that pass FixtureBlack are pure black. When nearBlack is set, other pixels with (x + y) %
// 5 == 0 become qRgb(1, 0, 0). For example, (1, 4) fails the pattern (7 + 12 = 19, 19 % 11 = 8,
// and 1 ≠ 4), so it becomes near-black. Those dots must still come out white in the raster lines.
QImage Fixture(int height, bool nearBlack = true)
{
    QImage image(100, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 100; ++x)
            image.setPixel(x, y, FixtureBlack(x, y)                  ? qRgb(0, 0, 0)
                                 : nearBlack && (x + y) % 5 == 0 ? qRgb(1, 0, 0)
                                                                 : qRgb(255, 255, 255));
    return image;
}

// The paper's picture against the fixture printed from the left edge at an
// offset, each dot HorizScale wide, each row VertScale high: the number of
// differing dots.
int DifferingDots(const QImage &paper, int rows, int offset, int vert, int horiz)
{
    // A paper whose height is not rows × vert cannot line up with the fixture, so -1 marks the
    // mismatch and any comparison with 0 fails.
    if (paper.height() != rows * vert)
        return -1;
    int differing = 0;
    for (int y = 0; y < paper.height(); ++y)
        for (int x = 0; x < paper.width(); ++x) {
            // A paper column becomes a fixture column by dividing by the horizontal scale and then
            // subtracting the offset, which is counted in scaled dots. With horiz 3 and offset 0,
            // paper x 7 is column 2; with horiz 1 and offset 110, paper x 110 is column 0. Columns
            // outside 0..99 must be white.
            const int px = x / horiz - offset;
            const bool expected = px >= 0 && px < 100 && FixtureBlack(px, y / vert);
            // Any grey below 128 counts as black, so the renderer's exact shades do not matter.
            const bool black = qGray(paper.pixel(x, y)) < 128;
            differing += expected != black;
        }
    return differing;
}

// Only records of kind Call with exactly this name are counted; any other kind of record in the
// log is ignored.
int Count(const TCallLog &log, const QString &method)
{
    int n = 0;
    for (const TCallRecord &r : log.Records())
        n += r.kind == TCallRecord::Kind::Call && r.name == method;
    return n;
}

} // namespace

// Each slot drives one page through button clicks, then checks the recorded driver calls, the
// device's graphics buffers or the rendered paper.
class TstGraphicsPages : public QObject, private TMainWindowTest {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set once, before the pages are registered, so every page and message built during the
        // run uses this locale.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        RegisterGraphicsPages();
    }
    void init()
    {
        // Each test function gets a fresh session at kNow and a fresh recording factory, so call
        // counts never carry over from an earlier test; FLog is that factory's log.
        StartSession(kNow);
        FLog = InstallRecordingFactory();
    }
    void cleanup()
    {
        // The session ends first and the log is dropped after, the reverse order of init.
        EndSession();
        FLog.reset();
    }

    void rasterLines_data();
    void rasterLines();
    void conversionsMatchGolden();
    void loadingsPrintThePicture_data();
    void loadingsPrintThePicture();
    void failuresAskToContinue_data();
    void failuresAskToContinue();
    void commandLengthTooSmall();
    void openPicture();
    void closingStopsLoading();
    void imageFromFile();
    void printLinePage();

private:
    QString SaveFixture(const QImage &image, const QString &name = QStringLiteral("fixture.bmp"))
    {
        // FDir exists for the whole run, so a later save under the same name overwrites the
        // earlier file.
        const QString file = FDir.filePath(name);
        // On a failed save the empty path is returned, and callers pass it on unchecked.
        if (!image.save(file, "BMP"))
            return QString();
        return file;
    }
    TfmPrintImage *OpenFixture(int height)
    {
        auto *page = Page<TfmPrintImage>();
        // The file answer is queued before the click because the click opens the file dialog that
        // the prompter answers.
        FPrompter->AnswerFile(SaveFixture(Fixture(height)));
        Click(page, "btnOpenPicture");
        return page;
    }
    QImage PaperPicture()
    {
        // Renders the paper at the print width of the model current at call time, which a test may
        // have changed.
        return EmuRenderPaper(Device().PaperItems(), ModelDef(Device().Model()).printWidth);
    }

    // Log of the recording factory installed in init; reset in cleanup.
    std::shared_ptr<TCallLog> FLog;
    // Folder for the saved fixtures, shared by every test function of this object.
    QTemporaryDir FDir;
};

void TstGraphicsPages::rasterLines_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("fitted");
    QTest::addColumn<QList<int>>("black");   // x of the black pixels in the row
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray zero40(40, '\0');
    // Dot x goes to byte x / 8, bit x % 8, bit 0 first: dot 0 is 0x01, dot 7 is 0x80 and dot 8 is
    // 0x01 of the second byte. Unfitted lines take the type's full length: 40 bytes for type 0, 64
    // for type 1.
    QTest::newRow("1 wide") << 1 << 0 << false << QList<int>{0} << Bytes({0x01}) + zero40.left(39);
    QTest::newRow("1 wide fitted") << 1 << 0 << true << QList<int>{0} << Bytes({0x01});
    QTest::newRow("8 wide, last dot") << 8 << 0 << true << QList<int>{7} << Bytes({0x80});
    QTest::newRow("9 wide") << 9 << 0 << true << QList<int>{0, 8} << Bytes({0x01, 0x01});
    // Fitted to 100 dots the line is 13 bytes (100 / 8 rounded up); dot 99 is byte 12, bit 3,
    // hence 0x08.
    QTest::newRow("100 wide fitted: 13 bytes") << 100 << 1 << true << QList<int>{99} << QByteArray(12, '\0') + Bytes({0x08});
    QTest::newRow("100 wide plain 64") << 100 << 1 << false << QList<int>{3} << Bytes({0x08}) + QByteArray(63, '\0');
    // Dot 319 is byte 39, bit 7: the very last bit of a 40-byte type 0 line.
    QTest::newRow("320 wide") << 320 << 0 << false << QList<int>{0, 319} << Bytes({0x01}) + QByteArray(38, '\0') + Bytes({0x80});
    // Fitting never goes past the type's full length, so a 600-wide row for type 0 stays at 40
    // bytes; dots 320 and 599 are dropped and only dot 319 shows.
    QTest::newRow("600 wide cut at 40") << 600 << 0 << true << QList<int>{319, 320, 599} << QByteArray(39, '\0') + Bytes({0x80});
    // The same for type 1 at 64 bytes: dot 511 is the last bit kept and dot 512 is cut.
    QTest::newRow("600 wide cut at 64") << 600 << 1 << true << QList<int>{511, 512} << QByteArray(63, '\0') + Bytes({0x80});
}

void TstGraphicsPages::rasterLines()
{
    QFETCH(int, width);
    QFETCH(int, type);
    QFETCH(bool, fitted);
    QFETCH(QList<int>, black);
    QFETCH(QByteArray, bytes);
    // ARGB so that alpha can be set per pixel below.
    QImage image(width, 1, QImage::Format_ARGB32);
    image.fill(qRgba(255, 255, 255, 255));
    for (int x : black)
        image.setPixel(x, 0, qRgba(0, 0, 0, 255));
    // Near-black and transparent white stay white; transparent black is black.
    if (width > 2 && !black.contains(1))
        image.setPixel(1, 0, qRgba(0, 0, 1, 255));
    if (width > 4 && !black.contains(2))
        image.setPixel(2, 0, qRgba(255, 255, 255, 0));
    // The length under test: fitted to the width when the row asks for it, otherwise the type's
    // full length.
    const int length = fitted ? FittedRasterLength(width, type) : RasterLength(type);
    QCOMPARE(RasterLine(RasterSource(image), 0, length), bytes);
    // A picture with an alpha channel: black whatever its alpha.
    QImage transparent(9, 1, QImage::Format_ARGB32);
    transparent.fill(qRgba(0, 0, 0, 0));
    // Nine dots: the first eight fill byte 0 (0xFF) and dot 8 sets bit 0 of byte 1.
    QCOMPARE(RasterLine(RasterSource(transparent), 0, 2), Bytes({0xFF, 0x01}));
}

// Black with a pure green square (bright in both conversions), a grey ramp
// and a white dot; each conversion through the page against its golden.
void TstGraphicsPages::conversionsMatchGolden()
{
    QImage fixture(24, 16, QImage::Format_RGB32);
    fixture.fill(qRgb(0, 0, 0));
    for (int y = 2; y < 10; ++y)
        for (int x = 2; x < 10; ++x)
            fixture.setPixel(x, y, qRgb(0, 255, 0));
    for (int y = 0; y < 16; ++y)
        for (int x = 12; x < 24; ++x)
            fixture.setPixel(x, y, qRgb((x - 12) * 23, (x - 12) * 23, y * 16));
    fixture.setPixel(5, 13, qRgb(255, 255, 255));
    auto *page = Page<TfmPrintImage>();
    const struct {
        const char *button;
        QString golden;
    } cases[] = {{"btnMonochrome1", QStringLiteral("graphics-monochrome1.png")},
                 {"btnMonochrome2", QStringLiteral("graphics-monochrome2.png")}};
    for (const auto &c : cases) {
        // The fixture is saved and opened again before each button, so the second conversion works
        // on the original picture and not on the first one's result.
        FPrompter->AnswerFile(SaveFixture(fixture));
        Click(page, "btnOpenPicture");
        Click(page, c.button);
        const QImage result = page->Picture();
        QCOMPARE(result.format(), QImage::Format_Mono);
        QCOMPARE(result.size(), fixture.size());
        // Tolerance 0: every pixel must match the golden image.
        const QString failure = CompareGolden(result.convertToFormat(QImage::Format_RGB32), c.golden, 0);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // Once a conversion ends, the progress bar must be hidden again.
        QVERIFY(!page->ProgressBar->isVisible());
    }
    // Pure green against black: the green square is the bright part.
    const QImage mono1 = MonochromeImage(fixture);
    QCOMPARE(mono1.pixelIndex(5, 5), 0);    // white
    QCOMPARE(mono1.pixelIndex(0, 0), 1);    // black
    // A sum of brightness beyond 32 bits: the light grey half is below the
    // mean of white and light grey.
    QImage large(200, 200, QImage::Format_RGB32);
    // Half of the 200 × 200 pixels are white and half grey 200; as in the checks above, index 0 is
    // white and 1 is black.
    large.fill(qRgb(255, 255, 255));
    for (int y = 0; y < 200; ++y)
        for (int x = 100; x < 200; ++x)
            large.setPixel(x, y, qRgb(200, 200, 200));
    const QImage largeMono = MonochromeImage(large);
    QCOMPARE(largeMono.pixelIndex(50, 100), 0);
    QCOMPARE(largeMono.pixelIndex(150, 100), 1);
    // Uniform green: no pixel darker than the mean or than its neighbours.
    QImage green(6, 6, QImage::Format_RGB32);
    green.fill(qRgb(0, 255, 0));
    // On a flat picture, both conversions must leave every pixel white.
    for (const QImage &converted : {MonochromeImage(green), MonochromeImage2(green)})
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                QCOMPARE(converted.pixelIndex(x, y), 0);
}

void TstGraphicsPages::loadingsPrintThePicture_data()
{
    QTest::addColumn<bool>("cashCore");
    QTest::addColumn<QString>("load");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("calls");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("print");
    QTest::addColumn<int>("vert");
    QTest::addColumn<int>("horiz");
    QTest::addColumn<int>("maxCommand");   // model parameter 53 set on the device; 0: the model's
    // One LoadLineData per row, and only 200 of the 300 rows reach the buffer; the others stay
    // zero.
    QTest::newRow("line loading, Draw") << false << "btnLoadImage" << 0 << "LoadLineData" << 200 << 200
                                        << "btnDraw" << 1 << 1 << 0;
    // Six rows per command: 300 rows in 50 LoadLineDataEx calls.
    QTest::newRow("block loading, DrawEx") << false << "btnLoadLineDataEx" << 0 << "LoadLineDataEx" << 50 << 300
                                           << "btnDrawEx" << 1 << 1 << 0;
    // On the cash core model this button sends each row alone, giving 300 calls. Scales 2 and 3
    // make the paper 600 rows high with every dot three columns wide.
    QTest::newRow("row by row on cash core, DrawScale") << true << "btnLoadLineDataEx" << 0 << "LoadLineDataEx"
                                                        << 300 << 300 << "btnPrintScale" << 2 << 3 << 0;
    // The whole picture goes out in one WideLoadLineData call.
    QTest::newRow("one command, DrawScale") << false << "btnWideLoadLineData" << 0 << "WideLoadLineData" << 1
                                            << 300 << "btnPrintScale" << 1 << 2 << 0;
    // Seventeen calls for 300 rows means 18 rows of 13 bytes per command: 17 would need 18 calls,
    // and 19 would need 16.
    QTest::newRow("512 into buffer 1") << false << "btnLoadGraphics512" << 1 << "LoadGraphics512" << 17 << 300
                                       << "btnPrintGraphics512" << 1 << 2 << 0;
    // Into buffer 0 on the cash core, 38 calls means 8 rows per command (300 / 8 rounded up is
    // 38).
    QTest::newRow("512 into buffer 0 on cash core") << true << "btnLoadGraphics512" << 0 << "LoadGraphics512"
                                                    << 38 << 300 << "btnPrintGraphics512" << 3 << 1 << 0;
    // A command length of 130 fits three 40-byte lines but not four (160), hence 100 calls.
    QTest::newRow("block loading, blocks of 3") << false << "btnLoadLineDataEx" << 0 << "LoadLineDataEx" << 100
                                                << 300 << "btnDrawEx" << 1 << 1 << 130;
    // A command length of 38 is 12 + 2 × 13: two 13-byte lines per command, hence 150 calls.
    QTest::newRow("512 loading, blocks of 2") << false << "btnLoadGraphics512" << 1 << "LoadGraphics512" << 150
                                              << 300 << "btnPrintGraphics512" << 2 << 1 << 38;
}

void TstGraphicsPages::loadingsPrintThePicture()
{
    QFETCH(bool, cashCore);
    QFETCH(QString, load);
    QFETCH(int, type);
    QFETCH(QString, method);
    QFETCH(int, calls);
    QFETCH(int, rows);
    QFETCH(QString, print);
    QFETCH(int, vert);
    QFETCH(int, horiz);
    QFETCH(int, maxCommand);
    // The model and the command length are set before the picture is opened and before anything is
    // sent.
    if (cashCore)
        Device().SetModel(TEmuModel::CashCore);
    if (maxCommand)
        Device().SetModelParam(53, maxCommand);
    auto *page = OpenFixture(300);
    // The label reads width x height, and the line numbers start at 1..height for this picture.
    QCOMPARE(page->lblImageSize->text(), QStringLiteral("100x300"));
    QCOMPARE(page->seFirstLineNumber->value(), 1);
    QCOMPARE(page->seLastLineNumber->value(), 300);
    page->cbGraphBufferType->setCurrentIndex(type);
    // Cleared after opening, so only the loading's calls are counted.
    FLog->Clear();
    Click(page, qPrintable(load));
    QCOMPARE(Count(*FLog, method), calls);
    const QImage source = RasterSource(Fixture(300));
    // Expected rows use the buffer's full line length; the fixture's bytes past the 13th are zero
    // anyway.
    const int length = TEmuGraphics::LineBytes(type);
    for (int row = 0; row < 300; ++row)
        QCOMPARE(Device().GraphicsLine(type, row), row < rows ? RasterLine(source, row, length) : QByteArray(length, '\0'));
    QVERIFY(Result().startsWith(QLatin1String("(0)")));

    // Printing covers just the loaded rows, so the paper is rows × vert dots high and
    // DifferingDots can line it up.
    page->seLastLineNumber->setValue(rows);
    page->edtVertScale->setValue(vert);
    page->edtHorizScale->setValue(horiz);
    Click(page, qPrintable(print));
    QVERIFY2(Result().startsWith(QLatin1String("(0)")), qPrintable(Result()));
    QCOMPARE(DifferingDots(PaperPicture(), rows, 0, vert, horiz), 0);
}

void TstGraphicsPages::failuresAskToContinue_data()
{
    QTest::addColumn<QString>("load");
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("calls");
    // The rows, among those checked below, that must stay all zero in the buffer.
    QTest::addColumn<QList<int>>("blankRows");
    // The second command fails once.
    QTest::newRow("line loading, Yes resends the row") << "btnLoadImage" << "LoadLineData" << true << 201
                                                       << QList<int>{};
    // Row 0 loads, while the failed row 1 and everything after it stay blank; only two calls go
    // out.
    QTest::newRow("line loading, No stops") << "btnLoadImage" << "LoadLineData" << false << 2
                                            << QList<int>{1, 5, 6, 11, 12, 199};
    // With Yes the loading moves on: rows 6..11, the second block of six, are never resent, so the
    // count stays at 50.
    QTest::newRow("block loading, Yes skips the block") << "btnLoadLineDataEx" << "LoadLineDataEx" << true << 50
                                                        << QList<int>{6, 11};
    // With No nothing after the first block of rows 0..5 reaches the buffer.
    QTest::newRow("block loading, No stops") << "btnLoadLineDataEx" << "LoadLineDataEx" << false << 2
                                             << QList<int>{6, 11, 12, 199, 299};
    // One extra call: the failed block of 18 rows is sent again, 17 + 1 = 18.
    QTest::newRow("512 loading, Yes resends the block") << "btnLoadGraphics512" << "LoadGraphics512" << true << 18
                                                        << QList<int>{};
}

void TstGraphicsPages::failuresAskToContinue()
{
    QFETCH(QString, load);
    QFETCH(QString, method);
    QFETCH(bool, yes);
    QFETCH(int, calls);
    QFETCH(QList<int>, blankRows);
    auto *page = OpenFixture(300);
    // The method returns 0 on its first call and 80 on its second.
    Device().ScriptResults(FindMethod(method)->id, {0, 80});
    // The answer is queued before the click because the question comes up during the loading.
    FPrompter->Answer(yes ? TPromptButton::Yes : TPromptButton::No);
    FLog->Clear();
    Click(page, qPrintable(load));
    QCOMPARE(Count(*FLog, method), calls);
    const TPromptRecord &question = FPrompter->Records().last();
    QCOMPARE(question.kind, TPromptKind::Question);
    QCOMPARE(question.caption, ApplicationTitle());
    // The first line holds the code and the emulator's text for 80, then "\n\r", then the
    // question.
    QCOMPARE(question.text, QStringLiteral("Error 80: %1\n\rContinue?").arg(emu::ResultText(80)));
    QVERIFY(question.text.startsWith(QLatin1String("Error 80: ")));
    QVERIFY(question.text.endsWith(QLatin1String("\n\rContinue?")));
    QCOMPARE(question.defaultButton, std::optional<TPromptButton>(TPromptButton::Yes));
    const QImage source = RasterSource(Fixture(300));
    // These loadings go to buffer type 0 with its 40-byte lines.
    const int type = 0;
    for (int row : {0, 1, 5, 6, 11, 12, 199, 299}) {
        // Line loading only reaches the first 200 rows, so row 299 is blank for it whatever the
        // answer.
        const bool reached = method != QLatin1String("LoadLineData") || row < 200;
        const QByteArray expected = blankRows.contains(row) || !reached
                                        ? QByteArray(40, '\0')
                                        : RasterLine(source, row, method == QLatin1String("LoadGraphics512") ? 13 : 40)
                                              + QByteArray(method == QLatin1String("LoadGraphics512") ? 27 : 0, '\0');
        QCOMPARE(Device().GraphicsLine(type, row), expected);
    }
}

// A command length that does not hold one line: a message naming the limit,
// nothing sent.
void TstGraphicsPages::commandLengthTooSmall()
{
    auto *page = OpenFixture(20);
    // 49 bytes is less than one 40-byte line needs in a command.
    Device().SetModelParam(53, 49);
    FLog->Clear();
    Click(page, "btnLoadLineDataEx");
    QCOMPARE(Count(*FLog, QStringLiteral("LoadLineDataEx")), 0);
    QCOMPARE(FPrompter->Messages(TPromptKind::Error).size(), 1);
    QVERIFY2(FPrompter->Messages(TPromptKind::Error).first().contains(QLatin1String("49")),
             qPrintable(FPrompter->Messages(TPromptKind::Error).first()));
    Device().SetModelParam(53, 24);   // 12 + 13 bytes needed
    Click(page, "btnLoadGraphics512");
    QCOMPARE(Count(*FLog, QStringLiteral("LoadGraphics512")), 0);
    // The error count grows to 2: one message per refused loading.
    QCOMPARE(FPrompter->Messages(TPromptKind::Error).size(), 2);
    QVERIFY(FPrompter->Messages(TPromptKind::Error).last().contains(QLatin1String("24")));
}

void TstGraphicsPages::openPicture()
{
    auto *page = Page<TfmPrintImage>();
    // Without a picture the loadings do nothing at all.
    FLog->Clear();
    // Kept to show that none of the clicks below changes the result text.
    const QString before = Result();
    for (const char *button : {"btnLoadImage", "btnLoadLineDataEx", "btnWideLoadLineData", "btnLoadGraphics512",
                               "btnMonochrome1", "btnMonochrome2"})
        Click(page, button);
    QVERIFY(FLog->Records().isEmpty());
    QCOMPARE(Result(), before);

    // The model's first line proposed, the last line to match.
    Device().SetModelParam(27, 5);
    FPrompter->AnswerFile(SaveFixture(Fixture(30)));
    Click(page, "btnOpenPicture");
    QCOMPARE(page->lblImageSize->text(), QStringLiteral("100x30"));
    QCOMPARE(page->seFirstLineNumber->value(), 5);
    QCOMPARE(page->seLastLineNumber->value(), 34);
    QCOMPARE(FPrompter->Records().last().dialog, TPromptDialog::OpenFile);

    // A failed parameter read leaves the numbers.
    Device().ScriptResults(Method::ReadModelParamValue, {80});
    FPrompter->AnswerFile(SaveFixture(Fixture(50), QStringLiteral("other.bmp")));
    Click(page, "btnOpenPicture");
    QCOMPARE(page->lblImageSize->text(), QStringLiteral("100x50"));
    QCOMPARE(page->seLastLineNumber->value(), 34);

    // A file the reader cannot read: its message, the picture stays.
    QFile text(FDir.filePath(QStringLiteral("text.bmp")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    FPrompter->AnswerFile(text.fileName());
    Click(page, "btnOpenPicture");
    // One error message, while the label and the loaded picture still belong to the earlier 50-row
    // picture.
    QCOMPARE(FPrompter->Messages(TPromptKind::Error).size(), 1);
    QCOMPARE(page->lblImageSize->text(), QStringLiteral("100x50"));
    QCOMPARE(page->Picture().height(), 50);

    // A picture taller than the line numbers have room for is never clipped.
    QCOMPARE(page->seLastLineNumber->maximum(), INT_MAX);
}

// Closing the window during a loading stops it at the next row; a second
// operation meanwhile is refused.
void TstGraphicsPages::closingStopsLoading()
{
    auto *page = OpenFixture(300);
    FLog->Clear();
    // Once the first row went out: a second operation, then the window closes.
    QTimer closer;
    // A zero interval fires whenever the event loop gets to run, so the handler can act while the
    // loading is still going.
    closer.setInterval(0);
    bool refused = false;
    connect(&closer, &QTimer::timeout, page, [&] {
        // Waits for at least one row to have gone out, so the close lands in the middle of the
        // loading.
        if (Count(*FLog, QStringLiteral("LoadLineData")) == 0)
            return;
        // Stopped first, so the actions below run only once.
        closer.stop();
        // RunOperation returns false while the loading runs, and the Draw inside must never reach
        // the driver.
        refused = !page->RunOperation([] { Driver().Draw(); });
        page->window()->close();
    });
    closer.start();
    Click(page, "btnLoadImage");
    // Counted once the click has returned, which may be before the window has hidden.
    const int loaded = Count(*FLog, QStringLiteral("LoadLineData"));
    QVERIFY(refused);
    // At least one row and fewer than all 200: the loading stopped early.
    QVERIFY2(loaded >= 1 && loaded < 200, qPrintable(QString::number(loaded)));
    // Hiding may need more event processing, so this check retries.
    QTRY_VERIFY(!Main().isVisible());
    QCOMPARE(Count(*FLog, QStringLiteral("Draw")), 0);
    QVERIFY(!page->ProgressBar->isVisible());
}

void TstGraphicsPages::imageFromFile()
{
    auto *page = Page<TfmPrintImage2>();
    // The driver takes dark grey for black: no near-black dots here.
    const QString file = SaveFixture(Fixture(150, false));
    FPrompter->AnswerFile(file);
    Click(page, "btnOpen");
    // The chosen path appears in the file field, and a preview pixmap is set.
    QCOMPARE(page->edtFileName->text(), file);
    QVERIFY(!page->Image->pixmap().isNull());

    FLog->Clear();
    Click(page, "btnLoad");
    // Exactly one LoadImage call returning 0, after which the line numbers cover the 150 rows.
    QCOMPARE(FLog->Calls(), QStringList{"LoadImage -> 0"});
    QCOMPARE(page->seFirstLineNumber->value(), 1);
    QCOMPARE(page->seLastLineNumber->value(), 150);
    Click(page, "btnDraw");
    // Centred at scale 1, the picture starts 110 dots from the left edge of the paper.
    QCOMPARE(DifferingDots(PaperPicture(), 150, 110, 1, 1), 0);
    // The paper is cleared between prints, so each check sees only one picture.
    Device().ClearPaper();
    Click(page, "btnDrawEx");
    QCOMPARE(DifferingDots(PaperPicture(), 150, 110, 1, 1), 0);

    // Centring applies at loading, so the picture is loaded again before it is printed from the
    // left edge.
    page->chbCenterImage->setChecked(false);
    Click(page, "btnLoad");
    Device().ClearPaper();
    Click(page, "btnDraw");
    QCOMPARE(DifferingDots(PaperPicture(), 150, 0, 1, 1), 0);

    page->edtFileName->setText(FDir.filePath(QStringLiteral("missing.bmp")));
    Click(page, "btnLoad");
    // A missing file gives result -3 and leaves the line numbers of the last loaded picture.
    QVERIFY2(Result().startsWith(QLatin1String("(-3)")), qPrintable(Result()));
    QCOMPARE(page->seLastLineNumber->value(), 150);
}

void TstGraphicsPages::printLinePage()
{
    auto *page = Page<TfmPrintLine>();
    FLog->Clear();
    Click(page, "btnPrintLine");
    QStringList calls;
    // Lines starting with "get " are property reads; only the writes and the call are kept, in the
    // order sent.
    for (const QString &line : FLog->Lines())
        if (!line.startsWith(QLatin1String("get ")))
            calls << line;
    QCOMPARE(calls, (QStringList{"set UseReceiptRibbon=true", "set UseJournalRibbon=true", "set UseSlipDocument=true",
                                 "set DelayedPrint=false", "set UseSlipCheck=false",
                                 "set LineDataHex=\"FF FF FF FF FF FF FF FF FF FF FF FF \"", "set LineNumber=10",
                                 "set LineSwapBytes=false", "call PrintLine -> 0"}));
    QList<TEmuPaperItem> items = Device().PaperItems();
    QCOMPARE(items.size(), 1);
    // Twelve 0xFF bytes, printed as one paper item repeated 10 times.
    QCOMPARE(items[0].raster, QByteArray(12, char(0xFF)));
    QCOMPARE(items[0].repeat, 10);
    const QImage paper = PaperPicture();
    QCOMPARE(paper.height(), 10);
    // 12 bytes are 96 dots, so column 95 is the last black one and column 96 is white.
    QCOMPARE(qGray(paper.pixel(95, 9)), 0);
    QCOMPARE(qGray(paper.pixel(96, 9)), 255);

    // A black line of 0 bytes feeds its rows.
    Device().ClearPaper();
    Click(page, "btnBlackLine");
    items = Device().PaperItems();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].kind, TEmuPaperKind::Feed);
    // The line becomes a single paper feed 20 dots high instead of raster rows.
    QCOMPARE(items[0].height, 20);

    // Wider than the device's line (72 bytes): the message, no line sent.
    Device().ClearPaper();
    // 73 bytes is more than the device's 72, so the page's error text appears and nothing is
    // printed.
    page->seByteCount->setValue(73);
    FLog->Clear();
    Click(page, "btnBlackLine");
    QCOMPARE(FPrompter->Messages(TPromptKind::Error), QStringList{"Неверная длина линии"});
    QCOMPARE(Count(*FLog, QStringLiteral("PrintLine")), 0);
    QVERIFY(Device().PaperItems().isEmpty());

    // A model that reports no line width: the print width of font 1.
    Device().SetModelParam(55, 0);
    page->seByteCount->setValue(72);
    page->seLineCount->setValue(3);
    FLog->Clear();
    Click(page, "btnBlackLine");
    QCOMPARE(Count(*FLog, QStringLiteral("GetFontMetrics")), 1);
    items = Device().PaperItems();
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].raster, QByteArray(72, char(0xFF)));
    QCOMPARE(items[0].repeat, 3);
}

// QTEST_MAIN builds main() for this test object; the moc include supplies the Q_OBJECT code,
// because the class is declared in this .cpp.
QTEST_MAIN(TstGraphicsPages)
#include "tst_graphicspages.moc"
