// The emulated printer's text side: print flags, device bytes in the text,
// the print buffer, continuing after the paper ran out, the nonfiscal
// document, titles, cliche and advertising text, attributes, the test run.

#include "CodePages.h"
#include "EmuSchema.h"
#include "EmuTestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// The fixed time TClock starts from; slots move it forward by assigning to TClock::now.
const QDateTime kNow(QDate(2026, 4, 7), QTime(9, 30));

// "font:text" per line of the paper's text view.
QStringList PaperText(const TEmuDevice &device)
{
    QStringList lines;
    for (const TEmuPaperLine &line : device.Paper())
        lines << QStringLiteral("%1:%2").arg(line.font).arg(line.text);
    return lines;
}

struct TClock {
    QDateTime now = kNow;
    // The driver's clock reads `now` through the captured pointer, so a later assignment moves
    // time at once; the destructor removes the clock again.
    TClock() { SetDriverClock([this] { return now; }); }
    ~TClock() { SetDriverClock(nullptr); }
};

int DocumentTextTable(const TEmuDevice &device)
{
    // Maps the document text table to the number it has on this model, since models keep tables at
    // different numbers.
    return emu::PhysicalTable(ModelDef(device.Model()), emu::kDocumentTextTable);
}

} // namespace

class TstEmuTextPrint : public QObject {
    Q_OBJECT

private slots:
    void printFlags_data()
    {
        QTest::addColumn<int>("method");   // 0 PrintString, 1 wide, 2 with font 3, 3 with wrap
        QTest::addColumn<bool>("receipt");
        QTest::addColumn<bool>("carry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("paper");
        const QString x60(60, QLatin1Char('x'));
        // A font 1 line holds 48 characters: without carrying, 60 characters are cut to 48; with
        // carrying, the rest follows as a 12-character line.
        QTest::newRow("long line cut") << 0 << true << false << x60 << QStringList{"1:" + x60.left(48)};
        QTest::newRow("long line carried") << 0 << true << true << x60
                                           << QStringList{"1:" + x60.left(48), "1:" + x60.left(12)};
        // With only the control tape chosen the call succeeds but prints nothing.
        QTest::newRow("control tape alone prints nothing") << 0 << false << false << x60 << QStringList();
        // The double-width font holds 24 characters, half of 48.
        QTest::newRow("wide string in the double-width font")
            << 1 << true << false << x60 << QStringList{"2:" + x60.left(24)};
        QTest::newRow("font 3 carried") << 2 << true << true << x60
                                        << QStringList{"3:" + x60.left(48), "3:" + x60.left(12)};
        // Wrapping breaks at "\r\n" and "\n" first, then at the width: 60 characters give 48 + 12.
        QTest::newRow("wrap at line breaks and width") << 3 << true << false << "ab\r\ncd\n" + x60
                                                       << QStringList{"1:ab", "1:cd", "1:" + x60.left(48),
                                                                      "1:" + x60.left(12)};
        // A character outside the device's code page prints as "?".
        QTest::newRow("unknown character") << 0 << true << false << QStringLiteral("Ա-я") << QStringList{"1:?-я"};
    }

    void printFlags()
    {
        QFETCH(int, method);
        QFETCH(bool, receipt);
        QFETCH(bool, carry);
        QFETCH(QString, text);
        QFETCH(QStringList, paper);
        TEmuFixture f;
        f.ecr.setUseReceiptRibbon(receipt);
        f.ecr.setUseJournalRibbon(true);
        f.ecr.setCarryStrings(carry);
        f.ecr.setStringForPrinting(text);
        // The font is set for every row, but only PrintStringWithFont prints with it.
        f.ecr.setFontType(3);
        const int code = method == 0 ? f.ecr.PrintString()
                         : method == 1 ? f.ecr.PrintWideString()
                         : method == 2 ? f.ecr.PrintStringWithFont()
                                       : f.ecr.PrintStringWithWrap();
        QCOMPARE(code, 0);
        QCOMPARE(PaperText(*f.device), paper);
    }

    // "&#N;" with N 0..255 is the device byte N; anything else stays text.
    void deviceBytesAndBufferFormats()
    {
        TEmuFixture f;
        // &#0;, &#65;, &#10; and &#255; become the bytes 0x00, 0x41, 0x0A and 0xFF; &#256; is
        // above 255, and the hex form, &amp; and an empty &#; stay as text.
        f.ecr.setStringForPrinting(QStringLiteral("Я&#0;&#65;&#10;&#255;&#256;&#x41;&amp;&#;"));
        QCOMPARE(f.ecr.PrintString(), 0);
        const QByteArray bytes = QByteArray("\xDF\x00\x41\x0A\xFF", 5) + "&#256;&#x41;&amp;&#;";
        QCOMPARE(StringToCp1251(f.device->Paper().value(0).text), bytes);
        // The device input shows command 17, four masked password bytes, then every byte of the
        // line in hex.
        QCOMPARE(f.ecr.ECRInput(), QStringLiteral("17 ** ** ** ** ") + QString::fromLatin1(bytes.toHex(' ').toUpper()));
        // Format 0 gives the raw bytes; format 1 decodes them as text, dropping 0x00 and 0x0A;
        // format 2 shows them as <00> and <0A>.
        const QStringList expected = {QString::fromLatin1(bytes),
                                      QStringLiteral("ЯAя&#256;&#x41;&amp;&#;"),
                                      QStringLiteral("Я<00>A<0A>я&#256;&#x41;&amp;&#;")};
        for (int format = 0; format < 3; ++format) {
            f.ecr.setLineNumber(0);
            f.ecr.setPrintBufferFormat(format);
            QCOMPARE(f.ecr.ReadPrintBufferLine(), 0);
            QCOMPARE(f.ecr.StringForPrinting(), expected[format]);
        }
        f.ecr.setPrintBufferFormat(3);
        QCOMPARE(f.ecr.ReadPrintBufferLine(), 51);
        f.ecr.setPrintBufferFormat(0);
        f.ecr.setLineNumber(1);
        QCOMPARE(f.ecr.ReadPrintBufferLine(), 51);
    }

    void delayedLinesWaitInTheBuffer()
    {
        TEmuFixture f;
        // Delayed lines wait in the buffer and reach no paper.
        f.ecr.setDelayedPrint(true);
        for (const char *text : {"A", "B"}) {
            f.ecr.setStringForPrinting(QLatin1String(text));
            QCOMPARE(f.ecr.PrintString(), 0);
        }
        QVERIFY(f.device->Paper().isEmpty());
        QCOMPARE(f.ecr.ReadPrintBufferLineNumber(), 0);
        QCOMPARE(f.ecr.PrintBufferLineNumber(), 2);
        QCOMPARE(f.ecr.LineNumber(), 0);
        // The next line printed without delay takes them along, in order.
        f.ecr.setDelayedPrint(false);
        f.ecr.setStringForPrinting(QStringLiteral("C"));
        QCOMPARE(f.ecr.PrintString(), 0);
        QCOMPARE(PaperText(*f.device), QStringList({"1:A", "1:B", "1:C"}));
        QCOMPARE(f.ecr.ReadPrintBufferLineNumber(), 0);
        QCOMPARE(f.ecr.PrintBufferLineNumber(), 3);
        QCOMPARE(f.ecr.LineNumber(), 3);
        // Nothing delayed and no paper trouble: continuing is out of place.
        QCOMPARE(f.ecr.ContinuePrint(), 115);
        // ContinuePrint prints delayed lines too.
        f.ecr.setDelayedPrint(true);
        f.ecr.setStringForPrinting(QStringLiteral("D"));
        QCOMPARE(f.ecr.PrintString(), 0);
        QCOMPARE(f.ecr.ContinuePrint(), 0);
        QCOMPARE(PaperText(*f.device).last(), QStringLiteral("1:D"));
        // A cut ends the document: its printed lines leave the buffer.
        QCOMPARE(f.ecr.CutCheck(), 0);
        QCOMPARE(f.ecr.ReadPrintBufferLineNumber(), 0);
        QCOMPARE(f.ecr.PrintBufferLineNumber(), 0);
    }

    void bufferFullAndCleared()
    {
        TEmuFixture f;
        f.ecr.setDelayedPrint(true);
        f.ecr.setStringForPrinting(QStringLiteral("line"));
        int code = 0, accepted = 0;
        // The loop stops at the first refused line; the 1000 cap bounds it should no refusal come.
        while ((code = f.ecr.PrintString()) == 0 && accepted < 1000)
            ++accepted;
        QCOMPARE(code, 75);
        // The buffer holds 200 delayed lines; the 201st answers 75.
        QCOMPARE(accepted, 200);
        QVERIFY(f.device->Paper().isEmpty());
        // Clearing drops the lines without printing them, so nothing is left to continue.
        QCOMPARE(f.ecr.ClearPrintBuffer(), 0);
        QCOMPARE(f.ecr.ReadPrintBufferLineNumber(), 0);
        QCOMPARE(f.ecr.PrintBufferLineNumber(), 0);
        QCOMPARE(f.ecr.ContinuePrint(), 115);
        QVERIFY(f.device->Paper().isEmpty());
        // Printed lines make room: a long run never fills the buffer.
        f.ecr.setDelayedPrint(false);
        // 250 lines printed at once all succeed and the buffer count stops at 200, so printed
        // lines give way to new ones.
        for (int i = 0; i < 250; ++i)
            QCOMPARE(f.ecr.PrintString(), 0);
        QCOMPARE(f.ecr.ReadPrintBufferLineNumber(), 0);
        QCOMPARE(f.ecr.PrintBufferLineNumber(), 200);
    }

    // Paper running out inside a document: the line waits, the printer waits
    // for ContinuePrint once the paper is back, then prints it.
    void continueAfterPaperRanOut()
    {
        TEmuFixture f;
        f.ecr.setStringForPrinting(QStringLiteral("A"));
        QCOMPARE(f.ecr.PrintString(), 0);
        // Taking the paper away through the state makes the next line answer 107 and wait.
        f.device->Modify([](TEmuState &s) { s.receiptPaper = false; });
        f.ecr.setStringForPrinting(QStringLiteral("B"));
        QCOMPARE(f.ecr.PrintString(), 107);
        QCOMPARE(f.ecr.GetShortECRStatus(), 0);
        // Advanced mode 2 while the paper is out; ContinuePrint still answers 107.
        QCOMPARE(f.ecr.ECRAdvancedMode(), 2);
        QCOMPARE(f.ecr.ContinuePrint(), 107);
        f.device->Modify([](TEmuState &s) { s.receiptPaper = true; });
        QCOMPARE(f.ecr.GetShortECRStatus(), 0);
        // With paper back the mode is 3, and waiting or printing answer 88 until ContinuePrint;
        // "C" is not accepted, so only "A" is on paper.
        QCOMPARE(f.ecr.ECRAdvancedMode(), 3);
        QCOMPARE(f.ecr.WaitForPrinting(), 88);
        f.ecr.setStringForPrinting(QStringLiteral("C"));
        QCOMPARE(f.ecr.PrintString(), 88);
        QCOMPARE(PaperText(*f.device), QStringList({"1:A"}));
        // ContinuePrint prints the waiting "B"; the mode returns to 0 and a second ContinuePrint
        // answers 115.
        QCOMPARE(f.ecr.ContinuePrint(), 0);
        QCOMPARE(PaperText(*f.device), QStringList({"1:A", "1:B"}));
        QCOMPARE(f.ecr.GetShortECRStatus(), 0);
        QCOMPARE(f.ecr.ECRAdvancedMode(), 0);
        QCOMPARE(f.ecr.ContinuePrint(), 115);
        QCOMPARE(f.ecr.PrintString(), 0);
    }

    void nonfiscalDocument()
    {
        TEmuFixture f;
        // Closing with no document open and opening a second one both answer 115.
        QCOMPARE(f.ecr.CloseNonFiscalDocument(), 115);
        QCOMPARE(f.ecr.OpenNonfiscalDocument(), 0);
        QCOMPARE(f.ecr.OpenNonfiscalDocument(), 115);
        f.ecr.setStringForPrinting(QStringLiteral("text"));
        QCOMPARE(f.ecr.PrintString(), 0);
        QVERIFY(f.device->State().print.nonfiscalOpen);
        QCOMPARE(f.ecr.CloseNonFiscalDocument(), 0);
        // Closed as table 1 says: no advertising text by default; the
        // cliche of the next document, then the cut.
        QCOMPARE(PaperText(*f.device), QStringList({"1:text", "1:ДОБРО ПОЖАЛОВАТЬ!", "1:", "1:", "1:"}));
        QCOMPARE(f.device->Cuts(), QList<int>{5});
        QCOMPARE(f.ecr.CloseNonFiscalDocument(), 115);
    }

    void titleClicheAndTrailer()
    {
        TEmuFixture f;
        const int table = DocumentTextTable(*f.device);
        // Row 2 of the text table is the cliche's second line, row 6 the trailer's second line.
        f.device->SetCell(table, 2, 1, QStringLiteral("ул. Тестовая, 1"));
        f.device->SetCell(table, 6, 1, QStringLiteral("ЖДЕМ ВАС СНОВА"));
        const int before = f.device->State().documentNumber;
        f.ecr.setDocumentName(QStringLiteral("СЧЕТ"));
        f.ecr.setDocumentNumber(12);
        QCOMPARE(f.ecr.PrintDocumentTitle(), 0);
        // The title takes the device's next document number, not the 12 that was passed; 10000 is
        // refused with 51.
        QCOMPARE(f.ecr.OpenDocumentNumber(), before + 1);
        f.ecr.setDocumentNumber(10000);
        QCOMPARE(f.ecr.PrintDocumentTitle(), 51);
        f.device->ClearPaper();
        QCOMPARE(f.ecr.PrintCliche(), 0);
        QCOMPARE(PaperText(*f.device), QStringList({"1:ДОБРО ПОЖАЛОВАТЬ!", "1:ул. Тестовая, 1", "1:", "1:"}));
        f.device->ClearPaper();
        QCOMPARE(f.ecr.PrintTrailer(), 0);
        QCOMPARE(PaperText(*f.device), QStringList({"1:СПАСИБО ЗА ПОКУПКУ!", "1:ЖДЕМ ВАС СНОВА", "1:"}));
        f.device->ClearPaper();
        f.ecr.setFinishDocumentMode(1);
        QCOMPARE(f.ecr.FinishDocument(), 0);
        QCOMPARE(f.device->Paper().size(), 7);
        QCOMPARE(f.device->Paper().value(0).text, QStringLiteral("СПАСИБО ЗА ПОКУПКУ!"));
        QCOMPARE(f.device->Paper().value(3).text, QStringLiteral("ДОБРО ПОЖАЛОВАТЬ!"));
        QCOMPARE(f.device->Cuts(), QList<int>{7});
        f.device->ClearPaper();
        f.ecr.setFinishDocumentMode(2);
        QCOMPARE(f.ecr.FinishDocument(), 51);
        // A model without a cutter ends the document without a cut.
        f.device->SetModel(TEmuModel::CashCore);
        f.ecr.setFinishDocumentMode(0);
        // On CashCore, mode 0 prints 4 lines and no cut.
        QCOMPARE(f.ecr.FinishDocument(), 0);
        QCOMPARE(f.device->Paper().size(), 4);
        QVERIFY(f.device->Cuts().isEmpty());
    }

    void attributes()
    {
        TEmuFixture f;
        f.ecr.setAttributeNumber(1);
        f.ecr.setAttributeValue(QStringLiteral("test1"));
        QCOMPARE(f.ecr.PrintAttribute(), 0);
        QCOMPARE(PaperText(*f.device), QStringList({"1:КАССИР: test1"}));
        // Numbers 0, 10 and 255 are refused with 51 and print nothing; only the line for attribute
        // 1 stays on paper.
        for (int number : {0, 10, 255}) {
            f.ecr.setAttributeNumber(number);
            QCOMPARE(f.ecr.PrintAttribute(), 51);
        }
        QCOMPARE(f.device->Paper().size(), 1);
    }

    void testRun()
    {
        // The clock is set before the fixture so the device reads the fixed time from the start.
        TClock clock;
        TEmuFixture f;
        f.ecr.setRunningPeriod(100);
        // Period 100 is refused with 51, and with no run going InterruptTest answers 115.
        QCOMPARE(f.ecr.Test(), 51);
        QCOMPARE(f.ecr.InterruptTest(), 115);
        // Period 0: one block at once, no run.
        f.ecr.setRunningPeriod(0);
        QCOMPARE(f.ecr.Test(), 0);
        QCOMPARE(PaperText(*f.device).filter(QStringLiteral("ТЕСТОВЫЙ ПРОГОН")).size(), 1);
        QCOMPARE(f.ecr.InterruptTest(), 115);
        f.device->ClearPaper();

        f.ecr.setRunningPeriod(1);
        QCOMPARE(f.ecr.Test(), 0);
        QVERIFY(f.device->Paper().isEmpty());
        // With period 1 nothing prints at the start; 3.5 minutes later the status call brings
        // three blocks, one per full minute, and mode 10 while the run goes on.
        clock.now = kNow.addSecs(3 * 60 + 30);
        QCOMPARE(f.ecr.GetShortECRStatus(), 0);
        QCOMPARE(f.ecr.ECRMode(), 10);
        const QStringList blocks = PaperText(*f.device).filter(QStringLiteral("ТЕСТОВЫЙ ПРОГОН"));
        QCOMPARE(blocks, QStringList({"1:ТЕСТОВЫЙ ПРОГОН 1", "1:ТЕСТОВЫЙ ПРОГОН 2", "1:ТЕСТОВЫЙ ПРОГОН 3"}));
        // Other printing waits for the run to end.
        f.ecr.setStringForPrinting(QStringLiteral("x"));
        // During the run, printing, a second test and a nonfiscal document all answer 115.
        QCOMPARE(f.ecr.PrintString(), 115);
        QCOMPARE(f.ecr.Test(), 115);
        QCOMPARE(f.ecr.OpenNonfiscalDocument(), 115);
        QCOMPARE(f.ecr.InterruptTest(), 0);
        // Ten minutes after the interrupt the mode is 4 and no block has been added; plain
        // printing works again.
        clock.now = kNow.addSecs(10 * 60);
        QCOMPARE(f.ecr.GetShortECRStatus(), 0);
        QCOMPARE(f.ecr.ECRMode(), 4);
        QCOMPARE(PaperText(*f.device).filter(QStringLiteral("ТЕСТОВЫЙ ПРОГОН")).size(), 3);
        QCOMPARE(f.ecr.PrintString(), 0);
    }

    void journalNotSupported()
    {
        TEmuFixture f;
        // Both operation types answer 55 and print nothing.
        for (int type : {0, 1}) {
            f.ecr.setOperationType(type);
            QCOMPARE(f.ecr.JournalOperation(), 55);
        }
        QVERIFY(f.device->Paper().isEmpty());
    }

    // The buffer, the open document and the run are part of the saved state,
    // read back with their ranges checked.
    void printStateSaved()
    {
        TClock clock;
        TEmuFixture f;
        f.ecr.setDelayedPrint(true);
        // The &#1; prefix becomes byte 0x01 in the buffer, as checked after reloading.
        f.ecr.setStringForPrinting(QStringLiteral("&#1;waiting"));
        QCOMPARE(f.ecr.PrintString(), 0);
        QCOMPARE(f.ecr.OpenNonfiscalDocument(), 0);
        // Saved with a delayed line and a nonfiscal document open, then loaded into a second
        // fixture whose print state must match.
        const QByteArray saved = f.device->Serialize();
        TEmuFixture g;
        QVERIFY(g.device->Deserialize(saved));
        QCOMPARE(g.device->State().print, f.device->State().print);
        QCOMPARE(g.device->State().print.buffer.value(0).bytes, QByteArray("\x01waiting"));

        QJsonObject o = QJsonDocument::fromJson(saved).object();
        QJsonObject print = o.value(QStringLiteral("print")).toObject();
        // A stored run of period 0 is refused, since period 0 never leaves a run going.
        print.insert(QStringLiteral("test"), QJsonObject{{QStringLiteral("period"), 0},
                                                         {QStringLiteral("start"), QStringLiteral("0")},
                                                         {QStringLiteral("blocks"), 0}});
        o.insert(QStringLiteral("print"), print);
        QVERIFY(!g.device->Deserialize(QJsonDocument(o).toJson()));
    }

    // The stations of a line: the receipt tape prints, the control tape the
    // models lack is ignored, no station at all is a wrong parameter.
    void printStations_data()
    {
        QTest::addColumn<bool>("receipt");
        QTest::addColumn<bool>("journal");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("lines");
        QTest::newRow("receipt tape") << true << false << 0 << 1;
        QTest::newRow("both tapes") << true << true << 0 << 1;
        QTest::newRow("control tape alone") << false << true << 0 << 0;
        // With no station chosen the line is refused with 51; the control tape alone succeeds and
        // prints nothing.
        QTest::newRow("no station") << false << false << 51 << 0;
    }
    void printStations()
    {
        QFETCH(bool, receipt);
        QFETCH(bool, journal);
        QFETCH(int, code);
        QFETCH(int, lines);
        TEmuFixture f;
        f.ecr.setUseReceiptRibbon(receipt);
        f.ecr.setUseJournalRibbon(journal);
        f.ecr.setStringForPrinting(QStringLiteral("Продажа № 1, строка 1"));
        QCOMPARE(f.ecr.PrintString(), code);
        // The expected paper is `lines` copies of the same font 1 line.
        QCOMPARE(PaperText(*f.device), QStringList(lines, QStringLiteral("1:Продажа № 1, строка 1")));
    }
};

// No widgets are built here, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(TstEmuTextPrint)
#include "tst_emutextprint.moc"
