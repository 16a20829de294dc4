// The emulated registers: operation registers of 16 bits with their 32-bit
// counters, the extended money registers and the non-resettable totals fed
// by closed receipts, their synchronisation with the storage, the user
// font, the goods base and what the state file keeps of them.

#include "EmuDevice.h"
#include "EmuFonts.h"
#include "EmuRegisters.h"
#include "EmuTestSupport.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

// Registers TEmuModel with Qt's meta-type system so it can be a QTest data column and be read by
// QFETCH.
Q_DECLARE_METATYPE(TEmuModel)

namespace {

// Takes rubles as a double, so Rub(99.9) is 99.90 rubles.
Currency Rub(double value) { return Currency::FromDouble(value); }

// One item of the given type and price, then the closing with payments
// (payment type -> amount in rubles).
void CloseReceipt(TZentor &ecr, int type, double price, const QMap<int, double> &payments)
{
    ecr.setCheckType(type);
    ecr.setPrice(Rub(price));
    ecr.setQuantity(1);
    ecr.setTax1(1);
    ecr.setStringForPrinting(QStringLiteral("Товар"));
    // The item is registered before the payments are set. A non-zero answer fails the test from
    // inside the helper.
    QCOMPARE(ecr.FNOperation(), 0);
    // Member pointers in order Summ1 to Summ16, so index p - 1 holds the setter for payment type
    // p.
    const QList<void (TZentor::*)(const Currency &)> setters = {
        &TZentor::setSumm1, &TZentor::setSumm2, &TZentor::setSumm3, &TZentor::setSumm4,
        &TZentor::setSumm5, &TZentor::setSumm6, &TZentor::setSumm7, &TZentor::setSumm8,
        &TZentor::setSumm9, &TZentor::setSumm10, &TZentor::setSumm11, &TZentor::setSumm12,
        &TZentor::setSumm13, &TZentor::setSumm14, &TZentor::setSumm15, &TZentor::setSumm16};
    // Every type is set, and absent ones get 0 because QMap::value returns 0.0. Sums left from an
    // earlier receipt or call never leak into this closing.
    for (int p = 1; p <= 16; ++p)
        (ecr.*setters[p - 1])(Rub(payments.value(p)));
    ecr.setTaxType(1);
    QCOMPARE(ecr.FNCloseCheckEx(), 0);
}

// Reads the sixteen sums in payment-type order: index 0 is type 1 and index 14 is type 15.
QList<Currency> Summs(TZentor &ecr)
{
    return {ecr.Summ1(), ecr.Summ2(), ecr.Summ3(), ecr.Summ4(), ecr.Summ5(), ecr.Summ6(), ecr.Summ7(), ecr.Summ8(),
            ecr.Summ9(), ecr.Summ10(), ecr.Summ11(), ecr.Summ12(), ecr.Summ13(), ecr.Summ14(), ecr.Summ15(),
            ecr.Summ16()};
}

qint64 CashRegEx(TZentor &ecr, int number)
{
    ecr.setRegisterNumber(number);
    // A refused read returns -1, which no checked register holds, so a refusal fails the
    // comparison instead of passing as a value.
    if (ecr.GetCashRegEx() != 0)
        return -1;
    // Counts of receipts are read through Currency too, so two receipts come back as 2 * 10000
    // raw.
    return ecr.ContentsOfCashRegister().raw;
}

TEmuFontFile SmallFont()
{
    TEmuFontFile font;
    // Ten glyphs of 10 by 20 starting at 0x30. The glyph data is charCount × charHeight × 2 = 400
    // bytes filled with i * 7 truncated to a char.
    font.charWidth = 10;
    font.charHeight = 20;
    font.firstChar = 0x30;
    font.charCount = 10;
    for (int i = 0; i < 10 * 20 * 2; ++i)
        font.glyphs.append(char(i * 7));
    return font;
}

QString WriteFile(const QTemporaryDir &dir, const QString &name, const QByteArray &data)
{
    QFile file(dir.filePath(name));
    // An empty name is returned if the file cannot be opened or is written short.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return QString();
    return file.fileName();
}

} // namespace

// Slots are declared here and defined below. Each one builds its own TEmuFixture, so no state
// passes between tests.
class TstEmuRegisters : public QObject {
    Q_OBJECT

private slots:
    void operationRegistersPerModel_data();
    void operationRegistersPerModel();
    void counterCarriesIntoHighRegister();
    void receiptsFeedTotalsAndExtendedRegisters();
    void correctionPaymentsAndCorrectionTotals();
    void countersSyncRestoresRegisters();
    void extendedRegisterRange_data();
    void extendedRegisterRange();
    void userFontLoadsAndPrints();
    void brokenFontLeavesDeviceUnchanged_data();
    void brokenFontLeavesDeviceUnchanged();
    void goodsBaseChecksEveryValue_data();
    void goodsBaseChecksEveryValue();
    void goodsBaseReadRemove();
    void goodsRegistersFollowReceiptAndShift();
    void stateKeepsCountersGoodsAndFont();
    void olderStateLoadsZeros();
    void controlCharactersPrintAsQuestionMarks();
};

void TstEmuRegisters::operationRegistersPerModel_data()
{
    QTest::addColumn<TEmuModel>("model");
    QTest::addColumn<int>("count");
    // Each row gives a model's register count; valid numbers run from 0 to count - 1.
    QTest::newRow("classic") << TEmuModel::Classic << 256;
    QTest::newRow("cash core") << TEmuModel::CashCore << 200;
    QTest::newRow("fiscal memory") << TEmuModel::FiscalMemory << 224;
}

// The last register of the model answers, the next one is 51; a register
// holds 16 bits of what was counted.
void TstEmuRegisters::operationRegistersPerModel()
{
    QFETCH(TEmuModel, model);
    QFETCH(int, count);
    TEmuFixture f;
    f.device->SetModel(model);
    // 0x12345 needs 17 bits. Reading register 3 gives back only its low 16 bits, 0x2345.
    f.device->Modify([](TEmuState &s) { s.operationRegisters[3] = 0x12345; });
    f.ecr.setRegisterNumber(count - 1);
    QCOMPARE(f.ecr.GetOperationReg(), 0);
    // count itself and -1 both fall outside the range and answer 51.
    f.ecr.setRegisterNumber(count);
    QCOMPARE(f.ecr.GetOperationReg(), 51);
    f.ecr.setRegisterNumber(-1);
    QCOMPARE(f.ecr.GetOperationReg(), 51);
    f.ecr.setRegisterNumber(3);
    QCOMPARE(f.ecr.GetOperationReg(), 0);
    QCOMPARE(f.ecr.ContentsOfOperationRegister(), 0x2345);
}

void TstEmuRegisters::counterCarriesIntoHighRegister()
{
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset::Registered);
    f.device->Modify([](TEmuState &s) {
        // 185 holds 0xFFFF, the largest 16-bit value, and 186 holds 2. One receipt adds 1 to 185,
        // which wraps to 0 and carries 1 into 186, making 3.
        s.operationRegisters[185] = 0xFFFF;
        s.operationRegisters[186] = 2;
    });
    CloseReceipt(f.ecr, 1, 10, {{1, 10}});
    const TEmuState s = f.device->State();
    QCOMPARE(s.operationRegisters.value(185), 0);
    QCOMPARE(s.operationRegisters.value(186), 3);
    QCOMPARE(s.operationRegisters.value(196), 1);     // sale receipts
    QCOMPARE(s.operationRegisters.value(198), 0);     // corrections
    // Register 186 is readable and its name marks it as the high part ("старшая").
    f.ecr.setRegisterNumber(186);
    QCOMPARE(f.ecr.GetOperationReg(), 0);
    QVERIFY2(f.ecr.NameOperationReg().contains(QStringLiteral("старшая")), qPrintable(f.ecr.NameOperationReg()));
}

// A sale paid in cash with change and by card, and a sale return: the
// totals by payment type add up to the basic totals, and the extended
// registers count and sum them.
void TstEmuRegisters::receiptsFeedTotalsAndExtendedRegisters()
{
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset::Registered);
    // 200 cash plus 50 by type 2 pay 250 for 241. So 9 is change and only 191 counts as cash.
    CloseReceipt(f.ecr, 1, 241, {{1, 200}, {2, 50}});      // 9 rubles change
    CloseReceipt(f.ecr, 2, 30, {{1, 30}});
    // 5 paid by type 15 lands at index 14 of the sums.
    CloseReceipt(f.ecr, 1, 5, {{15, 5}});

    // Basic totals: Summ1 is 241 + 5 = 246 for the sales, and Summ2 is the 30 of the return.
    QCOMPARE(f.ecr.FNGetNonClearableSumm(), 0);
    const QList<Currency> basic = {f.ecr.Summ1(), f.ecr.Summ2(), f.ecr.Summ3(), f.ecr.Summ4()};
    QCOMPARE(basic[0], Rub(246));
    QCOMPARE(basic[1], Rub(30));
    // For each of the four check types the sixteen sums must add up to that type's basic total,
    // e.g. 191 + 50 + 5 = 246 for sales.
    for (int type = 1; type <= 4; ++type) {
        f.ecr.setCheckType(type);
        QCOMPARE(f.ecr.FNGetNonClearableSummEx(), 0);
        QCOMPARE(f.ecr.CheckType(), type);
        const QList<Currency> summs = Summs(f.ecr);
        qint64 sum = 0;
        for (const Currency &c : summs)
            sum += c.raw;
        QCOMPARE(sum, basic[type - 1].raw);
        if (type == 1) {
            QCOMPARE(summs[0], Rub(191));     // cash net of change
            QCOMPARE(summs[1], Rub(50));
            QCOMPARE(summs[14], Rub(5));
        }
    }
    // Type 6 is outside the accepted types and answers 51.
    f.ecr.setCheckType(6);
    QCOMPARE(f.ecr.FNGetNonClearableSummEx(), 51);

    // Shift block of sales: count, total, cash, electronic, ..., credit.
    QCOMPARE(CashRegEx(f.ecr, 4230), 2 * 10000);
    QCOMPARE(f.ecr.NameCashRegEx(), QStringLiteral("Приход за смену: количество чеков"));
    // The shift's sale block after the count: 246 in total, 191 in cash net of change, 50 by type
    // 2 and 5 by type 15.
    QCOMPARE(CashRegEx(f.ecr, 4231), Rub(246).raw);
    QCOMPARE(CashRegEx(f.ecr, 4232), Rub(191).raw);
    QCOMPARE(CashRegEx(f.ecr, 4233), Rub(50).raw);
    QCOMPARE(CashRegEx(f.ecr, 4235), Rub(5).raw);
    QCOMPARE(CashRegEx(f.ecr, 4237), Rub(246).raw);   // turnover by tax 1
    QCOMPARE(CashRegEx(f.ecr, 4243), 1 * 10000);      // sale returns
    QCOMPARE(CashRegEx(f.ecr, 4096 + 1), Rub(50).raw);    // sale, payment type 2, shift
    QCOMPARE(CashRegEx(f.ecr, 4160 + 16), Rub(30).raw);   // sale return, cash, non-resettable
    // 4228 and 4291 each count all three receipts, the two sales and the return.
    QCOMPARE(CashRegEx(f.ecr, 4228), 3 * 10000);
    QCOMPARE(CashRegEx(f.ecr, 4291), 3 * 10000);
    // The basic registers read through the extended call too.
    QCOMPARE(CashRegEx(f.ecr, 241), Rub(161).raw);

    // The Z report clears the shift's registers, not the totals.
    QCOMPARE(f.ecr.PrintReportWithCleaning(), 0);
    // After the Z report the shift's count 4230 and type-2 sum 4097 read 0. 4293 still counts the
    // two sales, and 4160 keeps the 191 of cash.
    QCOMPARE(CashRegEx(f.ecr, 4230), 0);
    QCOMPARE(CashRegEx(f.ecr, 4097), 0);
    QCOMPARE(CashRegEx(f.ecr, 4293), 2 * 10000);
    QCOMPARE(CashRegEx(f.ecr, 4160), Rub(191).raw);
}

// A correction built in one call names its payments in Summ2..Summ6; the
// correction totals (type 5) hold it by receipt type.
void TstEmuRegisters::correctionPaymentsAndCorrectionTotals()
{
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset::Registered);
    // Calculation sign 3 puts the 100 of Summ1 in the third slot of the correction totals read
    // with check type 5.
    f.ecr.setCalculationSign(3);
    f.ecr.setCorrectionType(0);
    f.ecr.setSumm1(Rub(100));
    // Summ2 is the cash and Summ4 the prepayment; 40 + 60 cover the 100 of Summ1. They appear in
    // the type-3 sums at index 0 and index 13.
    f.ecr.setSumm2(Rub(40));
    f.ecr.setSumm3(Rub(0));
    f.ecr.setSumm4(Rub(60));
    f.ecr.setSumm5(Rub(0));
    f.ecr.setSumm6(Rub(0));
    f.ecr.setTaxType(1);
    QCOMPARE(f.ecr.FNBuildCorrectionReceipt2(), 0);
    // The correction's payments are read under check type 3, the same number as its calculation
    // sign.
    f.ecr.setCheckType(3);
    QCOMPARE(f.ecr.FNGetNonClearableSummEx(), 0);
    QList<Currency> summs = Summs(f.ecr);
    QCOMPARE(summs[0], Rub(40));
    QCOMPARE(summs[13], Rub(60));     // prepayment
    f.ecr.setCheckType(5);
    QCOMPARE(f.ecr.FNGetNonClearableSummEx(), 0);
    summs = Summs(f.ecr);
    QCOMPARE(summs.mid(0, 4), QList<Currency>({Rub(0), Rub(0), Rub(100), Rub(0)}));
    // Register 198 counts the one correction, and 4224 + 2 holds its 100.
    QCOMPARE(f.device->State().operationRegisters.value(198), 1);
    QCOMPARE(CashRegEx(f.ecr, 4224 + 2), Rub(100).raw);
}

void TstEmuRegisters::countersSyncRestoresRegisters()
{
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset::Registered);
    CloseReceipt(f.ecr, 1, 20, {{1, 20}});
    // Overwrites one counter the storage keeps (4231) and one it does not (4400) to see which one
    // the sync puts back.
    f.device->Modify([](TEmuState &s) {
        s.counters.extRegisters[4231] = 777;
        s.counters.extRegisters[4400] = 5;
    });
    // With the shift still open the sync answers 115 and leaves the overwritten 777 in place.
    QCOMPARE(f.ecr.FNCountersSync(), 115);         // shift open
    QCOMPARE(f.device->State().counters.extRegisters.value(4231), 777);
    QCOMPARE(f.ecr.PrintReportWithCleaning(), 0);
    // After the Z report 4294 is spoiled. The sync restores it to the receipt's 20, while 4400
    // keeps 5.
    f.device->Modify([](TEmuState &s) { s.counters.extRegisters[4294] = 1; });
    QCOMPARE(f.ecr.FNCountersSync(), 0);
    QCOMPARE(CashRegEx(f.ecr, 4294), Rub(20).raw);
    QCOMPARE(CashRegEx(f.ecr, 4400), 5);           // not a counter of the storage
    // With the model switched to FiscalMemory the sync answers 55.
    f.device->SetModel(TEmuModel::FiscalMemory);
    QCOMPARE(f.ecr.FNCountersSync(), 55);
}

void TstEmuRegisters::extendedRegisterRange_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("code");
    // Accepted numbers cover 0 to 255 and 4096 to 4522 with both ends tested, plus 4354 from the
    // middle.
    for (int n : {0, 255, 4096, 4522, 4354})
        QTest::addRow("%d", n) << n << 0;
    // The numbers just outside each end answer 51.
    for (int n : {-1, 256, 4095, 4523})
        QTest::addRow("%d", n) << n << 51;
}

void TstEmuRegisters::extendedRegisterRange()
{
    QFETCH(int, number);
    QFETCH(int, code);
    TEmuFixture f;
    f.ecr.setRegisterNumber(number);
    QCOMPARE(f.ecr.GetCashRegEx(), code);
    // Each accepted register also has a name.
    if (code == 0)
        QVERIFY(!f.ecr.NameCashRegEx().isEmpty());
}

void TstEmuRegisters::userFontLoadsAndPrints()
{
    TEmuFixture f;
    QTemporaryDir dir;
    const QByteArray data = emu::EncodeFontFile(SmallFont());
    f.ecr.setFileName(WriteFile(dir, QStringLiteral("small.spf"), data));
    // Before LoadFont, both the metrics and the hash of font 9 answer 51.
    f.ecr.setFontType(9);
    QCOMPARE(f.ecr.GetFontMetrics(), 51);
    QCOMPARE(f.ecr.ReadFontHash(), 51);
    QCOMPARE(f.ecr.LoadFont(), 0);
    QCOMPARE(f.ecr.GetFontMetrics(), 0);
    QCOMPARE(f.ecr.CharWidth(), 10);
    QCOMPARE(f.ecr.CharHeight(), 20);
    QCOMPARE(f.ecr.ReadFontHash(), 0);
    // The hash is SHA-256 of the whole file as written, in upper-case hex.
    QCOMPARE(f.ecr.FontHashHex(),
             QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex().toUpper()));
    // Eighty characters of width 10 are cut to 576 / 10 = 57, the integer quotient, in one paper
    // item of font 9 and height 20.
    f.ecr.setStringForPrinting(QString(80, QLatin1Char('7')));
    QCOMPARE(f.ecr.PrintStringWithFont(), 0);
    const TEmuPaperItem item = f.device->PaperItems().last();
    QCOMPARE(item.font, 9);
    QCOMPARE(item.charHeight, 20);
    QCOMPARE(item.text.size(), 576 / 10);
    // After ResetFont, font 9 is gone again: metrics and printing both answer 51.
    QCOMPARE(f.ecr.ResetFont(), 0);
    QCOMPARE(f.ecr.GetFontMetrics(), 51);
    QCOMPARE(f.ecr.PrintStringWithFont(), 51);
}

void TstEmuRegisters::brokenFontLeavesDeviceUnchanged_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("code");
    const QByteArray good = emu::EncodeFontFile(SmallFont());
    QByteArray badCrc = good;
    // Flips the lowest bit of byte 20 for the row named crc.
    badCrc[20] = char(badCrc[20] ^ 1);
    QByteArray badWidth = good;
    // Zeroes byte 5 for the row named width 0.
    badWidth[5] = 0;
    QTest::newRow("crc") << badCrc << 51;
    QTest::newRow("truncated") << good.left(good.size() - 3) << 51;
    QTest::newRow("width 0") << badWidth << 51;
    QTest::newRow("not a font") << QByteArray("hello") << 51;
    // The empty row writes no file; the test points at a name that does not exist and expects -3.
    QTest::newRow("missing") << QByteArray() << -3;
}

void TstEmuRegisters::brokenFontLeavesDeviceUnchanged()
{
    QFETCH(QByteArray, data);
    QFETCH(int, code);
    TEmuFixture f;
    QTemporaryDir dir;
    // A good font is loaded first so that the state after a refused load can be compared with it
    // through the state's equality.
    f.ecr.setFileName(WriteFile(dir, QStringLiteral("first.spf"), emu::EncodeFontFile(SmallFont())));
    QCOMPARE(f.ecr.LoadFont(), 0);
    const TEmuUserFont before = f.device->State().userFont;
    f.ecr.setFileName(data.isEmpty() ? dir.filePath(QStringLiteral("none.spf")) : WriteFile(dir, QStringLiteral("x.spf"), data));
    QCOMPARE(f.ecr.LoadFont(), code);
    QCOMPARE(f.device->State().userFont, before);
}

void TstEmuRegisters::goodsBaseChecksEveryValue_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("department");
    QTest::addColumn<Currency>("price");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("tax");
    QTest::addColumn<int>("result");
    const QString name = QStringLiteral("Хлеб");
    // The valid row sits at the top edges: department 16 and tax 4 are accepted, while 17 and 5
    // are refused.
    QTest::newRow("valid") << 7 << 16 << Rub(12.5) << name << 4 << 0;
    QTest::newRow("code 0") << 0 << 1 << Rub(1) << name << 0 << 51;
    QTest::newRow("code too big") << 100000 << 1 << Rub(1) << name << 0 << 51;
    QTest::newRow("department 0") << 7 << 0 << Rub(1) << name << 0 << 51;
    QTest::newRow("department 17") << 7 << 17 << Rub(1) << name << 0 << 51;
    QTest::newRow("negative price") << 7 << 1 << Rub(-1) << name << 0 << 51;
    // FromRaw(12345) is not a whole number of kopecks, so this price is refused.
    QTest::newRow("part of a kopeck") << 7 << 1 << Currency::FromRaw(12345) << name << 0 << 51;
    QTest::newRow("long name") << 7 << 1 << Rub(1) << QString(65, QLatin1Char('x')) << 0 << 51;
    QTest::newRow("tax 5") << 7 << 1 << Rub(1) << name << 5 << 51;
    QTest::newRow("tax -1") << 7 << 1 << Rub(1) << name << -1 << 51;
}

void TstEmuRegisters::goodsBaseChecksEveryValue()
{
    QFETCH(int, code);
    QFETCH(int, department);
    QFETCH(Currency, price);
    QFETCH(QString, name);
    QFETCH(int, tax);
    QFETCH(int, result);
    TEmuFixture f;
    f.ecr.setWareCode(code);
    f.ecr.setDepartment(department);
    f.ecr.setPrice(price);
    f.ecr.setStringForPrinting(name);
    f.ecr.setTax1(0);
    f.ecr.setTax2(0);
    // Only Tax3 carries the row's tax and the others stay 0, so a stored ware must hold exactly
    // {0, 0, tax, 0}.
    f.ecr.setTax3(tax);
    f.ecr.setTax4(0);
    QCOMPARE(f.ecr.UpdateWare(), result);
    const TEmuWareState base = f.device->State().wares;
    // A refused update stores nothing; the accepted one stores exactly one ware under its code.
    QCOMPARE(base.wares.size(), result == 0 ? 1 : 0);
    if (result == 0) {
        const TEmuWare ware = base.wares.value(code);
        QCOMPARE(ware.price, price.raw);
        QCOMPARE(ware.taxes, (std::array<int, 4>{0, 0, tax, 0}));
    }
}

void TstEmuRegisters::goodsBaseReadRemove()
{
    TEmuFixture f;
    f.ecr.setWareCode(42);
    // Reading an unknown code answers 0xA5 with the description "Товар не найден".
    QCOMPARE(f.ecr.ReadWare(), 0xA5);
    QCOMPARE(f.ecr.ResultCodeDescription(), QStringLiteral("Товар не найден"));
    f.ecr.setDepartment(3);
    f.ecr.setPrice(Rub(99.9));
    f.ecr.setStringForPrinting(QStringLiteral("Сыр"));
    f.ecr.setTax1(1);
    f.ecr.setTax2(3);
    f.ecr.setTax3(0);
    f.ecr.setTax4(4);
    QCOMPARE(f.ecr.UpdateWare(), 0);
    // The fields are overwritten before ReadWare, so the comparisons prove that ReadWare fills
    // them from the base.
    f.ecr.setDepartment(0);
    f.ecr.setPrice(Rub(0));
    f.ecr.setStringForPrinting(QString());
    f.ecr.setTax2(0);
    QCOMPARE(f.ecr.ReadWare(), 0);
    QCOMPARE(f.ecr.Department(), 3);
    QCOMPARE(f.ecr.Price(), Rub(99.9));
    QCOMPARE(f.ecr.StringForPrinting(), QStringLiteral("Сыр"));
    QCOMPARE(QList<int>({f.ecr.Tax1(), f.ecr.Tax2(), f.ecr.Tax3(), f.ecr.Tax4()}), QList<int>({1, 3, 0, 4}));
    // After removal, both a read and a second removal answer 0xA5.
    QCOMPARE(f.ecr.RemoveWare(), 0);
    QCOMPARE(f.ecr.ReadWare(), 0xA5);
    QCOMPARE(f.ecr.RemoveWare(), 0xA5);
}

// Sales with a goods code (seeded as the receipt page would make them) add
// to the receipt's registers; the closing moves them to the shift, the Z
// report clears them, the goods report lists them.
void TstEmuRegisters::goodsRegistersFollowReceiptAndShift()
{
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset::Registered);
    // Ware 5 is stored with price 10, yet the seeded sale adds 30. The registers follow the seeded
    // amount, not the base price.
    f.ecr.setWareCode(5);
    f.ecr.setDepartment(1);
    f.ecr.setPrice(Rub(10));
    f.ecr.setStringForPrinting(QStringLiteral("Чай"));
    QCOMPARE(f.ecr.UpdateWare(), 0);
    f.ecr.setCheckType(0);
    QCOMPARE(f.ecr.OpenCheck(), 0);
    f.device->Modify([](TEmuState &s) { emu::AddWareSale(s, 5, 1, Rub(30).raw); });
    QCOMPARE(f.ecr.GetWareBaseCashRegs(), 0);
    // While the receipt is open, the seeded 30 sits only in the receipt's register, not the
    // shift's.
    QCOMPARE(f.ecr.RegSaleRec(), Rub(30));
    QCOMPARE(f.ecr.RegSaleSession(), Rub(0));
    // Cancelling the receipt drops its register back to 0.
    QCOMPARE(f.ecr.SysAdminCancelCheck(), 0);
    QCOMPARE(f.ecr.GetWareBaseCashRegs(), 0);
    QCOMPARE(f.ecr.RegSaleRec(), Rub(0));

    // A second receipt goes through FNOperation and FNCloseCheckEx. On closing, its 30 moves to
    // the shift's register and the buy register stays 0.
    f.ecr.setCheckType(1);
    f.ecr.setPrice(Rub(30));
    f.ecr.setQuantity(1);
    f.ecr.setTax1(0);
    QCOMPARE(f.ecr.FNOperation(), 0);
    f.device->Modify([](TEmuState &s) { emu::AddWareSale(s, 5, 1, Rub(30).raw); });
    f.ecr.setSumm1(Rub(30));
    f.ecr.setTaxType(1);
    QCOMPARE(f.ecr.FNCloseCheckEx(), 0);
    QCOMPARE(f.ecr.GetWareBaseCashRegs(), 0);
    QCOMPARE(f.ecr.RegSaleRec(), Rub(0));
    QCOMPARE(f.ecr.RegSaleSession(), Rub(30));
    QCOMPARE(f.ecr.RegBuySession(), Rub(0));

    f.device->ClearPaper();
    QCOMPARE(f.ecr.PrintWareReport(), 0);
    QStringList paper;
    for (const TEmuPaperLine &line : f.device->Paper())
        paper << line.text;
    QVERIFY2(paper.contains(QStringLiteral("5 Чай")), qPrintable(paper.join('\n')));
    // Exactly one line must read "ПРОДАЖИ", spaces and 30.00.
    QVERIFY2(paper.filter(QRegularExpression(QStringLiteral("^ПРОДАЖИ +30\\.00$"))).size() == 1, qPrintable(paper.join('\n')));

    // The Z report clears the shift's goods register, and the goods report then has the line "НЕТ
    // ПРОДАЖ ТОВАРОВ".
    QCOMPARE(f.ecr.PrintReportWithCleaning(), 0);
    QCOMPARE(f.ecr.GetWareBaseCashRegs(), 0);
    QCOMPARE(f.ecr.RegSaleSession(), Rub(0));
    f.device->ClearPaper();
    QCOMPARE(f.ecr.PrintWareReport(), 0);
    bool none = false;
    for (const TEmuPaperLine &line : f.device->Paper())
        none = none || line.text == QStringLiteral("НЕТ ПРОДАЖ ТОВАРОВ");
    QVERIFY(none);
    f.ecr.setWareCode(6);
    // Code 6 is not in the base, so the register read answers 0xA5.
    QCOMPARE(f.ecr.GetWareBaseCashRegs(), 0xA5);
}

void TstEmuRegisters::stateKeepsCountersGoodsAndFont()
{
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset::Registered);
    CloseReceipt(f.ecr, 1, 15, {{1, 10}, {2, 5}});
    QTemporaryDir dir;
    f.ecr.setFileName(WriteFile(dir, QStringLiteral("f.spf"), emu::EncodeFontFile(SmallFont())));
    QCOMPARE(f.ecr.LoadFont(), 0);
    // Adds a ware, a seeded sale of it and an extended register directly, so the serialized state
    // has counters, goods and font to carry.
    f.device->Modify([](TEmuState &s) {
        s.wares.wares[9] = TEmuWare{2, 1500, QStringLiteral("Соль"), {1, 0, 2, 0}};
        emu::AddWareSale(s, 9, 3, 4500);
        s.counters.extRegisters[4500] = 3;
    });
    const TEmuState before = f.device->State();
    // A second fixture loads the first one's serialized state; counters, goods and font must then
    // compare equal.
    TEmuFixture g;
    QVERIFY(g.device->Deserialize(f.device->Serialize()));
    QCOMPARE(g.device->State().counters, before.counters);
    QCOMPARE(g.device->State().wares, before.wares);
    QCOMPARE(g.device->State().userFont, before.userFont);

    // Out-of-range values are refused whole.
    QJsonObject o = QJsonDocument::fromJson(f.device->Serialize()).object();
    // QJsonObject::value returns a copy, so each nested level is edited and inserted back up to
    // the root.
    QJsonObject wares = o.value(QStringLiteral("wares")).toObject();
    QJsonObject base = wares.value(QStringLiteral("base")).toObject();
    QJsonObject ware = base.value(QStringLiteral("9")).toObject();
    // Department 40 is outside the range goodsBaseChecksEveryValue accepts, and Deserialize
    // returns false.
    ware.insert(QStringLiteral("department"), 40);
    base.insert(QStringLiteral("9"), ware);
    wares.insert(QStringLiteral("base"), base);
    o.insert(QStringLiteral("wares"), wares);
    QVERIFY(!g.device->Deserialize(QJsonDocument(o).toJson()));
    o = QJsonDocument::fromJson(f.device->Serialize()).object();
    // A userFont object with only a short data field is refused as well.
    o.insert(QStringLiteral("userFont"), QJsonObject{{QStringLiteral("data"), QStringLiteral("AAAA")}});
    QVERIFY(!g.device->Deserialize(QJsonDocument(o).toJson()));
}

// A state written before the totals by payment type were kept: zeros, and
// the sixteen sums still add up to the basic total (all of it cash).
void TstEmuRegisters::olderStateLoadsZeros()
{
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset::Registered);
    // The receipt is paid only by type 2.
    CloseReceipt(f.ecr, 1, 15, {{2, 15}});
    QJsonObject o = QJsonDocument::fromJson(f.device->Serialize()).object();
    // Removing the three keys gives a state without counters, goods or font; its load must still
    // succeed.
    for (const char *key : {"counters", "wares", "userFont"})
        o.remove(QLatin1String(key));
    TEmuFixture g;
    QVERIFY(g.device->Deserialize(QJsonDocument(o).toJson()));
    // Counters come back as a default TEmuCounterState.
    QCOMPARE(g.device->State().counters, TEmuCounterState());
    g.ecr.setCheckType(1);
    QCOMPARE(g.ecr.FNGetNonClearableSummEx(), 0);
    // Although the 15 was paid by type 2, the loaded state reports all of it in Summ1 and 0 in
    // Summ2, so the sixteen sums still add up to the basic total.
    QCOMPARE(g.ecr.Summ1(), Rub(15));
    QCOMPARE(g.ecr.Summ2(), Rub(0));
}

void TstEmuRegisters::controlCharactersPrintAsQuestionMarks()
{
    TEmuFixture f;
    f.ecr.setFontType(1);
    // Newline, carriage return and NUL each print as one '?' on a single line: "a?b?c?d".
    f.ecr.setStringForPrinting(QStringLiteral("a\nb\rc") + QChar(0) + QStringLiteral("d"));
    QCOMPARE(f.ecr.PrintStringWithFont(), 0);
    const QList<TEmuPaperLine> paper = f.device->Paper();
    QCOMPARE(paper.last().text, QStringLiteral("a?b?c?d"));
}

QTEST_MAIN(TstEmuRegisters)
#include "tst_emuregisters.moc"
