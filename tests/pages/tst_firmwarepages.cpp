// The firmware, boot loader, dump and SD card pages driven offscreen in the
// main window against the emulator.

#include "MainWindowKit.h"
#include "EmuModels.h"
#include "EmuSchema.h"
#include "FirmwareTestSupport.h"
#include "fmuDeviceStatus.h"
#include "fmuDump.h"
#include "fmuFirmwareUpdate.h"
#include "fmuReadDump.h"
#include "fmuSDCard.h"
#include "untDevicePages.h"
#include "untFirmwarePages.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableView>
#include <QTimer>

namespace {

// Fixed session clock shared by every case.
const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 7, 9));
// Timeout in milliseconds for the QTRY_* waits on asynchronous updates and dump reads.
constexpr int kWait = 10000;

// These are substrings matched with contains against each warning text, not whole texts.
const QString kAskRS232 = QStringLiteral("Выберите xmodem");
const QString kAskBoardSd = QStringLiteral("установите карту памяти");
const QString kAskBoardUsb = QStringLiteral("Прошейте через меню");
const QString kAskFn = QStringLiteral("версия ФН");
const QString kAskShift = QStringLiteral("Смена не закрыта. Продолжить?");

// The first line of each question asked, in order.
QStringList Questions(const TScriptedPrompter &prompter)
{
    QStringList texts;
    for (const TPromptRecord &r : prompter.Records())
        if (r.dialog == TPromptDialog::Message && r.kind == TPromptKind::Warning)
            texts << r.text;
    return texts;
}

// Checks every push button under the page, nested ones included; a page with no buttons counts as
// all enabled.
bool AllButtonsEnabled(QWidget *page)
{
    for (QPushButton *button : page->findChildren<QPushButton *>())
        if (!button->isEnabled())
            return false;
    return true;
}

// Returns an empty array when the file cannot be opened, which looks the same as an empty file.
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The path is returned even if the write failed, so a later step will show that failure.
QString WriteBytes(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

} // namespace

// FDir is one temporary directory for the whole run, while FGate is created for each case; the
// hooks are cleared in cleanup.
class TstFirmwarePages : public QObject, private TMainWindowTest {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        RegisterDevicePages();
        // Both page sets are registered before any session builds the window.
        RegisterFirmwarePages();
    }
    void init()
    {
        StartSession(kNow);
        // Created after the session starts; updateThenDumpMatches uses Release and Open on it to
        // let the firmware transfer go forward step by step.
        FGate = std::make_unique<TTransferGate>();
    }
    void cleanup()
    {
        // The gate and both hooks are cleared before the session ends, so a hook that captured a
        // finished case's locals is never called again.
        FGate.reset();
        SetDumpDialogHook({});
        emu::SetDumpBlockHook({});
        EndSession();
    }

    void tabsAtTheirPlaces();
    void questions_data();
    void questions();
    void cancelSendsNothing();
    void updateThenDumpMatches();
    void typedNameLimit();
    void loaderVersion();
    void dumpStoppedAfterThreeBlocks();
    void dumpFailingBlock();
    void dumpGrid();
    void sdCardSizes_data();
    void sdCardSizes();
    void sdCardStopAndErrors();
    void screenshots();

private:
    // Paces the firmware transfer; it is rebuilt by each init.
    std::unique_ptr<TTransferGate> FGate;
    // Created when the test object is built, and removed together with its files when the object
    // is destroyed.
    QTemporaryDir FDir;
};

void TstFirmwarePages::tabsAtTheirPlaces()
{
    const auto titles = [this](int group) {
        // The tab list of a main window group page; Прошивка must be the first service tab, while
        // the other tabs may sit anywhere.
        QTabWidget *tabs = Main().GroupPages().value(group)->PageControl();
        QStringList t;
        for (int i = 0; i < tabs->count(); ++i)
            t << tabs->tabText(i);
        return t;
    };
    QCOMPARE(titles(kGroupService).value(0), QStringLiteral("Прошивка"));
    QVERIFY(titles(kGroupService).contains(QStringLiteral("Дамп")));
    QVERIFY(titles(kGroupService).contains(QStringLiteral("SD-карта")));
    QVERIFY(titles(kGroupDeviceParams).contains(QStringLiteral("Загрузчик")));
}

void TstFirmwarePages::questions_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("port");
    // boardValue -1 makes ReadTable answer 93 instead of writing the main board cell; method is
    // the index of the update method combo box.
    QTest::addColumn<int>("boardValue");
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("fnVersion");
    QTest::addColumn<bool>("shiftOpen");
    QTest::addColumn<QStringList>("asked");
    const int classic = int(TEmuModel::Classic), core = int(TEmuModel::CashCore);
    const QString fn12 = QStringLiteral("fn_v_1_2_17"), fn11 = QStringLiteral("fn_v_1_1_5");
    // Over RS-232 only the first method raises the xmodem question; the next row, with method 1,
    // asks nothing.
    QTest::newRow("rs-232, dfu") << classic << int(PortRS232) << 0 << 0 << fn12 << false << QStringList{kAskRS232};
    QTest::newRow("rs-232, xmodem") << classic << int(PortRS232) << 0 << 1 << fn12 << false << QStringList{};
    QTest::newRow("usb, dfu") << classic << int(PortUsbVcom) << 0 << 0 << fn12 << false << QStringList{};
    // A 1.1 storage version asks about the storage version, while "fn 1.2 b" with a blank asks
    // nothing.
    QTest::newRow("older storage") << classic << int(PortUsbVcom) << 0 << 0 << fn11 << false << QStringList{kAskFn};
    QTest::newRow("storage with blank") << classic << int(PortUsbVcom) << 0 << 0 << "fn 1.2 b" << false
                                        << QStringList{};
    // An open shift asks before the update even when the xmodem method is chosen.
    QTest::newRow("shift open") << classic << int(PortUsbVcom) << 0 << 1 << fn12 << true << QStringList{kAskShift};
    // When the board table cannot be read, the SD card question is asked, as for board 1.
    QTest::newRow("board, table refused") << classic << int(PortMainBoard) << -1 << 0 << fn12 << false
                                          << QStringList{kAskBoardSd};
    QTest::newRow("board 0") << classic << int(PortMainBoard) << 0 << 0 << fn12 << false << QStringList{kAskBoardUsb};
    // Three questions in a fixed order: the board, then the storage version, then the shift.
    QTest::newRow("board 1") << classic << int(PortMainBoard) << 1 << 0 << fn11 << true
                             << QStringList{kAskBoardSd, kAskFn, kAskShift};
    // CashCore over USB with xmodem asks nothing, even with board value 1.
    QTest::newRow("board, xmodem") << core << int(PortUsbVcom) << 1 << 1 << fn12 << false << QStringList{};
}

// Interface, method, storage version and mode decide the questions; each is
// a warning with Cancel as its default; answered OK the update is started.
void TstFirmwarePages::questions()
{
    QFETCH(int, model);
    QFETCH(int, port);
    QFETCH(int, boardValue);
    QFETCH(int, method);
    QFETCH(QString, fnVersion);
    QFETCH(bool, shiftOpen);
    QFETCH(QStringList, asked);
    Device().SetModel(TEmuModel(model));
    if (shiftOpen)
        Device().ApplyPreset(TEmuPreset::ShiftOpen);
    Device().Modify([&](TEmuState &s) {
        s.firmware.port = port;
        s.firmware.fnVersion = fnVersion;
    });
    // Either the table read fails or the main board cell holds the row's value, but never both.
    if (boardValue < 0)
        Device().ScriptResults(Method::ReadTable, {93});
    else
        Device().SetCell(emu::kMainBoardTable, 1, 1, qlonglong(boardValue));
    // One OK is queued per expected question, so every question is answered and the update starts.
    for (int i = 0; i < asked.size(); ++i)
        FPrompter->Answer(TPromptButton::Ok);
    auto *page = Page<TfmFirmwareUpdate>();
    page->cbUpdateMethod->setCurrentIndex(method);
    // The named file does not exist, so once the update starts it must fail.
    page->edtFileName->setText(FDir.filePath(QStringLiteral("none.bin")));
    Click(page, "btnUpdateFirmware");

    const QStringList texts = Questions(*FPrompter);
    // The exact count means no extra warning was shown.
    QCOMPARE(texts.size(), asked.size());
    for (int i = 0; i < asked.size(); ++i)
        QVERIFY2(texts[i].contains(asked[i]), qPrintable(texts[i]));
    for (const TPromptRecord &r : FPrompter->Records()) {
        QCOMPARE(r.caption, QStringLiteral("Внимание!"));
        QCOMPARE(r.defaultButton, TPromptButton::Cancel);
    }
    // The update was asked for: the missing file fails it, nothing is sent.
    QTRY_COMPARE_WITH_TIMEOUT(page->edtFWUpdateStatus->text().left(3), QStringLiteral("3, "), kWait);
    // After the failure every button on the page is usable again.
    QVERIFY(AllButtonsEnabled(page));
}

void TstFirmwarePages::cancelSendsNothing()
{
    // RS-232 with method 0 raises the xmodem question, which is cancelled here.
    Device().Modify([](TEmuState &s) { s.firmware.port = PortRS232; });
    FPrompter->Answer(TPromptButton::Cancel);
    auto *page = Page<TfmFirmwareUpdate>();
    page->cbUpdateMethod->setCurrentIndex(0);
    Click(page, "btnUpdateFirmware");
    QCOMPARE(Questions(*FPrompter).size(), 1);
    // The storage version is never queried, so the cancel stops the run before any device call
    // that the version check makes.
    QCOMPARE(Device().CallCount(Method::FNGetVersion), 0);
    QCOMPARE(FEnv->World->FirmwareTransfer().Status(), 0);
    // The update timer never starts after a cancel.
    QVERIFY(!page->Timer->isActive());
}

// The whole road: a firmware file goes in with progress shown, the status
// page shows the new version, and the program memory read back equals the
// payload.
void TstFirmwarePages::updateThenDumpMatches()
{
    // The payload is 5 * 1024 + 100, which is 5220 bytes; the image also carries the model id,
    // version D.3 and its build date.
    const TEmuFirmwareImage image{ModelDef(TEmuModel::Classic).id, QStringLiteral("D.3"), QDate(2026, 2, 14),
                                  TestPayload(5 * 1024 + 100)};
    const QString file = WriteFirmwareFile(FDir, QStringLiteral("upd_app.bin"), image);
    Device().Modify([](TEmuState &s) { s.firmware.port = PortUsbVcom; });
    auto *page = Page<TfmFirmwareUpdate>();
    // The file dialog takes its path from the prompter, so the open button fills the name field
    // without any UI.
    FPrompter->AnswerFile(file);
    Click(page, "btnOpenFile");
    QCOMPARE(page->edtFileName->text(), file);
    page->cbUpdateMethod->setCurrentIndex(1);
    Click(page, "btnUpdateFirmware");
    // The timer polls the transfer while it runs and must stop once it has completed.
    QVERIFY(page->Timer->isActive());
    // Letting one step through must show 16% before the gate is opened fully.
    FGate->Release(1);
    QTRY_COMPARE_WITH_TIMEOUT(page->edtFWUpdateStatus->text(), QStringLiteral("1, Передано 16%"), kWait);
    FGate->Open();
    QTRY_COMPARE_WITH_TIMEOUT(page->edtFWUpdateStatus->text(), QStringLiteral("2, Обновление прошивки завершено"),
                              kWait);
    QVERIFY(!page->Timer->isActive());

    auto *status = Page<TfmDeviceStatus>();
    // The long status must then show the image's version and its date.
    Click(status, "btnEcrStatus");
    QVERIFY2(status->Memo->toPlainText().contains(QStringLiteral("D.3")), qPrintable(status->Memo->toPlainText()));
    QVERIFY(status->Memo->toPlainText().contains(QStringLiteral("14.02.2026")));

    auto *dump = Page<TfmReadDump>();
    // Device code 6 is chosen by item data, not by position in the combo box.
    dump->cbDeviceCode->setCurrentIndex(dump->cbDeviceCode->findData(6));
    Click(dump, "btnStart");
    QTRY_VERIFY_WITH_TIMEOUT(!dump->Reading(), kWait);
    // The dump equals the payload exactly, with no header or padding.
    QCOMPARE(dump->Dump(), image.payload);
    QVERIFY(dump->btnStart->isEnabled());
    QVERIFY(!dump->btnStop->isEnabled());

    const QString reference = WriteBytes(FDir, QStringLiteral("ref.bin"), image.payload);
    const QString other = WriteBytes(FDir, QStringLiteral("other.bin"), image.payload.left(100));
    QStringList answers;
    // The hook runs instead of the dialog's event loop: comparing with the equal reference, the
    // 100-byte prefix and then a missing file gives two information messages in that order and one
    // error.
    SetDumpDialogHook([&](TfmDump &dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Дамп: Память программ"));
        for (const QString &name : {reference, other}) {
            FPrompter->AnswerFile(name);
            QTest::mouseClick(dialog.btnCompare, Qt::LeftButton);
        }
        FPrompter->AnswerFile(FDir.filePath(QStringLiteral("missing.bin")));
        QTest::mouseClick(dialog.btnCompare, Qt::LeftButton);
    });
    Click(dump, "btnViewData");
    QCOMPARE(FPrompter->Messages(TPromptKind::Information),
             (QStringList{QStringLiteral("Прошивка совпадает с эталонной."),
                          QStringLiteral("Прошивка не совпадает с эталонной.")}));
    QCOMPARE(FPrompter->Messages(TPromptKind::Error).size(), 1);   // the missing reference

    // Saved from the page: the dump bytes, nothing more.
    const QString saved = FDir.filePath(QStringLiteral("dump.bin"));
    FPrompter->AnswerFile(saved);
    Click(dump, "btnSaveDump");
    // The saved file holds exactly the dump bytes.
    QCOMPARE(FileBytes(saved), image.payload);
}

// Typing stops at 100 characters; a longer name chosen stays whole.
void TstFirmwarePages::typedNameLimit()
{
    auto *page = Page<TfmFirmwareUpdate>();
    page->edtFileName->clear();
    page->edtFileName->setFocus();
    // 105 characters are typed, but only 100 are accepted.
    QTest::keyClicks(page->edtFileName, QString(105, QLatin1Char('a')));
    QCOMPARE(page->edtFileName->text().size(), 100);
    // The name is far longer than 100 characters; set through the open dialog, it must stay whole.
    const QString longName = FDir.filePath(QString(150, QLatin1Char('b')) + QStringLiteral(".bin"));
    FPrompter->AnswerFile(longName);
    Click(page, "btnOpenFile");
    QCOMPARE(page->edtFileName->text(), longName);
    QTest::keyClick(page->edtFileName, Qt::Key_End);
    QTest::keyClick(page->edtFileName, Qt::Key_Backspace);
    // Deleting still works while the text is over the limit.
    QCOMPARE(page->edtFileName->text(), longName.chopped(1));
    QTest::keyClicks(page->edtFileName, QStringLiteral("nx"));
    // Typing is refused while the text is over 100 characters, even after one character has been
    // deleted.
    QCOMPARE(page->edtFileName->text(), longName.chopped(1));
}

void TstFirmwarePages::loaderVersion()
{
    auto *page = Page<TfmLoader>();
    Click(page, "btnReadLoaderVersion");
    // The version shown is the one the emulator reports, and the result line shows no error.
    QCOMPARE(page->edtLoaderVersion->text(), QStringLiteral("2.1"));
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
}

// "Прервать" while the third block is being read: exactly three blocks are
// kept and saved; the buttons come back when the worker has ended.
void TstFirmwarePages::dumpStoppedAfterThreeBlocks()
{
    // The hook runs on the worker thread, so the flags are shared under the mutex.
    std::mutex lock;
    std::condition_variable changed;
    bool atThird = false, resume = false;
    emu::SetDumpBlockHook([&](int block) {
        if (block != 2)
            return;
        std::unique_lock l(lock);
        atThird = true;
        changed.notify_all();
        // Block index 2 (the third block) is held until resume is set; the 5-second cap keeps the
        // worker from hanging if the test fails before releasing it.
        changed.wait_for(l, std::chrono::seconds(5), [&] { return resume; });
    });
    auto *page = Page<TfmReadDump>();
    page->cbDeviceCode->setCurrentIndex(page->cbDeviceCode->findData(6));
    Click(page, "btnStart");
    // While reading, Start is disabled, Stop is enabled and the progress bar is visible.
    QVERIFY(page->Reading());
    QVERIFY(!page->btnStart->isEnabled());
    QVERIFY(page->btnStop->isEnabled());
    QVERIFY(page->ProgressBar->isVisibleTo(page));
    // The lock is taken inside the lambda on every retry, so atThird is read safely from the GUI
    // thread.
    QTRY_VERIFY_WITH_TIMEOUT([&] { std::lock_guard l(lock); return atThird; }(), kWait);
    Click(page, "btnStop");
    // Stop is disabled at once, even though the worker is still held in the hook.
    QVERIFY(!page->btnStop->isEnabled());
    QVERIFY(!page->btnDampRequest->isEnabled());   // back only with OnCompleted
    {
        std::lock_guard l(lock);
        resume = true;
        changed.notify_all();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!page->Reading(), kWait);
    QVERIFY(page->btnDampRequest->isEnabled());
    QVERIFY(!page->ProgressBar->isVisibleTo(page));
    const QByteArray memory = emu::ProgramMemory(Device().State());
    // Three blocks are kept, and in this read 96 bytes means 32 bytes per block.
    QCOMPARE(page->Dump(), memory.left(96));
    const QString saved = FDir.filePath(QStringLiteral("three.bin"));
    FPrompter->AnswerFile(saved);
    Click(page, "btnSaveDump");
    QCOMPARE(FileBytes(saved), memory.left(96));
    QVERIFY(Questions(*FPrompter).isEmpty());   // a stop shows nothing
    QVERIFY(!Device().State().fwRun.streamOpen);   // the stream was interrupted
}

// A failing block ends the read with a warning; the blocks before it stay.
void TstFirmwarePages::dumpFailingBlock()
{
    // GetData answers 0 on its first two calls and 80 on the third.
    Device().ScriptResults(Method::GetData, {0, 0, 80});
    auto *page = Page<TfmReadDump>();
    page->cbDeviceCode->setCurrentIndex(page->cbDeviceCode->findData(3));
    // The manual request for code 3 reports a single block.
    Click(page, "btnDampRequest");
    QCOMPARE(page->edtBlockCount->text(), QStringLiteral("1"));
    Click(page, "btnGetData");
    QCOMPARE(page->edtBlockNumber->text(), QStringLiteral("0"));
    QCOMPARE(page->Memo->toPlainText().split(QLatin1Char('\n')).size(), 1);
    // One line of 48 characters, which is 16 bytes at three characters each.
    QCOMPARE(page->Memo->toPlainText().size(), 16 * 3);
    Click(page, "btnGetData");   // the stream has ended
    // The second GetData call ends the stream, so the block number is cleared.
    QCOMPARE(page->edtBlockNumber->text(), QString());

    page->cbDeviceCode->setCurrentIndex(page->cbDeviceCode->findData(6));
    Click(page, "btnStart");
    QTRY_VERIFY_WITH_TIMEOUT(!page->Reading(), kWait);
    QCOMPARE(page->Dump().size(), 0);   // the two scripted answers carried no block
    const QStringList warnings = Questions(*FPrompter);
    // Exactly one warning is shown; it names code 80 and uses the application title as its
    // caption.
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings[0].startsWith(QStringLiteral("Ошибка 80: ")), qPrintable(warnings[0]));
    QCOMPARE(FPrompter->Records().constLast().caption, ApplicationTitle());
}

// An empty dump shows one empty row at 000000 and saves an empty file; 17
// bytes take two rows, the second with one byte.
void TstFirmwarePages::dumpGrid()
{
    int checked = 0;
    SetDumpDialogHook([&](TfmDump &dialog) {
        QAbstractItemModel *model = dialog.Grid->model();
        // Column 0 holds the address and columns 1 to 16 hold bytes, with headers 00 to 0F.
        QCOMPARE(model->columnCount(), 17);
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("00"));
        QCOMPARE(model->headerData(16, Qt::Horizontal).toString(), QStringLiteral("0F"));
        // The address column is 60 pixels wide whatever the data.
        QCOMPARE(dialog.Grid->columnWidth(0), 60);
        if (dialog.Dump().isEmpty()) {
            QCOMPARE(model->rowCount(), 1);
            // An empty dump still shows one row, with address 000000 and empty byte cells.
            QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("000000"));
            QCOMPARE(model->index(0, 1).data().toString(), QString());
            const QString saved = FDir.filePath(QStringLiteral("empty.bin"));
            FPrompter->AnswerFile(saved);
            QTest::mouseClick(dialog.btnSave, Qt::LeftButton);
            QVERIFY(QFile::exists(saved));
            // Saving an empty dump creates the file with 0 bytes.
            QCOMPARE(QFileInfo(saved).size(), 0);
        } else {
            QCOMPARE(model->rowCount(), 2);
            // Byte 16 wraps to the second row at address 000010; byte 15, whose value is 0x0F, is
            // in row 0, column 16.
            QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("000010"));
            QCOMPARE(model->index(0, 16).data().toString(), QStringLiteral("0F"));
            QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("AB"));
            QCOMPARE(model->index(1, 2).data().toString(), QString());
        }
        // Counts how many times the hook ran, so the final check proves both dialogs were
        // inspected.
        ++checked;
    });
    // No parent and no device info; the second call passes code 6 with its name.
    ShowDumpDlg(nullptr, QByteArray(), {});
    QByteArray seventeen;
    for (int i = 0; i < 16; ++i)
        seventeen.append(char(i));
    seventeen.append(char(0xAB));
    ShowDumpDlg(nullptr, seventeen, {6, QStringLiteral("Память программ")});
    QCOMPARE(checked, 2);
}

void TstFirmwarePages::sdCardSizes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("version");
    // For the 0x7000 loader, 28672 / 128 gives 224 blocks; one extra byte adds a data block and a
    // closing block, 226 in all.
    QTest::addColumn<int>("blocks");     // LoadBlockOnSDCard calls, the closing one included
    QTest::addColumn<bool>("closed");
    QTest::newRow("short loader") << 0 << 0x7000 - 1 << "" << 0 << false;
    QTest::newRow("loader 7000h") << 0 << 0x7000 << "" << 224 << false;
    QTest::newRow("longer loader") << 0 << 0x7000 + 1 << "" << 226 << true;
    // On a D.3 firmware the longer loader gets no closing block: 225 calls.
    QTest::newRow("longer loader, D.3") << 0 << 0x7000 + 1 << "D.3" << 225 << false;
    QTest::newRow("short firmware") << 1 << 0x78000 - 1 << "" << 0 << false;
    // 0x78000 / 128 gives 3840 blocks; 129 extra bytes need 2 more blocks, plus the closing one,
    // which gives 3843.
    QTest::newRow("firmware 78000h") << 1 << 0x78000 << "" << 3840 << false;
    QTest::newRow("longer firmware, D.3") << 1 << 0x78000 + 129 << "D.3" << 3843 << true;
}

// Files are cut into 128-byte blocks; a longer file gets a closing block
// except a loader on a "D.3" firmware; the card holds the file's bytes.
void TstFirmwarePages::sdCardSizes()
{
    QFETCH(int, type);
    QFETCH(int, size);
    QFETCH(QString, version);
    QFETCH(int, blocks);
    QFETCH(bool, closed);
    // The firmware version is changed only for the rows that name one.
    if (!version.isEmpty())
        Device().Modify([&](TEmuState &s) { s.firmware.softVersion = version; });
    const QByteArray bytes = TestPayload(size);
    const QString file = WriteBytes(FDir, QStringLiteral("card.bin"), bytes);
    auto *page = Page<TfmSDCard>();
    FPrompter->AnswerFile(file);
    // Type 0 writes through the loader button, and type 1 through the firmware button.
    Click(page, type == 0 ? "btnWriteLoader" : "btnWriteFirmware");
    QCOMPARE(Device().CallCount(Method::LoadBlockOnSDCard), blocks);
    const QList<TEmuSdFile> files = Device().State().fwRun.sdFiles;
    // A file below the minimum size is refused before any block is sent, and the success label
    // stays hidden.
    if (blocks == 0) {
        QCOMPARE(FPrompter->Messages(TPromptKind::Error), QStringList{QStringLiteral("Invalid file size")});
        QVERIFY(files.isEmpty());
        QVERIFY(page->lblSuccess->isHidden());
        return;
    }
    QCOMPARE(files.size(), 1);
    QCOMPARE(files[0].type, type);
    // The card must hold the file's exact bytes, whatever the number of blocks.
    QCOMPARE(files[0].data, bytes);
    QCOMPARE(files[0].closed, closed);
    QCOMPARE(page->lblSuccess->text(), QStringLiteral("Запись прошла успешно"));
    QVERIFY(!page->lblSuccess->isHidden());
    QCOMPARE(page->lblLoading->text(), QStringLiteral("Загрузка: 100%"));
    QVERIFY(!page->btnStop->isEnabled());
}

// A stop after the first block, a failing block, an unreadable file, and
// formatting the card.
void TstFirmwarePages::sdCardStopAndErrors()
{
    const QString file = WriteBytes(FDir, QStringLiteral("loader.bin"), TestPayload(0x7000));
    auto *page = Page<TfmSDCard>();
    // Stop is clicked as soon as the progress first changes, which comes after the first block.
    connect(page->Progress, &QProgressBar::valueChanged, page, [page] { page->btnStop->click(); });
    FPrompter->AnswerFile(file);
    Click(page, "btnWriteLoader");
    // Disconnected so the later writes run without being stopped.
    disconnect(page->Progress, nullptr, page, nullptr);
    QCOMPARE(FPrompter->Messages(TPromptKind::Error), QStringList{QStringLiteral("Операция отменена")});
    // The first 128-byte block stays on the card.
    QCOMPARE(Device().State().fwRun.sdFiles.value(0).data.size(), 128);
    QVERIFY(page->lblSuccess->isHidden());
    QVERIFY(!page->btnStop->isEnabled());

    // The third block write answers 51, and its text appears in the success label.
    Device().ScriptResults(Method::LoadBlockOnSDCard, {0, 0, 51});
    FPrompter->AnswerFile(file);
    Click(page, "btnWriteLoader");
    QCOMPARE(page->lblSuccess->text(), QStringLiteral("Ошибка: Некорректные параметры в команде"));
    QVERIFY(!page->lblSuccess->isHidden());

    Device().ResetCallCounts();
    FPrompter->AnswerFile(FDir.filePath(QStringLiteral("absent.bin")));
    Click(page, "btnWriteFirmware");
    // The error list now holds the cancellation message and the unreadable-file error.
    QCOMPARE(FPrompter->Messages(TPromptKind::Error).size(), 2);
    QCOMPARE(Device().CallCount(Method::LoadBlockOnSDCard), 0);

    FPrompter->AnswerFile(QString());   // cancelled: nothing
    Click(page, "btnWriteFirmware");
    // Counted since the reset, the unreadable-file attempt and the cancelled choice together made
    // one status query.
    QCOMPARE(Device().CallCount(Method::GetECRStatus), 1);

    QVERIFY(!Device().State().fwRun.sdFiles.isEmpty());
    Click(page, "btnFormatSDCard");
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
    // Formatting removes every file from the card.
    QVERIFY(Device().State().fwRun.sdFiles.isEmpty());
    Device().Modify([](TEmuState &s) { s.firmware.sdCard = false; });
    Click(page, "btnFormatSDCard");
    // With no card, formatting gives code 200.
    QCOMPARE(Result(), QStringLiteral("(200) Нет SD-карты"));
}

// Pictures of the pages and the dialog, for a person to look at.
void TstFirmwarePages::screenshots()
{
    const QString folder = qEnvironmentVariable("ZENTOR_SCREENSHOTS");
    // Skipped unless ZENTOR_SCREENSHOTS names a folder, so normal runs write no files.
    if (folder.isEmpty())
        QSKIP("ZENTOR_SCREENSHOTS names no folder");
    // The window is made at least 900 by 620, so the pictures are not cropped.
    Main().resize(Main().sizeHint().expandedTo(QSize(900, 620)));
    auto *fw = Page<TfmFirmwareUpdate>();
    // These texts are set directly for the picture; no transfer runs.
    fw->edtFileName->setText(QStringLiteral("/home/user/upd_app.bin"));
    fw->edtFWUpdateStatus->setText(QStringLiteral("1, Передано 40%"));
    Main().grab().save(folder + QStringLiteral("/firmware.png"));
    Page<TfmLoader>();
    Click(Page<TfmLoader>(), "btnReadLoaderVersion");
    Main().grab().save(folder + QStringLiteral("/loader.png"));
    auto *dump = Page<TfmReadDump>();
    dump->cbDeviceCode->setCurrentIndex(6);
    Click(dump, "btnDampRequest");
    Click(dump, "btnGetData");
    Main().grab().save(folder + QStringLiteral("/dump.png"));
    auto *sd = Page<TfmSDCard>();
    sd->lblLoading->setText(QStringLiteral("Загрузка: 37%"));
    sd->Progress->setValue(37);
    Main().grab().save(folder + QStringLiteral("/sdcard.png"));
    // The dialog is shown and given 50 ms to paint before it is grabbed.
    SetDumpDialogHook([&](TfmDump &dialog) {
        dialog.show();
        QTest::qWait(50);
        dialog.grab().save(folder + QStringLiteral("/dumpdialog.png"));
    });
    // The dialog shows the first 1000 bytes of the emulator's program memory.
    ShowDumpDlg(&Main(), emu::ProgramMemory(Device().State()).left(1000), {6, QStringLiteral("Память программ")});
}

QTEST_MAIN(TstFirmwarePages)
#include "tst_firmwarepages.moc"
