// The X5 files: the three files the wizard writes, byte for byte against the
// golden files (code page 1251, CR LF), the file names, and the reading of
// registration-parameters files.

#include "CodePages.h"
#include "Errors.h"
#include "untRegParams.h"
#include "untX5Files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Reads a golden file found by QFINDTESTDATA under golden/ and returns its raw bytes, so a
// comparison covers the code page and the line ends as well as the text; a file that cannot be
// opened stops the whole run through qFatal.
QByteArray Golden(const char *name)
{
    QFile file(QFINDTESTDATA(QStringLiteral("golden/") + QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no golden file %s", name);
    return file.readAll();
}

// Builds a TDateTime as whole days since 1899-12-30 plus the time of day as a fraction of 86400000
// ms; for 09:07:30 the fraction is 32850000 / 86400000, about 0.3802.
TDateTime At(const QDateTime &time)
{
    return TDateTime{double(QDate(1899, 12, 30).daysTo(time.date())) + time.time().msecsSinceStartOfDay() / 86400000.0};
}

// The device-parameters, registration and closing tests all use these serial numbers, so each
// written file carries the same numbers as its golden file.
const QString kKKTSerial = QStringLiteral("0012345678901234");
const QString kFNSerial = QStringLiteral("9999078900001234");

// The registration record behind both registration-report golden files; registrationReport changes
// only FirstTime, NewFN and DocType on top of it.
TRegParams ReportRecord()
{
    TRegParams p;
    // Clearing first gives every field not set below a known value before the report lines are
    // built.
    ClearRegParams(p);
    p.FirstTime = true;
    p.User = QStringLiteral("ООО \"Ромашка\"");
    p.Address = QStringLiteral("г. Москва, ул. Лесная, 5");
    p.INN = QStringLiteral("7707083893");
    p.RNM = QStringLiteral("0000000001012345");
    p.KKTSerial = kKKTSerial;
    p.TaxSystem = 0x14;  // bits 2 and 4: the lowest one is written
    p.LotterySign = true;
    p.Agent = 0x09;
    p.PayTerminalSign = true;
    p.ExciseSign = true;
    p.DocType = 1;
    p.WorkMode = 0x1D;  // encryption, automatic, services, strict reporting forms
    p.AutomatNumber = QStringLiteral("A-17");
    p.OFDINN = QStringLiteral("7704358518");
    p.ReasonCode = 3;
    p.PayPlace = QStringLiteral("Магазин №1");
    p.TaxOfficeURL = QStringLiteral("www.nalog.gov.ru");
    p.SenderEmail = QStringLiteral("check@example.ru");
    p.OFDName = QStringLiteral("ОФД Пример");
    p.VersionKKT = QStringLiteral("001");
    p.FFD = 2;
    p.FNSerial = kFNSerial;
    p.DateTime = At(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 30)));
    p.DocNumber = 17;
    p.FiscalSign = QStringLiteral("3522498315");
    p.Cashier = QStringLiteral("Кассир Петров");
    return p;
}

// A registration-parameters file: one "key: value" line per pair.
using TPairs = QList<QPair<QString, QString>>;

// Each key the parameters reader is tested against, with values chosen so each flag group shows in
// the result: the two subagent lines set agent bits, encryption and services set work-mode bits,
// and lottery and printer set extended-mode bits. Rows build their files from it with With and
// Without.
TPairs BaseFile()
{
    return {{"наименование пользователя", "ООО Ромашка"},
            {"Адрес", "г. Москва"},
            {"ИНН пользователя", "7707083893"},
            {"рег. номер ККТ", "0000000001012345"},
            {"системы налогообложения", "0"},
            {"Признак банковского агента", "0"},
            {"Признак банковского субагента", "1"},
            {"признак платежного агента", "0"},
            {"Признак платежного субагента", "1"},
            {"автономный режим", "0"},
            {"признак АС БСО", "0"},
            {"признак шифрования", "1"},
            {"автоматический режим", "0"},
            {"признак услуги", "1"},
            {"признак расчетов в интернете", "0"},
            {"признак лотереи", "1"},
            {"признак развозной торговли", "0"},
            {"признак продажи подакцизных товаров", "0"},
            {"признак проведения игр", "0"},
            {"признак платежный терминал", "0"},
            {"признак установки принтера в автомате", "1"},
            {"место расчетов", "Магазин"},
            {"наименование ОФД", "ОФД Пример"},
            {"ИНН ОФД", "7704358518"},
            {"Сервер ОФД", "ofd.example"},
            {"Порт", "21101"}};
}

// Writes each pair as "key: value" and ends every line, the last one included, with lineEnd; two
// pairs give "a: 1\r\nb: 2\r\n".
QString Text(const TPairs &pairs, const QString &lineEnd = QStringLiteral("\r\n"))
{
    QStringList lines;
    for (const auto &pair : pairs)
        lines << pair.first + QStringLiteral(": ") + pair.second;
    return lines.join(lineEnd) + lineEnd;
}

// Replaces the value of every pair with that key and keeps its place in the list; an absent key
// leaves the list unchanged.
TPairs With(TPairs pairs, const QString &key, const QString &value)
{
    for (auto &pair : pairs)
        if (pair.first == key)
            pair.second = value;
    return pairs;
}

// Drops every pair with that key, which is how a file that lacks that line looks.
TPairs Without(TPairs pairs, const QString &key)
{
    pairs.removeIf([&](const auto &pair) { return pair.first == key; });
    return pairs;
}

// Encodes the text as UTF-16 behind its byte-order mark, one code unit at a time; 'А' (U+0410)
// gives 10 04 after FF FE in little-endian and 04 10 after FE FF in big-endian.
QByteArray Utf16(const QString &text, bool bigEndian)
{
    QByteArray data = bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
    for (QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        data += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1} : QByteArray{&low, 1} + QByteArray{&high, 1};
    }
    return data;
}

// The fields a parameters file fills, as texts.
QMap<QString, QString> Fields(const TRegParams &p)
{
    // Bools and numbers go through QString::number, so true reads as "1" and a flag byte as its
    // decimal value, which is how the expected maps state them.
    return {{"User", p.User},
            {"Address", p.Address},
            {"INN", p.INN},
            {"RNM", p.RNM},
            {"TaxSystem", QString::number(p.TaxSystem)},
            {"Agent", QString::number(p.Agent)},
            {"WorkMode", QString::number(p.WorkMode)},
            {"WorkModeEx", QString::number(p.WorkModeEx)},
            {"LotterySign", QString::number(p.LotterySign)},
            {"DeliveryTradeSign", QString::number(p.DeliveryTradeSign)},
            {"ExciseSign", QString::number(p.ExciseSign)},
            {"GameSign", QString::number(p.GameSign)},
            {"PayTerminalSign", QString::number(p.PayTerminalSign)},
            {"PrinterInAutomat", QString::number(p.PrinterInAutomat)},
            {"PayPlace", p.PayPlace},
            {"OFDName", p.OFDName},
            {"OFDINN", p.OFDINN},
            {"OFDServer", p.OFDServer},
            {"OFDPort", QString::number(p.OFDPort)}};
}

using TExpect = QMap<QString, QString>;

} // namespace

class TestX5Files : public QObject {
    Q_OBJECT

private slots:
    // The device-parameters lines for a fixed record, turned into bytes by X5FileData, must equal
    // the golden file byte for byte.
    void deviceParametersFile()
    {
        TX5KKTParamsRec rec;
        rec.FactoryCode = QStringLiteral("0042");
        rec.KKTSerial = kKKTSerial;
        rec.KKTModel = QStringLiteral("ЭМУ-Ф");
        rec.FNSerial = kFNSerial;
        rec.FNModel = FNModelText(1);
        rec.KKTModelNumber = QStringLiteral("152");
        rec.AutomatNumber = QStringLiteral("A-17");
        QCOMPARE(X5FileData(X5KKTParamsLines(rec)), Golden("x5_kkt_params.txt"));
    }

    void registrationReport_data()
    {
        QTest::addColumn<bool>("newStorage");
        QTest::addColumn<QString>("golden");
        QTest::newRow("first registration: no reason line") << false << "x5_reg_report_first.txt";
        // The reason list held 3; a new storage is registered with reason 1.
        QTest::newRow("new storage: reason 1") << true << "x5_reg_report_new_storage.txt";
    }

    // A new storage sets FirstTime to false, sets NewFN and uses document type 2; the first
    // registration keeps FirstTime and type 1, and its golden file has no reason line.
    void registrationReport()
    {
        QFETCH(bool, newStorage);
        QFETCH(QString, golden);
        TRegParams p = ReportRecord();
        p.FirstTime = !newStorage;
        p.NewFN = newStorage;
        p.DocType = newStorage ? 2 : 1;
        QCOMPARE(X5FileData(X5RegReportLines(p)), Golden(qPrintable(golden)));
    }

    // The closing record is filled on its own, not from ReportRecord, and its lines are compared
    // whole against the golden file.
    void closingReport()
    {
        TX5CloseFNRec rec;
        rec.UserName = QStringLiteral("ООО \"Ромашка\"");
        rec.Address = QStringLiteral("г. Москва, ул. Лесная, 5");
        rec.PayPlace = QStringLiteral("Магазин №1");
        rec.INN = QStringLiteral("7707083893");
        rec.RNM = QStringLiteral("0000000001012345");
        rec.KKTSerial = kKKTSerial;
        rec.FFD = 4;
        rec.SessionNumber = 12;
        rec.Cashier = QStringLiteral("Старший кассир Петров");
        rec.FNSerial = kFNSerial;
        rec.DateTime = At(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
        rec.DocNumber = 345;
        rec.FiscalSign = QStringLiteral("0012345678");
        QCOMPARE(X5FileData(X5CloseReportLines(rec)), Golden("x5_close_report.txt"));
    }

    // The file is written whole; a file that cannot be written names itself.
    void savingAFile()
    {
        // QTemporaryDir removes the folder and the written file when the test ends.
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("params.txt"));
        // The empty second line must still be ended, so the expected bytes are the cp1251 text
        // followed by two CR LF pairs.
        SaveTextLines(name, {QStringLiteral("Код завода: 1"), QString()});
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), StringToCp1251(QStringLiteral("Код завода: 1")) + "\r\n\r\n");

        // A folder that does not exist makes the write fail, and the thrown EFileError must carry
        // the full path.
        const QString missing = dir.filePath(QStringLiteral("no such folder/params.txt"));
        try {
            SaveTextLines(missing, {QStringLiteral("x")});
            QFAIL("an unwritable file was saved");
        } catch (const EFileError &e) {
            QVERIFY2(e.Message().contains(missing), qPrintable(e.Message()));
        }
    }

    void fileName_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("factory");
        QTest::addColumn<QString>("expected");
        // A name is the date as yyyyMMdd, the two-digit type, the factory code and the serial,
        // joined by underscores, with .txt appended.
        QTest::newRow("device parameters") << 4 << "0012345678" << "0042" << "20260305_04_0042_0012345678.txt";
        QTest::newRow("closing report") << 3 << "0012345678" << "Z-1" << "20260305_03_Z-1_0012345678.txt";
        // Slashes, backslashes, control characters and runs of dots in the serial or the factory
        // code turn into underscores, while a single dot is kept.
        QTest::newRow("separators") << 1 << "00/12" << "..\\..\\win" << "20260305_01_____win_00_12.txt";
        QTest::newRow("parent folder") << 2 << "1" << "../../etc/x" << "20260305_02_____etc_x_1.txt";
        QTest::newRow("control characters") << 1 << QStringLiteral("12\n3\t4") << "a\x01" "b"
                                            << "20260305_01_a_b_12_3_4.txt";
        QTest::newRow("a single dot stays") << 1 << "1" << "v1.2" << "20260305_01_v1.2_1.txt";
    }

    void fileName()
    {
        QFETCH(int, type);
        QFETCH(QString, serial);
        QFETCH(QString, factory);
        QFETCH(QString, expected);
        const QString name = X5FileName(type, serial, factory, QDate(2026, 3, 5));
        QCOMPARE(name, expected);
        // This check runs on every row beside the exact name, so any new row must also come out
        // with no path separator and no "..".
        QVERIFY(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
                && !name.contains(QStringLiteral("..")));
    }

    void modelText()
    {
        const QString prefix = QStringLiteral(
            "ФН Шифровальное (криптографическое) средство защиты фискальных данных фискальный накопитель ФН-");
        // The model index picks the ending after the shared prefix: 0, 1 and 2 give ФН-1, ФН-1.05
        // and ФН-1.1.
        QCOMPARE(FNModelText(0), prefix + "1");
        QCOMPARE(FNModelText(1), prefix + "1.05");
        QCOMPARE(FNModelText(2), prefix + "1.1");
    }

    // Each row gives the raw file bytes, the message the reader must throw (empty for none) and
    // only the fields worth checking; fields left out of a map are not compared.
    void readingParameters_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("error");
        QTest::addColumn<TExpect>("expected");

        const TPairs base = BaseFile();
        // The expected numbers are bit sums: agents 2 + 8 = 10, extended modes 4 + 8 = 12, work
        // mode 1 + 8 = 9, and tax system 0 selects bit 0, so 1.
        const QByteArray plain = StringToCp1251(Text(base));
        // agents: subagent bits 1 and 3; work mode: encryption and services;
        // extended modes: lottery (2) and printer in an automatic device (3).
        QTest::newRow("every key") << plain << QString()
                                   << TExpect{{"User", "ООО Ромашка"},   {"Address", "г. Москва"},
                                              {"INN", "7707083893"},     {"RNM", "0000000001012345"},
                                              {"TaxSystem", "1"},        {"Agent", "10"},
                                              {"WorkMode", "9"},         {"WorkModeEx", "12"},
                                              {"LotterySign", "1"},      {"PrinterInAutomat", "1"},
                                              {"ExciseSign", "0"},       {"PayPlace", "Магазин"},
                                              {"OFDName", "ОФД Пример"}, {"OFDINN", "7704358518"},
                                              {"OFDServer", "ofd.example"}, {"OFDPort", "21101"}};

        // Reversing the lines and ending them with LF alone shows that keys are found wherever
        // they stand and that a bare LF ends a line.
        TPairs reversed = base;
        std::reverse(reversed.begin(), reversed.end());
        QTest::newRow("lines in another order, LF only") << StringToCp1251(Text(reversed, "\n")) << QString()
                                                         << TExpect{{"User", "ООО Ромашка"}, {"OFDPort", "21101"}};

        // Other letter case and no blank after the colon: the whole rest is the value.
        QString cased = Text(Without(base, "Адрес"));
        // The address value keeps a second colon and two blanks, so only the first colon splits a
        // line; the original "Адрес" line is removed so this one is the only match.
        cased.prepend(QStringLiteral("АДРЕС:г. Москва:  ул. Лесная\r\n"));
        // The operator's name key is written in mixed case in both words and must still be found.
        cased.replace(QStringLiteral("наименование ОФД: "), QStringLiteral("НАИМЕНОВАНИЕ офд:"));
        QTest::newRow("other letter case") << StringToCp1251(cased) << QString()
                                           << TExpect{{"Address", "г. Москва:  ул. Лесная"}, {"OFDName", "ОФД Пример"}};

        // Longer keys that start with "Порт" come first and do not count.
        QString port = Text(base);
        port.prepend(QStringLiteral("Порт ОФД: 1\r\nПортал: 2\r\nПорты: 3\r\n"));
        QTest::newRow("\"Порт\" not confused") << StringToCp1251(port) << QString() << TExpect{{"OFDPort", "21101"}};

        // Text puts ": " before the value, so the line reads "Сервер ОФД:  ofd.example "; only the
        // blank after the colon is dropped and the value keeps its own blanks.
        QTest::newRow("only the first blank goes")
            << StringToCp1251(Text(With(base, "Сервер ОФД", " ofd.example "))) << QString()
            << TExpect{{"OFDServer", " ofd.example "}};

        // The lottery value " 1 " still counts as true while "да" and "11" count as false, so the
        // extended modes hold only the lottery bit, 4 where the base file gives 12.
        QTest::newRow("\" 1 \" is true, other texts false")
            << StringToCp1251(Text(With(With(With(base, "признак лотереи", " 1 "), "признак установки принтера в автомате", "да"),
                                        "признак продажи подакцизных товаров", "11")))
            << QString() << TExpect{{"LotterySign", "1"}, {"PrinterInAutomat", "0"}, {"ExciseSign", "0"}, {"WorkModeEx", "4"}};

        // The number is the index of the single tax-system bit to set: 0 gives 1, 2 gives 4, 5
        // gives 32.
        QTest::newRow("tax system 2 sets bit 2") << StringToCp1251(Text(With(base, "системы налогообложения", "2")))
                                                 << QString() << TExpect{{"TaxSystem", "4"}};
        QTest::newRow("tax system 5") << StringToCp1251(Text(With(base, "системы налогообложения", "5")))
                                      << QString() << TExpect{{"TaxSystem", "32"}};

        // A failure leaves the fields read before it and the later ones as they were.
        QTest::newRow("tax system 6")
            << StringToCp1251(Text(With(base, "системы налогообложения", "6")))
            << QStringLiteral("Некорректная система налогообложения: 6")
            << TExpect{{"RNM", "0000000001012345"}, {"TaxSystem", "255"}, {"Agent", "255"}};
        // A non-number is reported with the key in quotes and the raw value; the 255s expected
        // here and for 6 are what ClearRegParams left, since the reading stops before it sets
        // those fields.
        QTest::newRow("tax system not a number")
            << StringToCp1251(Text(With(base, "системы налогообложения", "ОСН")))
            << QStringLiteral("Некорректное значение атрибута файла\"системы налогообложения\": ОСН")
            << TExpect{{"TaxSystem", "255"}};
        // Without the "ИНН ОФД" line the reading stops there: the operator's name is already read,
        // OFDINN keeps the "old" the test put in, the port stays 0 and the extended modes stay
        // 255.
        QTest::newRow("missing key") << StringToCp1251(Text(Without(base, "ИНН ОФД")))
                                     << QStringLiteral("Не найден атрибут файла: ИНН ОФД")
                                     << TExpect{{"OFDName", "ОФД Пример"}, {"OFDINN", "old"}, {"OFDPort", "0"},
                                                {"WorkModeEx", "255"}};
        // "21 101" is not a number because of its blank; the server line is already read and the
        // port keeps 0.
        QTest::newRow("port not a number") << StringToCp1251(Text(With(base, "Порт", "21 101")))
                                           << QStringLiteral("Некорректное значение атрибута файла\"Порт\": 21 101")
                                           << TExpect{{"OFDServer", "ofd.example"}, {"OFDPort", "0"}};

        // The same text in Unicode behind a byte-order mark must read as the cp1251 file does; the
        // mark selects UTF-8, UTF-16 LE or UTF-16 BE.
        const QString text = Text(base);
        QTest::newRow("UTF-8 byte-order mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << QString()
                                               << TExpect{{"User", "ООО Ромашка"}, {"OFDName", "ОФД Пример"}};
        QTest::newRow("UTF-16 LE byte-order mark") << Utf16(text, false) << QString()
                                                   << TExpect{{"User", "ООО Ромашка"}, {"OFDPort", "21101"}};
        QTest::newRow("UTF-16 BE byte-order mark") << Utf16(text, true) << QString()
                                                   << TExpect{{"User", "ООО Ромашка"}, {"OFDPort", "21101"}};
    }

    void readingParameters()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, error);
        QFETCH(TExpect, expected);
        // The bytes go through a real file because LoadX5RegParams takes a file name.
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("reg.txt"));
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
        file.close();

        TRegParams p;
        ClearRegParams(p);
        // A marker that changes only when the reading gets as far as the OFD INN line.
        p.OFDINN = QStringLiteral("old");
        QString raised;
        // Any Exception is caught so its message can be compared; an empty expected error means
        // nothing may be thrown.
        try {
            LoadX5RegParams(name, p);
        } catch (const Exception &e) {
            raised = e.Message();
        }
        QCOMPARE(raised, error);
        const QMap<QString, QString> fields = Fields(p);
        // Comparing "key=value" strings makes a failure show which field differs.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QCOMPARE(it.key() + '=' + fields.value(it.key()), it.key() + '=' + it.value());
    }

    void missingFileNamesItself()
    {
        QTemporaryDir dir;
        // The path must appear in the message as it was given, Cyrillic letters and blank
        // included.
        const QString name = dir.filePath(QStringLiteral("нет такого.txt"));
        TRegParams p;
        ClearRegParams(p);
        try {
            LoadX5RegParams(name, p);
            QFAIL("a missing file was read");
        } catch (const EFileError &e) {
            QVERIFY2(e.Message().contains(name), qPrintable(e.Message()));
        }
        // Nothing is filled when the file cannot be opened, so User stays as ClearRegParams left
        // it.
        QCOMPARE(p.User, QString());
    }
};

// Runs the slots without a GUI application; the moc include supplies the Q_OBJECT code for a class
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestX5Files)
#include "tst_X5Files.moc"
