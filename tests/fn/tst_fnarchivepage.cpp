// The page "Архив ФН" offscreen against the emulated fiscal storage: the
// archive read document by document into the driver's two file kinds, its
// progress, its stop; the notifications exported into the notification
// archive file over the ranges a user asks for, and confirmed only once the
// file is written.

#include "BinUtils.h"
#include "EmuTlv.h"
#include "MainWindowKit.h"
#include "NotificationTestSupport.h"
#include "ScriptedPrompter.h"
#include "ShellTestKit.h"
#include "fmuFNArchive.h"
#include "untFNNotificationArchive.h"
#include "untFNPages.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <zlib.h>

namespace {

// Drives the archive page of the main window through its buttons, with the emulated fiscal storage
// behind the driver and a scripted prompter answering the file dialogs. Each test gets a fresh
// temporary folder, a session clocked at kNow and a storage preset holding documents. Expected
// contents are read from the same emulated world through a separate driver, so the written files
// are compared with what the storage holds. THookBackend wraps the emulator's backend and runs a
// shared hook before each archive item is fetched, which lets a test watch the progress or press
// stop in the middle of a read.
const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 7, 9));

// A file that cannot be opened or does not exist reads as an empty array, so a file that was never
// written fails the comparisons that follow rather than the read itself.
QByteArray ReadAll(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads a four-byte number at the zero-based offset at. BinToInt is given at + 1, which matches
// the offsets used with mid() in this file: U32(file, 22) reads the four bytes right after the
// serial that fills 6 to 21.
quint32 U32(const QByteArray &data, int at) { return quint32(BinToInt(data, at + 1, 4)); }

// Calls every method through, and runs a hook before each archive item read.
class THookBackend : public IZentorBackend {
public:
    // Shares ownership of the backend it forwards to, and every property and method goes straight
    // through to it.
    explicit THookBackend(std::shared_ptr<IZentorBackend> inner) : FInner(std::move(inner)) {}
    QVariant Get(Prop id) override { return FInner->Get(id); }
    void Set(Prop id, const QVariant &value) override { FInner->Set(id, value); }
    // The hook runs before the inner call, so it sees the page as it stood after the previous item
    // and before this one is read.
    int Call(Method id) override
    {
        if (id == Method::FNReadArchiveItem && BeforeItem)
            BeforeItem();
        return FInner->Call(id);
    }
    // Static, so every backend the wrapping factory creates runs the same hook. cleanup sets it
    // back to nullptr so that a lambda capturing a finished test's locals is never called again.
    static inline std::function<void()> BeforeItem;

private:
    // The emulator's backend, made by the factory that was in place before the wrapper was
    // installed.
    std::shared_ptr<IZentorBackend> FInner;
};

// One document as it is compared against a record of the binary archive file: its number, type,
// fiscal sign and every TLV block joined together.
struct TArchiveRecord {
    int number = 0;
    int type = 0;
    quint32 sign = 0;
    QByteArray tlv;
};

} // namespace

// Private inheritance from TMainWindowTest supplies the helpers used unqualified below, such as
// Page, Click, Device, FPrompter and Result.
class TstFNArchivePage : public QObject, private TMainWindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void archiveProgressAndBinaryFile();
    void archiveTextFile();
    void archiveMarkingOnly();
    void archiveStopped();
    void archiveLastBelowFirst();
    void notificationRanges_data();
    void notificationRanges();
    void notificationQueueKept_data();
    void notificationQueueKept();
    void notificationBadInput();
    void notificationCount();

private:
    // Opens the archive page with the document range set in its two spin boxes and returns it so
    // the test can press its buttons.
    TfmFNArchive *ArchivePage(int first, int last);
    // The documents as the driver reads them out of the storage one by one.
    QList<TArchiveRecord> StorageDocuments(int first, int last);
    // Each document's text as FNGetDocumentAsString returns it with RequestDocumentType 0. Any
    // number that fails makes the whole list empty.
    QStringList StorageTexts(int first, int last);
    QList<int> Queue();

    // Recreated in init, so each test writes into an empty folder. notificationQueueKept checks
    // that the folder is still empty at its end.
    std::unique_ptr<QTemporaryDir> FTemp;
    QString Path(const QString &name) const { return FTemp->filePath(name); }
};

void TstFNArchivePage::initTestCase()
{
    // The default locale is set once, before any page is made; the texts compared below are
    // Russian.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    RegisterFNPages();
}

void TstFNArchivePage::init()
{
    // A new folder first, then a session clocked at kNow, then the preset applied to the device of
    // the session just started.
    FTemp = std::make_unique<QTemporaryDir>();
    StartSession(kNow);
    Device().ApplyPreset(TEmuPreset::FsRegisteredWithDocuments);
}

void TstFNArchivePage::cleanup()
{
    // The hook is cleared and the default backend factory restored before the session ends, so the
    // next test starts without the wrapper.
    THookBackend::BeforeItem = nullptr;
    SetZentorBackendFactory({});
    EndSession();
}

TfmFNArchive *TstFNArchivePage::ArchivePage(int first, int last)
{
    auto *page = Page<TfmFNArchive>();
    page->seFirstDocumentNumber->setValue(first);
    page->seLastDocumentNumber->setValue(last);
    return page;
}

QList<TArchiveRecord> TstFNArchivePage::StorageDocuments(int first, int last)
{
    // A separate driver over a new emulator backend on the same world reads the storage directly,
    // without going through the page.
    TZentor ecr(CreateEmuBackend(FEnv->World));
    QList<TArchiveRecord> documents;
    for (int n = first; n <= last; ++n) {
        TArchiveRecord doc;
        ecr.setDocumentNumber(n);
        // One missing document empties the whole result, so the caller's size check catches it.
        if (ecr.FNFindDocument() != 0)
            return {};
        doc.number = ecr.DocumentNumber();
        doc.type = ecr.DocumentType();
        // The sign comes as a decimal string and is kept as a 32-bit number to match the record
        // field.
        doc.sign = ecr.FiscalSignAsString().toUInt();
        // The number is set again so that the TLV read targets n, whatever FNFindDocument left in
        // the property.
        ecr.setDocumentNumber(n);
        // Blocks are appended until the read returns a nonzero code, which ends the document.
        while (ecr.FNReadFiscalDocumentTLV() == 0)
            doc.tlv += StringToBytes(ecr.TLVData());
        documents.append(doc);
    }
    return documents;
}

QStringList TstFNArchivePage::StorageTexts(int first, int last)
{
    TZentor ecr(CreateEmuBackend(FEnv->World));
    QStringList texts;
    for (int n = first; n <= last; ++n) {
        ecr.setRequestDocumentType(0);
        ecr.setDocumentNumber(n);
        if (ecr.FNGetDocumentAsString() != 0)
            return {};
        texts.append(ecr.StringForPrinting());
    }
    return texts;
}

// The numbers of the notifications still queued in the emulated storage, in storage order.
QList<int> TstFNArchivePage::Queue()
{
    QList<int> numbers;
    for (const TEmuNotification &n : Device().FiscalStorage().notifications)
        numbers.append(n.number);
    return numbers;
}

// Documents 1 to 8: after each one the percentage in turn, halves to even;
// the name typed keeps its extension and gets the filter's; the binary file
// holds what the storage holds, number, type, sign and TLV.
void TstFNArchivePage::archiveProgressAndBinaryFile()
{
    // Setting an empty factory hands back the one in place, which is the emulator's. The wrapper
    // then calls it for each backend it makes.
    const ZentorBackendFactory emulator = SetZentorBackendFactory({});
    SetZentorBackendFactory([emulator] { return std::make_shared<THookBackend>(emulator()); });
    auto *page = ArchivePage(1, 8);
    QStringList shown;
    // The label is taken before each item is read, so the first entry is the state before document
    // 1. The value after the last read is added once the click returns.
    THookBackend::BeforeItem = [&] { shown.append(page->lblPercent->text()); };
    const QString name = Path(QStringLiteral("x.crpt"));
    FPrompter->AnswerSaveFile(name, 0);
    Click(page, "btnSaveArchive");
    shown.append(page->lblPercent->text());
    // Each step is k/8 of 100: 1/8 gives 12.5, shown as 12; 3/8 gives 37.5, shown as 38; 5/8 gives
    // 62.5, shown as 62.
    QCOMPARE(shown, QStringList({"0%", "12%", "25%", "38%", "50%", "62%", "75%", "88%", "100%"}));
    QCOMPARE(page->Progress->value(), page->Progress->maximum());
    const QString serial = Device().Cell(18, 1, 4).toString();
    // The proposed name is Arc_, the serial zero-padded to 16 digits, then the first and last
    // numbers as two digits each. A serial 123 with the range 1 to 8 gives
    // Arc_0000000000000123_01_08.
    QCOMPARE(FPrompter->Records().first().text,
             QStringLiteral("Arc_%1_01_08").arg(serial.toLongLong(), 16, 10, QLatin1Char('0')));
    QCOMPARE(FPrompter->Messages(TPromptKind::Information), QStringList{QStringLiteral("Файл успешно сохранен")});
    QVERIFY(!QFile::exists(name));

    const QByteArray file = ReadAll(name + QStringLiteral(".crpt"));
    // The header holds four marker bytes and two bytes not compared here, then the serial padded
    // to 16 bytes at 6, then first, last and record count at 22, 26 and 30. Records start at 34.
    QCOMPARE(file.left(4), QByteArray("ZFNA"));
    const QList<TArchiveRecord> expected = StorageDocuments(1, 8);
    // Guards the loop below: a failed storage read returns an empty list, which would skip every
    // record check.
    QCOMPARE(expected.size(), 8);
    QCOMPARE(file.mid(6, 16).trimmed(), serial.toLatin1());
    QCOMPARE(U32(file, 22), 1u);
    QCOMPARE(U32(file, 26), 8u);
    QCOMPARE(U32(file, 30), 8u);
    // Each record holds the number (4 bytes), the type (2), the fiscal sign (4) and the TLV length
    // (4), then the TLV itself. For a TLV of 100 bytes the next record starts 114 bytes later.
    int at = 34;
    for (const TArchiveRecord &doc : expected) {
        QCOMPARE(int(U32(file, at)), doc.number);
        QCOMPARE(int(BinToInt(file, at + 5, 2)), doc.type);
        QCOMPARE(U32(file, at + 6), doc.sign);
        const int length = int(U32(file, at + 10));
        QCOMPARE(file.mid(at + 14, length).toHex(), doc.tlv.toHex());
        at += 14 + length;
    }
    // The last record must end exactly at the end of the file, with nothing after it.
    QCOMPARE(at, int(file.size()));
    // The stop button is disabled again once the archive has been written.
    QVERIFY(!page->btnStop->isEnabled());
}

void TstFNArchivePage::archiveTextFile()
{
    // Filter index 1 is the text file, so the typed name gets .txt appended.
    auto *page = ArchivePage(2, 6);
    FPrompter->AnswerSaveFile(Path(QStringLiteral("docs")), 1);
    Click(page, "btnSaveArchive");
    const QString text = QString::fromUtf8(ReadAll(Path(QStringLiteral("docs.txt"))));
    // Documents are separated by an empty CRLF line. The last two characters are dropped before
    // splitting, so a file holding A, two CRLFs, B and two final characters splits into A and B.
    QCOMPARE(text.chopped(2).split(QStringLiteral("\r\n\r\n")), StorageTexts(2, 6));
    QCOMPARE(page->lblPercent->text(), QStringLiteral("100%"));
}

// Only the receipt with a product code is kept; none left writes nothing.
void TstFNArchivePage::archiveMarkingOnly()
{
    // Index 3 of the archive is document 4, which StorageDocuments(4, 4) below reads. Tag 1162 is
    // appended to that document's tags.
    Device().Modify([](TEmuState &s) {
        s.fs.archive[3].tags.append(TEmuTag{1162, emu::TagByteArray, QByteArray::fromHex("450d042f055db008"), true, {}});
    });
    auto *page = ArchivePage(1, 8);
    page->chkIncludeMarkingOnly->setChecked(true);
    const QString name = Path(QStringLiteral("marked"));
    FPrompter->AnswerSaveFile(name, 0);
    Click(page, "btnSaveArchive");
    const QByteArray file = ReadAll(name + QStringLiteral(".crpt"));
    // One record is kept, numbered 4. Its TLV starts at 48, the first record's offset 34 plus its
    // 14 header bytes, and runs to the end of the file.
    QCOMPARE(U32(file, 30), 1u);
    QCOMPARE(U32(file, 34), 4u);
    QCOMPARE(file.mid(48).toHex(), StorageDocuments(4, 4).first().tlv.toHex());

    // Documents 1 to 3 carry no such tag, so the filter leaves none of them.
    page = ArchivePage(1, 3);
    FPrompter->AnswerSaveFile(Path(QStringLiteral("none")), 0);
    Click(page, "btnSaveArchive");
    QVERIFY2(Result().startsWith(QStringLiteral("(8)")), qPrintable(Result()));
    QVERIFY(!QFile::exists(Path(QStringLiteral("none.crpt"))));
}

// "Прервать" during the reading: no file, the stop button disabled again,
// the others enabled.
void TstFNArchivePage::archiveStopped()
{
    // The same wrapping as in archiveProgressAndBinaryFile, so the hook can press stop from inside
    // the read.
    const ZentorBackendFactory emulator = SetZentorBackendFactory({});
    SetZentorBackendFactory([emulator] { return std::make_shared<THookBackend>(emulator()); });
    auto *page = ArchivePage(1, 8);
    int items = 0;
    bool stopEnabled = false;
    THookBackend::BeforeItem = [&] {
        // Stop is clicked just before the third item is read. items staying at 3 afterwards shows
        // that no fourth read followed.
        if (++items == 3) {
            stopEnabled = page->btnStop->isEnabled();
            QTest::mouseClick(page->btnStop, Qt::LeftButton);
        }
    };
    FPrompter->AnswerSaveFile(Path(QStringLiteral("stopped")), 0);
    Click(page, "btnSaveArchive");
    QVERIFY(stopEnabled);
    QCOMPARE(items, 3);
    QVERIFY(!QFile::exists(Path(QStringLiteral("stopped.crpt"))));
    // The save call is never made after a stop.
    QCOMPARE(Device().CallCount(Method::FNSaveArchive), 0);
    QVERIFY(!page->btnStop->isEnabled());
    for (const char *name : {"btnSaveArchive", "btnReadLastDocumentNumber", "btnReadNotificationCount",
                             "btnSaveNotifications"})
        QVERIFY2(page->findChild<QPushButton *>(QLatin1String(name))->isEnabled(), name);
    // No success message is shown for a stopped read.
    QVERIFY(FPrompter->Messages(TPromptKind::Information).isEmpty());
}

void TstFNArchivePage::archiveLastBelowFirst()
{
    // Last 3 below first 5 is refused with an error, and a zero FNBeginReadArchive count shows
    // that no read started.
    auto *page = ArchivePage(5, 3);
    FPrompter->AnswerSaveFile(Path(QStringLiteral("x")), 0);
    Click(page, "btnSaveArchive");
    QCOMPARE(FPrompter->Messages(TPromptKind::Error),
             QStringList{QStringLiteral("Номер последнего документа не может быть меньше номера первого документа")});
    QCOMPARE(Device().CallCount(Method::FNBeginReadArchive), 0);
    // The last document's number comes from the storage.
    Click(page, "btnReadLastDocumentNumber");
    // The preset's archive numbers its documents from 1, so its size is the number of the last
    // document.
    QCOMPARE(page->seLastDocumentNumber->value(), int(Device().FiscalStorage().archive.size()));
}

void TstFNArchivePage::notificationRanges_data()
{
    QTest::addColumn<int>("held");     // first notification the storage holds
    QTest::addColumn<int>("count");    // notifications it holds
    QTest::addColumn<bool>("all");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<int>("savedFirst");
    QTest::addColumn<int>("savedLast");   // 0: nothing saved
    // Held from 3 with 18 queued means 3..20; first 5 with 10 wanted gives 5..14.
    QTest::newRow("first 5, count 10, held from 3") << 3 << 18 << false << 5 << 10 << 5 << 14;
    // 4..15 are held and 1..10 is asked for, so only 4..10 exists to be saved.
    QTest::newRow("first 1, count 10, held from 4") << 4 << 12 << false << 1 << 10 << 4 << 10;
    // 4..10 are held and 1..2 lies wholly below them, so nothing is saved and no file is asked
    // for.
    QTest::newRow("first 1, count 2, held from 4") << 4 << 7 << false << 1 << 2 << 0 << 0;
    // With all checked, first and wanted are ignored and every held notification, 1..6, is saved.
    QTest::newRow("all") << 1 << 6 << true << 9 << 1 << 1 << 6;
}

// The file read back holds exactly the notifications saved, byte for byte,
// and the storage holds them no longer; the rest stay in their order.
void TstFNArchivePage::notificationRanges()
{
    QFETCH(int, held);
    QFETCH(int, count);
    QFETCH(bool, all);
    QFETCH(int, first);
    QFETCH(int, wanted);
    QFETCH(int, savedFirst);
    QFETCH(int, savedLast);
    QueueNotifications(Device(), held, count);
    const QList<TEmuNotification> before = Device().FiscalStorage().notifications;
    auto *page = Page<TfmFNArchive>();
    page->chkDownloadAll->setChecked(all);
    page->edtFirstNotification->setText(QString::number(first));
    page->edtNotificationCount->setText(QString::number(wanted));
    const QString name = Path(QStringLiteral("n"));
    // The file dialog is answered only for rows that save something; the empty row checks that no
    // dialog was shown.
    if (savedLast)
        FPrompter->AnswerFile(name);
    Click(page, "btnSaveNotifications");
    // The result is code 0 in every row, including the one with nothing to save.
    QVERIFY2(Result().startsWith(QStringLiteral("(0)")), qPrintable(Result()));

    // The expected remainder is everything outside savedFirst..savedLast. With both at 0, every
    // notification number is above 0, so all of them stay.
    QList<int> left;
    for (const TEmuNotification &n : before)
        if (n.number < savedFirst || n.number > savedLast)
            left.append(n.number);
    QCOMPARE(Queue(), left);
    if (!savedLast) {
        QVERIFY(FPrompter->Records().isEmpty());
        // Nothing saved means nothing confirmed.
        QCOMPARE(Device().CallCount(Method::FNConfirmNotificationRead), 0);
        return;
    }
    const QString serial = Device().Cell(18, 1, 4).toString();
    // The proposed name is the serial, first and last joined by underscores; the first row gives
    // the serial followed by _5_14.
    QCOMPARE(FPrompter->Records().first().text, QStringLiteral("%1_%2_%3").arg(serial).arg(savedFirst).arg(savedLast));
    const QByteArray file = ReadAll(name + QStringLiteral(".crpt2"));
    // Header fields checked from 322: a 20-byte space-padded device cell value, the 16-byte
    // space-padded serial at 342, one byte at 358 taken from another cell, then first, last and
    // count at 359, 363 and 367. The earlier bytes are not checked.
    QCOMPARE(file.mid(322, 20), Device().Cell(18, 1, 3).toString().toLatin1().leftJustified(20, ' '));
    QCOMPARE(file.mid(342, 16), serial.toLatin1().leftJustified(16, ' '));
    QCOMPARE(int(file.at(358)), Device().Cell(17, 1, 17).toInt());
    QCOMPARE(int(U32(file, 359)), savedFirst);
    QCOMPARE(int(U32(file, 363)), savedLast);
    QCOMPARE(int(U32(file, 367)), savedLast - savedFirst + 1);
    // The checksum at 371 is zlib's CRC-32 of the whole file with its own four bytes taken out, so
    // it covers the header and every record.
    QByteArray rest = file;
    rest.remove(371, 4);
    QCOMPARE(U32(file, 371), quint32(crc32(0, reinterpret_cast<const Bytef *>(rest.constData()), uInt(rest.size()))));
    // Each record is a fixed two-byte prefix, the data length in two bytes and then the data, in
    // queue order. Records start at 375.
    QByteArray records;
    for (const TEmuNotification &n : before)
        if (n.number >= savedFirst && n.number <= savedLast)
            records += QByteArray::fromHex("c900") + IntToBin(n.data.size(), 2) + n.data;
    QCOMPARE(file.mid(375).toHex(), records.toHex());
    // Progress reaching 100% and the success message are checked only on the path that saves.
    QCOMPARE(page->lblPercent->text(), QStringLiteral("100%"));
    QCOMPARE(FPrompter->Messages(TPromptKind::Information), QStringList{QStringLiteral("Файл успешно сохранен")});
}

// Cancelled, unwritable, a wrong checksum: the queue stays as it was.
void TstFNArchivePage::notificationQueueKept_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("badCrc");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("asked");
    // An empty answer cancels the file dialog.
    QTest::newRow("cancelled") << QString() << 0 << QString() << true;
    // A path inside a subfolder that does not exist, so the write fails.
    QTest::newRow("unwritable folder") << QStringLiteral("none/n") << 0 << QStringLiteral("Не удается сохранить файл")
                                       << true;
    // asked is false here because the checksum error comes while reading, before any file dialog.
    QTest::newRow("wrong checksum") << QString() << 3 << QStringLiteral("Notification 3: Invalid CRC") << false;
}

void TstFNArchivePage::notificationQueueKept()
{
    QFETCH(QString, answer);
    QFETCH(int, badCrc);
    QFETCH(QString, error);
    QFETCH(bool, asked);
    // badCrc is passed on to the queue builder: 3 in the checksum row, 0 in the others.
    QueueNotifications(Device(), 1, 5, badCrc);
    const QList<TEmuNotification> before = Device().FiscalStorage().notifications;
    auto *page = Page<TfmFNArchive>();
    if (asked)
        FPrompter->AnswerFile(answer.isEmpty() ? QString() : Path(answer));
    Click(page, "btnSaveNotifications");
    // Whichever step fails, the queue must stay unchanged and must never be confirmed.
    QCOMPARE(Device().FiscalStorage().notifications, before);
    QCOMPARE(Device().CallCount(Method::FNConfirmNotificationRead), 0);
    const QStringList errors = FPrompter->Messages(TPromptKind::Error);
    // Error texts are matched by prefix, and exactly one error is allowed.
    if (error.isEmpty())
        QVERIFY(errors.isEmpty());
    else
        QVERIFY2(errors.size() == 1 && errors.first().startsWith(error), qPrintable(errors.join(QLatin1Char('\n'))));
    // No file is left in the folder, not even a partial one.
    QVERIFY(QDir(FTemp->path()).entryList(QDir::Files).isEmpty());
}

void TstFNArchivePage::notificationBadInput()
{
    QueueNotifications(Device(), 1, 3);
    auto *page = Page<TfmFNArchive>();
    page->chkDownloadAll->setChecked(false);
    // A first number containing a letter is refused before the read begins, and the queue keeps 1,
    // 2 and 3.
    page->edtFirstNotification->setText(QStringLiteral("1x"));
    Click(page, "btnSaveNotifications");
    QCOMPARE(FPrompter->Messages(TPromptKind::Error).size(), 1);
    QCOMPARE(Device().CallCount(Method::FNBeginReadNotifications), 0);
    QCOMPARE(Queue(), QList<int>({1, 2, 3}));
}

void TstFNArchivePage::notificationCount()
{
    QueueNotifications(Device(), 6, 4);
    auto *page = Page<TfmFNArchive>();
    // The first-notification field starts disabled, and one click on the download-all box enables
    // it.
    QVERIFY(!page->edtFirstNotification->isEnabled());
    page->chkDownloadAll->click();
    QVERIFY(page->edtFirstNotification->isEnabled());
    // Reading the count fills both fields from the storage: the first held notification, 6, and
    // the count, 4, as queued above.
    Click(page, "btnReadNotificationCount");
    QCOMPARE(page->edtFirstNotification->text(), QStringLiteral("6"));
    QCOMPARE(page->edtNotificationCount->text(), QStringLiteral("4"));
    // ZENTOR_SCREENSHOT names a PNG file to take the window as it stands.
    if (const QString shot = qEnvironmentVariable("ZENTOR_SCREENSHOT"); !shot.isEmpty())
        QVERIFY(Main().grab().save(shot));
}

QTEST_MAIN(TstFNArchivePage)
#include "tst_fnarchivepage.moc"
