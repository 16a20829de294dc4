// The two programs on one emulated cash register: what the wizard registers
// is what the test bench's fiscal storage page finds after a restart, when
// both use the same emulator state file.

#include "EmuWorld.h"
#include "FiscalNumbers.h"
#include "MainWindowKit.h"
#include "ScriptedPrompter.h"
#include "ShellTestKit.h"
#include "WizardWalk.h"
#include "fmuFN.h"
#include "untFNPages.h"
#include "untController.h"
#include "untOFDTemplates.h"
#include "untWizardDriver.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A line of the bench's memo: the label up to column 24, then ": ".
QString MemoLine(const QString &label, const QString &value)
{
    return QLatin1Char(' ') + label.leftJustified(24, QLatin1Char(' ')) + QStringLiteral(": ") + value;
}

} // namespace

class TstCrossProgram : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        RegisterFNPages();
    }

    void registrationSeenByTheBench()
    {
        TShellTestEnv env;
        TScriptedPrompter prompter;
        WizardWalk::TModalWatchdog watchdog;
        const QString stateFile = env.Dir.filePath(QStringLiteral("emulator-state.dat"));
        SetTemplateFolder(env.Dir.filePath(QStringLiteral("templates")));
        const QString inn = QStringLiteral("7707083893");
        QString rnm;
        quint32 sign = 0;
        int document = 0;
        {
            // The wizard registers the device of a world kept in the file.
            auto world = TEmuWorld::CreatePersistent(stateFile);
            InstallEmulator(world);
            rnm = GenerateRNM(QStringLiteral("42"), inn, world->Device()->SerialNumber());
            prompter.Answer(TPromptButton::Ok);  // FFD 1.2 on this firmware
            Controller().X5Mode = false;
            Pelvane::TfmMain wizard;
            wizard.show();
            WizardWalk::ThroughConnection(wizard);
            QVERIFY(WizardWalk::RegisterNewDevice(wizard, inn, rnm));
            Pelvane::FreeDriver();
            const TEmuFsState fs = world->Device()->FiscalStorage();
            QCOMPARE(fs.phase, TEmuFsPhase::Registered);
            document = fs.registrations.last();
            sign = fs.archive.at(document - 1).fiscalSign;
        }
        QCOMPARE(prompter.Messages(TPromptKind::Error), QStringList());

        // The bench starts on a fresh world loaded from the same file.
        auto world = TEmuWorld::CreatePersistent(stateFile);
        InstallEmulator(world);
        QCOMPARE(world->Device()->FiscalStorage().phase, TEmuFsPhase::Registered);
        std::unique_ptr<TfmMain> main;
        auto *fn = ShowPageOf<TfmFN>(ShownMain(main));
        fn->edtDocumentNumber->setText(QString::number(document));
        QTest::mouseClick(fn->findChild<QPushButton *>(QStringLiteral("btnFindDocument")), Qt::LeftButton);
        QCOMPARE(ResultText(*main), QStringLiteral("(0) Ошибок нет"));
        const QStringList lines = fn->Memo->toPlainText().split(QLatin1Char('\n'));
        for (const QString &line : {MemoLine(QStringLiteral("Тип фиск. документа"), QStringLiteral("1, Отчет о регистрации")),
                                    MemoLine(QStringLiteral("Фискальный признак"), QString::number(sign)),
                                    MemoLine(QStringLiteral("ИНН"), inn),
                                    MemoLine(QStringLiteral("Рег. номер ККТ"), rnm)})
            QVERIFY2(lines.contains(line), qPrintable(line));
        main.reset();
        QCOMPARE(prompter.Unexpected(), QStringList());
        QCOMPARE(prompter.Pending(), 0);
        QCOMPARE(watchdog.Seen(), QStringList());
    }
};

QTEST_MAIN(TstCrossProgram)
#include "tst_CrossProgram.moc"
