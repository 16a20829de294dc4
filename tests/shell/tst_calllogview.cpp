// The "Журнал вызовов" view in the main window against the emulator: the menu
// "Вид" opens it, pages' calls show with their frames in the order the driver
// saw them, a worker logs while the view polls, and the filter, "Только
// ошибки", clearing and both save formats; no secret reaches the view or a file.

#include "CallLogRing.h"
#include "MainWindowKit.h"
#include "RecordingBackend.h"
#include "ScriptedPrompter.h"
#include "ShellTestKit.h"
#include "FiscalNumbers.h"
#include "fmuCallLog.h"
#include "fmuDeviceStatus.h"
#include "fmuFNFiscalization.h"
#include "fmuMain.h"
#include "untDevicePages.h"
#include "untFNPages.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <thread>

namespace {

const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 7, 9));
const QString kInn = QStringLiteral("500100732259");

// A minimal reader of the CSV we write: quoted fields with doubled quotes.
QList<QStringList> ReadCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"'))
                field += c, ++i;
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                field += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row << field;
            field.clear();
        } else if (c == QLatin1Char('\r')) {
        } else if (c == QLatin1Char('\n')) {
            row << field;
            field.clear();
            rows << row;
            row.clear();
        } else {
            field += c;
        }
    }
    return rows;
}

QString ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class TstCallLogView : public QObject, private TMainWindowTest {
    Q_OBJECT

    std::shared_ptr<TCallLogRing> FRing;
    ZentorBackendFactory FPrevious;
    TfmCallLog *FView = nullptr;

    // The view docked in the main window, as TravonTst's entry does it.
    TfmCallLog &View()
    {
        if (!FView) {
            FView = new TfmCallLog(FRing, &Main());
            Main().AddViewDock(FView, Qt::BottomDockWidgetArea);
        }
        return *FView;
    }
    // The entries shown, after a poll.
    QList<TCallLogEntryPtr> Shown()
    {
        View().Poll();
        QList<TCallLogEntryPtr> entries;
        for (int row = 0; row < View().ShownCount(); ++row)
            entries << View().ShownEntry(row);
        return entries;
    }
    template <typename T> T *Child(const char *name) { return View().findChild<T *>(QLatin1String(name)); }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        RegisterDevicePages();
        RegisterFNPages();
    }
    void init()
    {
        StartSession(kNow);
        // The log wraps every control made from now on, the main window's too.
        FRing = InstallCallLogFactory(TCallLogRing::kDefaultCapacity, &FPrevious);
        FView = nullptr;
    }
    void cleanup()
    {
        FView = nullptr;
        EndSession();
        SetZentorBackendFactory(FPrevious);
        FRing.reset();
    }

    // "Журнал вызовов" in the menu "Вид" opens and closes the view; closing
    // stops only the polling, the log goes on. Its place, shown state and
    // column widths come back at the next start.
    void menuOpensTheViewAndItsPlaceIsKept()
    {
        View();
        QAction *item = Main().findChild<QAction *>(QStringLiteral("miCallLog"));
        QVERIFY(item);
        QCOMPARE(item->text(), QStringLiteral("Журнал вызовов"));
        QVERIFY(Main().ViewMenu()->actions().contains(item));
        QVERIFY(!View().isVisible());
        item->trigger();
        QVERIFY(View().isVisible());
        QVERIFY(View().Polling());
        QCOMPARE(Main().dockWidgetArea(&View()), Qt::BottomDockWidgetArea);
        item->trigger();
        QVERIFY(!View().Polling());
        const qsizetype before = FRing->Size();
        Click(Page<TfmDeviceStatus>(), "btnShortEcrStatus");
        QVERIFY(FRing->Size() > before);

        item->trigger();
        Main().addDockWidget(Qt::TopDockWidgetArea, &View());
        auto *header = Child<QTableView>("tvCalls")->horizontalHeader();
        header->resizeSection(2, 211);
        FMain.reset();
        FView = nullptr;
        QVERIFY(View().isVisible());
        QCOMPARE(Main().dockWidgetArea(&View()), Qt::TopDockWidgetArea);
        QCOMPARE(Child<QTableView>("tvCalls")->horizontalHeader()->sectionSize(2), 211);
        QVERIFY(Main().findChild<QAction *>(QStringLiteral("miCallLog"))->isChecked());
    }

    // "Длинный запрос": the status call with result 0 and the frames the
    // emulator built (those the result panel shows), then the model
    // parameters the page asks, which the driver answers without an exchange.
    void longRequestShowsItsFrames()
    {
        View().show();
        auto *page = Page<TfmDeviceStatus>();
        const int before = int(Shown().size());
        Click(page, "btnEcrStatus");
        QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
        const QList<TCallLogEntryPtr> added = Shown().mid(before);
        QVERIFY(added.size() >= 2);
        const TCallLogEntry &status = *added[0];
        QCOMPARE(status.method, Method::GetECRStatus);
        QCOMPARE(status.result, 0);
        QVERIFY(status.exchanged);
        QCOMPARE(status.input, Main().findChild<QLineEdit *>(QStringLiteral("edtInput"))->text());
        QCOMPARE(status.output, Main().findChild<QLineEdit *>(QStringLiteral("edtOutput"))->text());
        QVERIFY2(status.input.startsWith(QLatin1String("21 ** ** ** **")), qPrintable(status.input));
        QVERIFY2(status.output.startsWith(QLatin1String("21 00 ")), qPrintable(status.output));
        for (const TCallLogEntryPtr &entry : added.mid(1)) {
            QCOMPARE(entry->method, Method::ReadModelParamValue);
            QVERIFY(!entry->exchanged);
            QVERIFY(entry->input.isEmpty());
        }

        // The selected entry's details: its frames below the table.
        auto *table = Child<QTableView>("tvCalls");
        table->setCurrentIndex(table->model()->index(before, 0));
        const QString details = Child<QPlainTextEdit>("mmDetails")->toPlainText();
        QVERIFY2(details.contains(QStringLiteral("Метод: GetECRStatus")), qPrintable(details));
        QVERIFY2(details.contains(QStringLiteral("Передано: ") + status.input), qPrintable(details));
        QCOMPARE(table->model()->index(before, 2).data().toString(), QStringLiteral("GetECRStatus"));
        QCOMPARE(table->model()->index(before, 3).data().toString(), QStringLiteral("(0) Ошибок нет"));
    }

    // A registration on "Фискализация ФН": every call with the properties set
    // before it, in the order the recording backend records the same run; a
    // property set after the last call goes with the next call.
    void registrationLoggedAsRecorded()
    {
        const QString rnm = GenerateRNM(QStringLiteral("7"), kInn, Device().SerialNumber());
        ZentorBackendFactory logged;
        const auto recording = InstallRecordingFactory(&logged);
        auto *page = Page<TfmFNFiscalization>();
        page->edtINN->setText(kInn);
        page->edtKKTRegistrationNumber->setText(rnm);
        page->chbTax[0]->setChecked(true);
        recording->Clear();
        const qint64 from = FRing->Since(0).empty() ? 0 : FRing->Since(0).back()->sequence;
        Click(page, "btnBuildRegistrationReport");
        QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));

        QStringList logged_;
        for (const TCallLogEntryPtr &entry : FRing->Since(from)) {
            for (const TCallLogProp &prop : entry->props)
                logged_ << QStringLiteral("set %1=%2").arg(PropName(prop.id), TCallLog::FormatValue(prop.value));
            logged_ << QStringLiteral("call %1 -> %2").arg(MethodName(entry->method)).arg(entry->result);
        }
        QStringList recorded;
        for (const QString &line : recording->Lines())
            if (!line.startsWith(QLatin1String("get ")))
                recorded << line;
        QCOMPARE(recorded.last(), QStringLiteral("set Timeout=150"));
        recorded.removeLast();
        QCOMPARE(recorded.last(), QStringLiteral("call FNBuildRegistrationReport -> 0"));
        QCOMPARE(logged_, recorded);
        QCOMPARE(Driver().GetShortECRStatus(), 0);
        const TCallLogEntryPtr next = FRing->Since(0).back();
        QCOMPARE(next->props.size(), std::size_t(1));
        QCOMPARE(next->props[0].id, Prop::Timeout);
        QCOMPARE(next->props[0].value, QVariant(150));
        SetZentorBackendFactory(logged);
    }

    // A worker's calls, logged on its own thread while the view polls on
    // its timer and the GUI thread calls too: every call is shown once, in
    // the ring's order, each with its thread, each thread's calls in order.
    // The table follows the end while it is at the bottom, else stays put.
    void workerLogsWhileTheViewPolls()
    {
        View().show();
        Main().raise();
        auto *page = Page<TfmDeviceStatus>();
        const qint64 from = FRing->Since(0).empty() ? 0 : FRing->Since(0).back()->sequence;
        constexpr int kCalls = 200;
        std::atomic<bool> done{false};
        std::thread worker([&done] {
            TZentor ecr;
            for (int i = 0; i < kCalls; ++i) {
                ecr.setStringForPrinting(QString::number(i));
                ecr.GetShortECRStatus();
            }
            done = true;
        });
        int clicks = 0;
        while (!done && clicks < 50) {
            Click(page, "btnShortEcrStatus");
            ++clicks;
            QTest::qWait(5);
        }
        worker.join();

        QList<TCallLogEntryPtr> shown;
        for (const TCallLogEntryPtr &entry : Shown())
            if (entry->sequence > from)
                shown << entry;
        QList<int> workerOrder;
        QList<Method> guiCalls;
        for (int i = 0; i < shown.size(); ++i) {
            QCOMPARE(shown[i]->sequence, from + i + 1);
            if (shown[i]->thread == 0) {
                guiCalls << shown[i]->method;
            } else {
                QCOMPARE(shown[i]->method, Method::GetShortECRStatus);
                QCOMPARE(shown[i]->props.size(), std::size_t(1));
                workerOrder << shown[i]->props[0].value.toString().toInt();
            }
        }
        // A click asks the status, then model parameters.
        QCOMPARE(guiCalls.count(Method::GetShortECRStatus), clicks);
        QCOMPARE(guiCalls.count(Method::ReadModelParamValue), guiCalls.size() - clicks);
        QCOMPARE(guiCalls.first(), Method::GetShortECRStatus);
        QList<int> expected;
        for (int i = 0; i < kCalls; ++i)
            expected << i;
        QCOMPARE(workerOrder, expected);

        QScrollBar *bar = Child<QTableView>("tvCalls")->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        bar->setValue(0);
        Click(page, "btnShortEcrStatus");
        View().Poll();
        QCOMPARE(bar->value(), 0);
        bar->setValue(bar->maximum());
        const int maximum = bar->maximum();
        Click(page, "btnShortEcrStatus");
        View().Poll();
        QVERIFY(bar->maximum() > maximum);
        QCOMPARE(bar->value(), bar->maximum());
    }

    // The filter (a method or a property), "Только ошибки", the line saying
    // that nothing matches, both save formats read back, a folder that
    // cannot be written, and clearing, which asks first.
    void filterErrorsSaveAndClear()
    {
        View().show();
        TDriver &driver = Driver();
        driver.setPassword(30);
        driver.setTableNumber(1);
        driver.setRowNumber(1);
        driver.setFieldNumber(1);
        QCOMPARE(driver.ReadTable(), 0);
        Device().ScriptResults(Method::GetShortECRStatus, {80});
        QCOMPARE(driver.GetShortECRStatus(), 80);
        driver.setStringForPrinting(QStringLiteral("a, \"b\""));
        QCOMPARE(driver.PrintString(), 0);
        const int all = int(Shown().size());

        auto *filter = Child<QLineEdit>("edtFilter");
        filter->setText(QStringLiteral("stringfor"));
        QCOMPARE(Shown().size(), 1);
        QCOMPARE(Shown()[0]->method, Method::PrintString);
        QVERIFY(!Child<QLabel>("lblEmpty")->isVisibleTo(&View()));
        filter->setText(QStringLiteral("ReadTab"));
        QCOMPARE(Shown().size(), 1);
        filter->setText(QStringLiteral("nothing like it"));
        QCOMPARE(Shown().size(), 0);
        QVERIFY(Child<QLabel>("lblEmpty")->isVisibleTo(&View()));
        filter->clear();
        QCOMPARE(int(Shown().size()), all);
        Child<QCheckBox>("chkErrorsOnly")->setChecked(true);
        QCOMPARE(Shown().size(), 1);
        QCOMPARE(Shown()[0]->result, 80);
        QVERIFY(Child<QTableView>("tvCalls")->model()->index(0, 3).data().toString().startsWith("(80) "));
        Child<QCheckBox>("chkErrorsOnly")->setChecked(false);

        // Saved as shown: the text file one block a call, the CSV one line.
        const QString text = FEnv->Dir.filePath(QStringLiteral("calls.txt"));
        FPrompter->AnswerFile(text);
        Click(&View(), "btnSave");
        const QString saved = ReadFile(text);
        QStringList blocks;
        for (const TCallLogEntryPtr &entry : Shown())
            blocks << TfmCallLog::EntryText(*entry);
        QCOMPARE(saved, blocks.join(QStringLiteral("\n\n")) + QStringLiteral("\n\n"));
        QVERIFY(saved.contains(QStringLiteral("  Password = ****\n")));
        QVERIFY(saved.contains(QStringLiteral("  StringForPrinting = \"a, \"b\"\"\n")));

        const QString csv = FEnv->Dir.filePath(QStringLiteral("calls.csv"));
        FPrompter->AnswerFile(csv);
        Click(&View(), "btnSave");
        const QList<QStringList> rows = ReadCsv(ReadFile(csv));
        QCOMPARE(rows.size(), all + 1);
        QCOMPARE(rows[0].size(), 10);
        QCOMPARE(rows[0][3], QStringLiteral("Метод"));
        const QList<TCallLogEntryPtr> entries = Shown();
        for (int i = 0; i < entries.size(); ++i) {
            QCOMPARE(rows[i + 1].size(), 10);
            QCOMPARE(rows[i + 1][3], MethodName(entries[i]->method));
            QCOMPARE(rows[i + 1][4], QString::number(entries[i]->result));
            QCOMPARE(rows[i + 1][8], entries[i]->input);
        }
        QCOMPARE(rows.last()[7], QStringLiteral("StringForPrinting = \"a, \"b\"\""));
        QVERIFY(rows[all - 2][7].startsWith(QStringLiteral("Password = ****; TableNumber = 1")));

        // A folder that does not exist: the error, and no file at all.
        const QString bad = FEnv->Dir.filePath(QStringLiteral("missing/calls.csv"));
        FPrompter->AnswerFile(bad);
        Click(&View(), "btnSave");
        QCOMPARE(FPrompter->Messages(TPromptKind::Error).size(), 1);
        QVERIFY(FPrompter->Messages(TPromptKind::Error)[0].contains(bad));
        QVERIFY(!QDir(FEnv->Dir.filePath(QStringLiteral("missing"))).exists());

        // Clearing asks first, No by default.
        FPrompter->Answer(TPromptButton::No);
        Click(&View(), "btnClear");
        QCOMPARE(int(Shown().size()), all);
        QCOMPARE(FPrompter->Records().last().defaultButton, std::optional(TPromptButton::No));
        FPrompter->Answer(TPromptButton::Yes);
        Click(&View(), "btnClear");
        QCOMPARE(Shown().size(), 0);
        QCOMPARE(FRing->Size(), 0);
        QCOMPARE(driver.GetShortECRStatus(), 0);
        QCOMPARE(Shown().size(), 1);
    }

    // No secret in the view or a saved file, typed on a page or read back
    // while reads are kept.
    void noSecretShownOrSaved()
    {
        View().show();
        Child<QCheckBox>("chkReadProperties")->setChecked(true);
        QVERIFY(FRing->KeepReads());
        TDriver &driver = Driver();
        const QList<QPair<QString, QVariant>> secrets = {
            {"Password", 30}, {"SysAdminPassword", 30}, {"SCPassword", 987651},
            {"NewSCPassword", 987652}, {"NewPasswordTI", 987653}, {"EnteredTaxPassword", 987654},
            {"AuthKey", QStringLiteral("A1B2C3D4E5F60718293A4B5C6D7E8F90")}};
        for (const auto &[name, value] : secrets) {
            driver.SetPropertyByName(name, value);
            (void)driver.GetPropertyByName(name);
        }
        QCOMPARE(driver.GetShortECRStatus(), 0);
        const QString path = FEnv->Dir.filePath(QStringLiteral("secrets.txt"));
        FPrompter->AnswerFile(path);
        Click(&View(), "btnSave");
        const QString csvPath = FEnv->Dir.filePath(QStringLiteral("secrets.csv"));
        FPrompter->AnswerFile(csvPath);
        Click(&View(), "btnSave");
        auto *table = Child<QTableView>("tvCalls");
        table->setCurrentIndex(table->model()->index(table->model()->rowCount() - 1, 0));
        const QString details = Child<QPlainTextEdit>("mmDetails")->toPlainText();
        for (const QString &text : {ReadFile(path), ReadFile(csvPath), details}) {
            for (const auto &[name, value] : secrets) {
                QVERIFY2(text.contains(name + QStringLiteral(" = ****")), qPrintable(name));
                if (value.toString() != QLatin1String("30"))
                    QVERIFY2(!text.contains(value.toString()), qPrintable(name));
            }
            QVERIFY(text.contains(QStringLiteral(" ** ** ** **")));
        }
    }
};

QTEST_MAIN(TstCallLogView)
#include "tst_calllogview.moc"
