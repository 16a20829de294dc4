// The GS1 parser of the marking-code pages and the product code it cuts out.

#include "untGS1.h"

#include <QTest>

namespace {

// "|" in a case stands for the group separator.
QByteArray Code(const char *text)
{
    // Each "|" becomes GS1Separator, so a case can never hold a literal "|"; every other byte is
    // kept as written.
    QByteArray b(text);
    b.replace('|', GS1Separator);
    return b;
}

// The 14-digit GTIN inside each 01 element below; GetGTIN must return it unchanged, leading zero
// included.
const char kGtin[] = "04601234567893";

} // namespace

class TstGS1 : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void notedElements();
    void productCode_data();
    void productCode();
};

void TstGS1::parse_data()
{
    // result is parse_gs1's code: in these rows 0 is success, 1 an unknown or non-digit
    // identifier, 2 a fixed value or identifier cut short, 3 an empty variable value, 5 a fur code
    // without hyphens. productPos is where the 01 element starts, -1 when there is none.
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("shortCode");
    QTest::addColumn<int>("productPos");

    QTest::newRow("ean8") << Code("46012345") << 0 << int(GS1TypeEAN8) << false << -1;
    QTest::newRow("ean13") << Code("4601234567893") << 0 << int(GS1TypeEAN13) << false << -1;
    QTest::newRow("itf14") << Code("04601234567893") << 0 << int(GS1TypeITF14) << false << -1;
    QTest::newRow("fur") << Code("RU-123456-ABCDEFGHIJ") << 0 << int(GS1TypeFur) << false << -1;
    QTest::newRow("fur without hyphens") << Code("RU1234567ABCDEFGHIJK") << 5 << int(GS1TypeFur) << false << -1;
    // Fourteen digits followed directly by fifteen characters, with no identifiers: a short code,
    // with no 01 element, so productPos stays -1.
    QTest::newRow("short code") << Code("04601234567893ABCDEFGHIJKLMNO") << 0 << int(GS1TypeDataMatrix) << true << -1;
    QTest::newRow("01 21 93") << Code("0104601234567893215ABCD|93abcd") << 0 << int(GS1TypeDataMatrix) << false << 0;
    QTest::newRow("01 21 91 92 with separators")
        << Code("01046012345678932112345|91ABCD|92" "abcdefghij") << 0 << int(GS1TypeDataMatrix) << false << 0;
    // productPos counts from the start of the whole code: "21", "ABC" and the separator take 2 + 3
    // + 1 = 6 bytes, so 01 begins at 6.
    QTest::newRow("21 before 01") << Code("21ABC|0104601234567893") << 0 << int(GS1TypeDataMatrix) << false << 6;
    QTest::newRow("value runs to the end") << Code("0104601234567893" "21SERIAL") << 0 << int(GS1TypeDataMatrix) << false << 0;
    QTest::newRow("separator after a maximal value")
        << Code("0104601234567893" "2112345678901234567890|93abcd") << 0 << int(GS1TypeDataMatrix) << false << 0;
    // The 21 value stops at twenty characters even without a separator, so the "93abcd" after it
    // is still read as its own element.
    QTest::newRow("maximal value without separator")
        << Code("0104601234567893" "211234567890123456789093abcd") << 0 << int(GS1TypeDataMatrix) << false << 0;
    QTest::newRow("four-digit identifier") << Code("0104601234567893" "7003260305|93ab") << 0 << int(GS1TypeDataMatrix) << false << 0;
    // Errors still report the type and where 01 was found, because 01 was parsed before the fault.
    QTest::newRow("unknown identifier 99") << Code("0104601234567893215ABCD|99abcd") << 1 << int(GS1TypeDataMatrix) << false << 0;
    QTest::newRow("letter for identifier") << Code("0104601234567893X5ABC|93ab") << 1 << int(GS1TypeDataMatrix) << false << 0;
    QTest::newRow("empty variable value") << Code("0104601234567893" "21|93abcd") << 3 << int(GS1TypeDataMatrix) << false << 0;
    QTest::newRow("identifier at the end without value") << Code("0104601234567893" "21") << 3 << int(GS1TypeDataMatrix) << false << 0;
    // 01 needs fourteen digits and only ten follow it.
    QTest::newRow("fixed value cut short") << Code("010460123456") << 2 << int(GS1TypeDataMatrix) << false << 0;
    QTest::newRow("identifier cut short") << Code("0104601234567893" "215ABC|7") << 2 << int(GS1TypeDataMatrix) << false << 0;
    // An empty input is not an error: result 0, the Data Matrix type and no product position.
    QTest::newRow("empty") << QByteArray() << 0 << int(GS1TypeDataMatrix) << false << -1;
}

void TstGS1::parse()
{
    QFETCH(QByteArray, code);
    QFETCH(int, result);
    QFETCH(int, type);
    QFETCH(bool, shortCode);
    QFETCH(int, productPos);
    const TGS1Result r = parse_gs1(code);
    QCOMPARE(r.result, result);
    QCOMPARE(r.codeType, type);
    QCOMPARE(r.shortCode, shortCode);
    QCOMPARE(r.productPos, productPos);
}

void TstGS1::notedElements()
{
    const TGS1Result r = parse_gs1(Code("0104601234567893" "17261231" "21SER|8005123|91ABCD|92xyz"));
    QCOMPARE(r.result, 0);
    // Positions are where each identifier begins; lengths count its value only. 01 and its digits
    // fill 0 to 15, so 17 sits at 16 with 261231 (6); 21 at 16 + 2 + 6 = 24 with SER (3); after
    // the separator at 29, 8005 is at 30; 91 at 30 + 4 + 3 + 1 = 38 with ABCD; 92 at 38 + 2 + 4 +
    // 1 = 45. An identifier absent from the code, here 93, keeps position -1.
    QCOMPARE(r.ai17.pos, 16);
    QCOMPARE(r.ai17.length, 6);
    QCOMPARE(r.ai21.pos, 24);
    QCOMPARE(r.ai21.length, 3);
    QCOMPARE(r.ai8005.pos, 30);
    QCOMPARE(r.ai8005.length, 3);
    QCOMPARE(r.ai91.pos, 38);
    QCOMPARE(r.ai91.length, 4);
    QCOMPARE(r.ai92.pos, 45);
    QCOMPARE(r.ai92.length, 3);
    QCOMPARE(r.ai93.pos, -1);
}

void TstGS1::productCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("gtin");

    QTest::newRow("short code") << QStringLiteral("04601234567893ABCDEFGHIJKLMNO") << QString::fromLatin1(kGtin);
    QTest::newRow("01 21 93") << QString::fromLatin1(Code("0104601234567893215ABCD|93abcd")) << QString::fromLatin1(kGtin);
    QTest::newRow("01 after 21") << QString::fromLatin1(Code("21ABC|0104601234567893")) << QString::fromLatin1(kGtin);
    // With neither 00 nor 01, GetGTIN takes the first fourteen characters of the 21 value, and the
    // trailing OPQ falls away.
    QTest::newRow("neither 00 nor 01") << QString::fromLatin1(Code("21ABCDEFGHIJKLMNOPQ|93ab")) << QStringLiteral("ABCDEFGHIJKLMN");
    // A parse error leaves no product code, even though a valid 01 comes before the bad
    // identifier.
    QTest::newRow("unknown identifier") << QString::fromLatin1(Code("0104601234567893215ABCD|99abcd")) << QString();
    QTest::newRow("fur code") << QStringLiteral("RU-123456-ABCDEFGHIJ") << QString();
    QTest::newRow("bad fur code") << QStringLiteral("RU1234567ABCDEFGHIJK") << QString();
    // Plain bar codes, fur codes and text too short to hold a GTIN give an empty string.
    QTest::newRow("ean13") << QStringLiteral("4601234567893") << QString();
    QTest::newRow("seven characters") << QStringLiteral("0104601") << QString();
}

void TstGS1::productCode()
{
    QFETCH(QString, text);
    QFETCH(QString, gtin);
    // GetGTIN takes a QString, so the byte cases are widened with fromLatin1, which keeps the
    // separator byte as one character.
    QCOMPARE(GetGTIN(text), gtin);
}

// QTEST_APPLESS_MAIN runs the cases without an application object, as nothing here uses widgets.
QTEST_APPLESS_MAIN(TstGS1)
#include "tst_gs1.moc"
