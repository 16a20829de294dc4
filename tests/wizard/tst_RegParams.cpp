// The registration sequence against a scripted device behind the recording backend.

#include "Errors.h"
#include "WizardFixture.h"
#include "untRegParams.h"
#include "untWizardDriver.h"

#include <QtTest>

struct TFiscalCase {
    TRegParams params;
    bool flag28 = false;
    QHash<Method, QList<int>> scripts;
    QStringList sent;
    QString error;
};
Q_DECLARE_METATYPE(TFiscalCase)

namespace {

// Builds parameters with every text, coded value and port set, starting from ClearRegParams so
// that fields it leaves alone start from its result. Each text is a short marker, so the expected
// writes can name it exactly, e.g. User "U" and SenderEmail "E" line up with the first and last
// cells of Texts().
TRegParams Collected()
{
    TRegParams p;
    ClearRegParams(p);
    p.INN = QStringLiteral("7701234567");
    p.RNM = QStringLiteral("0000000001012345");
    p.User = QStringLiteral("U");
    p.Cashier = QStringLiteral("C");
    p.Address = QStringLiteral("A");
    p.OFDName = QStringLiteral("ON");
    p.OFDUrl = QStringLiteral("OU");
    p.OFDINN = QStringLiteral("OI");
    p.TaxOfficeURL = QStringLiteral("T");
    p.PayPlace = QStringLiteral("P");
    p.SenderEmail = QStringLiteral("E");
    p.TaxSystem = 1;
    p.WorkMode = 0;
    p.WorkModeEx = 3;
    p.ReasonCode = 2;
    p.OFDServer = QStringLiteral("srv");
    p.OFDPort = 7777;
    p.ServerKM = QStringLiteral("km");
    p.PortKM = 8888;
    p.AutomatNumber = QStringLiteral("AU1");
    p.ReasonCodesEx = 5;
    return p;
}

// The nine text cells of row 1 of the table.
QStringList Texts(int table)
{
    QStringList lines;
    // Cells start at field 7 and the loop advances one per text, so Texts(18) gives "W
    // 18.1.7=\"U\"" through "W 18.1.15=\"E\"".
    int field = 7;
    for (const char *text : {"U", "C", "A", "ON", "OU", "OI", "T", "P", "E"})
        lines << QStringLiteral("W %1.1.%2=\"%3\"").arg(table).arg(field++).arg(QLatin1String(text));
    return lines;
}

// The lines expected between opening the report and building it: INN and RNM as Collected sets
// them, the three coded values as given, then the wait for printing.
QStringList ReportProperties(int taxType, int workMode, int reason)
{
    return {"set INN=\"7701234567\"", "set KKTRegistrationNumber=\"0000000001012345\"",
            QStringLiteral("set TaxType=%1").arg(taxType), QStringLiteral("set WorkMode=%1").arg(workMode),
            QStringLiteral("set RegistrationReasonCode=%1").arg(reason), "WaitForPrinting -> 0"};
}

// Expected sequence for a first registration on the classic layout: FFD 2 goes to 17.1.17,
// WorkModeEx 3 to 18.1.21, and because OFDEnabled is set the server and port go to 19.1.1 and
// 19.1.2. The line W 18.1.16=5 appears with Agent 5 on this FFD.
TFiscalCase FirstClassicFFD105()
{
    TFiscalCase c;
    c.params = Collected();
    c.params.FirstTime = true;
    c.params.FFD = 2;
    c.params.Agent = 5;
    c.params.OFDEnabled = true;
    c.sent << "set Timeout=10000" << "W 17.1.17=2" << "W 17.1.3=2" << Texts(18) << "W 18.1.16=5"
           << "W 18.1.21=3" << "W 19.1.1=\"srv\"" << "W 19.1.2=7777" << "FNBeginRegistrationReport -> 0"
           << ReportProperties(1, 0, 2) << "FNBuildRegistrationReport -> 0";
    return c;
}

// No OFD here, so 19.1.1 and 19.1.2 are absent, yet FFD 4 still writes ServerKM and PortKM to
// 19.1.5 and 19.1.6. The automatic mode adds AutomatNumber at 24.1.1, and the cashier INN goes as
// tag 1203 of type 7 after the report opens.
TFiscalCase FirstClassicFFD12()
{
    TFiscalCase c;
    c.params = Collected();
    c.params.FirstTime = true;
    c.params.FFD = 4;
    c.params.WorkMode = WorkModeAutomatic;
    c.params.CashierINN = QStringLiteral("500100732259");
    c.sent << "set Timeout=10000" << "W 17.1.17=4" << "W 17.1.3=2" << Texts(18) << "W 18.1.21=3"
           << "W 24.1.1=\"AU1\"" << "W 19.1.5=\"km\"" << "W 19.1.6=8888" << "FNBeginRegistrationReport -> 0"
           << "tag 1203=\"500100732259\" type 7 -> 0" << ReportProperties(1, 4, 2)
           << "FNBuildRegistrationReport -> 0";
    return c;
}

} // namespace

class TestRegParams : public QObject {
    Q_OBJECT

private slots:
    // ClearRegParams must empty every text, reset each coded value to RegValueNotSet and not
    // chosen, zero OFDPort, and leave the flags, FNSerial, ServerKM and ReasonCodesEx as set.
    void clearRegParams()
    {
        TRegParams p = Collected();
        p.FirstTime = p.NewFN = p.OFDEnabled = true;
        p.FNSerial = QStringLiteral("9999");
        p.ReasonCodesEx = 7;
        ClearRegParams(p);
        for (const QString &text : {p.INN, p.RNM, p.User, p.Cashier, p.Address, p.AutomatNumber, p.TaxOfficeURL,
                                    p.SenderEmail, p.PayPlace, p.OFDName, p.OFDUrl, p.OFDINN, p.OFDServer,
                                    p.CashierINN})
            QVERIFY(text.isEmpty());
        for (int coded : {int(p.TaxSystem), int(p.Agent), int(p.WorkMode), int(p.WorkModeEx), int(p.ReasonCode),
                          int(p.FFD)})
            QCOMPARE(coded, RegValueNotSet);
        for (bool chosen : {p.TaxSystem.IsChosen(), p.Agent.IsChosen(), p.WorkMode.IsChosen(),
                            p.WorkModeEx.IsChosen(), p.ReasonCode.IsChosen(), p.FFD.IsChosen()})
            QVERIFY(!chosen);
        QCOMPARE(p.OFDPort, 0);
        // The rest stays.
        QVERIFY(p.FirstTime && p.NewFN && p.OFDEnabled);
        QCOMPARE(p.FNSerial, QStringLiteral("9999"));
        QCOMPARE(p.ServerKM, QStringLiteral("km"));
        QCOMPARE(p.ReasonCodesEx, 7u);
    }

    void fiscalize_data()
    {
        QTest::addColumn<TFiscalCase>("fiscal");

        QTest::newRow("first, classic, FFD 1.05, no cashier INN") << FirstClassicFFD105();
        QTest::newRow("first, classic, FFD 1.2, cashier INN, automatic") << FirstClassicFFD12();

        // Neither FirstTime nor NewFN is set, so this is a re-registration: after opening,
        // ReasonCodesEx 5 is written to 18.1.22 and the build is FNBuildReregistrationReport.
        TFiscalCase c;
        c.params = Collected();
        c.params.FFD = 4;
        c.params.ReasonCode = 3;
        c.params.OFDEnabled = true;
        c.sent << "set Timeout=10000" << "W 17.1.17=4" << "W 17.1.3=2" << Texts(18) << "W 18.1.21=3"
               << "W 19.1.1=\"srv\"" << "W 19.1.2=7777" << "W 19.1.5=\"km\"" << "W 19.1.6=8888"
               << "FNBeginRegistrationReport -> 0" << "W 18.1.22=5" << ReportProperties(1, 0, 3)
               << "FNBuildReregistrationReport -> 0";
        QTest::newRow("re-registration, classic, FFD 1.2") << c;

        // c is reused across rows, so it is reset to drop the scripts, flag28 and error left by
        // the previous row.
        c = TFiscalCase();
        c.params = Collected();
        c.params.NewFN = true;
        c.params.FFD = 3;
        c.params.ReasonCode.Clear();  // a new storage is its own reason
        // With ReasonCode cleared, the report still expects RegistrationReasonCode=1, and the
        // build stays the registration report on this layout.
        c.sent << "set Timeout=10000" << "W 17.1.17=3" << "W 17.1.3=2" << Texts(18) << "W 18.1.21=3"
               << "FNBeginRegistrationReport -> 0" << "W 18.1.22=5" << ReportProperties(1, 0, 1)
               << "FNBuildRegistrationReport -> 0";
        QTest::newRow("new storage, classic, FFD 1.1") << c;

        c = TFiscalCase();
        c.params = Collected();
        c.params.NewFN = true;
        c.params.FFD = 2;
        c.params.Agent = 4;
        c.params.WorkMode = WorkModeAutomatic;
        c.flag28 = true;
        // The flag 28 layout moves the cells: FFD to 10.1.29, WorkModeEx to 13.1.21, AutomatNumber
        // to 16.1.1. The agent goes as tag 1057 of type 0, and even a new storage ends with
        // FNBuildReregistrationReport.
        c.sent << "set Timeout=10000" << "W 10.1.32=1" << "W 10.1.29=2" << Texts(18) << "W 13.1.21=3"
               << "W 16.1.1=\"AU1\"" << "FNBeginRegistrationReport -> 0" << "tag 1057=4 type 0 -> 0"
               << ReportProperties(1, 4, 1) << "FNBuildReregistrationReport -> 0";
        QTest::newRow("new storage, flag 28, FFD 1.05 agent") << c;

        c = TFiscalCase();
        c.params = Collected();
        c.params.FFD = 4;
        c.params.ReasonCode = 4;
        c.flag28 = true;
        c.sent << "set Timeout=10000" << "W 10.1.32=1" << "W 10.1.29=4" << Texts(18) << "W 13.1.21=3"
               << "W 19.1.5=\"km\"" << "W 19.1.6=8888" << "FNBeginRegistrationReport -> 0" << "W 13.1.22=5"
               << ReportProperties(1, 0, 4) << "FNBuildReregistrationReport -> 0";
        QTest::newRow("re-registration, flag 28, FFD 1.2") << c;

        c = FirstClassicFFD105();
        // Result codes are scripted per call. Here the build returns 126, so the open document
        // must be cancelled and the error message carries the same number twice.
        c.scripts[Method::FNBuildRegistrationReport] = {126};
        c.sent.last() = "FNBuildRegistrationReport -> 126";
        c.sent << "FNCancelDocument -> 0";
        c.error = "Ошибка 126, описание 126";
        QTest::newRow("report build fails, document cancelled") << c;

        c = FirstClassicFFD12();
        c.scripts[Method::FNSendTag] = {3};
        // Everything from the tag onward is cut away: after the failing tag only the cancel
        // follows, with no properties and no build.
        c.sent = c.sent.mid(0, c.sent.indexOf("tag 1203=\"500100732259\" type 7 -> 0"));
        c.sent << "tag 1203=\"500100732259\" type 7 -> 3" << "FNCancelDocument -> 0";
        c.error = "Ошибка 3, описание 3";
        QTest::newRow("tag fails, document cancelled") << c;

        c = FirstClassicFFD105();
        // The fifth WriteTable returns 2. Trace: the first five expected lines are the timeout and
        // the writes to 17.1.17, 17.1.3 and 18.1.7, then the write of 18.1.8 fails and is logged
        // as a bare "WriteTable -> 2". No report is open yet, so nothing is cancelled.
        c.scripts[Method::WriteTable] = {0, 0, 0, 0, 2};
        c.sent = c.sent.mid(0, 5);
        c.sent << "WriteTable -> 2";
        c.error = "Ошибка 2, описание 2";
        QTest::newRow("table write fails, no document to cancel") << c;

        c = FirstClassicFFD105();
        // Three busy results followed by success: inserting at the same index three times puts the
        // failures before the successful opening, and no error is expected.
        c.scripts[Method::FNBeginRegistrationReport] = {80, 80, 80};
        const int begin = int(c.sent.indexOf("FNBeginRegistrationReport -> 0"));
        for (int i = 0; i < 3; ++i)
            c.sent.insert(begin, "FNBeginRegistrationReport -> 80");
        QTest::newRow("busy three times, then the report opens") << c;

        // Every mode chosen is a choice like any other, not "not chosen".
        c = FirstClassicFFD105();
        // With 0xFF, the automat number at 24.1.1 is written as in the automatic row, 255 reaches
        // 18.1.21, and the report carries WorkMode=255.
        c.params.WorkMode = quint8(0xFF);
        c.params.WorkModeEx = quint8(0xFF);
        c.sent = QStringList{"set Timeout=10000", "W 17.1.17=2", "W 17.1.3=2"} + Texts(18)
                 + QStringList{"W 18.1.16=5", "W 18.1.21=255", "W 24.1.1=\"AU1\"", "W 19.1.1=\"srv\"",
                               "W 19.1.2=7777", "FNBeginRegistrationReport -> 0"}
                 + ReportProperties(1, 255, 2) + QStringList{"FNBuildRegistrationReport -> 0"};
        QTest::newRow("all eight work modes and extended modes") << c;

        // Each entry clears one value of the FFD 1.05 case. The expected result is the
        // named-parameter error with nothing sent at all, so the check must happen before any
        // backend call.
        const struct {
            const char *row;
            void (*unset)(TRegParams &);
            const char *name;
        } unsetValues[] = {
            {"FFD not chosen", [](TRegParams &p) { p.FFD.Clear(); }, "версия ФФД"},
            {"tax system not chosen", [](TRegParams &p) { p.TaxSystem.Clear(); }, "система налогообложения"},
            {"work mode not chosen", [](TRegParams &p) { p.WorkMode.Clear(); }, "режим работы"},
            {"extended work mode not chosen", [](TRegParams &p) { p.WorkModeEx.Clear(); },
             "расширенный режим работы"},
            {"agent not chosen on FFD 1.05", [](TRegParams &p) { p.Agent.Clear(); }, "признаки агента"},
            {"reason not chosen", [](TRegParams &p) { p.ReasonCode.Clear(); }, "причина перерегистрации"},
        };
        for (const auto &unset : unsetValues) {
            c = FirstClassicFFD105();
            unset.unset(c.params);
            c.sent.clear();
            c.error = QStringLiteral("Не задан параметр регистрации: ") + QString::fromUtf8(unset.name);
            QTest::newRow(unset.row) << c;
        }
    }

    void fiscalize()
    {
        QFETCH(TFiscalCase, fiscal);
        TWizardFixture fixture;
        // Layout and scripts are set before the driver is created, and the log is cleared after,
        // so the summary holds only what Fiscalize sends.
        if (fiscal.flag28)
            fixture.Device->UseFlag28Layout();
        for (auto it = fiscal.scripts.cbegin(); it != fiscal.scripts.cend(); ++it)
            fixture.Device->Script(it.key(), it.value());
        Pelvane::CreateDriver();
        fixture.Log->Clear();

        QString error;
        try {
            Fiscalize(fiscal.params);
        } catch (const Exception &e) {
            error = e.Message();
        }
        // An empty expected error means Fiscalize must return without throwing.
        QCOMPARE(error, fiscal.error);
        QCOMPARE(fixture.Summary(), fiscal.sent);
        // The raw log is checked too, so a summary that drops records cannot hide calls made
        // before the validation failed.
        if (fiscal.sent.isEmpty())
            QCOMPARE(fixture.Log->Records().size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestRegParams)
#include "tst_RegParams.moc"
