// The X5 route walked offscreen with "X5.ini" beside the program against a
// fresh emulated cash register: the device's parameters saved, the
// registration parameters read from the customer's file, the registration,
// the X5 registration report; and the X5 closing report of the archive.

#include "CodePages.h"
#include "Errors.h"
#include "EmuFiscalStorage.h"
#include "EmuSchema.h"
#include "EmuWorld.h"
#include "FiscalNumbers.h"
#include "ScriptedPrompter.h"
#include "WizardWalk.h"
#include "fmuBeforeCloseFN.h"
#include "fmuCheckStatusBeforeCloseFN.h"
#include "fmuCloseFN.h"
#include "fmuEnterSerial.h"
#include "fmuFiscalizationBefore.h"
#include "fmuFiscalizationInfo.h"
#include "fmuKKTParamsX5.h"
#include "fmuOpenRegParamsX5.h"
#include "fmuRegParamsX5.h"
#include "fmuSelectWorkType.h"
#include "untController.h"
#include "untMemoLines.h"
#include "untWizardDriver.h"
#include "untX5Files.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Pelvane;
using namespace WizardWalk;

namespace {

// The lines of a file written by the wizard: code page 1251, every line
// ended by CR LF, no byte-order mark.
QStringList FileLines(const QString &name)
{
    // A missing or unreadable file yields one marker line instead of an empty list, so a later
    // QCOMPARE shows the file name in its failure message rather than a bare size mismatch.
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<no file %1>").arg(name)};
    const QByteArray data = file.readAll();
    // An empty file fails the first check, and so does a last line without CR LF. Comparing the
    // count of LF with the count of CR LF rejects any bare LF, because each CR LF pair holds
    // exactly one LF.
    if (!data.endsWith("\r\n") || data.startsWith("\xEF\xBB\xBF") || data.count('\n') != data.count("\r\n"))
        return {QStringLiteral("<not CR LF lines in code page 1251>")};
    // Cp1251ToString turns the raw bytes into text before the split, so Cyrillic lines compare
    // equal to the QStringLiteral values used in the tests.
    QStringList lines = Cp1251ToString(data).split(QStringLiteral("\r\n"));
    // The trailing CR LF leaves an empty last element after the split. For example, "a\r\nb\r\n"
    // splits into "a", "b" and "", and removing the last element leaves the two real lines.
    lines.removeLast();
    return lines;
}

QString FNSerial()
{
    // A separate driver object asks the device directly, so the expected storage serial does not
    // come from any value the wizard shows.
    TZentor driver;
    // A nonzero result code aborts the whole run with qFatal, because every later comparison
    // against the serial would be meaningless.
    if (driver.FNGetSerial() != 0)
        qFatal("no storage serial");
    return driver.SerialNumber();
}

} // namespace

// FDir lives for the whole test case and holds X5.ini and every file the tests write. FSession is
// rebuilt for each test function, so each test gets its own emulated device and prompter.
class TestX5 : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    // init creates the session and cleanup moves it out. Device and Prompter must only be called
    // between these two steps.
    std::unique_ptr<TWalkSession> FSession;

    TEmuDevice &Device() const { return FSession->Device(); }
    TScriptedPrompter &Prompter() const { return FSession->Prompter; }
    QString Path(const QString &name) const { return FDir.filePath(name); }

    // The proposed name of the last save dialog.
    QString ProposedName() const
    {
        // The prompter records are scanned from the newest back, so the latest save dialog wins.
        // An empty string comes back when no save dialog was recorded.
        for (qsizetype i = Prompter().Records().size() - 1; i >= 0; --i)
            if (Prompter().Records().at(i).dialog == TPromptDialog::SaveFile)
                return Prompter().Records().at(i).text;
        return QString();
    }

    // The main form is shown, walked through the connection pages, and moved past the work-type
    // page with the given row selected. The caller receives the form already on the first page of
    // that work.
    std::unique_ptr<TfmMain> Start(int work)
    {
        auto form = std::make_unique<TfmMain>();
        form->show();
        ThroughConnection(*form);
        // qFatal stops the whole run here, because no later step of any test can work if the
        // connection pages fail.
        if (!At<TfmSelectWorkType>(*form))
            qFatal("the connection did not reach the work types");
        PageOf<TfmSelectWorkType>(*form)->ListBox()->setCurrentRow(work);
        form->Next();
        return form;
    }

    // The registration-parameters file the customer returns.
    void WriteRegParams(const QString &name, const QString &inn, const QString &rnm)
    {
        // Payment agent, service, lottery, excise goods and printer-in-automat are set to 1 and
        // the other signs to 0. The registration checks below and the X5 report depend on exactly
        // this set.
        const QStringList lines{
            "наименование пользователя: ООО \"Ромашка\"", "Адрес: г. Москва, ул. Лесная, 5",
            "ИНН пользователя: " + inn, "рег. номер ККТ: " + rnm, "системы налогообложения: 1",
            "Признак банковского агента: 0", "Признак банковского субагента: 0", "признак платежного агента: 1",
            "Признак платежного субагента: 0", "автономный режим: 0", "признак АС БСО: 0", "признак шифрования: 0",
            "автоматический режим: 0", "признак услуги: 1", "признак расчетов в интернете: 0", "признак лотереи: 1",
            "признак развозной торговли: 0", "признак продажи подакцизных товаров: 1", "признак проведения игр: 0",
            "признак платежный терминал: 0", "признак установки принтера в автомате: 1", "место расчетов: Магазин №1",
            "наименование ОФД: ОФД Пример", "ИНН ОФД: 7704358518", "Сервер ОФД: ofd.example", "Порт: 21101"};
        SaveTextLines(name, lines);
    }

private slots:
    void initTestCase()
    {
        // UseTestFolder and SetProgramFolder both point at this temporary directory, so X5.ini is
        // found beside the program and every written file stays inside it.
        QVERIFY(FDir.isValid());
        UseTestFolder(FDir);
        // An empty X5.ini is enough here, since the test only needs the file to exist. Its effect
        // is checked through the " [X5]" window title.
        QFile x5(Path("X5.ini"));
        QVERIFY(x5.open(QIODevice::WriteOnly));
        x5.close();
        SetProgramFolder(FDir.path());
    }

    void cleanupTestCase()
    {
        // The program folder and X5Mode are global state, so they are reset to keep later code in
        // the same process out of X5 mode.
        SetProgramFolder(QString());
        Controller().X5Mode = false;
    }

    void init()
    {
        FSession = std::make_unique<TWalkSession>();
    }

    void cleanup()
    {
        // The session is moved into a local first, so FSession is already empty and the session is
        // still destroyed if Finish throws. ErrorsAllowed is used because these tests raise error
        // messages on purpose.
        const std::unique_ptr<TWalkSession> session = std::move(FSession);
        session->Finish(TWalkSession::ErrorsAllowed);
    }

    void registrationThroughFiles()
    {
        const QString serial = Device().SerialNumber();
        const QString inn = QStringLiteral("7707083893");
        // The registration number is built from the emulated device's own serial and the INN that
        // the file carries.
        const QString rnm = GenerateRNM(QStringLiteral("42"), inn, serial);
        const QString paramsFile = Path("params.txt");
        const QString regFile = Path("reg.txt");
        const QString reportFile = Path("report.txt");
        WriteRegParams(regFile, inn, rnm);

        auto form = Start(0);
        QVERIFY(form->windowTitle().endsWith(QStringLiteral(" [X5]")));
        QVERIFY(At<TFmCheckStatusBeforeRegistration>(*form));
        form->Next();
        QVERIFY(At<TfmEnterSerial>(*form));
        form->Next();
        QVERIFY(At<TfmKKTParamsX5>(*form));

        // The device's parameters: a cancelled dialog and an unwritable file
        // keep the page.
        SetText(*form, "edtFactoryCode", QStringLiteral("0042"));
        SetText(*form, "edtAutomatNumber", QStringLiteral("A-17"));
        Control<QComboBox>(*form, "cbbModelFN")->setCurrentIndex(1);
        // An empty file answer plays the part of a cancelled dialog.
        Prompter().AnswerFile(QString());
        form->Next();
        QVERIFY(At<TfmKKTParamsX5>(*form));
        // The folder "no folder" does not exist, so the wizard cannot create the file. Exactly one
        // error must be reported, and it must name the path.
        const QString unwritable = Path("no folder/params.txt");
        Prompter().AnswerFile(unwritable);
        form->Next();
        QVERIFY(At<TfmKKTParamsX5>(*form));
        QCOMPARE(Prompter().Messages(TPromptKind::Error).size(), 1);
        QVERIFY(Prompter().Messages(TPromptKind::Error).constLast().contains(unwritable));
        Prompter().AnswerFile(paramsFile);
        form->Next();
        QVERIFY(At<TfmOpenRegParamsX5>(*form));
        // The parameters file name uses type 4, the device serial, the factory code typed above,
        // and today's date.
        QCOMPARE(ProposedName(), X5FileName(4, serial, QStringLiteral("0042"), QDate::currentDate()));
        const QStringList params = FileLines(paramsFile);
        QCOMPARE(params.size(), 10);
        QCOMPARE(params.at(2), QStringLiteral("Код завода: 0042"));
        QCOMPARE(params.at(3), QStringLiteral("зав. номер ККТ: ") + serial);
        QVERIFY(params.at(4).size() > QStringLiteral("Модель ККТ: ").size());
        QCOMPARE(params.at(5), QStringLiteral("зав. номер ФН: ") + FNSerial());
        QCOMPARE(params.at(6), QStringLiteral("Модель ФН: ") + FNModelText(1));
        QCOMPARE(params.at(8), QStringLiteral("Номер автомата: A-17"));

        // The registration parameters: a missing file keeps the page.
        const QString missing = Path("missing.txt");
        Prompter().AnswerFile(missing);
        form->Next();
        QVERIFY(At<TfmOpenRegParamsX5>(*form));
        QVERIFY(Prompter().Messages(TPromptKind::Error).constLast().contains(missing));
        Prompter().AnswerFile(regFile);
        form->Next();
        QVERIFY(At<TfmRegParamsX5>(*form));
        // The reason combo is hidden because this is a first registration.
        QVERIFY(!Control<QComboBox>(*form, "cbbReasonCode")->isVisible());  // a first registration

        // Next is pressed with no cashier name filled in, so the page must stay and report the
        // missing name.
        form->Next();
        QVERIFY(At<TfmRegParamsX5>(*form));
        QCOMPARE(Prompter().Messages(TPromptKind::Error).constLast(), QStringLiteral("Введите ФИО кассира!"));
        SetText(*form, "edtCashierName", QStringLiteral("Петров П.П."));
        SetText(*form, "edtCashierPosition", QStringLiteral("Кассир"));
        Control<QComboBox>(*form, "cbbFFD")->setCurrentIndex(2);  // 1.05
        form->Next();
        QVERIFY(At<TfmFiscalizationBefore>(*form));
        form->Next();
        QVERIFY(At<TfmFiscalizationInfo>(*form));
        // Three errors in total: the unwritable file, the missing file and the missing cashier
        // name. The registration itself adds none.
        QCOMPARE(Prompter().Messages(TPromptKind::Error).size(), 3);

        // The device's registration: the numbers of the file, the work modes
        // of its signs (excise goods, lottery, printer in an automatic device).
        const TEmuFsState fs = Device().FiscalStorage();
        QCOMPARE(fs.phase, TEmuFsPhase::Registered);
        // The registrations list holds document numbers, while archive positions start at zero. A
        // registration numbered 1 is therefore archive.at(0).
        const TEmuFsDocument &doc = fs.archive.at(fs.registrations.last() - 1);
        QCOMPARE(doc.type, int(emu::FsDocRegistration));
        QCOMPARE(doc.data.value(QStringLiteral("INN")).toString(), inn);
        QCOMPARE(doc.data.value(QStringLiteral("KKTRegistrationNumber")).toString(), rnm);
        // The file's tax system value 1 arrives in the registration document as TaxType 2.
        QCOMPARE(doc.data.value(QStringLiteral("TaxType")).toInt(), 2);
        QCOMPARE(doc.data.value(QStringLiteral("WorkMode")).toInt(), 8);
        QCOMPARE(doc.data.value(QStringLiteral("WorkModeEx")).toInt(), 1 | 4 | 8);
        const TEmuState state = Device().State();
        // Table cell 8 holds the position, a space and the name, in that order. The report's
        // cashier line repeats this same text.
        QCOMPARE(emu::LogicalCell(state, emu::kFsTable, 1, 8).toString().trimmed(),
                 QStringLiteral("Кассир Петров П.П."));
        QCOMPARE(emu::LogicalCell(state, emu::kFsTable, 1, 16).toInt(), 4);  // payment agent

        // The X5 registration report.
        auto *btnSaveX5 = Control<QPushButton>(*form, "btnSaveX5");
        QVERIFY(btnSaveX5->isVisible());
        Prompter().AnswerFile(reportFile);
        btnSaveX5->click();
        const TRegParams &p = Controller().RegParams;
        // The report name uses type 1 and the date of the registration in RegParams, not today's
        // date.
        QCOMPARE(ProposedName(), X5FileName(1, serial, QStringLiteral("0042"), FromTDateTime(p.DateTime).date()));
        const QStringList report = FileLines(reportFile);
        // The first eight lines are compared in order. The rest are checked below only for
        // presence, so their order is free.
        QCOMPARE(report.mid(0, 8), (QStringList{"Отчёт о регистрации", QString(36, '='),
                                                "наименование пользователя: ООО \"Ромашка\"",
                                                "адрес: г. Москва, ул. Лесная, 5", "ИНН пользователя: " + inn,
                                                "рег. номер ККТ: " + rnm, "зав. номер ККТ: " + serial,
                                                "системы налогообложения: 1"}));
        for (const QString &line :
             {QStringLiteral("признак лотереи: 1"), QStringLiteral("признак платежного агента: 1"),
              QStringLiteral("признак продажи подакцизных товаров: 1"), QStringLiteral("Тип документа: 1"),
              QStringLiteral("признак услуги: 1"), QStringLiteral("признак установки принтера в автомате: 1"),
              QStringLiteral("место расчетов: Магазин №1"), QStringLiteral("версия ФФД: 2"),
              QStringLiteral("зав. номер ФН: ") + FNSerial(), QStringLiteral("порядковый номер ФД: ") + QString::number(doc.number),
              QStringLiteral("ФП документа: ") + QString::number(doc.fiscalSign),
              QStringLiteral("кассир: Кассир Петров П.П."),
              "дата, время: " + QDateTime::fromMSecsSinceEpoch(doc.time).toString("dd.MM.yyyy HH:mm:ss")})
            QVERIFY2(report.contains(line), qPrintable(line));
        // A first registration report carries no re-registration reason line.
        QVERIFY(!report.join('\n').contains(QStringLiteral("Код причины перерегистрации")));
        QCOMPARE(report.size(), 39);
        QCOMPARE(report.constLast(), QStringLiteral("кассир: Кассир Петров П.П."));
    }

    // The X5 registration page on its own: its checks, the format version
    // codes of its list and the reason it registers with.
    void registrationPage_data()
    {
        // The cashier fields and list indexes are inputs. The error column is the expected
        // exception text, and ffd and reason are the codes stored in RegParams.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("cashierINN");
        QTest::addColumn<bool>("newStorage");
        QTest::addColumn<int>("ffdItem");
        QTest::addColumn<int>("reasonItem");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("ffd");
        QTest::addColumn<int>("reason");
        // In the error rows the ffd and reason columns are 0 and are never checked.
        QTest::newRow("no name") << "" << "Кассир" << "" << false << 0 << 0 << "Введите ФИО кассира!" << 0 << 0;
        QTest::newRow("no position") << "Петров" << "" << "" << false << 0 << 0 << "Введите должность кассира!" << 0 << 0;
        // This INN differs from the valid one in the other rows only in its last digit, and the
        // page must reject it.
        QTest::newRow("bad cashier INN") << "Петров" << "Кассир" << "7707083894" << false << 0 << 0
                                         << "Некорректный ИНН кассира!" << 0 << 0;
        // Each list item maps to a format code: item 0 gives 1, item 1 gives 0, item 2 gives 2 and
        // item 3 gives 3. Without a new storage the reason is the item index plus 2, so item 0
        // gives 2 here.
        QTest::newRow("1.0 is the released format") << "Петров" << "Кассир" << "" << false << 0 << 0 << "" << 1 << 2;
        QTest::newRow("1.0 beta") << "Петров" << "Кассир" << "7707083893" << false << 1 << 2 << "" << 0 << 4;
        QTest::newRow("1.05, changed details") << "Петров" << "Кассир" << "" << false << 2 << 1 << "" << 2 << 3;
        // With NewFN set, the reason combo is hidden and the reason is 1 whatever item is chosen.
        QTest::newRow("1.1, new storage: reason 1") << "Петров" << "Кассир" << "" << true << 3 << 2 << "" << 3 << 1;
    }

    void registrationPage()
    {
        QFETCH(QString, name);
        QFETCH(QString, position);
        QFETCH(QString, cashierINN);
        QFETCH(bool, newStorage);
        QFETCH(int, ffdItem);
        QFETCH(int, reasonItem);
        QFETCH(QString, error);
        QFETCH(int, ffd);
        QFETCH(int, reason);
        TRegParams &params = Controller().RegParams;
        // RegParams is shared controller state, so it is cleared first to stop one data row from
        // leaking into the next.
        ClearRegParams(params);
        // FirstTime false makes the reason combo depend on NewFN alone, as the visibility check
        // below shows.
        params.FirstTime = false;
        params.NewFN = newStorage;
        TfmRegParamsX5 page;
        page.show();
        page.PageShown();
        QCOMPARE(page.findChild<QComboBox *>("cbbReasonCode")->isVisible(), !newStorage);
        page.findChild<QLineEdit *>("edtCashierName")->setText(name);
        page.findChild<QLineEdit *>("edtCashierPosition")->setText(position);
        page.findChild<QLineEdit *>("edtCashierINN")->setText(cashierINN);
        page.findChild<QComboBox *>("cbbFFD")->setCurrentIndex(ffdItem);
        page.findChild<QComboBox *>("cbbReasonCode")->setCurrentIndex(reasonItem);
        // NextPageClass is set to null so the test can tell whether Next chose a following page.
        Controller().NextPageClass = nullptr;
        QString raised;
        // A failed check is raised as an Exception, not shown as a message. Its text is caught
        // here and compared with the error column.
        try {
            page.Next();
        } catch (const Exception &e) {
            raised = e.Message();
        }
        QCOMPARE(raised, error);
        // On a failed check nothing is committed: no next page is chosen and the cashier is still
        // empty.
        if (!error.isEmpty()) {
            QCOMPARE(Controller().NextPageClass, nullptr);
            QCOMPARE(params.Cashier, QString());
            return;
        }
        QCOMPARE(Controller().NextPageClass, PageClass<TfmFiscalizationBefore>());
        QCOMPARE(params.Cashier, position + ' ' + name);
        QCOMPARE(params.CashierINN, cashierINN);
        // The tax office URL and the sender email are filled in by the page itself, whatever the
        // inputs are.
        QCOMPARE(params.TaxOfficeURL, QStringLiteral("www.nalog.gov.ru"));
        QCOMPARE(params.SenderEmail, X5SenderEmail);
        QCOMPARE(int(params.FFD), ffd);
        QCOMPARE(int(params.ReasonCode), reason);
    }

    void closingReport()
    {
        Device().ApplyPreset(TEmuPreset::Registered);
        LeaveUnsent(Device(), 0);
        const TEmuFsState before = Device().FiscalStorage();
        // The registration data is copied before the archive is closed, so the report can be
        // compared with the numbers it was registered with.
        const QVariantMap registration = before.archive.at(before.registrations.last() - 1).data;
        const QString reportFile = Path("closing.txt");

        // Row 4 of the work types leads to closing the archive.
        auto form = Start(4);
        QVERIFY(At<TFmCheckStatusBeforeCloseFN>(*form));
        form->Next();
        QVERIFY(At<TfmBeforeCloseFN>(*form));
        SetText(*form, "edtCashier", QStringLiteral("Старший кассир Петров"));
        // The Ok answer confirms the prompt that the archive is to be closed.
        Prompter().Answer(TPromptButton::Ok);  // the archive is to be closed
        form->Next();
        QVERIFY(At<TfmCloseFN>(*form));
        // The expected status text ends with a space, and it is compared exactly.
        QCOMPARE(Control(*form, "lblStatus")->text(), QStringLiteral("Архив ФН успешно закрыт "));
        auto *btnSaveX5 = Control<QPushButton>(*form, "btnSaveX5");
        QVERIFY(btnSaveX5->isVisible());
        QCOMPARE(Prompter().Messages(TPromptKind::Error), QStringList());

        const TEmuFsState fs = Device().FiscalStorage();
        const TEmuFsDocument &closing = fs.archive.last();
        QCOMPARE(closing.type, int(emu::FsDocClose));
        // The factory code contains a dot and a slash. The prefix check below shows that the
        // proposed name keeps neither, while the wizard is still given the code as typed.
        SetText(*form, "edtX5FactoryCode", QStringLiteral("../0042"));
        Prompter().AnswerFile(reportFile);
        btnSaveX5->click();
        const QString serial = Device().SerialNumber();
        // The report date is taken from the closing document's time, not from today.
        const QDate day = QDateTime::fromMSecsSinceEpoch(closing.time).date();
        QCOMPARE(ProposedName(), X5FileName(3, serial, QStringLiteral("../0042"), day));
        QVERIFY(ProposedName().startsWith(day.toString("yyyyMMdd") + "_03___0042_"));

        const QStringList report = FileLines(reportFile);
        // The header underline here is 37 characters long, while the registration report uses 36.
        QCOMPARE(report.size(), 17);
        QCOMPARE(report.mid(0, 3), (QStringList{"Отчёт о закрытии архива", QString(37, '='), "Тип документа: 3"}));
        for (const QString &line : QStringList{
                 "ИНН пользователя: " + registration.value("INN").toString(),
              "рег. номер ККТ: " + registration.value("KKTRegistrationNumber").toString(),
              "зав. номер ККТ: " + serial,
              // the cashier of the registration data, not the one who closed the archive
              "кассир: " + emu::LogicalCell(Device().State(), emu::kFsTable, 1, 8).toString().trimmed(),
              QStringLiteral("ИНН кассира: "), "зав. номер ФН: " + FNSerial(),
              "порядковый номер ФД: " + QString::number(closing.number),
              "ФП документа: " + QString::number(closing.fiscalSign),
              "номер смены: " + QString::number(Device().State().sessionNumber),
              "дата, время: " + QDateTime::fromMSecsSinceEpoch(closing.time).toString("dd.MM.yyyy HH:mm:ss")})
            QVERIFY2(report.contains(line), qPrintable(line + "\n" + report.join('\n')));

        // Shown again, the page hides the X5 controls until a closing succeeds.
        form->Prev();
        // The second closing is confirmed as well. Because the archive is already closed, it must
        // fail.
        Prompter().Answer(TPromptButton::Ok);
        form->Next();
        QVERIFY(At<TfmCloseFN>(*form));
        QVERIFY(Control(*form, "lblStatus")->text().startsWith(QStringLiteral("Ошибка при закрытии архива ФН")));
        // The same button pointer is reused, because the page and its controls persist across Prev
        // and Next.
        QVERIFY(!btnSaveX5->isVisible());
    }
};

// QTEST_MAIN creates the application object that the shown widgets need and runs every private
// slot in order.
QTEST_MAIN(TestX5)
#include "tst_X5.moc"
