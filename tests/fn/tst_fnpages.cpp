// The fiscal storage pages driven offscreen in the main window against the
// emulated fiscal storage, and the reason-code dialog.

#include "DriverClock.h"
#include "EmuSchema.h"
#include "FiscalNumbers.h"
#include "RecordingBackend.h"
#include "ScriptedPrompter.h"
#include "MainWindowKit.h"
#include "ShellTestKit.h"
#include "fmuFN.h"
#include "fmuFNFiscalization.h"
#include "fmuMain.h"
#include "fmuReasonCodes.h"
#include "fmuTabbedPage.h"
#include "untFNPages.h"
#include "untRegistry.h"

#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 7, 9));
// A 12-digit INN, so Fill picks INN type index 0 for it. wrongNumbersRefused_data alters its final
// digit to get an INN whose check digits fail.
const QString kInn = QStringLiteral("500100732259");
// The result-panel text expected when the storage refuses the numbers of a registration.
const QString kWrongParameters = QStringLiteral("(9) ФН: Некорректное значение параметров команды");

} // namespace

class TstFNPages : public QObject, private TMainWindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void registrationOfFreshStorage_data();
    void registrationOfFreshStorage();
    void registrationRecordedInOrder();
    void reregistrationWithChangedReason();
    void wrongNumbersRefused_data();
    void wrongNumbersRefused();
    void innLengthChecked_data();
    void innLengthChecked();
    void innLimitsTypingOnly_data();
    void innLimitsTypingOnly();
    void closingTheArchive_data();
    void closingTheArchive();
    void registrationDocumentShownOnlyOnSuccess_data();
    void registrationDocumentShownOnlyOnSuccess();
    void statusAndDocumentLines();
    void reasonCodeBlock_data();
    void reasonCodeBlock();
    void reasonCodesDialogBit31_data();
    void reasonCodesDialogBit31();
    void reasonCodesDialogKeepsItsValues();
    void okpKeysUpdate();
    void timeZoneWrittenUnlessCleared_data();
    void timeZoneWrittenUnlessCleared();
    void memoSavedInAnsiCodePage();
    void savedFileGetsTxtExtension_data();
    void savedFileGetsTxtExtension();
    void osuQuestion_data();
    void osuQuestion();

private:
    // Fills the registration fields of the page.
    TfmFNFiscalization *Fill(const QString &inn, const QString &rnm)
    {
        auto *page = Page<TfmFNFiscalization>();
        // Index 1 is the type that innLengthChecked shows wants 10 digits, and index 0 the type
        // that wants 12. Choosing by length keeps the page's own length check from stopping the
        // registration before it reaches the driver.
        page->cbINNType->setCurrentIndex(inn.size() == 10 ? 1 : 0);
        page->edtINN->setText(inn);
        page->edtKKTRegistrationNumber->setText(rnm);
        // The first tax box is always set. A registration built from Fill alone therefore sends
        // TaxType=1, as the recorded sequence in registrationRecordedInOrder shows.
        page->chbTax[0]->setChecked(true);
        return page;
    }
    // Splits on line feeds only. An empty memo gives a list holding one empty string, not an empty
    // list.
    QStringList MemoLines(QPlainTextEdit *memo) { return memo->toPlainText().split(QLatin1Char('\n')); }

};

void TstFNPages::initTestCase()
{
    // Set once for the whole run, before the first session starts.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    RegisterFNPages();
}

void TstFNPages::init()
{
    // Each test starts its own session at kNow, and cleanup ends it, so device presets and models
    // are set per test.
    StartSession(kNow);
}

void TstFNPages::cleanup()
{
    // The empty hook is put back before the session ends, so a dialog hook installed by
    // reasonCodesDialogBit31 cannot act in a later test.
    SetReasonCodesHook({});
    EndSession();
}

// The registration reaches the storage with the tax systems and work modes
// chosen; a model that takes the extended data in its tables gets the
// reason bits too. The registration reads back on "Состояние ФН".
void TstFNPages::registrationOfFreshStorage_data()
{
    QTest::addColumn<bool>("cashCore");
    QTest::addColumn<qlonglong>("storedReasons");
    QTest::addColumn<qlonglong>("storedWorkModeEx");
    QTest::newRow("model without extended table fields") << false << 0LL << 0LL;
    // Worked number: 2147483649 is 2147483648 + 1, that is bits 31 and 0. WorkModeEx 1 comes from
    // chkWorkModeEx[0]. The model without the extended fields stores 0 for both, although the page
    // fills them the same way.
    QTest::newRow("model with extended table fields") << true << 2147483649LL << 1LL;
}

void TstFNPages::registrationOfFreshStorage()
{
    QFETCH(bool, cashCore);
    QFETCH(qlonglong, storedReasons);
    QFETCH(qlonglong, storedWorkModeEx);
    // Only the extended-table model is switched; the other row keeps the emulator's default model.
    if (cashCore)
        Device().SetModel(TEmuModel::CashCore);
    const QString rnm = GenerateRNM(QStringLiteral("7"), kInn, Device().SerialNumber());
    TfmFNFiscalization *page = Fill(kInn, rnm);
    page->chbTax[3]->setChecked(true);          // bit 4
    page->chbWorkMode[3]->setChecked(true);     // bit 3
    page->chkWorkModeEx[0]->setChecked(true);
    page->edtReasonCodeEx->setText(QStringLiteral("2147483649"));
    // The page keeps these text fields in step with the boxes before any driver call. TaxType 17
    // is chbTax[0] (1) plus chbTax[3], bit 4 (16). WorkMode 8 is bit 3 alone.
    QCOMPARE(page->edtTaxType->text(), QStringLiteral("17"));
    QCOMPARE(page->edtWorkMode->text(), QStringLiteral("8"));
    Click(page, "btnBuildRegistrationReport");

    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
    // A successful report leaves exactly one document in the archive, of type 1, holding the
    // values the page sent.
    const TEmuFsState fs = Device().FiscalStorage();
    QCOMPARE(fs.phase, TEmuFsPhase::Registered);
    QCOMPARE(fs.archive.size(), 1);
    const TEmuFsDocument &doc = fs.archive.first();
    QCOMPARE(doc.type, 1);
    QCOMPARE(doc.data.value("INN").toString(), kInn);
    QCOMPARE(doc.data.value("KKTRegistrationNumber").toString(), rnm);
    QCOMPARE(doc.data.value("TaxType").toInt(), 17);
    QCOMPARE(doc.data.value("WorkMode").toInt(), 8);
    QCOMPARE(doc.data.value("WorkModeEx").toLongLong(), storedWorkModeEx);
    QCOMPARE(doc.data.value("RegistrationReasonCodeEx").toLongLong(), storedReasons);
    const TEmuState state = Device().State();
    // The INN and registration number are also found in row 1 of the storage table, read through
    // the emulator's logical cell view.
    QCOMPARE(emu::LogicalCell(state, emu::kFsTable, 1, emu::kFsInnField).toString(), kInn);
    QCOMPARE(emu::LogicalCell(state, emu::kFsTable, 1, emu::kFsRnmField).toString(), rnm);
    // The sign is taken from the stored document, so the memo must show the same number the
    // emulated storage generated.
    const QString sign = QString::number(doc.fiscalSign);
    QCOMPARE(MemoLines(page->Memo), QStringList({" Сформировать отчет о регистрации ККТ",
                                                 " ----------------------------------------",
                                                 " Номер ФД                : 1",
                                                 " Фискальный признак      : " + sign}));

    // Document 1 is read back through the other page. This shows the registration sits in the
    // storage archive, not only in the fiscalization page's memo.
    auto *fn = Page<TfmFN>();
    fn->edtDocumentNumber->setText(QStringLiteral("1"));
    Click(fn, "btnFindDocument");
    const QStringList lines = MemoLines(fn->Memo);
    // Only containment is checked, so other lines may stand between these in the memo.
    for (const QString &line : {QStringLiteral(" Тип фиск. документа     : 1, Отчет о регистрации"),
                                QStringLiteral(" Дата                    : 05.03.2026 14:07:09"),
                                QStringLiteral(" Номер ФД                : 1"),
                                " Фискальный признак      : " + sign,
                                " ИНН                     : " + kInn,
                                " Рег. номер ККТ          : " + rnm,
                                QStringLiteral(" Код сист. налогообложения: 17"),
                                QStringLiteral("   ЕСХН                                  : [да]")})
        QVERIFY2(lines.contains(line), qPrintable(line));
}

// The registration of a model that takes the extended data, as the driver sees it.
void TstFNPages::registrationRecordedInOrder()
{
    Device().SetModel(TEmuModel::CashCore);
    const QString rnm = GenerateRNM(QStringLiteral("7"), kInn, Device().SerialNumber());
    // The recording factory is installed before Fill, and its log is cleared just before the
    // click. The setup writes of the page therefore stay out of the compared sequence.
    auto log = InstallRecordingFactory();
    TfmFNFiscalization *page = Fill(kInn, rnm);
    page->chkWorkModeEx[1]->setChecked(true);
    page->edtReasonCodeEx->setText(QStringLiteral("2147483648"));
    log->Clear();
    Click(page, "btnBuildRegistrationReport");
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));

    // The sets and calls of the registration, without the model-parameter
    // reads behind the table number and the model family.
    QStringList sequence;
    // Drops every property read and every model-parameter line, leaving only the sets and calls.
    for (const QString &line : log->Lines())
        if (!line.startsWith(QLatin1String("get ")) && !line.contains(QLatin1String("ModelParam")))
            sequence.append(line);
    // Worked: TaxType=1 comes from Fill's chbTax[0], and WorkMode=0 because no work-mode box is
    // set. Field 21 of table 13 gets 2 from chkWorkModeEx[1]. Field 22 gets 2147483648 written as
    // its signed 32-bit form, -2147483648. The timeout rises to 10000 only around
    // FNBuildRegistrationReport and is set back to 150 after it.
    QCOMPARE(sequence, QStringList({
                           "set INN=\"" + kInn + "\"",
                           "set KKTRegistrationNumber=\"" + rnm + "\"",
                           "set TaxType=1",
                           "set WorkMode=0",
                           "set TableNumber=13", "set RowNumber=1", "set FieldNumber=21",
                           "set ValueOfFieldInteger=2", "call WriteTable -> 0",
                           "set RowNumber=1", "set TableNumber=17", "set FieldNumber=17", "call ReadTable -> 0",
                           "set TableNumber=13", "set RowNumber=1", "set FieldNumber=22",
                           "set ValueOfFieldInteger=-2147483648", "call WriteTable -> 0",
                           "set Timeout=10000",
                           "call FNBuildRegistrationReport -> 0",
                           "set Timeout=150",
                       }));
    // The logical cell reads field 22 back as 2147483648. The negative integer written above is
    // only the signed form of the same bits.
    QCOMPARE(emu::LogicalCell(Device().State(), emu::kFsTable, 1, 22).toLongLong(), 2147483648LL);
}

void TstFNPages::reregistrationWithChangedReason()
{
    // The preset registers the storage first, so its INN and registration number are read from the
    // table instead of generated.
    Device().ApplyPreset(TEmuPreset::Registered);
    const TEmuState state = Device().State();
    const QString inn = emu::LogicalCell(state, emu::kFsTable, 1, emu::kFsInnField).toString();
    const QString rnm = emu::LogicalCell(state, emu::kFsTable, 1, emu::kFsRnmField).toString();
    TfmFNFiscalization *page = Fill(inn, rnm);
    // Worked: index 3 is stored as reason 4, and index 1, chosen below, as reason 2. The archive
    // checks that follow confirm both.
    page->cbReasonCode->setCurrentIndex(3);
    Click(page, "btnBuildReregistrationReport");
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
    // Only the first memo line is compared, the header that names the reregistration.
    QCOMPARE(page->Memo->toPlainText().section(QLatin1Char('\n'), 0, 0), QStringLiteral(" Сформировать отчет о перерегистрации"));
    page->cbReasonCode->setCurrentIndex(1);
    Click(page, "btnBuildReregistrationReport");

    const TEmuFsState fs = Device().FiscalStorage();
    // There are three registrations: the preset's own and the two reregistrations. Archive entry 1
    // is the first reregistration, with document type 11.
    QCOMPARE(fs.registrations, QList<int>({1, 2, 3}));
    QCOMPARE(fs.archive[1].type, 11);
    QCOMPARE(fs.archive[1].data.value("RegistrationReasonCode").toInt(), 4);
    QCOMPARE(fs.archive[2].data.value("RegistrationReasonCode").toInt(), 2);

    const struct {
        const char *number;
        const char *button;
        QString reasonLine;
    } reads[] = {
        {"2", "btnGetFiscalizationResultByNumber", QStringLiteral(" Код причины перерегистрации: 4, Изменение настроек ККТ")},
        {"1", "btnGetFiscalizationResultByNumber", QStringLiteral(" Код причины перерегистрации: 0, ")},
        {"1", "btnGetFiscalizationResult", QStringLiteral(" Код причины перерегистрации: 2, Замена ОФД")},
    };
    // The INN is cleared before each read. The INN field and first tax box being filled after the
    // click show that the read copies the registration into the page fields. Registration 2 gives
    // reason 4, and registration 1, the preset's, gives 0 with empty text.
    // btnGetFiscalizationResult gives 2, the last reregistration's reason, although the number
    // field holds 1.
    for (const auto &read : reads) {
        page->edtINN->clear();
        page->edtRegistrationNumber->setText(QString::fromLatin1(read.number));
        Click(page, read.button);
        const QStringList lines = MemoLines(page->Memo);
        // The whole memo is printed when the expected reason line is absent.
        QVERIFY2(lines.contains(read.reasonLine), qPrintable(page->Memo->toPlainText()));
        QVERIFY(lines.contains(" ИНН                     : " + inn));
        QCOMPARE(page->edtINN->text(), inn);
        QVERIFY(page->chbTax[0]->isChecked());
    }
}

void TstFNPages::wrongNumbersRefused_data()
{
    // Every row except the "another register" one builds its registration number for this serial.
    const QString serial = QStringLiteral("0000000000000001");
    QTest::addColumn<QString>("inn");
    QTest::addColumn<QString>("rnm");
    // Differs from kInn only in its last digit, so its check digits fail. The registration number
    // is generated for this same bad INN, leaving the INN as the only wrong value.
    const QString badInn = QStringLiteral("500100732250");
    QTest::newRow("INN check digits") << badInn << GenerateRNM("1", badInn, serial);
    QString badCrc = GenerateRNM("1", kInn, serial);
    // Character 15 becomes '1' if it was '0' and '0' otherwise, so it always differs from the
    // generated one.
    badCrc[15] = badCrc[15] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    QTest::newRow("registration number check part") << kInn << badCrc;
    QTest::newRow("registration number of another register")
        << kInn << GenerateRNM("1", kInn, QStringLiteral("0000000000000002"));
    // A well-formed number, but generated for a 10-digit INN rather than the INN that is sent.
    QTest::newRow("registration number of another INN") << kInn << GenerateRNM("1", "7700000009", serial);
}

void TstFNPages::wrongNumbersRefused()
{
    QFETCH(QString, inn);
    QFETCH(QString, rnm);
    TfmFNFiscalization *page = Fill(inn, rnm);
    Click(page, "btnBuildRegistrationReport");
    QCOMPARE(Result(), kWrongParameters);
    // The memo keeps only its two header lines; no document number or sign is printed on refusal.
    QCOMPARE(MemoLines(page->Memo), QStringList({" Сформировать отчет о регистрации ККТ",
                                                 " ----------------------------------------"}));
    QCOMPARE(Device().FiscalStorage().phase, TEmuFsPhase::NotRegistered);
    QVERIFY(Device().FiscalStorage().archive.isEmpty());
    // The timeout is back at 150 after the refused report, as it is after a successful one.
    QCOMPARE(Driver().Timeout(), 150);
}

void TstFNPages::innLengthChecked_data()
{
    QTest::addColumn<int>("innType");
    QTest::addColumn<QString>("inn");
    QTest::addColumn<QString>("error");
    QTest::newRow("legal entity with 12 digits") << 1 << kInn << "Длина ИНН должна быть 10 символов";
    QTest::newRow("individual with 10 digits") << 0 << "7700000009" << "Длина ИНН должна быть 12 символов";
}

void TstFNPages::innLengthChecked()
{
    QFETCH(int, innType);
    QFETCH(QString, inn);
    QFETCH(QString, error);
    auto *page = Page<TfmFNFiscalization>();
    page->cbINNType->setCurrentIndex(innType);
    page->edtINN->setText(inn);
    Click(page, "btnBuildRegistrationReport");
    // The length error comes as an error prompt, and FNBuildRegistrationReport is never called.
    QCOMPARE(FPrompter->Messages(TPromptKind::Error), QStringList{error});
    QCOMPARE(Device().CallCount(Method::FNBuildRegistrationReport), 0);
    // Nothing reached the driver: the panel shows this error alone.
    QCOMPARE(Result(), error);
}

// A 12-digit number written by the page stays when "ЮР. лицо" is chosen and
// can be shortened; only typing beyond the limit is refused.
void TstFNPages::innLimitsTypingOnly_data()
{
    QTest::addColumn<int>("innType");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys");    // typed at the end; "<" is Backspace
    QTest::addColumn<QString>("expected");
    QTest::newRow("legal entity, backspace") << 1 << kInn << "<<" << kInn.left(10);
    QTest::newRow("legal entity, shorten and retype") << 1 << kInn << "<<<1" << kInn.left(9) + "1";
    QTest::newRow("legal entity, a digit beyond 12") << 1 << kInn << "7" << kInn;
    QTest::newRow("legal entity, a digit beyond 10") << 1 << kInn.left(10) << "7" << kInn.left(10);
    QTest::newRow("individual, a digit beyond 12") << 0 << kInn << "7" << kInn;
    QTest::newRow("individual, up to 12") << 0 << kInn.left(10) << "78" << kInn.left(10) + "78";
    QTest::newRow("letters are refused") << 0 << QString("12") << "a3" << "123";
}

void TstFNPages::innLimitsTypingOnly()
{
    QFETCH(int, innType);
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    auto *page = Page<TfmFNFiscalization>();
    // Type 0, which allows 12 digits, is chosen first so the 12-digit start can be set. Then the
    // type under test is chosen, and the text must survive the switch unchanged.
    page->cbINNType->setCurrentIndex(0);
    page->edtINN->setText(start);
    page->cbINNType->setCurrentIndex(innType);
    QCOMPARE(page->edtINN->text(), start);
    page->edtINN->setFocus();
    // The cursor goes to the end with no selection, so typed keys append and Backspace removes the
    // last digit.
    page->edtINN->end(false);
    // Worked: on the 10-digit type, "<<" turns 12 digits into 10, and "<<<1" turns them into 9
    // digits plus "1". A digit typed past 12, or past 10 on that type, is dropped. "a3" after "12"
    // gives "123".
    for (QChar c : keys) {
        if (c == QLatin1Char('<'))
            QTest::keyClick(page->edtINN, Qt::Key_Backspace);
        else
            QTest::keyClicks(page->edtINN, QString(c));
    }
    QCOMPARE(page->edtINN->text(), expected);
}

void TstFNPages::closingTheArchive_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("phase");
    QTest::newRow("closed") << int(TEmuPreset::Registered) << int(TPromptButton::Ok) << "(0) Ошибок нет"
                            << int(TEmuFsPhase::ArchiveClosing);
    QTest::newRow("cancelled") << int(TEmuPreset::Registered) << int(TPromptButton::Cancel) << ""
                               << int(TEmuFsPhase::Registered);
    QTest::newRow("shift open") << int(TEmuPreset::ShiftOpen) << int(TPromptButton::Ok)
                                << "(115) Команда не поддерживается в данном режиме" << int(TEmuFsPhase::Registered);
}

void TstFNPages::closingTheArchive()
{
    QFETCH(int, preset);
    QFETCH(int, answer);
    QFETCH(QString, result);
    QFETCH(int, phase);
    Device().ApplyPreset(TEmuPreset(preset));
    auto *fn = Page<TfmFN>();
    // The answer is queued before the click. Each row expects one question, even the shift-open
    // row, where the storage then refuses with code 115.
    FPrompter->Answer(TPromptButton(answer));
    // Taken before the click, because a cancelled row expects the panel to be unchanged.
    const QString before = Result();
    Click(fn, "btnCloseFiscalMode");
    QCOMPARE(FPrompter->Records().size(), 1);
    QCOMPARE(FPrompter->Records().first().caption, QStringLiteral("Закрытие фискального режима?"));
    QCOMPARE(Result(), result.isEmpty() ? before : result);
    const TEmuFsState fs = Device().FiscalStorage();
    QCOMPARE(int(fs.phase), phase);
    // Only the row that reached ArchiveClosing checks the document and the status reads.
    if (fs.phase != TEmuFsPhase::ArchiveClosing)
        return;
    // Type 6 is the document that the closing leaves last in the archive. The memo shows only its
    // number and sign.
    QCOMPARE(fs.archive.last().type, 6);
    QCOMPARE(MemoLines(fn->Memo), QStringList({" Номер ФД                : " + QString::number(fs.archive.last().number),
                                               " Фискальный признак      : " + QString::number(fs.archive.last().fiscalSign)}));
    // The archive closes once the operator has confirmed the last document;
    // the fiscal mode stays shown as opened.
    Click(fn, "btnGetStatus");
    QVERIFY(MemoLines(fn->Memo).contains(" Состояние фазы жизни    : 07h, 7"));
    // With the driver clock ten seconds past kNow, the same status read shows phase 0Fh, 15
    // instead of 07h, 7.
    SetDriverClock([] { return kNow.addSecs(10); });
    Click(fn, "btnGetStatus");
    QVERIFY(MemoLines(fn->Memo).contains(" Состояние фазы жизни    : 0Fh, 15"));
}

void TstFNPages::registrationDocumentShownOnlyOnSuccess_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("expected");
    // Tag "0" goes with the whole-document button and "1018" with the TLV button. Each row names
    // the memo line expected for registration 1.
    QTest::newRow("document") << "btnGetRegistrationDocument" << "0" << "ИНН ПОЛЬЗ. (1018): 7700000009";
    QTest::newRow("tag") << "btnGetRegistrationTLV" << "1018"
                         << "FA 03 0C 00 37 37 30 30 30 30 30 30 30 39 20 20";
}

void TstFNPages::registrationDocumentShownOnlyOnSuccess()
{
    QFETCH(QString, button);
    QFETCH(QString, tag);
    QFETCH(QString, expected);
    Device().ApplyPreset(TEmuPreset::Registered);
    auto *page = Page<TfmFNFiscalization>();
    page->edtTagNumber->setText(tag);
    page->edtRegistrationNumber->setText(QStringLiteral("1"));
    Click(page, button.toLatin1().constData());
    QVERIFY2(MemoLines(page->Memo).contains(expected), qPrintable(page->Memo->toPlainText()));
    // Registration 5 does not exist in the preset, and the storage answers code 8. The memo is
    // left empty, so the first read's lines do not remain.
    page->edtRegistrationNumber->setText(QStringLiteral("5"));
    Click(page, button.toLatin1().constData());
    QCOMPARE(Result(), QStringLiteral("(8) ФН: Нет запрошенных данных"));
    QCOMPARE(page->Memo->toPlainText(), QString());
}

void TstFNPages::statusAndDocumentLines()
{
    Device().ApplyPreset(TEmuPreset::FsRegisteredWithDocuments);
    auto *fn = Page<TfmFN>();
    Click(fn, "btnGetStatus");
    // Exact comparison, separators included. The last document number here is 9.
    QCOMPARE(MemoLines(fn->Memo), QStringList({
                                      " ----------------------------------------",
                                      " Состояние фазы жизни    : 03h, 3",
                                      " ----------------------------------------",
                                      "   Проведена настройка ФН: [да]",
                                      "   Открыт фискальный режим: [да]",
                                      "   Закрыт фискальный режим: [нет]",
                                      "   Закончена передача фискальных данных в ОФД: [нет]",
                                      " ----------------------------------------",
                                      " Текущий документ        : 00h, Нет открытого документа",
                                      " Данные документа        : 00h, Нет данных документа",
                                      " Состояние смены         : 00h, Смена закрыта",
                                      " Флаги предупреждения    : 00h, 0",
                                      " Дата и время ФН         : 05.03.2026 14:07:09",
                                      " Номер ФН                : 9999000000000001",
                                      " Номер последнего ФД     : 9",
                                  }));
    // Every document of the archive reads back with its unsigned signature.
    const TEmuFsState fs = Device().FiscalStorage();
    // Set when any document's sign exceeds 2147483647, the largest signed 32-bit value. The check
    // after the loop makes sure the preset holds such a sign, so unsigned printing is really
    // exercised.
    bool highSign = false;
    for (const TEmuFsDocument &doc : fs.archive) {
        fn->edtDocumentNumber->setText(QString::number(doc.number));
        Click(fn, "btnFindDocument");
        const QStringList lines = MemoLines(fn->Memo);
        QVERIFY(lines.contains(" Получена ли квитанция из ОФД: " + FlagText(doc.ticket)));
        QVERIFY2(lines.contains(" Фискальный признак      : " + QString::number(doc.fiscalSign)),
                 qPrintable(fn->Memo->toPlainText()));
        highSign = highSign || doc.fiscalSign > 2147483647u;
    }
    QVERIFY(highSign);
    // Document 7 is the one whose operation sum the check below expects, 1234.56.
    fn->edtDocumentNumber->setText(QStringLiteral("7"));
    Click(fn, "btnFindDocument");
    QVERIFY(MemoLines(fn->Memo).contains(" Сумма операции          : 1234.56"));
    Click(fn, "btnReadFiscalBarcode");
    // Only the start of the barcode text is checked.
    QVERIFY2(fn->Memo->toPlainText().startsWith(QLatin1String("t=")), qPrintable(fn->Memo->toPlainText()));
    Click(fn, "btnBuildCalculationStateReport");
    QVERIFY(MemoLines(fn->Memo).contains(" Кол-во неподтвержденных документов: 4"));
}

void TstFNPages::reasonCodeBlock_data()
{
    QTest::addColumn<qlonglong>("value");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("none") << 0LL << QStringList{" Код причины изменения сведений о ККТ: 0"};
    QTest::newRow("bit 31 unsigned") << 2147483648LL
                                     << QStringList{" Код причины изменения сведений о ККТ: 2147483648",
                                                    "   Иные причины                          : [да]"};
    // Worked: 1 + 2097152 + 4194304 = 6291457. Bit 22 counts in the number but prints no flag line
    // of its own.
    QTest::newRow("bits 0 and 21, 22 has no text")
        << qlonglong((1 << 0) | (1 << 21) | (1 << 22))
        << QStringList{" Код причины изменения сведений о ККТ: 6291457",
                       "   Замена фискального накопителя         : [да]",
                       "   Изменение версии ФФД                  : [да]"};
}

void TstFNPages::reasonCodeBlock()
{
    QFETCH(qlonglong, value);
    QFETCH(QStringList, expected);
    // A standalone memo with the FN page widths, so the block is checked without a page or a
    // driver.
    QPlainTextEdit memo;
    TMemoLines lines(&memo, FNMemoWidths);
    // The quint32 cast keeps bit 31 as 2147483648 rather than a negative number. The "none" row
    // shows that zero prints only the number line.
    AddRegistrationReasonCodeEx(lines, quint32(value));
    QCOMPARE(MemoLines(&memo), expected);
}

void TstFNPages::reasonCodesDialogBit31_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("after");
    QTest::newRow("OK") << true << "2147483649";
    QTest::newRow("closed otherwise") << false << "2147483648";
}

void TstFNPages::reasonCodesDialogBit31()
{
    QFETCH(bool, accept);
    QFETCH(QString, after);
    auto *page = Page<TfmFNFiscalization>();
    // Only bit 31 is set before the dialog opens.
    page->edtReasonCodeEx->setText(QStringLiteral("2147483648"));
    QList<int> checked;
    // The hook acts in place of the user. It records the boxes checked on opening, ticks box 0 and
    // returns whether the dialog counts as accepted. Box can be null for a bit, hence the null
    // check before isChecked.
    SetReasonCodesHook([&](TfmReasonCodes &dialog) {
        for (int bit = 0; bit < 32; ++bit)
            if (dialog.Box(bit) && dialog.Box(bit)->isChecked())
                checked.append(bit);
        dialog.Box(0)->setChecked(true);
        return accept;
    });
    Click(page, "btnReasonCodes");
    // Only box 31 was checked on opening, so the field value was loaded bit for bit.
    QCOMPARE(checked, QList<int>{31});
    // The box text numbers bits from 1, so bit 31 reads "32.".
    QCOMPARE(page->ReasonCodesDialog()->Box(31)->text(), QStringLiteral("32. Иные причины"));
    // Worked: accepting gives 2147483648 + 1 = 2147483649. Any other close leaves the field at
    // 2147483648, ignoring the tick on box 0.
    QCOMPARE(page->edtReasonCodeEx->text(), after);
}

void TstFNPages::reasonCodesDialogKeepsItsValues()
{
    {
        TfmReasonCodes dialog(std::make_shared<TRegistryFormStore>());
        // 0x80000004 is bits 31 and 2, that is 2147483648 + 4 = 2147483652.
        dialog.SetCode(0x80000004u);
        QCOMPARE(dialog.GetCode(), 2147483652u);
    }
    // Built after the first dialog's scope has ended, with a new store object. It still reads the
    // same code, so the value is kept through the store, not in the first dialog.
    TfmReasonCodes dialog(std::make_shared<TRegistryFormStore>());
    QCOMPARE(dialog.GetCode(), 2147483652u);
    // A dialog built without a store starts at 0.
    TfmReasonCodes unstored;
    QCOMPARE(unstored.GetCode(), 0u);
}

// The access bytes come from the settings; the storage updates its keys once.
void TstFNPages::okpKeysUpdate()
{
    auto *fn = Page<TfmFN>();
    Click(fn, "btnUpdateOKPKeys");
    QCOMPARE(MemoLines(fn->Memo), QStringList({"Результат обновления ключей ОКП: ", "Успешно. 2 ключа обновлено"}));
    QCOMPARE(Driver().ECRInput(), QStringLiteral("FE E1 ** ** ** **"));
    // A second update on the same storage fails, because it updates its keys only once.
    Click(fn, "btnUpdateOKPKeys");
    QCOMPARE(MemoLines(fn->Memo).value(1), QStringLiteral("Ошибка. См. напечатанное."));
    {
        // The registry object lives in its own scope, so it is gone before the next click reads
        // the settings.
        TRegistry reg;
        QVERIFY(reg.OpenKey(TfmMain::ParamKey(), true));
        reg.WriteString(QStringLiteral("OKPKeysAccess"), QStringLiteral("01 02 03 04"));
    }
    Click(fn, "btnUpdateOKPKeys");
    // With other access bytes in the settings, the device answers code 79 and the memo stays
    // empty.
    QCOMPARE(Result(), QStringLiteral("(79) Неверный пароль"));
    QCOMPARE(fn->Memo->toPlainText(), QString());
}

void TstFNPages::timeZoneWrittenUnlessCleared_data()
{
    QTest::addColumn<bool>("clickWorkMode");
    QTest::addColumn<qlonglong>("stored");
    QTest::newRow("selected zone written") << false << 3LL;
    QTest::newRow("work-mode click clears the selection") << true << 0LL;
}

void TstFNPages::timeZoneWrittenUnlessCleared()
{
    QFETCH(bool, clickWorkMode);
    QFETCH(qlonglong, stored);
    TfmFNFiscalization *page = Fill(kInn, GenerateRNM(QStringLiteral("1"), kInn, Device().SerialNumber()));
    // Index 2 is written as 3 to the regional table.
    page->cbTimeZone->setCurrentIndex(2);
    if (clickWorkMode)
        QTest::mouseClick(page->chbWorkMode[3], Qt::LeftButton, {}, QPoint(4, page->chbWorkMode[3]->height() / 2));
    QCOMPARE(page->cbTimeZone->currentIndex() < 0, clickWorkMode);
    Click(page, "btnBuildRegistrationReport");
    QCOMPARE(Result(), QStringLiteral("(0) Ошибок нет"));
    // Worked: index 2 stores 3, and a cleared selection stores 0.
    QCOMPARE(Device().Cell(emu::kRegionalTable, 1, emu::kTimeZoneField).toLongLong(), stored);
}

void TstFNPages::memoSavedInAnsiCodePage()
{
    Device().ApplyPreset(TEmuPreset::Registered);
    auto *fn = Page<TfmFN>();
    Click(fn, "btnGetSerial");
    // The file-dialog answer is scripted to a path inside the test's own folder.
    const QString fileName = FEnv->Dir.filePath(QStringLiteral("fn.txt"));
    FPrompter->AnswerFile(fileName);
    Click(fn, "btnSave");
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compared byte for byte. The file holds the single memo line with no trailing line break, in
    // a single-byte encoding rather than UTF-8.
    QCOMPARE(file.readAll(), QByteArray(" \xcd\xee\xec\xe5\xf0 \xd4\xcd                : 9999000000000001"));
}

// ".txt" is added when the file's own name has none, whatever its folder's
// name holds.
void TstFNPages::savedFileGetsTxtExtension_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain name") << "fn" << "fn.txt";
    QTest::newRow("folder with a full stop") << "v1.2/fn" << "v1.2/fn.txt";
    QTest::newRow("own extension") << "v1.2/fn.log" << "v1.2/fn.log";
}

void TstFNPages::savedFileGetsTxtExtension()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    // The folder is made for the rows that name it; the plain-name row does not use it.
    QVERIFY(QDir(FEnv->Dir.path()).mkpath(QStringLiteral("v1.2")));
    Device().ApplyPreset(TEmuPreset::Registered);
    auto *fn = Page<TfmFN>();
    Click(fn, "btnGetSerial");
    FPrompter->AnswerFile(FEnv->Dir.filePath(chosen));
    Click(fn, "btnSave");
    QVERIFY(FPrompter->Messages(TPromptKind::Error).isEmpty());
    QVERIFY2(QFile::exists(FEnv->Dir.filePath(written)), qPrintable(written));
    // When ".txt" was added, no file under the bare chosen name may exist as well.
    if (chosen != written)
        QVERIFY(!QFile::exists(FEnv->Dir.filePath(chosen)));
}

void TstFNPages::osuQuestion_data()
{
    QTest::addColumn<bool>("osuOption");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("begun");
    QTest::newRow("no option that needs OSU: no question") << false << int(TPromptButton::Ok) << 0 << 1;
    QTest::newRow("cancelled: nothing sent") << true << int(TPromptButton::Cancel) << 1 << 0;
    QTest::newRow("confirmed") << true << int(TPromptButton::Ok) << 1 << 1;
}

// Firmware without the OSU query (55): the question names the options.
void TstFNPages::osuQuestion()
{
    QFETCH(bool, osuOption);
    QFETCH(int, answer);
    QFETCH(int, questions);
    QFETCH(int, begun);
    auto *page = Page<TfmFNFiscalization>();
    // Per the rows, checking chkWorkModeEx[7] is what makes the page ask about OSU.
    page->chkWorkModeEx[7]->setChecked(osuOption);
    // The OSU support query is scripted to answer 55.
    Device().ScriptResults(Method::FNGetOSUSupportStatus, {55});
    // An answer is queued only for rows that expect the question.
    if (questions)
        FPrompter->Answer(TPromptButton(answer));
    Click(page, "btnBeginRegistrationReport");
    QCOMPARE(FPrompter->Records().size(), questions);
    if (questions) {
        QCOMPARE(FPrompter->Records().first().caption, QStringLiteral("Внимание"));
        QVERIFY(FPrompter->Records().first().text.startsWith(QStringLiteral("Текущая прошивка ККТ \n")));
        // The question's default button is Cancel, not OK.
        QCOMPARE(FPrompter->Records().first().defaultButton, std::optional(TPromptButton::Cancel));
    }
    // Begin is called once unless the question was cancelled, in which case nothing is sent.
    QCOMPARE(Device().CallCount(Method::FNBeginRegistrationReport), begun);
}

QTEST_MAIN(TstFNPages)
#include "tst_fnpages.moc"
