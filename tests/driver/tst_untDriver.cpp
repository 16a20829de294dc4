// TDriver over a scripted control: the exact sequences it sends, the model
// parameter reads, amounts, and the process-wide instance.

#include "DriverClock.h"
#include "Errors.h"
#include "FakeBackend.h"
#include "RecordingBackend.h"
#include "untDriver.h"

#include <QLocale>
#include <QTest>
#include <stdexcept>
#include <thread>

namespace {

// A driver over a recorded fake control.
struct Rig {
    std::shared_ptr<TFakeBackend> fake = std::make_shared<TFakeBackend>();
    std::shared_ptr<TCallLog> log = std::make_shared<TCallLog>();
    // Every property access and method call the driver makes passes through the recording backend
    // into log, so a test can compare the exact sequence sent.
    TDriver driver{std::make_shared<TRecordingBackend>(fake, log)};
};

using DriverAction = std::function<void(TDriver &)>;

// The three accesses that read model parameter 72; table tests prefix them to a read of logical
// table 18, whose physical number comes from that parameter.
const QStringList ModelParamQuery72 = {"set ModelParamNumber=72", "call ReadModelParamValue -> 0",
                                       "get ModelParamValue"};

} // namespace

// QTest data columns need a registered metatype, so the std::function type can be used with
// addColumn and QFETCH.
Q_DECLARE_METATYPE(DriverAction)

class TestUntDriver : public QObject {
    Q_OBJECT

private slots:
    // The hook only records the requested milliseconds in FWaits, so no test waits in real time.
    void init()
    {
        FWaits.clear();
        SetDriverSleepHook([this](int ms) { FWaits << ms; });
    }
    void cleanup()
    {
        SetDriverSleepHook({});
        // amountToStr changes the default locale; going back to C keeps number formatting in later
        // tests predictable.
        QLocale::setDefault(QLocale::c());
    }

    // Logical tables 18 and 19 resolve through model parameters 72 and 73, set to 5 and 9 in
    // tableReads, before the read. Reads send RowNumber before TableNumber, while WriteTableInt
    // sends TableNumber first. ReadTableDef and WriteTableInt pass 18 through unchanged, and
    // tables 5 and 17 need no query.
    void tableReads_data()
    {
        QTest::addColumn<DriverAction>("action");
        QTest::addColumn<QStringList>("expected");
        const QStringList readRow = {"set RowNumber=2", "set TableNumber=5", "set FieldNumber=3",
                                     "call ReadTable -> 0"};
        QTest::newRow("ReadTableInt logical 18")
            << DriverAction([](TDriver &d) { QCOMPARE(d.ReadTableInt(18, 2, 3), 77); })
            << ModelParamQuery72 + readRow + QStringList{"get ValueOfFieldInteger"};
        QTest::newRow("ReadTableStr logical 18")
            << DriverAction([](TDriver &d) { QCOMPARE(d.ReadTableStr(18, 2, 3), QString("Ёлка")); })
            << ModelParamQuery72 + readRow + QStringList{"get ValueOfFieldString"};
        QTest::newRow("ReadTableInt logical 19")
            << DriverAction([](TDriver &d) { d.ReadTableInt(19, 2, 3); })
            << QStringList{"set ModelParamNumber=73", "call ReadModelParamValue -> 0", "get ModelParamValue",
                           "set RowNumber=2", "set TableNumber=9", "set FieldNumber=3",
                           "call ReadTable -> 0", "get ValueOfFieldInteger"};
        QTest::newRow("ReadTableInt physical")
            << DriverAction([](TDriver &d) { d.ReadTableInt(5, 2, 3); })
            << readRow + QStringList{"get ValueOfFieldInteger"};
        QTest::newRow("ReadTableDef keeps 18")
            << DriverAction([](TDriver &d) { QCOMPARE(d.ReadTableDef(18, 2, 3, -1), 77); })
            << QStringList{"set RowNumber=2", "set TableNumber=18", "set FieldNumber=3",
                           "call ReadTable -> 0", "get ValueOfFieldInteger"};
        QTest::newRow("WriteTableInt")
            << DriverAction([](TDriver &d) { d.WriteTableInt(18, 2, 3, 44); })
            << QStringList{"set TableNumber=18", "set RowNumber=2", "set FieldNumber=3",
                           "set ValueOfFieldInteger=44", "call WriteTable -> 0"};
        QTest::newRow("CorrectTableNumber 17") << DriverAction([](TDriver &d) {
            QCOMPARE(d.CorrectTableNumber(17), 17);
        }) << QStringList{};
        QTest::newRow("CorrectTableNumber 18") << DriverAction([](TDriver &d) {
            QCOMPARE(d.CorrectTableNumber(18), 5);
        }) << ModelParamQuery72;
    }
    void tableReads()
    {
        QFETCH(DriverAction, action);
        QFETCH(QStringList, expected);
        Rig rig;
        rig.fake->SetModelParam(72, 5);
        rig.fake->SetModelParam(73, 9);
        // Each ReadTable fills both value properties, so the log alone shows which of the two the
        // driver fetched afterwards.
        rig.fake->On(Method::ReadTable, [](TFakeBackend &f) {
            f.Set(Prop::ValueOfFieldInteger, 77);
            f.Set(Prop::ValueOfFieldString, QString("Ёлка"));
            return 0;
        });
        action(rig.driver);
        QCOMPARE(rig.log->Lines(), expected);
    }

    // A device error aborts the checked reads before the value is read; the
    // read with a default never aborts.
    void tableReadErrors()
    {
        Rig rig;
        // The three ReadTable calls below (Int, Str, Def) each consume one 5; the write gets the
        // 3.
        rig.fake->Script(Method::ReadTable, {5, 5, 5});
        rig.fake->Script(Method::WriteTable, {3});
        QVERIFY_THROWS_EXCEPTION(EAbort, rig.driver.ReadTableInt(4, 1, 1));
        QVERIFY_THROWS_EXCEPTION(EAbort, rig.driver.ReadTableStr(4, 1, 1));
        QCOMPARE(rig.driver.ReadTableDef(4, 1, 1, -7), -7);
        QVERIFY_THROWS_EXCEPTION(EAbort, rig.driver.WriteTableInt(4, 1, 1, 0));
        // No get line at all: after a non-zero result no routine fetches a value, and ReadTableDef
        // returns its default of -7 instead.
        QCOMPARE(rig.log->Lines().filter("get ").size(), 0);
        // ResultCode reflects the last call, the WriteTable that returned 3.
        QCOMPARE(rig.driver.ResultCode(), 3);

        rig.fake->SetModelParam(1, 0);   // logical table 18 without its model parameter
        // Parameter 72 is not set in the fake, so resolving table 18 fails and the read aborts.
        QVERIFY_THROWS_EXCEPTION(EAbort, rig.driver.ReadTableInt(18, 1, 1));
    }

    // Each tag routine sets TagNumber, then TagType, then the value property, then calls the FN
    // method. The type codes are 0 for a byte, 7 for a string, 6 for a Unix time passed as
    // TDateTime, and 3 for a VLN passed as decimal text. The STLV routines send only the tag
    // number.
    void tags_data()
    {
        QTest::addColumn<DriverAction>("action");
        QTest::addColumn<QStringList>("expected");
        const TDateTime when{45000.5};
        auto tagged = [](int type, const QString &value, const QString &method) {
            return QStringList{"set TagNumber=1008", QString("set TagType=%1").arg(type), value,
                               QString("call %1 -> 0").arg(method)};
        };
        QTest::newRow("AddTagByte") << DriverAction([](TDriver &d) { d.AddTagByte(1008, 200); })
                                    << tagged(0, "set TagValueInt=200", "FNAddTag");
        QTest::newRow("AddTagStr") << DriverAction([](TDriver &d) { d.AddTagStr(1008, "ab"); })
                                   << tagged(7, "set TagValueStr=\"ab\"", "FNAddTag");
        QTest::newRow("AddTagUnixTime") << DriverAction([when](TDriver &d) { d.AddTagUnixTime(1008, when); })
                                        << tagged(6, "set TagValueDateTime=TDateTime(45000.5)", "FNAddTag");
        QTest::newRow("AddTagVLN") << DriverAction([](TDriver &d) { d.AddTagVLN(1008, "12.5"); })
                                   << tagged(3, "set TagValueVLN=\"12.5\"", "FNAddTag");
        QTest::newRow("SendTagStr") << DriverAction([](TDriver &d) { d.SendTagStr(1008, "x"); })
                                    << tagged(7, "set TagValueStr=\"x\"", "FNSendTag");
        QTest::newRow("SendTagStrOperation")
            << DriverAction([](TDriver &d) { d.SendTagStrOperation(1008, "x"); })
            << tagged(7, "set TagValueStr=\"x\"", "FNSendTagOperation");
        QTest::newRow("SendTagUnixTime") << DriverAction([when](TDriver &d) { d.SendTagUnixTime(1008, when); })
                                         << tagged(6, "set TagValueDateTime=TDateTime(45000.5)", "FNSendTag");
        QTest::newRow("SendTagUnixTimeOperation")
            << DriverAction([when](TDriver &d) { d.SendTagUnixTimeOperation(1008, when); })
            << tagged(6, "set TagValueDateTime=TDateTime(45000.5)", "FNSendTagOperation");
        QTest::newRow("BeginSTLVTag") << DriverAction([](TDriver &d) { d.BeginSTLVTag(1008); })
                                      << QStringList{"set TagNumber=1008", "call FNBeginSTLVTag -> 0"};
        QTest::newRow("SendSTLVTag") << DriverAction([](TDriver &d) { d.SendSTLVTag(1008); })
                                     << QStringList{"set TagNumber=1008", "call FNSendSTLVTag -> 0"};
        QTest::newRow("SendSTLVTagOperation") << DriverAction([](TDriver &d) { d.SendSTLVTagOperation(1008); })
                                              << QStringList{"set TagNumber=1008", "call FNSendSTLVTagOperation -> 0"};
    }
    void tags()
    {
        QFETCH(DriverAction, action);
        QFETCH(QStringList, expected);
        {
            Rig rig;
            action(rig.driver);
            QCOMPARE(rig.log->Lines(), expected);
        }
        // The same routine aborts on a device error of its method.
        Rig failing;
        // Every method fails with 126, so whichever method the action calls makes it abort.
        for (int m = 0; m < MethodCount; ++m)
            failing.fake->Script(Method(m), {126});
        QVERIFY_THROWS_EXCEPTION(EAbort, action(failing.driver));
    }

    // Request bytes go out as upper-case hex pairs separated by spaces, after BinaryConversion=1.
    // The mixed-case reply text is parsed back into bytes and replaces what response held. The
    // non-zero 55 is returned, not thrown. The overload without a buffer skips the final get of
    // TransferBytes.
    void sendCommand()
    {
        Rig rig;
        rig.fake->On(Method::ExchangeBytes, [](TFakeBackend &f) {
            f.Set(Prop::TransferBytes, QString("FC 7a 0B"));
            return 55;
        });
        QByteArray response("stale");
        QCOMPARE(rig.driver.SendCommand(QByteArray::fromHex("fc00ff0a"), response), 55);
        QCOMPARE(response, QByteArray::fromHex("fc7a0b"));
        QCOMPARE(rig.log->Lines(), (QStringList{"set BinaryConversion=1", "set TransferBytes=\"FC 00 FF 0A\"",
                                                "call ExchangeBytes -> 55", "get TransferBytes"}));
        rig.log->Clear();
        QCOMPARE(rig.driver.SendCommand(QByteArray("\x10", 1)), 55);
        QCOMPARE(rig.log->Lines(), (QStringList{"set BinaryConversion=1", "set TransferBytes=\"10\"",
                                                "call ExchangeBytes -> 55"}));
    }

    // Width is PrintWidth divided by CharWidth, truncated: 576/12 = 48, and 579/10 = 57.9 gives
    // 57. A zero char width yields 40 instead of dividing, and a failing GetFontMetrics aborts.
    void getPrintStringWidth_data()
    {
        QTest::addColumn<int>("charWidth");
        QTest::addColumn<int>("printWidth");
        QTest::addColumn<int>("metricsResult");
        QTest::addColumn<int>("expected");   // -1: aborts
        QTest::newRow("48 columns") << 12 << 576 << 0 << 48;
        QTest::newRow("truncated") << 10 << 579 << 0 << 57;
        QTest::newRow("no char width") << 0 << 576 << 0 << 40;
        QTest::newRow("metrics fail") << 12 << 576 << 115 << -1;
    }
    void getPrintStringWidth()
    {
        QFETCH(int, charWidth);
        QFETCH(int, printWidth);
        QFETCH(int, metricsResult);
        QFETCH(int, expected);
        Rig rig;
        // The metrics call must run under SysAdminPassword 30, after which the operator password 1
        // is put back.
        rig.driver.setPassword(1);
        rig.driver.setSysAdminPassword(30);
        rig.fake->On(Method::GetFontMetrics, [=](TFakeBackend &f) {
            f.Set(Prop::CharWidth, charWidth);
            f.Set(Prop::PrintWidth, printWidth);
            return metricsResult;
        });
        // Drops the two setter lines above, so the log starts with the routine's own accesses.
        rig.log->Clear();
        if (expected < 0) {
            QVERIFY_THROWS_EXCEPTION(EAbort, rig.driver.GetPrintStringWidth(2));
            // Even when GetFontMetrics fails, the password is set back to 1 before the abort
            // reaches the caller.
            QCOMPARE(rig.log->Lines(), (QStringList{"get Password", "get SysAdminPassword", "set Password=30",
                                                    "set FontType=2", "call GetFontMetrics -> 115",
                                                    "set Password=1"}));
        } else {
            QCOMPARE(rig.driver.GetPrintStringWidth(2), expected);
            QCOMPARE(rig.log->Lines().first(4),
                     (QStringList{"get Password", "get SysAdminPassword", "set Password=30", "set FontType=2"}));
            QCOMPARE(rig.log->Lines().last(), QString("set Password=1"));
        }
        QCOMPARE(rig.driver.Password(), 1);
    }

    // Font metrics giving less than one character a line: 40 characters, as
    // for a zero character width, instead of never shortening the line.
    void printTextNarrowMetrics()
    {
        Rig rig;
        rig.fake->On(Method::GetFontMetrics, [](TFakeBackend &f) {
            f.Set(Prop::CharWidth, 100);
            f.Set(Prop::PrintWidth, 50);
            return 0;
        });
        QStringList printed;
        rig.fake->On(Method::PrintStringWithFont, [&printed](TFakeBackend &f) {
            printed << f.Get(Prop::StringForPrinting).toString();
            return 0;
        });
        // 50 / 100 truncates to 0, which GetPrintStringWidth returns as is; PrintText still wraps
        // at 40, so 41 characters print as 40 and 1.
        QCOMPARE(rig.driver.GetPrintStringWidth(3), 0);
        rig.driver.PrintText(QString(41, 'x'), 3);
        QCOMPARE(printed, (QStringList{QString(40, 'x'), "x"}));
    }

    // Raw values carry four decimals, so 123456 is 12.3456. With PointPosition, two decimals round
    // half away from zero: 1250 is 0.125 and gives 0.13, and -10050 gives -1.01. Without it the
    // amount truncates toward zero: -19000 is -1.9 and gives -1, while -5000 gives 0. A zero
    // result never keeps a minus sign. The locale picks the decimal separator, with no grouping.
    // The int64 minimum, -922337203685477.5808, gives its units.
    void amountToStr_data()
    {
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<bool>("pointPosition");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two decimals") << 123456LL << true << "C" << "12.35";
        QTest::newRow("units") << 123456LL << false << "C" << "12";
        QTest::newRow("negative truncated") << -19000LL << false << "C" << "-1";
        QTest::newRow("negative below one") << -5000LL << false << "C" << "0";
        QTest::newRow("half cent away from zero") << 1250LL << true << "C" << "0.13";
        QTest::newRow("negative half cent") << -10050LL << true << "C" << "-1.01";
        QTest::newRow("negative rounds to zero") << -40LL << true << "C" << "0.00";
        QTest::newRow("decimal comma") << 123456LL << true << "ru_RU" << "12,35";
        QTest::newRow("no grouping") << 12345678900000LL << true << "ru_RU" << "1234567890,00";
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << false << "C" << "-922337203685477";
    }
    void amountToStr()
    {
        QFETCH(qint64, raw);
        QFETCH(bool, pointPosition);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QLocale::setDefault(QLocale(locale));
        Rig rig;
        rig.driver.setPointPosition(pointPosition);
        QCOMPARE(rig.driver.AmountToStr(Currency::FromRaw(raw)), expected);
    }

    // ReadIntParam accepts a decimal string or a whole double. It throws EConvertError for a hex
    // string, a fractional string, an empty string or a bool. ReadBoolParam reads true, false and
    // 1 as shown, maps the string abc to false, and aborts when the fake has no parameter 99.
    void modelParams()
    {
        Rig rig;
        rig.fake->SetModelParam(53, QString("42"));
        rig.fake->SetModelParam(54, 3.0);
        rig.fake->SetModelParam(60, QString("0x2A"));
        rig.fake->SetModelParam(61, QString("4.5"));
        rig.fake->SetModelParam(62, QString());
        rig.fake->SetModelParam(63, true);
        rig.fake->SetModelParam(71, true);
        rig.fake->SetModelParam(70, false);
        rig.fake->SetModelParam(69, 1);
        rig.fake->SetModelParam(68, QString("abc"));
        QCOMPARE(rig.driver.ReadIntParam(53), 42);
        QCOMPARE(rig.driver.ReadIntParam(54), 3);
        for (int n : {60, 61, 62, 63})
            QVERIFY_THROWS_EXCEPTION(EConvertError, rig.driver.ReadIntParam(n));
        QCOMPARE(rig.driver.ReadBoolParam(71), true);
        QCOMPARE(rig.driver.ReadBoolParam(70), false);
        QCOMPARE(rig.driver.ReadBoolParam(69), true);
        QCOMPARE(rig.driver.ReadBoolParam(68), false);
        QVERIFY_THROWS_EXCEPTION(EAbort, rig.driver.ReadBoolParam(99));   // not reported: 8
        // Nothing is cached: two reads, two queries.
        rig.log->Clear();
        rig.driver.CapFN();
        rig.driver.CapFN();
        QCOMPARE(rig.log->Calls(), (QStringList{"ReadModelParamValue -> 0", "ReadModelParamValue -> 0"}));
    }

    // Maps each accessor to the model parameter number it queries; CapEJournal and GetCapEJournal
    // both read 34.
    void accessors_data()
    {
        QTest::addColumn<DriverAction>("action");
        QTest::addColumn<int>("number");
#define ROW(name, n) QTest::newRow(#name) << DriverAction([](TDriver &d) { d.name(); }) << n;
        ROW(CapJrnSensor, 1) ROW(CapJrnOpticalSensor, 2) ROW(CapJrnLeverSensor, 3) ROW(CapRecSensor, 4)
        ROW(CapRecOpticalSensor, 5) ROW(CapRecLeverSensor, 6) ROW(CapSlpDocumentHiSensor, 7)
        ROW(CapSlpDocumentLoSensor, 8) ROW(CapCoverSensor, 9) ROW(CapEKLZOverflowSensor, 10)
        ROW(CapTaxCalc, 11) ROW(TaxCalcField, 12) ROW(CapCashDrawerAsPresenter, 13)
        ROW(CapCashDrawerSensor, 14) ROW(CapPrsPaperInSensor, 15) ROW(CapPrsPaperOutSensor, 16)
        ROW(CapPresenter, 17) ROW(CapPresenterCommands, 18) ROW(CapBillAcceptor, 19) ROW(CapSlip, 20)
        ROW(CapNonfiscalDocument, 21) ROW(CapJournal, 22) ROW(CapTaxKeyboard, 23) ROW(Font1Width, 24)
        ROW(Font2Width, 25) ROW(SwapLineBytes, 26) ROW(FirstDrawLine, 27) ROW(CapCashCore, 28)
        ROW(InnDigitCount, 29) ROW(RnmDigitCount, 30) ROW(GetModelID, 32) ROW(CapEJournal, 34)
        ROW(GetCapEJournal, 34) ROW(CapCutterPresent, 35) ROW(DefaultTaxPassword, 36)
        ROW(DefaultSysPassword, 37) ROW(LongRnmDigitCount, 38) ROW(LongSerialDigitCount, 39)
        ROW(CapTaxPasswordLock, 40) ROW(CapInnLeadingZeros, 41) ROW(CapRnmLeadingZeros, 42)
        ROW(CapAltProtocol, 44) ROW(CapWrapNonFiscalString, 45) ROW(CapWrapWithFontNonFiscapString, 46)
        ROW(CapWrapFiscalString, 47) ROW(CapWrapWithFontFiscalString, 48) ROW(CapChiefCashier, 49)
        ROW(CapLastPrintResult, 50) ROW(CapLoadBlockGraphics, 51) ROW(CapErrorDescription, 52)
        ROW(MaxCmdLength, 53) ROW(CapPrintFlagsGraphics, 54) ROW(MaxLineWidth, 55) ROW(CapSKNO, 57)
        ROW(CapFN, 71) ROW(FSTableNumber, 72)
#undef ROW
    }
    void accessors()
    {
        QFETCH(DriverAction, action);
        QFETCH(int, number);
        Rig rig;
        // A value of 1 makes the query succeed, so the log holds exactly the three-step read of
        // that number.
        rig.fake->SetModelParam(number, 1);
        action(rig.driver);
        QCOMPARE(rig.log->Lines(), (QStringList{QString("set ModelParamNumber=%1").arg(number),
                                                "call ReadModelParamValue -> 0", "get ModelParamValue"}));
    }

    // IsModelType2 reads the model id from parameter 32. Among these ids only 46 and 16 give true;
    // 15, 17, 47, 48 and 0 do not.
    void isModelType2_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("expected");
        for (auto [model, expected] : std::initializer_list<std::pair<int, bool>>{
                 {17, false}, {46, true}, {15, false}, {48, false}, {16, true}, {47, false}, {0, false}})
            QTest::addRow("%d", model) << model << expected;
    }
    void isModelType2()
    {
        QFETCH(int, model);
        QFETCH(bool, expected);
        Rig rig;
        rig.fake->SetModelParam(32, model);
        QCOMPARE(rig.driver.IsModelType2(), expected);
    }

    // Any non-zero result, negative included, becomes an EAbort; zero returns normally.
    void check()
    {
        TDriver::Check(0);
        QVERIFY_THROWS_EXCEPTION(EAbort, TDriver::Check(1));
        QVERIFY_THROWS_EXCEPTION(EAbort, TDriver::Check(-1));
    }

    // Driver() builds the process-wide instance on first use from the installed factory and
    // returns the same object afterwards; DriverRef shares ownership of it.
    void instance()
    {
        // Starts with no instance, so the next Driver() call goes through the fake factory below.
        FreeDriver();
        QVERIFY(!DriverExists());
        const auto previous = SetZentorBackendFactory([] { return std::make_shared<TFakeBackend>(); });
        TDriver &first = Driver();
        QVERIFY(DriverExists());
        QCOMPARE(&Driver(), &first);
        QCOMPARE(DriverRef().get(), &first);

        // A worker's reference keeps the control alive through FreeDriver.
        std::shared_ptr<TDriver> held = DriverRef();
        std::weak_ptr<TDriver> watch = held;
        held->setTableNumber(12);
        // Only the global reference is dropped; the object lives on in held with TableNumber 12
        // still set.
        FreeDriver();
        QVERIFY(!DriverExists());
        int seen = 0;
        bool written = false;
        std::thread worker([held = std::move(held), &seen, &written]() mutable {
            // The operation takes the last reference, so the control is destroyed when op leaves
            // scope at the end of the worker, as watch.expired() confirms.
            TDriverOperation op(std::move(held));
            seen = op->TableNumber();
            op->WriteTableInt(3, 1, 1, 5);
            written = true;
        });
        worker.join();
        QCOMPARE(seen, 12);
        QVERIFY(written);
        QVERIFY(watch.expired());
        QCOMPARE(Driver().TableNumber(), 1);   // a fresh control with its defaults
        FreeDriver();
        // Restores the factory that was installed before this test.
        SetZentorBackendFactory(previous);
    }

    // An EOleError from the factory is rethrown with a fixed prefix added to its message, and any
    // other exception passes through unchanged. In both cases no instance is kept, so the next
    // Driver() call invokes the factory again.
    void creationFailure()
    {
        FreeDriver();
        const auto previous = SetZentorBackendFactory(
            []() -> std::shared_ptr<IZentorBackend> { throw EOleError("Класс не зарегистрирован"); });
        try {
            Driver();
            QFAIL("no error");
        } catch (const EOleError &e) {
            QCOMPARE(e.Message(), QString("Ошибка создания объекта драйвера: Класс не зарегистрирован"));
        }
        QVERIFY(!DriverExists());

        SetZentorBackendFactory([]() -> std::shared_ptr<IZentorBackend> { throw std::runtime_error("raw"); });
        try {
            Driver();
            QFAIL("no error");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString(e.what()), QString("raw"));
        }
        QVERIFY(!DriverExists());

        // The next call tries again.
        SetZentorBackendFactory([] { return std::make_shared<TFakeBackend>(); });
        Driver();
        QVERIFY(DriverExists());
        FreeDriver();
        SetZentorBackendFactory(previous);
    }

private:
    // Milliseconds the driver asked to sleep, gathered by the hook installed in init.
    QList<int> FWaits;
};

QTEST_GUILESS_MAIN(TestUntDriver)
#include "tst_untDriver.moc"
