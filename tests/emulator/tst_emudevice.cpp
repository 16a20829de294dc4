// The areas of the emulated device: passwords, tables, model parameters,
// fonts and paper, status, fiscal storage tags and the raw exchange.

#include "EmuTestSupport.h"
#include "EmuDispatch.h"
#include "EmuResultCodes.h"

#include <QTest>
#include <map>

// Registering the two enum types with Qt's meta-type system is what lets the data functions below
// put them in QTest columns and the test functions read them back with QFETCH.
Q_DECLARE_METATYPE(Method)
Q_DECLARE_METATYPE(TEmuModel)

namespace {

// Sets the three coordinates that the table calls (ReadTable, WriteTable and the password checks
// here) take as their input cell; the caller still supplies the value to write.
void SetCell(TZentor &ecr, int table, int row, int field)
{
    ecr.setTableNumber(table);
    ecr.setRowNumber(row);
    ecr.setFieldNumber(field);
}

} // namespace

// Each test makes a fresh TEmuFixture, so no device state carries from one test or data row to the
// next; the driver object f.ecr and the emulated device f.device share that fixture.
class TestEmuDevice : public QObject {
    Q_OBJECT

private slots:
    void passwords_data()
    {
        QTest::addColumn<Method>("method");
        QTest::addColumn<int>("password");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("operatorNumber");
        // Columns: the method called, the password set beforehand, the result code expected, and
        // the OperatorNumber expected afterwards. A code of 79 always comes with operator 0, and
        // GetDeviceMetrics accepts even 12345 and reports operator 0.
        QTest::newRow("operator 1") << Method::GetShortECRStatus << 1 << 0 << 1;
        QTest::newRow("operator 28") << Method::GetShortECRStatus << 28 << 0 << 28;
        QTest::newRow("administrator") << Method::GetECRStatus << 29 << 0 << 29;
        QTest::newRow("system administrator") << Method::GetECRStatus << 30 << 0 << 30;
        QTest::newRow("unknown password") << Method::GetECRStatus << 31 << 79 << 0;
        QTest::newRow("zero password") << Method::PrintString << 0 << 79 << 0;
        // Passwords 1 and 29 are both refused here while 30 is accepted for WriteTable and
        // GetFontMetrics, so only the system administrator's password reaches these two methods.
        QTest::newRow("operator writes table") << Method::WriteTable << 1 << 79 << 0;
        QTest::newRow("administrator reads fonts") << Method::GetFontMetrics << 29 << 79 << 0;
        QTest::newRow("sysadmin writes table") << Method::WriteTable << 30 << 0 << 30;
        QTest::newRow("no password needed") << Method::GetDeviceMetrics << 12345 << 0 << 0;
    }
    void passwords()
    {
        QFETCH(Method, method);
        QFETCH(int, password);
        QFETCH(int, code);
        QFETCH(int, operatorNumber);
        TEmuFixture f;
        // Cell (1,1,1) with value 1 lies within that field's range of 1 to 99 (see fieldStruct),
        // so for the WriteTable rows the code depends on the password alone.
        SetCell(f.ecr, 1, 1, 1);
        f.ecr.setValueOfFieldInteger(1);
        f.ecr.setPassword(password);
        QCOMPARE(f.ecr.Backend()->Call(method), code);
        QCOMPARE(f.ecr.OperatorNumber(), operatorNumber);
        // The readable description is checked only for the refused rows; success rows have no
        // description fixed by this test.
        if (code == 79)
            QCOMPARE(f.ecr.ResultCodeDescription(), QStringLiteral("Неверный пароль"));
    }

    // Passwords live in the cashiers table: a new one replaces the factory one.
    void changedPasswordTakesEffect()
    {
        TEmuFixture f;
        // Row 30 of table 2 holds the password of operator 30. The write succeeds with no
        // setPassword call, which shows the fixture's default password is the system
        // administrator's.
        SetCell(f.ecr, 2, 30, 1);
        f.ecr.setValueOfFieldInteger(4321);
        QCOMPARE(f.ecr.WriteTable(), 0);
        // The default password still sent is now stale, so the refusal proves the table change is
        // enforced at once, not only after a restart.
        QCOMPARE(f.ecr.GetFontMetrics(), 79);
        f.ecr.setPassword(4321);
        QCOMPARE(f.ecr.GetFontMetrics(), 0);
        QCOMPARE(f.ecr.OperatorNumber(), 30);
    }

    void tableStruct_data()
    {
        QTest::addColumn<TEmuModel>("model");
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("fields");
        // The CashCore rows show the fiscal storage and OFD tables moved to 13 and 14 with nothing
        // at 18, the same numbers that model parameters 72 and 73 report in modelParams. Any table
        // a model lacks gives code 93.
        QTest::newRow("type table") << TEmuModel::Classic << 1 << 0 << "Тип и режим кассы" << 1 << 29;
        QTest::newRow("cashiers") << TEmuModel::Classic << 2 << 0 << "Пароли кассиров и администраторов" << 30 << 2;
        QTest::newRow("fiscal storage") << TEmuModel::Classic << 18 << 0 << "Фискальный накопитель" << 1 << 22;
        QTest::newRow("operator") << TEmuModel::Classic << 19 << 0 << "Параметры ОФД" << 1 << 6;
        QTest::newRow("missing") << TEmuModel::Classic << 3 << 93 << "" << 0 << 0;
        QTest::newRow("cash core fs at 13") << TEmuModel::CashCore << 13 << 0 << "Фискальный накопитель" << 1 << 22;
        QTest::newRow("cash core ofd at 14") << TEmuModel::CashCore << 14 << 0 << "Параметры ОФД" << 1 << 6;
        QTest::newRow("cash core has no 18") << TEmuModel::CashCore << 18 << 93 << "" << 0 << 0;
        QTest::newRow("print form") << TEmuModel::Classic << 8 << 0 << "Форма печати" << 1 << 24;
        QTest::newRow("service settings") << TEmuModel::Classic << 10 << 0 << "Сервисные настройки" << 1 << 29;
        QTest::newRow("no service settings without storage") << TEmuModel::FiscalMemory << 10 << 93 << "" << 0 << 0;
    }
    void tableStruct()
    {
        QFETCH(TEmuModel, model);
        QFETCH(int, table);
        QFETCH(int, code);
        QFETCH(QString, name);
        QFETCH(int, rows);
        QFETCH(int, fields);
        TEmuFixture f;
        // The model must be set before GetTableStruct, because which table numbers exist depends
        // on it.
        f.device->SetModel(model);
        f.ecr.setTableNumber(table);
        QCOMPARE(f.ecr.GetTableStruct(), code);
        // After a failed call the name, row and field counts are not defined by this test, so they
        // are left unchecked.
        if (code != 0)
            return;
        QCOMPARE(f.ecr.TableName(), name);
        QCOMPARE(f.ecr.RowNumber(), rows);
        QCOMPARE(f.ecr.FieldNumber(), fields);
    }

    void fieldStruct_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isString");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        // Columns describe the field: isString is compared with FieldType, size with FieldSize,
        // and min and max with the range. A string field reports a range of 0 to 0. The row
        // "unsigned 32 bit" expects a maximum of -1 for a four-byte field read through an int.
        QTest::newRow("number") << 1 << 1 << 0 << "Номер кассы в магазине" << false << 1 << 1 << 99;
        QTest::newRow("string") << 2 << 2 << 0 << "Имя" << true << 21 << 0 << 0;
        QTest::newRow("unsigned 32 bit") << 18 << 22 << 0 << "Коды причин изменения сведений" << false << 4 << 0 << -1;
        QTest::newRow("field 0") << 1 << 0 << 93 << "" << false << 0 << 0 << 0;
        // Table 19 has 6 fields (tableStruct), so field 7 is one past the end; field 0 is refused
        // too, so field numbers start at 1.
        QTest::newRow("field past the last") << 19 << 7 << 93 << "" << false << 0 << 0 << 0;
        QTest::newRow("no table") << 99 << 1 << 93 << "" << false << 0 << 0 << 0;
    }
    void fieldStruct()
    {
        QFETCH(int, table);
        QFETCH(int, field);
        QFETCH(int, code);
        TEmuFixture f;
        f.ecr.setTableNumber(table);
        f.ecr.setFieldNumber(field);
        QCOMPARE(f.ecr.GetFieldStruct(), code);
        if (code != 0)
            return;
        // QTEST fetches the named column itself, which is why name, isString, size, min and max
        // are never fetched above.
        QTEST(f.ecr.FieldName(), "name");
        QTEST(f.ecr.FieldType(), "isString");
        QTEST(f.ecr.FieldSize(), "size");
        QTEST(f.ecr.MINValueOfField(), "min");
        QTEST(f.ecr.MAXValueOfField(), "max");
    }

    void writeRead_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");     // given as ValueOfFieldString
        QTest::addColumn<int>("number");       // given as ValueOfFieldInteger when text is null
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("readBack");
        // A null text column selects setValueOfFieldInteger; a non-null one, even empty, goes in
        // as a string. A failed write leaves the old value: 1 is the factory value of cell
        // (1,1,1), and "КАССИР 3" is the factory name in row 3. A null readBack means the read
        // must fail with 93 as well.
        QTest::newRow("number as text") << 1 << 1 << 1 << " 12 " << 0 << 0 << "12";
        QTest::newRow("number as integer") << 1 << 1 << 1 << QString() << 99 << 0 << "99";
        QTest::newRow("number below minimum") << 1 << 1 << 1 << "0" << 0 << 51 << "1";
        QTest::newRow("number above maximum") << 1 << 1 << 1 << QString() << 100 << 51 << "1";
        QTest::newRow("number not a number") << 1 << 1 << 1 << "1a" << 0 << 51 << "1";
        QTest::newRow("string") << 19 << 1 << 1 << "ofd.example.test" << 0 << 0 << "ofd.example.test";
        // A string field also accepts an integer, stored as its decimal text, so -5 reads back as
        // "-5".
        QTest::newRow("string from integer") << 18 << 1 << 7 << QString() << -5 << 0 << "-5";
        // Table 2 field 2 is 21 characters long (fieldStruct), so 21 Cyrillic characters fit and
        // 22 are refused with 51. The limit is counted in characters here, not in UTF-8 bytes.
        QTest::newRow("string at its size") << 2 << 3 << 2 << QString(21, QChar(u'Ж')) << 0 << 0 << QString(21, QChar(u'Ж'));
        QTest::newRow("string too long") << 2 << 3 << 2 << QString(22, QChar(u'Ж')) << 0 << 51 << "КАССИР 3";
        QTest::newRow("row 0") << 2 << 0 << 1 << "1" << 0 << 93 << QString();
        QTest::newRow("row past the last") << 2 << 31 << 1 << "1" << 0 << 93 << QString();
        QTest::newRow("no table") << 5 << 1 << 1 << "1" << 0 << 93 << QString();
    }
    void writeRead()
    {
        QFETCH(int, table);
        QFETCH(int, row);
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(int, number);
        QFETCH(int, code);
        QFETCH(QString, readBack);
        TEmuFixture f;
        SetCell(f.ecr, table, row, field);
        if (text.isNull())
            f.ecr.setValueOfFieldInteger(number);
        else
            f.ecr.setValueOfFieldString(text);
        QCOMPARE(f.ecr.WriteTable(), code);
        // The value is read back through a second instance from NewInstance rather than f.ecr, so
        // the check is against what the device stored.
        auto reader = f.NewInstance();
        SetCell(*reader, table, row, field);
        QCOMPARE(reader->ReadTable(), readBack.isNull() ? 93 : 0);
        if (!readBack.isNull())
            QCOMPARE(reader->ValueOfFieldString(), readBack);
    }

    void readFrames()
    {
        TEmuFixture f;
        SetCell(f.ecr, 1, 1, 1);
        QCOMPARE(f.ecr.ReadTable(), 0);
        QCOMPARE(f.ecr.ValueOfFieldInteger(), 1);
        // ECRInput masks four bytes after the command byte, so no password shows in the logged
        // frame. The cell numbers follow as four bytes.
        QCOMPARE(f.ecr.ECRInput(), QStringLiteral("40 ** ** ** ** 01 01 00 01"));
        // A reply frame is the command byte, the result code and then the data: 40, code 00, and
        // the field value 01.
        QCOMPARE(f.ecr.ECROutput(), QStringLiteral("40 00 01"));
        f.ecr.setTableNumber(7);
        QCOMPARE(f.ecr.ReadTable(), 93);
        // A refused command's reply has no data: 0x5D is 93, the same code the call returns.
        QCOMPARE(f.ecr.ECROutput(), QStringLiteral("40 5D"));
    }

    void modelParams_data()
    {
        QTest::addColumn<TEmuModel>("model");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("code");
        QTest::addColumn<QVariant>("value");
        // Model parameters 72, 73 and 75 give table numbers, which is why they change between the
        // two models. Type matters: parameters 28 and 71 are bools, 33 is a string, and the rest
        // are ints.
        const TEmuModel c = TEmuModel::Classic, k = TEmuModel::CashCore;
        QTest::newRow("classic fs table") << c << 72 << 0 << QVariant(18);
        QTest::newRow("classic ofd table") << c << 73 << 0 << QVariant(19);
        QTest::newRow("classic exchange table") << c << 75 << 0 << QVariant(20);
        QTest::newRow("classic flag 28") << c << 28 << 0 << QVariant(false);
        QTest::newRow("classic model id") << c << 32 << 0 << QVariant(16);
        QTest::newRow("classic has FN") << c << 71 << 0 << QVariant(true);
        // Parameters 24 and 25 agree with fontMetrics: a print width of 576 divided by character
        // widths of 12 and 24 gives 48 and 24 characters.
        QTest::newRow("classic font 1 width") << c << 24 << 0 << QVariant(48);
        QTest::newRow("classic font 2 width") << c << 25 << 0 << QVariant(24);
        QTest::newRow("classic INN digits") << c << 29 << 0 << QVariant(12);
        QTest::newRow("classic sysadmin password") << c << 37 << 0 << QVariant(30);
        QTest::newRow("classic name") << c << 33 << 0 << QVariant(QStringLiteral("ЭМУЛЯТОР-Ф"));
        QTest::newRow("cash core fs table") << k << 72 << 0 << QVariant(13);
        QTest::newRow("cash core ofd table") << k << 73 << 0 << QVariant(14);
        QTest::newRow("cash core flag 28") << k << 28 << 0 << QVariant(true);
        QTest::newRow("cash core model id") << k << 32 << 0 << QVariant(60);
        QTest::newRow("cash core font 1 width") << k << 24 << 0 << QVariant(32);
        QTest::newRow("unknown") << c << 56 << 51 << QVariant();
        QTest::newRow("unknown on cash core") << k << 200 << 51 << QVariant();
    }
    void modelParams()
    {
        QFETCH(TEmuModel, model);
        QFETCH(int, number);
        QFETCH(int, code);
        QFETCH(QVariant, value);
        TEmuFixture f;
        f.device->SetModel(model);
        f.ecr.setModelParamNumber(number);
        QCOMPARE(f.ecr.ReadModelParamValue(), code);
        if (code != 0)
            return;
        const QVariant got = f.ecr.ModelParamValue();
        // The meta type is compared first, so an answer of the wrong type fails even when its
        // value converts to the expected one.
        QCOMPARE(got.metaType(), value.metaType());
        QCOMPARE(got, value);
    }

    // The parameter list by index covers what GetDeviceMetrics counts.
    void modelParamList()
    {
        TEmuFixture f;
        // GetDeviceMetrics must succeed first; UModel 16 matches the classic model id given by
        // parameter 32.
        QCOMPARE(f.ecr.GetDeviceMetrics(), 0);
        QCOMPARE(f.ecr.UModel(), 16);
        const int count = f.ecr.ModelParamCount();
        QVERIFY(count > 50);
        int previous = 0;
        // Walking every index checks that the list is sorted by strictly rising parameter number
        // (previous starts at 0, so numbers are positive), with no duplicates and no empty
        // description.
        for (int i = 0; i < count; ++i) {
            f.ecr.setModelParamIndex(i);
            QCOMPARE(f.ecr.ReadModelParam(), 0);
            QVERIFY(f.ecr.ModelParamNumber() > previous);
            QVERIFY(!f.ecr.ModelParamDescription().isEmpty());
            previous = f.ecr.ModelParamNumber();
        }
        // Indexes run from 0 to count - 1, so index count is the first one refused, with 51.
        f.ecr.setModelParamIndex(count);
        QCOMPARE(f.ecr.ReadModelParam(), 51);
    }

    void fontMetrics_data()
    {
        QTest::addColumn<int>("font");
        QTest::addColumn<int>("password");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("charWidth");
        QTest::addColumn<int>("charHeight");
        // The fixture's default password is swapped for each row's. The proportional font 5
        // reports a character width of 0, and fonts 0 and 8 lie outside the 7 that FontCount
        // reports.
        QTest::newRow("font 1") << 1 << 30 << 0 << 12 << 24;
        QTest::newRow("font 2") << 2 << 30 << 0 << 24 << 45;
        QTest::newRow("proportional font") << 5 << 30 << 0 << 0 << 24;
        QTest::newRow("no such font") << 8 << 30 << 51 << 0 << 0;
        QTest::newRow("font 0") << 0 << 30 << 51 << 0 << 0;
        QTest::newRow("operator password") << 1 << 1 << 79 << 0 << 0;
    }
    void fontMetrics()
    {
        QFETCH(int, font);
        QFETCH(int, password);
        QFETCH(int, code);
        TEmuFixture f;
        f.ecr.setFontType(font);
        f.ecr.setPassword(password);
        QCOMPARE(f.ecr.GetFontMetrics(), code);
        if (code != 0)
            return;
        // PrintWidth and FontCount do not depend on the font asked for; only the character size
        // changes between rows.
        QCOMPARE(f.ecr.PrintWidth(), 576);
        QTEST(f.ecr.CharWidth(), "charWidth");
        QTEST(f.ecr.CharHeight(), "charHeight");
        QCOMPARE(f.ecr.FontCount(), 7);
    }

    void paper()
    {
        TEmuFixture f;
        // 50 characters is two more than the 48 that font 1 fits on a line (model parameter 24).
        const QString longLine = QString(50, QLatin1Char('x'));
        f.ecr.setStringForPrinting(longLine);
        QCOMPARE(f.ecr.PrintString(), 0);
        f.ecr.setFontType(2);
        f.ecr.setStringForPrinting(QStringLiteral("ИТОГ"));
        // This line is recorded with font 2, the font number stored with it in TEmuPaperLine.
        QCOMPARE(f.ecr.PrintStringWithFont(), 0);
        f.ecr.setFontType(9);
        // An unknown font is refused with 51 and nothing goes to paper, which is why expected has
        // no line for it.
        QCOMPARE(f.ecr.PrintStringWithFont(), 51);
        f.ecr.setStringForPrinting(longLine + QStringLiteral("\r\n\nB"));
        // Trace of the wrapped text: the 50 x's split into 48 and "xx"; "\r\n" counts as one break
        // and the following "\n" adds an empty line; "B" is last. PrintString above truncated the
        // same 50 characters to 48 instead.
        QCOMPARE(f.ecr.PrintStringWithWrap(), 0);
        f.ecr.setStringQuantity(2);
        // The two fed lines show up as the two {0, empty} entries.
        QCOMPARE(f.ecr.FeedDocument(), 0);
        QCOMPARE(f.ecr.CutCheck(), 0);
        const QList<TEmuPaperLine> expected = {
            {1, QString(48, QLatin1Char('x'))}, {2, QStringLiteral("ИТОГ")},
            {1, QString(48, QLatin1Char('x'))}, {1, QStringLiteral("xx")}, {1, QString()},
            {1, QStringLiteral("B")}, {0, QString()}, {0, QString()}};
        QCOMPARE(f.device->Paper(), expected);
        // The cut is recorded as 8, the number of paper lines printed before it.
        QCOMPARE(f.device->Cuts(), QList<int>{8});
        // ECRInput keeps only the last frame sent, here the cut's.
        QCOMPARE(f.ecr.ECRInput(), QStringLiteral("54 ** ** ** ** 00"));
    }

    void noPaper()
    {
        TEmuFixture f;
        // Modify edits the device state directly, with no driver call, just as a user would take
        // the paper out.
        f.device->Modify([](TEmuState &s) { s.receiptPaper = false; });
        f.ecr.setStringForPrinting(QStringLiteral("A"));
        QCOMPARE(f.ecr.PrintString(), 107);
        QCOMPARE(f.ecr.WaitForPrinting(), 107);
        // The status query still succeeds with no paper and reports the state:
        // ReceiptRibbonIsPresent false and ECRAdvancedMode 1.
        QCOMPARE(f.ecr.GetShortECRStatus(), 0);
        QVERIFY(!f.ecr.ReceiptRibbonIsPresent());
        QCOMPARE(f.ecr.ECRAdvancedMode(), 1);
        QVERIFY(f.device->Paper().isEmpty());
        f.device->Modify([](TEmuState &s) { s.receiptPaper = true; });
        // Once the paper is back, WaitForPrinting returns 0 with no other call needed, so code 107
        // tracks the current paper state rather than a latched error.
        QCOMPARE(f.ecr.WaitForPrinting(), 0);
    }

    void cashCoreHasNoCutter()
    {
        TEmuFixture f;
        f.device->SetModel(TEmuModel::CashCore);
        // With no cutter, CutCheck gives 55 and Cuts stays empty, unlike the classic model in
        // paper.
        QCOMPARE(f.ecr.CutCheck(), 55);
        QVERIFY(f.device->Cuts().isEmpty());
    }

    void status_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("hoursLater");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("inn");
        // hoursLater moves the clock after the preset is applied. With a shift open, 23 hours give
        // mode 2 and 25 hours give mode 3, so the 24-hour limit is measured from when the preset
        // opened the shift. For the other presets the hours change only the reported date and
        // time.
        QTest::newRow("new") << int(TEmuPreset::New) << 0 << 4 << "Закрытая смена" << "";
        QTest::newRow("registered") << int(TEmuPreset::Registered) << 30 << 4 << "Закрытая смена" << "7700000009";
        QTest::newRow("shift open") << int(TEmuPreset::ShiftOpen) << 23 << 2
                                    << "Открытая смена, 24 часа не кончились" << "7700000009";
        QTest::newRow("shift over 24 hours") << int(TEmuPreset::ShiftOpen) << 25 << 3
                                             << "Открытая смена, 24 часа кончились" << "7700000009";
    }
    void status()
    {
        QFETCH(int, preset);
        QFETCH(int, hoursLater);
        QFETCH(int, mode);
        const QDateTime start(QDate(2025, 3, 1), QTime(9, 30));
        QDateTime now = start;
        TEmuFixture f;
        // The clock lambda captures now by reference, so assigning now below moves the time that
        // the driver and device see without setting the clock again.
        SetDriverClock([&now]() { return now; });
        f.device->ApplyPreset(TEmuPreset(preset));
        now = start.addSecs(hoursLater * 3600);
        QCOMPARE(f.ecr.GetECRStatus(), 0);
        QCOMPARE(f.ecr.ECRMode(), mode);
        QTEST(f.ecr.ECRModeDescription(), "description");
        QTEST(f.ecr.INN(), "inn");
        QCOMPARE(f.ecr.SerialNumber(), QStringLiteral("0000000000000001"));
        // Date and Time are TDateTime values: whole days counted from the epoch here, and for Time
        // a fraction of one day. At 9:30, Time().days * 1440 gives 570 minutes.
        const double days = QDate(1899, 12, 30).daysTo(now.date());
        QCOMPARE(f.ecr.Date().days, days);
        QCOMPARE(f.ecr.Time().days * 24 * 60, now.time().msecsSinceStartOfDay() / 60000.0);
        QCOMPARE(f.ecr.ECRInput(), QStringLiteral("21 ** ** ** **"));
        // 0x1E is 30, the operator number for the default system administrator password (see
        // passwords).
        QVERIFY(f.ecr.ECROutput().startsWith(QStringLiteral("21 00 1E")));
        // A query the driver answers without an exchange keeps the last frames.
        const QString received = f.ecr.ECROutput();
        // Parameter 71 is read without an exchange, so ECRInput and ECROutput must still hold the
        // GetECRStatus frames.
        f.ecr.setModelParamNumber(71);
        QCOMPARE(f.ecr.ReadModelParamValue(), 0);
        QCOMPARE(f.ecr.ECRInput(), QStringLiteral("21 ** ** ** **"));
        QCOMPARE(f.ecr.ECROutput(), received);
        // The short status agrees with the full status on the mode.
        QCOMPARE(f.ecr.GetShortECRStatus(), 0);
        QCOMPARE(f.ecr.ECRMode(), mode);
    }

    void tags()
    {
        TEmuFixture f;
        f.device->ApplyPreset(TEmuPreset::ShiftOpen);
        // Order matters throughout: a document tag needs an open receipt, child tags need an STLV
        // tag begun, and an STLV tag bound to an operation needs an item registered with
        // FNOperation first.
        f.ecr.setTagNumber(1008);
        f.ecr.setTagType(7);
        f.ecr.setTagValueStr(QStringLiteral("buyer@example.test"));
        QCOMPARE(f.ecr.FNSendTag(), 2);                     // no document open in the storage
        QVERIFY(f.device->DocumentTags().isEmpty());
        f.ecr.setCheckType(0);
        QCOMPARE(f.ecr.OpenCheck(), 0);
        QCOMPARE(f.ecr.FNSendTag(), 0);
        f.ecr.setTagNumber(1223);
        // 1223 is set but FNBeginSTLVTag has not been called yet, so adding a child is refused.
        QCOMPARE(f.ecr.FNAddTag(), 51);                    // no STLV tag open
        // TagType still holds 7 here, yet the stored tag ends up with type 8, so the device sets
        // the type of an STLV tag itself.
        QCOMPARE(f.ecr.FNBeginSTLVTag(), 0);
        f.ecr.setTagNumber(1057);
        f.ecr.setTagType(0);
        f.ecr.setTagValueInt(256);
        QCOMPARE(f.ecr.FNAddTag(), 51);                    // not a byte
        f.ecr.setTagValueInt(64);
        QCOMPARE(f.ecr.FNAddTag(), 0);
        f.ecr.setTagNumber(1082);
        f.ecr.setTagType(3);
        // With the length at 1, the VLN text "256" does not fit; at 6 it is accepted, and the
        // stored child keeps the text "256" rather than a number.
        f.ecr.setTagValueLength(1);
        f.ecr.setTagValueVLN(QStringLiteral("256"));
        QCOMPARE(f.ecr.FNAddTag(), 51);                    // does not fit one byte
        f.ecr.setTagValueLength(6);
        QCOMPARE(f.ecr.FNAddTag(), 0);
        f.ecr.setTagNumber(1224);
        QCOMPARE(f.ecr.FNSendSTLVTagOperation(), 51);      // another tag is open
        f.ecr.setTagNumber(1223);
        // Sending needs the same number as the begun tag (1224 gets 51) and a receipt item to
        // attach to (none yet, so 115).
        QCOMPARE(f.ecr.FNSendSTLVTagOperation(), 115);     // no item in the receipt to bind to
        f.ecr.setCheckType(1);
        // FromRaw(10000) sets the raw currency value directly; the item only has to exist for the
        // STLV tag to be bound to it.
        f.ecr.setPrice(Currency::FromRaw(10000));
        f.ecr.setQuantity(1);
        QCOMPARE(f.ecr.FNOperation(), 0);
        f.ecr.setTagNumber(1223);
        QCOMPARE(f.ecr.FNSendSTLVTagOperation(), 0);
        f.ecr.setTagNumber(1192);
        f.ecr.setTagType(6);
        f.ecr.setTagValueDateTime(TDateTime{45717.5});
        QCOMPARE(f.ecr.FNSendTagOperation(), 0);

        // Tags are stored in the order they were sent: the document tag 1008 without an operation,
        // then the 1223 STLV tag with its two children, then the date-time tag. The last two are
        // marked as bound to the operation.
        const QList<TEmuTag> tags = f.device->DocumentTags();
        QCOMPARE(tags.size(), 3);
        QCOMPARE(tags[0].number, 1008);
        QCOMPARE(tags[0].value.toString(), QStringLiteral("buyer@example.test"));
        QVERIFY(!tags[0].operation);
        QCOMPARE(tags[1].number, 1223);
        QCOMPARE(tags[1].type, 8);
        QVERIFY(tags[1].operation);
        QCOMPARE(tags[1].children.size(), 2);
        QCOMPARE(tags[1].children[0].value.toULongLong(), 64ULL);
        QCOMPARE(tags[1].children[1].value.toString(), QStringLiteral("256"));
        QCOMPARE(tags[2].value.value<TDateTime>().days, 45717.5);
        QVERIFY(tags[2].operation);
    }

    void exchangeBytes_data()
    {
        QTest::addColumn<int>("conversion");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("answer");   // what TransferBytes starts with
        QTest::addColumn<QString>("sent");     // ECRInput
        // Hex input is split on single blanks, and case is ignored. Results: unknown commands get
        // 55 (0x37 in the reply); a command sent with no password gets 1; a wrong password, 0x63 =
        // 99, gets 79 = 0x4F. Replies are compared only by their start, so the serial number is
        // checked only up to its first digits.
        QTest::newRow("short status") << 1 << "20 1E 00 00 00" << 0 << "20 00 1E" << "20 ** ** ** **";
        QTest::newRow("lower case") << 1 << "20 1e 00 00 00" << 0 << "20 00 1E" << "20 ** ** ** **";
        QTest::newRow("serial number") << 1 << "23" << 0 << "23 00 30 30 30" << "23";
        QTest::newRow("unknown") << 1 << "99" << 55 << "99 37" << "99";
        QTest::newRow("unknown two bytes") << 1 << "FE 99" << 55 << "FE 99 37" << "FE 99";
        QTest::newRow("no password") << 1 << "20" << 1 << "20 01" << "20";
        QTest::newRow("wrong password") << 1 << "20 63 00 00 00" << 79 << "20 4F" << "20 ** ** ** **";
        QTest::newRow("command with data") << 1 << "40 1E 00 00 00 01 01 00 01" << 1 << "40 01"
                                           << "40 ** ** ** ** 01 01 00 01";
        // For the FF family the command is two bytes and the masked password follows both of them.
        // A lone FE or FF prefix with no second byte is answered with code 1.
        QTest::newRow("FF family") << 1 << "FF 01 1E 00 00 00" << 0 << "FF 01 00" << "FF 01 ** ** ** **";
        QTest::newRow("unknown FF command") << 1 << "FF 99" << 55 << "FF 99 37" << "FF 99";
        QTest::newRow("lone FE") << 1 << "FE" << 1 << "FE 01" << "FE";
        QTest::newRow("lone FF") << 1 << "FF" << 1 << "FF 01" << "FF";
        // Malformed hex (an odd digit count, a double blank or a non-hex character) gives -2
        // without any exchange: TransferBytes keeps the input and ECRInput stays empty.
        QTest::newRow("odd digits") << 1 << "2" << -2 << "2" << "";
        QTest::newRow("two blanks") << 1 << "20  1E" << -2 << "20  1E" << "";
        QTest::newRow("not hex") << 1 << "GG" << -2 << "GG" << "";
        // With conversion 0, TransferBytes holds raw characters instead of hex text: the same 23
        // command gets the same reply as the "serial number" row, byte for byte as characters
        // 0x23, 0x00 and '0'.
        QTest::newRow("bytes as characters") << 0 << "\x23" << 0 << QStringLiteral("\x23") + QChar(0) + "0"
                                             << "23";
    }
    void exchangeBytes()
    {
        QFETCH(int, conversion);
        QFETCH(QString, command);
        QFETCH(int, code);
        QFETCH(QString, answer);
        TEmuFixture f;
        f.ecr.setBinaryConversion(conversion);
        f.ecr.setTransferBytes(command);
        QCOMPARE(f.ecr.ExchangeBytes(), code);
        // On failure the message prints the actual TransferBytes, which shows the whole reply
        // rather than just the expected start.
        QVERIFY2(f.ecr.TransferBytes().startsWith(answer), qPrintable(f.ecr.TransferBytes()));
        QTEST(f.ecr.ECRInput(), "sent");
    }

    // One code is one command: methods that share a code send the same frame
    // (the same password and data), and a raw-only command has a code of its own.
    void oneCodeOneCommand()
    {
        // The map keeps the first method seen for each command code; every later method with that
        // code must have the same access and request.
        std::map<int, const TEmuMethodDef *> byCode;
        for (int m = 0; m < MethodCount; ++m) {
            const TEmuMethodDef *def = FindEmuMethod(Method(m));
            // Methods with no definition, or with command 0, send no frame and so take no part in
            // the check.
            if (!def || def->command == 0)
                continue;
            // If the code is already taken, emplace does not insert, and it points at the earlier
            // definition used in the comparison and in the failure message, which shows the code
            // in hex.
            const auto [it, inserted] = byCode.emplace(def->command, def);
            QVERIFY2(inserted || (it->second->access == def->access && it->second->request == def->request),
                     qPrintable(QStringLiteral("%1 and %2 share %3").arg(MethodName(it->second->method),
                                                                         MethodName(def->method))
                                    .arg(def->command, 0, 16)));
        }
        // The raw-only commands from EmuRawCommands must use codes that no method uses.
        for (const TEmuRawCommandDef &raw : EmuRawCommands())
            QVERIFY2(!byCode.count(raw.command), qPrintable(QString::number(raw.command, 16)));
    }
};

// The tests run without a GUI application object. The moc output is included here because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestEmuDevice)
#include "tst_emudevice.moc"
