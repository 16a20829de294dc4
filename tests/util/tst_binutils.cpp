// Byte strings, hexadecimal text, amounts, code pages, CRC and the small text tables.

#include "BinUtils.h"
#include "CodePages.h"
#include "ComPort.h"
#include "Errors.h"
#include "FileUtils.h"
#include "PrinterTypes.h"
#include "StringUtils.h"
#include "untCRC.h"
#include "untTypes.h"
#include "untUtil.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns the 256 byte values 0 to 255 in order, so any test that feeds it covers every possible
// byte exactly once; the hex, code page, CRC and file tests all use it.
QByteArray AllBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

// The 866 to 1251 table as the device documentation gives it.
int Expected866To1251(int b)
{
    // The last sixteen source bytes, 0xF0 to 0xFF, take their targets from this table by offset,
    // so 0xF3 gives tail[3].
    static const int tail[16] = {0xA8, 0xB8, 0xAA, 0xBA, 0xAF, 0xBF, 0xA1, 0xA2,
                                 0xB0, 0x3F, 0xB7, 0x3F, 0xB9, 0xA4, 0x3F, 0xA0};
    // Bytes below 0x80 pass unchanged. Bytes 0x80 to 0xAF shift up by 0x40, so 0x85 gives 0x85 -
    // 0x80 + 0xC0 = 0xC5. Bytes 0xB0 to 0xDF all become 0x3F, the ASCII question mark. Bytes 0xE0
    // to 0xEF shift up by 0x10.
    if (b < 0x80)
        return b;
    if (b < 0xB0)
        return b - 0x80 + 0xC0;
    if (b < 0xE0)
        return 0x3F;
    if (b < 0xF0)
        return b - 0xE0 + 0xF0;
    return tail[b - 0xF0];
}

} // namespace

// Each private slot is a Qt Test function. A slot named X_data fills the row table for X, and X
// then runs once per row, reading the columns with QFETCH.
class TstBinUtils : public QObject {
    Q_OBJECT

private slots:
    void strToHex_data();
    void strToHex();
    void hexToStr_data();
    void hexToStr();
    void hexRoundTripAndTransferForm();
    void binToInt_data();
    void binToInt();
    void intToBin_data();
    void intToBin();
    void bits();
    void exRound_data();
    void exRound();
    void addLeadingZeros_data();
    void addLeadingZeros();
    void getSumm_data();
    void getSumm();
    void getSummRefuses_data();
    void getSummRefuses();
    void checkIntStr();
    void char866To1251();
    void codePages();
    void tcpPortAndUnixTime();
    void baudRates();
    void texts_data();
    void texts();
    void crc_data();
    void crc();
    void readFileData();
};

void TstBinUtils::strToHex_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("spaced");
    QTest::addColumn<QString>("joined");
    // Empty input gives empty text in all three forms, with no lone separator.
    QTest::newRow("empty") << QByteArray() << "" << "" << "";
    QTest::newRow("zero") << QByteArray(1, '\0') << "00" << "00 " << "00";
    QTest::newRow("three") << QByteArray("\x01\x0A\xFF") << "01 0A FF" << "01 0A FF " << "010AFF";
}

void TstBinUtils::strToHex()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, plain);
    QFETCH(QString, spaced);
    QFETCH(QString, joined);
    QCOMPARE(StrToHex(data), plain);
    QCOMPARE(BytesToHex(data), plain);
    // The default form matches BytesToHex but differs from both explicit forms: true puts a space
    // after every byte, including the last, and false joins the digits with no separator.
    QCOMPARE(StrToHex(data, true), spaced);
    QCOMPARE(StrToHex(data, false), joined);
}

void TstBinUtils::hexToStr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << "" << QByteArray();
    QTest::newRow("spaced") << "0A FF" << QByteArray("\x0A\xFF");
    QTest::newRow("joined") << "0AFF" << QByteArray("\x0A\xFF");
    // A lone digit in a group is a whole byte, so "A FF" reads as 0A FF.
    QTest::newRow("single digit") << "A FF" << QByteArray("\x0A\xFF");
    QTest::newRow("single digits") << "1 2" << QByteArray("\x01\x02");
    // Parsing stops at the first group that is not hex and keeps the bytes read before it, rather
    // than failing outright.
    QTest::newRow("stops at bad group") << "0A ZZ 0B" << QByteArray("\x0A");
    // A tab is not a group separator here: the digits on both sides of it are expected to form one
    // byte.
    QTest::newRow("tab inside a byte") << "0\tA" << QByteArray("\x0A");
    QTest::newRow("lower case, outer spaces") << "  0a ff  " << QByteArray("\x0A\xFF");
    // A run of digits is read in pairs, and a final unpaired digit becomes a byte of its own, so
    // ABC gives AB and then 0C.
    QTest::newRow("odd tail") << "ABC" << QByteArray("\xAB\x0C");
    QTest::newRow("bad tail") << "0AZ" << QByteArray("\x0A");
    QTest::newRow("many spaces") << "01   02" << QByteArray("\x01\x02");
    // The Cyrillic letter is not a hex digit, so the first group is already bad and nothing is
    // returned, even though 01 follows it.
    QTest::newRow("non-ASCII digit") << QString::fromUtf8("0Ж 01") << QByteArray();
}

void TstBinUtils::hexToStr()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // HexToStr and HexToBytes must agree on every row.
    QCOMPARE(HexToStr(text), bytes);
    QCOMPARE(HexToBytes(text), bytes);
}

void TstBinUtils::hexRoundTripAndTransferForm()
{
    const QByteArray all = AllBytes();
    // A round trip over all 256 values shows that BytesToHex writes nothing HexToBytes cannot read
    // back.
    QCOMPARE(HexToBytes(BytesToHex(all)), all);

    // The transfer form maps each byte to the character with the same code, one character per
    // byte, so byte 0xFF becomes U+00FF and the string length equals the byte count.
    const QString transfer = BytesToString(all);
    QCOMPARE(transfer.size(), 256);
    for (int i = 0; i < 256; ++i)
        QCOMPARE(transfer[i].unicode(), char16_t(i));
    QCOMPARE(StringToBytes(transfer), all);
}

void TstBinUtils::binToInt_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("value");
    const QByteArray four("\x11\x22\x33\x44");
    // BinToInt reads little-endian from a 1-based index: bytes 11 22 33 44 give 0x44332211, and
    // index 2 with count 3 reads 22 33 44 as 0x443322.
    QTest::newRow("four bytes") << four << 1 << 4 << qint64(0x44332211);
    // A count that runs past the end yields 0, not the bytes that are there.
    QTest::newRow("count beyond the data") << four << 1 << 5 << qint64(0);
    QTest::newRow("from the middle") << four << 2 << 3 << qint64(0x443322);
    QTest::newRow("last byte") << four << 4 << 1 << qint64(0x44);
    QTest::newRow("two from the last") << four << 4 << 2 << qint64(0);
    // Index 0 is out of range because counting starts at 1.
    QTest::newRow("index 0") << four << 0 << 1 << qint64(0);
    QTest::newRow("index beyond") << four << 5 << 1 << qint64(0);
    QTest::newRow("count 0") << four << 1 << 0 << qint64(0);
    // Eight 0xFF bytes fill the whole qint64 and give -1. Nine bytes exceed it and give 0.
    QTest::newRow("eight bytes") << QByteArray(8, '\xFF') << 1 << 8 << qint64(-1);
    QTest::newRow("nine bytes") << QByteArray(9, '\x01') << 1 << 9 << qint64(0);
    QTest::newRow("empty") << QByteArray() << 1 << 1 << qint64(0);
}

void TstBinUtils::binToInt()
{
    QFETCH(QByteArray, data);
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(qint64, value);
    QCOMPARE(BinToInt(data, index, count), value);
}

void TstBinUtils::intToBin_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("bytes");
    // 258 is 0x0102, written least significant byte first. With one byte, only the low byte 0x02
    // is kept.
    QTest::newRow("258 in 2") << qint64(258) << 2 << QByteArray("\x02\x01");
    QTest::newRow("258 in 1") << qint64(258) << 1 << QByteArray("\x02");
    // Counts outside 1 to 8 give an empty array.
    QTest::newRow("count 9") << qint64(1) << 9 << QByteArray();
    QTest::newRow("count 0") << qint64(1) << 0 << QByteArray();
    QTest::newRow("-1 in 8") << qint64(-1) << 8 << QByteArray(8, '\xFF');
    QTest::newRow("eight bytes") << qint64(0x1122334455667788) << 8 << QByteArray("\x88\x77\x66\x55\x44\x33\x22\x11");
}

void TstBinUtils::intToBin()
{
    QFETCH(qint64, value);
    QFETCH(int, count);
    QFETCH(QByteArray, bytes);
    QCOMPARE(IntToBin(value, count), bytes);
    // The round trip is checked only below eight bytes, where the mask fits in qint64; a shift by
    // 64 bits would be undefined. Reading back zero-extends, so 258 stored in one byte returns 258
    // & 0xFF = 2.
    if (!bytes.isEmpty() && count < 8)
        QCOMPARE(BinToInt(bytes, 1, count), value & ((qint64(1) << (8 * count)) - 1));
}

void TstBinUtils::bits()
{
    quint8 b = 0;
    // Bits 0 and 7 give 0x81. Positions 8 and -1 lie outside a byte and must leave it unchanged.
    SetBit(b, 0);
    SetBit(b, 7);
    QCOMPARE(b, quint8(0x81));
    SetBit(b, 8);
    SetBit(b, -1);
    QCOMPARE(b, quint8(0x81));

    QVERIFY(TestBit(4, 2));
    QVERIFY(!TestBit(4, 1));
    // TestBit covers bits 0 to 31 of an int, bit 31 being the sign bit. Positions outside that
    // range report false even for -1, where every bit is set.
    QVERIFY(TestBit(int(0x80000000), 31));
    QVERIFY(!TestBit(-1, 32));
    QVERIFY(!TestBit(-1, -1));
    QCOMPARE(GetBitStr(4, 2), QStringLiteral("[да]"));
    QCOMPARE(GetBitStr(4, 0), QStringLiteral("[нет]"));
    QCOMPARE(Min(-3, 2), -3);
    // The smallest qint64 cannot be written as a negated literal, because 9223372036854775808 does
    // not fit in a long long, hence the minus-one form. Its text must keep the full magnitude.
    QCOMPARE(Int64ToStr(-9223372036854775807LL - 1), QStringLiteral("-9223372036854775808"));
}

void TstBinUtils::exRound_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("rounded");
    // Halves round away from zero to the nearest multiple of step. 2.675 and 1.005 are stored
    // slightly below the half in binary, yet they are still expected to round up.
    QTest::newRow("half up") << 2.675 << 0.01 << 2.68;
    QTest::newRow("half down negative") << -2.675 << 0.01 << -2.68;
    QTest::newRow("below half") << 2.674 << 0.01 << 2.67;
    QTest::newRow("binary 1.005") << 1.005 << 0.01 << 1.01;
    QTest::newRow("step 10, half") << 5.0 << 10.0 << 10.0;
    QTest::newRow("step 10, negative half") << -5.0 << 10.0 << -10.0;
    // 12 / 5 is 2.4 steps, which rounds to 2 steps, giving 10.
    QTest::newRow("step 5") << 12.0 << 5.0 << 10.0;
    // A zero step returns the value untouched.
    QTest::newRow("step 0 keeps") << 1.2345 << 0.0 << 1.2345;
}

void TstBinUtils::exRound()
{
    QFETCH(double, value);
    QFETCH(double, step);
    QFETCH(double, rounded);
    // QCOMPARE on doubles compares with a relative tolerance, so the result need not match 2.68
    // bit for bit.
    QCOMPARE(ExRound(value, step), rounded);
}

void TstBinUtils::addLeadingZeros_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("result");
    QTest::newRow("pad") << "123" << 6 << "000123";
    // Text longer than count is cut from the right, keeping the leading characters. A negative
    // count yields empty text.
    QTest::newRow("cut") << "123" << 2 << "12";
    QTest::newRow("same") << "123" << 3 << "123";
    QTest::newRow("empty") << "" << 2 << "00";
    QTest::newRow("negative count") << "123" << -1 << "";
}

void TstBinUtils::addLeadingZeros()
{
    QFETCH(QString, s);
    QFETCH(int, count);
    QFETCH(QString, result);
    QCOMPARE(AddLeadingZeros(s, count), result);
}

void TstBinUtils::getSumm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("raw");
    // Amounts are rounded to two decimals and stored times 10000. Spaces are dropped and the comma
    // acts as the decimal point, so 1234.567 rounds to 1234.57, and 1234.57 × 10000 = 12345700.
    QTest::newRow("spaces and comma") << "1 234,567" << qint64(12345700);
    // -2.675 rounds away from zero to -2.68, giving -26800.
    QTest::newRow("negative half") << "-2.675" << qint64(-26800);
    QTest::newRow("plus sign") << "+5,5" << qint64(55000);
    QTest::newRow("no integer part") << ".5" << qint64(5000);
    QTest::newRow("no fraction") << "5." << qint64(50000);
    // Exponents scale the value before rounding: 1.5e3 is 1500, raw 15000000, and 25E-2 is 0.25,
    // raw 2500.
    QTest::newRow("exponent") << "1,5e3" << qint64(15000000);
    QTest::newRow("negative exponent") << "25E-2" << qint64(2500);
    // An exponent too small to represent counts as zero, while 1e400 in the refusal table is
    // rejected.
    QTest::newRow("underflow is zero") << "1e-400" << qint64(0);
    // 10995116277 is the largest accepted magnitude in either sign; one hundredth more is refused.
    QTest::newRow("largest") << "10995116277" << qint64(109951162770000);
    QTest::newRow("largest negative") << "-10995116277" << qint64(-109951162770000);
}

void TstBinUtils::getSumm()
{
    QFETCH(QString, text);
    QFETCH(qint64, raw);
    QCOMPARE(GetSumm(text, QStringLiteral("Сумма")).raw, raw);
}

void TstBinUtils::getSummRefuses_data()
{
    QTest::addColumn<QString>("text");
    // Every text here must be refused: blanks, NaN and infinity spellings, hex notation, overflow,
    // a value one hundredth past the limit, repeated separators, letters, an exponent without
    // digits, and non-ASCII digits. The empty text is given the row name "empty" because a row
    // needs a non-empty name.
    for (const char *text : {"", " ", "nan", "NaN", "inf", "-inf", "infinity", "0x10", "1e400",
                             "10995116277.01", "-10995116277.01", "1.2.3", "1,2.3", "abc", "12a", "1e",
                             "e5", "-", "1e+", "١٢"})
        QTest::newRow(*text ? text : "empty") << QString::fromUtf8(text);
}

void TstBinUtils::getSummRefuses()
{
    QFETCH(QString, text);
    // A refusal must be an EConvertError whose message names the field; any other exception type
    // escapes this catch and fails the test.
    try {
        GetSumm(text, QStringLiteral("Сумма"));
        QFAIL("no error raised");
    } catch (const EConvertError &e) {
        QCOMPARE(e.Message(), QStringLiteral("Некорректное значение в поле\r\n\"Сумма\""));
    }
}

void TstBinUtils::checkIntStr()
{
    // A string of 1024 digits is the longest accepted, and 1025 must raise EConvertError. Its
    // message has a space where GetSumm's message has CRLF.
    CheckIntStr(QString(1024, QLatin1Char('1')), QStringLiteral("Поле"));
    try {
        CheckIntStr(QString(1025, QLatin1Char('1')), QStringLiteral("Поле"));
        QFAIL("no error raised");
    } catch (const EConvertError &e) {
        QCOMPARE(e.Message(), QStringLiteral("Некорректное значение в поле \"Поле\""));
    }
}

void TstBinUtils::char866To1251()
{
    QByteArray expected;
    // Each byte is checked alone against the reference table, then the whole 256-byte string at
    // once, so the string form must apply the same map at every position.
    for (int b = 0; b < 256; ++b) {
        expected.append(char(Expected866To1251(b)));
        QCOMPARE(quint8(Char866To1251(char(b))), quint8(Expected866To1251(b)));
    }
    QCOMPARE(Str866To1251(AllBytes()), expected);
}

void TstBinUtils::codePages()
{
    const QString letters = QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя");
    // Round trips over the full alphabet in both cases, including Ё and ё.
    QCOMPARE(Cp866ToString(StringToCp866(letters)), letters);
    QCOMPARE(Cp1251ToString(StringToCp1251(letters)), letters);
    // Cyrillic letters keep their meaning from 866 to 1251.
    QCOMPARE(Cp1251ToString(Str866To1251(StringToCp866(letters))), letters);

    QCOMPARE(StringToCp1251(u"Привет"), QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2"));
    QCOMPARE(StringToCp866(u"Привет"), QByteArray("\x8F\xE0\xA8\xA2\xA5\xE2"));
    // Characters with no place in code page 866 become one question mark each; the emoji, which
    // takes two UTF-16 units, still yields a single "?".
    QCOMPARE(StringToCp866(QString::fromUtf8("€1😀")), QByteArray("?1?"));

    // Every byte has its own character in both pages.
    const QByteArray all = AllBytes();
    QCOMPARE(StringToCp866(Cp866ToString(all)), all);
    QCOMPARE(StringToCp1251(Cp1251ToString(all)), all);
}

void TstBinUtils::tcpPortAndUnixTime()
{
    // The expected values fit 256 × n + 48: 16 gives 4096 + 48 = 4144, and encoding 4144 returns
    // 16.
    QCOMPARE(DecodeTCPPort(0), 48);
    QCOMPARE(DecodeTCPPort(16), 4144);
    QCOMPARE(EncodeTCPPort(4144), 16);
    QCOMPARE(EncodeTCPPort(DecodeTCPPort(0xAF)), 0xAF);

    // TDateTime counts days, with 25569 at the Unix epoch. Half a day, 25569.5, is 43200 seconds,
    // and 86400 seconds is one day later, 25570.
    QCOMPARE(DateTimeToUnix(TDateTime{25569}), qint64(0));
    QCOMPARE(DateTimeToUnix(TDateTime{25569.5}), qint64(43200));
    QCOMPARE(UnixToDateTime(86400).days, 25570.0);
    // A round trip through day fractions must return the same whole second.
    QCOMPARE(DateTimeToUnix(UnixToDateTime(1700000000)), qint64(1700000000));
}

void TstBinUtils::baudRates()
{
    const int rates[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};
    // Indices 0 to 9 select the listed rates in order.
    for (int i = 0; i < 10; ++i)
        QCOMPARE(IntToBaudRate(i), rates[i]);
    // Any index outside 0 to 9 falls back to 4800, the rate at index 1.
    QCOMPARE(IntToBaudRate(10), 4800);
    QCOMPARE(IntToBaudRate(-1), 4800);
}

void TstBinUtils::texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The texts are produced while the table is built; texts() only compares them.
    QTest::newRow("yes") << BoolToYesNo(true) << "[да]";
    QTest::newRow("no") << BoolToYesNo(false) << "[нет]";
    QTest::newRow("INN empty") << GetINN("") << "не задан";
    QTest::newRow("INN") << GetINN("7701") << "7701";
    QTest::newRow("RNM empty") << GetRNM("") << "не задан";
    QTest::newRow("serial empty") << GetSerialNumber("") << "не введен";
    QTest::newRow("find 41") << FNFindDocumentTypeToStr(41) << "Бланк строгой отчетности";
    QTest::newRow("find 7") << FNFindDocumentTypeToStr(7) << "Подтверждение оператора";
    QTest::newRow("find 31") << FNFindDocumentTypeToStr(31) << "Кассовый чек коррекции";
    // Codes missing from a table give the generic unknown text rather than an empty string or an
    // error.
    QTest::newRow("find 8") << FNFindDocumentTypeToStr(8) << "Неизвестный тип документа";
    QTest::newRow("status 4") << FNStatusDocumentTypeToStr(4) << "Кассовый чек";
    QTest::newRow("status 18") << FNStatusDocumentTypeToStr(18)
                               << "Отчет об изменении параметров регистрации в связи с заменой ФН";
    QTest::newRow("status 23") << FNStatusDocumentTypeToStr(23) << "Отчет о текущем состоянии расчетов";
    QTest::newRow("status 3") << FNStatusDocumentTypeToStr(3) << "Неизвестный тип документа";
    QTest::newRow("error 1") << GetFNErrorDescription(1)
                             << "Неизвестная команда, неверный формат посылки или неизвестные параметры";
    QTest::newRow("error 33") << GetFNErrorDescription(33) << "Нет связи с ФН. Фатальная ошибка !!!";
    QTest::newRow("error 172") << GetFNErrorDescription(172)
                               << "В реквизите 2007 содержится КМ, который ранее не проверялся в ФН";
    QTest::newRow("error 15") << GetFNErrorDescription(15) << "Неизвестный код ошибки";
    // Code 0 is unknown too, so the error table does not begin at 0.
    QTest::newRow("error 0") << GetFNErrorDescription(0) << "Неизвестный код ошибки";
}

void TstBinUtils::texts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void TstBinUtils::crc_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("crc");
    // The empty row shows the register starts at 0xFFFF, since no byte alters it.
    QTest::newRow("check string") << QByteArray("123456789") << 0x29B1;
    QTest::newRow("empty") << QByteArray() << 0xFFFF;
    QTest::newRow("A") << QByteArray("A") << 0xB915;
    QTest::newRow("all bytes") << AllBytes() << 0x3FBD;
}

void TstBinUtils::crc()
{
    QFETCH(QByteArray, data);
    QFETCH(int, crc);
    QCOMPARE(int(CRCCITT16(data)), crc);
    // Passing the first half's CRC as the start value for the second half must give the whole-data
    // result, so the CRC can be computed in pieces. For "A", half is 0: the empty left part
    // returns 0xFFFF, and "A" seeded with 0xFFFF gives 0xB915, the same as the one-argument call.
    const qsizetype half = data.size() / 2;
    QCOMPARE(int(CRCCITT16(data.mid(half), CRCCITT16(data.left(half)))), crc);
}

void TstBinUtils::readFileData()
{
    // QTemporaryDir removes the directory and its files when it goes out of scope.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath(QStringLiteral("data.bin"));
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(AllBytes());
    // Closing flushes the bytes before ReadFileData opens the file.
    file.close();
    QCOMPARE(ReadFileData(name), AllBytes());

    const QString empty = dir.filePath(QStringLiteral("empty.bin"));
    QFile emptyFile(empty);
    QVERIFY(emptyFile.open(QIODevice::WriteOnly));
    emptyFile.close();
    // An empty file reads as an empty array without an error.
    QCOMPARE(ReadFileData(empty), QByteArray());

    // A missing path and a directory must both throw EFileError with the path in the message. The
    // QFAIL runs only if no exception was thrown.
    for (const QString &bad : {dir.filePath(QStringLiteral("missing.bin")), dir.path()}) {
        try {
            ReadFileData(bad);
            QFAIL(qPrintable(QStringLiteral("no error for ") + bad));
        } catch (const EFileError &e) {
            QVERIFY2(e.Message().contains(bad), qPrintable(e.Message()));
        }
    }
}

// QTEST_GUILESS_MAIN creates a QCoreApplication and runs the slots in declaration order, each
// _data slot feeding its test.
QTEST_GUILESS_MAIN(TstBinUtils)
#include "tst_binutils.moc"
