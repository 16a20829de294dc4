// The wizard's chains walked offscreen from the connection page against a
// fresh emulated cash register: the re-registrations with and without a new
// storage, the report on the state of settlements and the closing of the
// archive. Each checks what the device holds afterwards.

#include "CodePages.h"
#include "EmuFiscalStorage.h"
#include "EmuSchema.h"
#include "EmuWorld.h"
#include "FiscalNumbers.h"
#include "ScriptedPrompter.h"
#include "WizardWalk.h"
#include "fmuBeforeCloseFN.h"
#include "fmuCalculationStateReport.h"
#include "fmuCheckStatusBeforeCloseFN.h"
#include "fmuCheckStatusBeforeReRegistration.h"
#include "fmuCloseFN.h"
#include "fmuFFD.h"
#include "fmuFinalMessage.h"
#include "fmuFiscalizationBefore.h"
#include "fmuFiscalizationInfo.h"
#include "fmuINN.h"
#include "fmuOFDParams.h"
#include "fmuSelectClientType.h"
#include "fmuSelectWorkType.h"
#include "fmuUserParams.h"
#include "fmuWorkMode.h"
#include "untController.h"
#include "untOFDTemplates.h"
#include "untWizardDriver.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Pelvane;
using namespace WizardWalk;

namespace {

enum TWorkType { WorkRegistration, WorkReRegistration, WorkNewStorage, WorkCalculationReport, WorkCloseArchive };

} // namespace

class TestWizardFlows : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;
    std::unique_ptr<TWalkSession> FSession;
    TWalkSession::TErrors FErrors = TWalkSession::NoErrors;  // the test shows errors on purpose

    TEmuDevice &Device() const { return FSession->Device(); }
    TScriptedPrompter &Prompter() const { return FSession->Prompter; }

    // The wizard walked from the connection page to the work types, the kind
    // of work chosen and "Далее >" pressed.
    std::unique_ptr<TfmMain> Start(TWorkType work)
    {
        auto form = std::make_unique<TfmMain>();
        form->show();
        ThroughConnection(*form);
        if (!At<TfmSelectWorkType>(*form))
            qFatal("the connection did not reach the work types");
        PageOf<TfmSelectWorkType>(*form)->ListBox()->setCurrentRow(work);
        Button(*form, "btnNext")->click();
        return form;
    }

    // From the status check of a re-registration to the confirmation page:
    // the operator page takes the example operator, the INN page is checked
    // (and filled when it is editable), the reasons are given.
    void ReRegistrationData(TfmMain &form, const QString &inn, const QString &rnm, bool innEditable)
    {
        QVERIFY(At<TFmCheckStatusBeforeReRegistration>(form));
        QVERIFY(NextEnabled(form));
        form.Next();
        QVERIFY(At<TfmSelectClientType>(form));
        form.Next();
        QVERIFY(At<TfmFFD>(form));
        form.Next();
        QVERIFY(At<TfmOFDParams>(form));
        FillOFDPage(form);
        form.Next();
        QVERIFY(At<TfmUserParams>(form));
        SetText(form, "edtPaymentPlace", QStringLiteral("Магазин"));
        form.Next();
        QVERIFY(At<TfmINN>(form));
        QCOMPARE(Control<QLineEdit>(form, "edtINN")->isEnabled(), innEditable);
        if (innEditable) {
            SetText(form, "edtINN", inn);
            SetText(form, "edtRNM", rnm);
        }
        QCOMPARE(Control<QLineEdit>(form, "edtINN")->text(), inn);
        QCOMPARE(Control<QLineEdit>(form, "edtRNM")->text(), rnm);
        form.Next();
        QVERIFY(At<TfmWorkMode>(form));
        SetText(form, "edtReasonCodes", QStringLiteral("2147483648"));  // other reasons
        if (innEditable)  // a new storage holds no tax systems to offer
            Control<QCheckBox>(form, "chkTax1")->setChecked(true);
        form.Next();
        QVERIFY(At<TfmFiscalizationBefore>(form));
    }

    // The lines of the report on the result page.
    static QStringList ReportLines(TfmMain &form)
    {
        return Control<QPlainTextEdit>(form, "mmReport")->toPlainText().split('\n');
    }

    // On the result page: the report is printed onto the device's paper and
    // saved to a file with the lines shown; then the final page.
    void PrintSaveAndFinish(TfmMain &form, const QString &reportFile)
    {
        QVERIFY(At<TfmFiscalizationInfo>(form));
        const QStringList lines = ReportLines(form);
        QCOMPARE(lines.first().trimmed(), QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ"));
        Device().ClearPaper();
        Control<QPushButton>(form, "btnPrint")->click();
        const QStringList printed = PrintedLines(Device());
        QVERIFY(printed.contains(QStringLiteral("ОТЧЕТ О РЕГИСТРАЦИИ")));
        QVERIFY(!Device().Cuts().isEmpty());
        Control<QPushButton>(form, "btnSave")->click();
        QFile saved(reportFile);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(Cp1251ToString(saved.readAll()), lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        form.Next();
        QVERIFY(At<TfmFinalMessage>(form));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FDir.isValid());
        UseTestFolder(FDir);
    }

    void init()
    {
        FSession = std::make_unique<TWalkSession>();
    }

    void cleanup()
    {
        const std::unique_ptr<TWalkSession> session = std::move(FSession);
        session->Finish(std::exchange(FErrors, TWalkSession::NoErrors));
    }

    // A change of operator on a registered device: the storage keeps its
    // registration data and records a re-registration with the reason.
    void reRegistrationKeepingTheStorage()
    {
        Device().ApplyPreset(TEmuPreset::Registered);
        const TEmuFsState before = Device().FiscalStorage();
        const QVariantMap first = before.archive.at(before.registrations.last() - 1).data;
        const QString inn = first.value(QStringLiteral("INN")).toString();
        const QString rnm = first.value(QStringLiteral("KKTRegistrationNumber")).toString();
        const QString report = FDir.filePath("ReRegistration.txt");
        Prompter().Answer(TPromptButton::Ok);  // FFD 1.2 on this firmware
        Prompter().AnswerFile(report);

        auto form = Start(WorkReRegistration);
        ReRegistrationData(*form, inn, rnm, false);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(Control(*form, "lblInfo")->text().startsWith(QStringLiteral("Будет произведена перерегистрация")));
        form->Next();
        QVERIFY(At<TfmFiscalizationInfo>(*form));

        const TEmuFsState fs = Device().FiscalStorage();
        QCOMPARE(fs.phase, TEmuFsPhase::Registered);
        QCOMPARE(fs.registrations.size(), before.registrations.size() + 1);
        const TEmuFsDocument &doc = fs.archive.at(fs.registrations.last() - 1);
        QCOMPARE(doc.type, int(emu::FsDocReregistration));
        QCOMPARE(doc.data.value(QStringLiteral("INN")).toString(), inn);
        QCOMPARE(doc.data.value(QStringLiteral("KKTRegistrationNumber")).toString(), rnm);
        QCOMPARE(doc.data.value(QStringLiteral("RegistrationReasonCode")).toInt(), 2);
        QCOMPARE(doc.data.value(QStringLiteral("TaxType")), first.value(QStringLiteral("TaxType")));
        QCOMPARE(doc.data.value(QStringLiteral("INNOFD")).toString(), QStringLiteral("7704358518"));
        QCOMPARE(Device().Cell(19, 1, 1).toString().trimmed(), QStringLiteral("ofd.example"));
        QCOMPARE(Device().Cell(18, 1, 7).toString().trimmed(), QStringLiteral("ООО \"ЭМУЛЯЦИЯ\""));

        const QStringList lines = ReportLines(*form);
        QVERIFY(lines.contains(QStringLiteral("Причина перерегистр.:") + QString(PrinterWidth() - 21 - 10, ' ')
                               + QStringLiteral("Замена ОФД")));
        PrintSaveAndFinish(*form, report);
    }

    // A new storage in a registered device: the storage is registered anew
    // with the numbers entered.
    void reRegistrationWithANewStorage()
    {
        Device().ApplyPreset(TEmuPreset::Registered);
        Device().ReplaceFiscalStorage();
        QCOMPARE(Device().FiscalStorage().phase, TEmuFsPhase::NotRegistered);
        const QString inn = QStringLiteral("7707083893");
        const QString rnm = GenerateRNM(QStringLiteral("42"), inn, Device().SerialNumber());
        const QString report = FDir.filePath("NewStorage.txt");
        Prompter().Answer(TPromptButton::Ok);  // FFD 1.2 on this firmware
        Prompter().AnswerFile(report);

        auto form = Start(WorkNewStorage);
        ReRegistrationData(*form, inn, rnm, true);
        if (QTest::currentTestFailed())
            return;
        form->Next();
        QVERIFY(At<TfmFiscalizationInfo>(*form));

        const TEmuFsState fs = Device().FiscalStorage();
        QCOMPARE(fs.phase, TEmuFsPhase::Registered);
        QCOMPARE(fs.registrations.size(), 1);
        const TEmuFsDocument &doc = fs.archive.at(fs.registrations.last() - 1);
        QCOMPARE(doc.data.value(QStringLiteral("INN")).toString(), inn);
        QCOMPARE(doc.data.value(QStringLiteral("KKTRegistrationNumber")).toString(), rnm);
        const TEmuState state = Device().State();
        QCOMPARE(emu::LogicalCell(state, emu::kFsTable, 1, emu::kFsInnField).toString().trimmed(), inn);
        QCOMPARE(emu::LogicalCell(state, emu::kFsTable, 1, emu::kFsRnmField).toString().trimmed(), rnm);

        const QStringList lines = ReportLines(*form);
        QVERIFY(lines.contains(QStringLiteral("РНМ ККТ:") + QString(PrinterWidth() - 8 - rnm.size(), ' ') + rnm));
        QVERIFY(!lines.join('\n').contains(QStringLiteral("Причина перерегистр.:")));
        PrintSaveAndFinish(*form, report);
    }

    // A registration the device refuses when the report is built: the error
    // is shown, the confirmation page stays, and the storage is as before the
    // report was opened (cancelled, no registration, no new document).
    void failedRegistration()
    {
        FErrors = TWalkSession::ErrorsAllowed;
        const TEmuFsState before = Device().FiscalStorage();
        QCOMPARE(before.phase, TEmuFsPhase::NotRegistered);
        Prompter().Answer(TPromptButton::Ok);  // FFD 1.2 on this firmware
        Prompter().Answer(TPromptButton::Ok);  // go on with the registration number the device refuses
        auto form = std::make_unique<TfmMain>();
        form->show();
        ThroughConnection(*form);
        QVERIFY(!RegisterNewDevice(*form, QStringLiteral("7707083893"), QStringLiteral("0000000042000000")));
        QVERIFY(At<TfmFiscalizationBefore>(*form));
        const QStringList errors = Prompter().Messages(TPromptKind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(QStringLiteral("Ошибка 9, ")), qPrintable(errors.first()));
        QCOMPARE(Device().CallCount(Method::FNCancelDocument), 1);
        const TEmuFsState fs = Device().FiscalStorage();
        QCOMPARE(fs.phase, TEmuFsPhase::NotRegistered);
        QCOMPARE(fs.registrations, before.registrations);
        QCOMPARE(fs.archive.size(), before.archive.size());
        QCOMPARE(fs.currentDocument, 0);
        QVERIFY(!Driver().Connected());
    }

    // The report on the state of settlements: one more document in the
    // storage counting the unsent ones, and the wizard back at the work types.
    void calculationStateReport()
    {
        Device().ApplyPreset(TEmuPreset::Registered);
        LeaveUnsent(Device(), 1);
        Device().SetOperatorExchangeSuspended(true);
        const TEmuFsState before = Device().FiscalStorage();
        auto form = Start(WorkCalculationReport);
        QVERIFY(At<TfmCalculationStateReport>(*form));
        form->Next();
        QVERIFY(At<TfmSelectWorkType>(*form));
        QCOMPARE(Prompter().Messages(TPromptKind::Information), QStringList{QStringLiteral("Отчет успешно распечатан")});
        const TEmuFsState fs = Device().FiscalStorage();
        QCOMPARE(fs.phase, TEmuFsPhase::Registered);
        QCOMPARE(fs.archive.size(), before.archive.size() + 1);
        QCOMPARE(fs.archive.last().type, int(emu::FsDocCalculationState));
        QCOMPARE(fs.archive.last().data.value(QStringLiteral("DocumentCount")).toInt(), 1);
        QCOMPARE(fs.registrations, before.registrations);
        QStringList paper;
        for (const TEmuPaperLine &line : Device().Paper())
            paper << line.text;
        QVERIFY2(paper.join(QLatin1Char('\n')).contains(QStringLiteral("ОТЧЕТ О ТЕК. СОСТОЯНИИ РАСЧЕТОВ")),
                 qPrintable(paper.join(QLatin1Char('\n'))));
    }

    // The closing of the archive: the status check lets it go on, the
    // cashier is written, the storage leaves the fiscal mode with a closing
    // document carrying the registration numbers.
    void closingTheArchive()
    {
        Device().ApplyPreset(TEmuPreset::Registered);
        LeaveUnsent(Device(), 0);
        const TEmuFsState before = Device().FiscalStorage();
        const QVariant inn = before.archive.at(before.registrations.last() - 1).data.value(QStringLiteral("INN"));
        auto form = Start(WorkCloseArchive);
        QVERIFY(At<TFmCheckStatusBeforeCloseFN>(*form));
        QVERIFY(NextEnabled(*form));
        form->Next();
        QVERIFY(At<TfmBeforeCloseFN>(*form));
        Control<QLineEdit>(*form, "edtCashier")->setText(QStringLiteral("Старший кассир Петров"));
        Prompter().Answer(TPromptButton::Ok);
        form->Next();
        QCOMPARE(Prompter().Records().size(), 1);
        QCOMPARE(Prompter().Records().first().text,
                 QStringLiteral("Архив ФН № %1 будет закрыт.\r\nЗакрытие архива ФН отменить нельзя.\r\nПродолжить?")
                     .arg(emu::FsSerial(Device().State()).trimmed()));
        QCOMPARE(Prompter().Records().first().defaultButton, std::optional(TPromptButton::Cancel));
        QVERIFY(At<TfmCloseFN>(*form));
        QCOMPARE(Control(*form, "lblStatus")->text(), QStringLiteral("Архив ФН успешно закрыт "));
        const TEmuFsState fs = Device().FiscalStorage();
        QVERIFY(fs.phase == TEmuFsPhase::ArchiveClosing || fs.phase == TEmuFsPhase::ArchiveClosed);
        QCOMPARE(fs.archive.size(), before.archive.size() + 1);
        QCOMPARE(fs.archive.last().type, int(emu::FsDocClose));
        QCOMPARE(fs.archive.last().data.value(QStringLiteral("INN")), inn);
        QCOMPARE(Device().Cell(2, 30, 2).toString().trimmed(), QStringLiteral("Старший кассир Петров"));
        form->Next();
        QVERIFY(At<TfmSelectWorkType>(*form));
    }
};

QTEST_MAIN(TestWizardFlows)
#include "tst_WizardFlows.moc"
