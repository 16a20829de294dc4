// TDriver against the emulated cash register: text printing with wrapping and
// busy retries as the paper shows it, logical tables on each model, the raw
// exchange.

#include "DriverClock.h"
#include "EmuResultCodes.h"
#include "EmuSchema.h"
#include "EmuWorld.h"
#include "Errors.h"
#include "RecordingBackend.h"
#include "untDriver.h"

#include <QTest>

namespace {

// A recorded driver over a fresh in-memory device.
struct EmuRig {
    // The world is declared first because device and the backend are both made from it; members
    // are initialized in declaration order, so moving it below them would read it before it
    // exists.
    std::shared_ptr<TEmuWorld> world = TEmuWorld::CreateInMemory();
    std::shared_ptr<TEmuDevice> device = world->Device();
    std::shared_ptr<TCallLog> log = std::make_shared<TCallLog>();
    // Every driver call passes through the recording backend into log, so a test can compare the
    // exact set, call and get sequence while inspecting the device of the same world.
    TDriver driver{std::make_shared<TRecordingBackend>(CreateEmuBackend(world), log)};

    // Only the text of each paper line, in printed order; printText checks the font of each line
    // separately.
    QStringList PaperTexts() const
    {
        QStringList texts;
        for (const TEmuPaperLine &line : device->Paper())
            texts << line.text;
        return texts;
    }
};

// A throwaway rig just to ask the driver the width of a font, so the test rows fit exact lines
// whatever width the emulated model reports.
int LineWidth(int font)
{
    EmuRig rig;
    return rig.driver.GetPrintStringWidth(font);
}

} // namespace

Q_DECLARE_METATYPE(TEmuModel)

class TestDriverEmulator : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        FWaits.clear();
        // Each pause the driver asks for is recorded in FWaits, so the test can check how many
        // waits were requested.
        SetDriverSleepHook([this](int ms) { FWaits << ms; });
    }
    // Clearing the hook after each row keeps the lambda, which captures this, from being called
    // after the test object is gone.
    void cleanup() { SetDriverSleepHook({}); }

    void printText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("font");
        QTest::addColumn<QList<int>>("script");       // answers of PrintStringWithFont before the real one
        QTest::addColumn<QStringList>("paper");
        QTest::addColumn<int>("waits");               // of 50 ms
        QTest::addColumn<int>("abortCode");           // 0: no abort

        // For example, if font 1 were 32 wide, the row "2W+1 font 1" would hold 65 characters and
        // must print as two full lines of x, then "z".
        const int w1 = LineWidth(1);
        const int w2 = LineWidth(2);
        // Two different widths above 1 are needed, or the wrap rows could not tell font 1 from
        // font 2.
        QVERIFY(w1 > 1 && w2 > 1 && w1 != w2);
        const QString x(w1, QLatin1Char('x'));
        const QString y(w2, QLatin1Char('y'));

        QTest::newRow("empty") << QString() << 1 << QList<int>{} << QStringList{} << 0 << 0;
        QTest::newRow("one letter") << "A" << 1 << QList<int>{} << QStringList{"A"} << 0 << 0;
        QTest::newRow("empty middle line") << "A\n\nB" << 1 << QList<int>{} << QStringList{"A", "", "B"} << 0 << 0;
        QTest::newRow("CR LF, final break") << "A\r\nB\r\n" << 1 << QList<int>{} << QStringList{"A", "B"} << 0 << 0;
        QTest::newRow("2W+1 font 1") << x + x + "z" << 1 << QList<int>{} << QStringList{x, x, "z"} << 0 << 0;
        QTest::newRow("W+1 font 2") << y + "z" << 2 << QList<int>{} << QStringList{y, "z"} << 0 << 0;
        QTest::newRow("busy 80 four times") << "A\nB" << 1 << QList<int>{80, 80, 80, 80} << QStringList{"A", "B"}
                                            << 4 << 0;
        // Five busy answers use up the attempts: five tries, each followed by a 50 ms wait, then
        // an abort with the last code, 75, and nothing on paper, not even "A".
        QTest::newRow("busy 75 five times") << "A\nB" << 1 << QList<int>{75, 75, 75, 75, 75} << QStringList{}
                                            << 5 << 75;
        // 107 is not retried: one wait after the 80, then the abort comes on the second attempt.
        QTest::newRow("busy, then no paper") << "A" << 1 << QList<int>{80, 107} << QStringList{} << 1 << 107;
        // Font 0 makes the driver split the text at font 1's width itself; the paper shows font 1,
        // and no PrintStringWithFont attempt is expected.
        QTest::newRow("font 0: the driver wraps") << x + "z\nB" << 0 << QList<int>{} << QStringList{x, "z", "B"}
                                                  << 0 << 0;
    }
    void printText()
    {
        QFETCH(QString, text);
        QFETCH(int, font);
        QFETCH(QList<int>, script);
        QFETCH(QStringList, paper);
        QFETCH(int, waits);
        QFETCH(int, abortCode);

        EmuRig rig;
        rig.device->ScriptResults(Method::PrintStringWithFont, script);
        rig.driver.setPassword(1);
        // Abort rows must raise EAbort and leave the failing code in ResultCode; the other rows
        // must not raise at all.
        if (abortCode) {
            QVERIFY_THROWS_EXCEPTION(EAbort, rig.driver.PrintText(text, font));
            QCOMPARE(rig.driver.ResultCode(), abortCode);
        } else {
            rig.driver.PrintText(text, font);
        }
        QCOMPARE(rig.PaperTexts(), paper);
        for (const TEmuPaperLine &line : rig.device->Paper())
            QCOMPARE(line.font, font == 0 ? 1 : font);
        QCOMPARE(FWaits, QList<int>(waits, 50));
        QCOMPARE(rig.driver.Password(), 1);

        // Each attempt sets the font first; the chunk is set once before its attempts.
        const QStringList lines = rig.log->Lines();
        int attempts = 0;
        // For each attempt, the line before must set FontType and the one before that is the
        // chunk's StringForPrinting or the previous busy answer, so a retry resends only the font.
        for (int i = 0; i < lines.size(); ++i) {
            if (!lines[i].startsWith("call PrintStringWithFont"))
                continue;
            ++attempts;
            QCOMPARE(lines[i - 1], QString("set FontType=%1").arg(font));
            const QString before = lines[i - 2];
            QVERIFY2(before.startsWith("set StringForPrinting=") || before == "call PrintStringWithFont -> 80"
                         || before == "call PrintStringWithFont -> 75",
                     qPrintable(before));
        }
        // One attempt per printed line plus one per scripted busy answer, e.g. 2 + 4 = 6 for "busy
        // 80 four times"; the device's own count must agree, so the log misses no call.
        QCOMPARE(attempts, font == 0 ? 0 : int(paper.size() + script.size()));
        QCOMPARE(rig.device->CallCount(Method::PrintStringWithFont), attempts);
    }

    // Logical table 18 reads the physical table the model reports.
    void logicalTable_data()
    {
        QTest::addColumn<TEmuModel>("model");
        QTest::newRow("classic") << TEmuModel::Classic;
        QTest::newRow("cash core") << TEmuModel::CashCore;
    }
    void logicalTable()
    {
        QFETCH(TEmuModel, model);
        EmuRig rig;
        rig.device->SetModel(model);
        // The physical number of the logical table differs by model; the cells are placed there so
        // that only a driver that maps the number reads 12.
        const int physical = emu::PhysicalTable(ModelDef(model), emu::kFsTable);
        rig.device->SetCell(physical, 1, emu::kFsTaxSystemField, qlonglong(12));
        rig.device->SetCell(physical, 1, emu::kFsInnField, QStringLiteral("7701234567"));
        // Drops the setup traffic so the comparison starts at the driver's first call.
        rig.log->Clear();

        QCOMPARE(rig.driver.ReadTableInt(emu::kFsTable, 1, emu::kFsTaxSystemField), 12);
        // The driver first asks model parameter 72 for the physical table number, then reads the
        // cell in that table.
        QCOMPARE(rig.log->Lines(),
                 (QStringList{"set ModelParamNumber=72", "call ReadModelParamValue -> 0", "get ModelParamValue",
                              "set RowNumber=1", QString("set TableNumber=%1").arg(physical),
                              QString("set FieldNumber=%1").arg(emu::kFsTaxSystemField), "call ReadTable -> 0",
                              "get ValueOfFieldInteger"}));
        QCOMPARE(rig.driver.ReadTableStr(emu::kFsTable, 1, emu::kFsInnField), QString("7701234567"));
        QCOMPARE(rig.driver.FSTableNumber(), physical);

        // A physical number is written as given, with no mapping.
        rig.driver.WriteTableInt(physical, 1, emu::kFsWorkModeField, 3);
        QCOMPARE(rig.device->Cell(physical, 1, emu::kFsWorkModeField).toLongLong(), 3LL);
        // A table the model does not have: the default, no abort.
        QCOMPARE(rig.driver.ReadTableDef(250, 1, 1, -5), -5);
        QVERIFY(rig.driver.ResultCode() != 0);
    }

    // The raw exchange sends the hexadecimal text and decodes the answer,
    // also after a failure, without aborting.
    void sendCommand()
    {
        EmuRig rig;
        QByteArray response;
        // SendCommand hands back the result code instead of aborting, so an unsupported command
        // still returns a value and a decoded answer.
        const int result = rig.driver.SendCommand(QByteArray::fromHex("eeff01"), response);
        QCOMPARE(rig.log->Lines(),
                 (QStringList{"set BinaryConversion=1", "set TransferBytes=\"EE FF 01\"",
                              QString("call ExchangeBytes -> %1").arg(result), "get TransferBytes"}));
        QCOMPARE(rig.driver.ResultCode(), result);
        // The device's answer: the command code and the result byte.
        QCOMPARE(result, int(emu::ResNotSupported));
        QCOMPARE(response, QByteArray("\xEE", 1) + char(emu::ResNotSupported));
    }

private:
    // Pause lengths in milliseconds requested during one row, in order; init empties it.
    QList<int> FWaits;
};

QTEST_GUILESS_MAIN(TestDriverEmulator)
#include "tst_DriverEmulator.moc"
