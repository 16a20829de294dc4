// The marking-code pages offscreen against the emulated fiscal storage: a
// code checked, accepted and sold, its notification read back block by block
// and confirmed; the notification checksum; the code field's separators; the
// notification loop against blocks that do not add up.

#include "BinUtils.h"
#include "DriverClock.h"
#include "EmuTlv.h"
#include "MainWindowKit.h"
#include "RecordingBackend.h"
#include "ScriptedPrompter.h"
#include "ShellTestKit.h"
#include "fmuFNKTN.h"
#include "fmuFNKTN2.h"
#include "fmuFNOperation.h"
#include "untCRC.h"
#include "untFNForm.h"
#include "untFNPages.h"
#include "untKTNCodes.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <deque>

namespace {

// A fixed clock for each session, so the time the emulator stamps is the same on every run.
const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 7, 9));
// The status text Result() shows after a successful driver call.
const QString kOk = QStringLiteral("(0) Ошибок нет");
// A marking code with a 44-character check code: 01 (GTIN), 21 (serial), 91, 92.
const QString kCode = QStringLiteral("0104640061516037215(rMHpMeWC&'s<0x1D>91EE10<0x1D>92"
                                     "bzl1UsbLBN4Hfy3kH3ShcBOvrJ9NDsRKfVI6GUxMTJE=");

// Hex text to raw bytes, for notification data and tag values.
QByteArray Bytes(const char *hex) { return QByteArray::fromHex(hex); }

// One answer to a block read.
struct TBlock {
    // code is what the scripted read returns; number, offset and size are written into the
    // notification properties and data into DataBlock before it returns.
    int code = 0;
    int number = 1;
    int offset = 0;
    int size = 0;
    QByteArray data;
};

// The emulator with the block reads answered from a script.
class TBlockBackend : public IZentorBackend {
public:
    TBlockBackend(std::shared_ptr<IZentorBackend> inner, std::shared_ptr<std::deque<TBlock>> script)
        : FInner(std::move(inner)), FScript(std::move(script))
    {
    }
    // Properties pass straight to the emulator, so the page sees its state unchanged.
    QVariant Get(Prop id) override { return FInner->Get(id); }
    void Set(Prop id, const QVariant &value) override { FInner->Set(id, value); }
    int Call(Method id) override
    {
        // Only block reads are scripted, and only while the script lasts; once it runs dry every
        // call, block reads included, goes to the emulator.
        if (id != Method::FNReadNotificationBlock || FScript->empty())
            return FInner->Call(id);
        const TBlock block = FScript->front();
        FScript->pop_front();
        // The answer is written through the inner backend's properties, so the page reads it the
        // same way it reads an emulated block.
        FInner->Set(Prop::NotificationNumber, block.number);
        FInner->Set(Prop::DataOffset, block.offset);
        FInner->Set(Prop::NotificationSize, block.size);
        FInner->Set(Prop::DataBlock, BytesToString(block.data));
        ++Calls;
        return block.code;
    }
    // Static, so the count covers every backend the factory builds; each case resets it to zero.
    static inline int Calls = 0;

private:
    std::shared_ptr<IZentorBackend> FInner;
    // Shared with the factory lambda, so every backend it creates pops from one script and no
    // block is answered twice.
    std::shared_ptr<std::deque<TBlock>> FScript;
};

} // namespace

// Lets QList<TBlock> be a column of the data table.
Q_DECLARE_METATYPE(QList<TBlock>)

class TstKTPages : public QObject, private TMainWindowTest {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void notificationCrc_data();
    void notificationCrc();
    void checkAcceptSellReadConfirm();
    void recognisedType_data();
    void recognisedType();
    void notificationLoopStops_data();
    void notificationLoopStops();
    void separatorsTypedAndPasted();
    void formRules();
    void productCodePageSends_data();
    void productCodePageSends();
    void productCodeInReceipt_data();
    void productCodeInReceipt();
    void notificationsSurviveRestart();

private:
    // Lines of the page's result memo; value(n) past the end gives an empty string, so a missing
    // line fails the comparison instead of crashing.
    QStringList Memo(TfmFNKTN2 *page) { return page->memResult->toPlainText().split(QLatin1Char('\n')); }
    // Sells one item with the code checked and accepted before it.
    void SellMarkedItem();

};

void TstKTPages::initTestCase()
{
    // The Russian locale fixes the texts compared below and makes the comma the decimal mark, so
    // "2,5" typed as a quantity is read as 2.5.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    RegisterFNPages();
}

void TstKTPages::init()
{
    // Each test gets a fresh session at kNow on a registered storage, and cleanup ends it, so no
    // receipt or notification carries over to the next test.
    StartSession(kNow);
    Device().ApplyPreset(TEmuPreset::Registered);
    Device().SetOperatorExchangeSuspended(true);
}

void TstKTPages::cleanup()
{
    EndSession();
}

// The checksum leaves out the third and fourth bytes, where it is kept.
void TstKTPages::notificationCrc_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("crc");
    // The stored checksum sits little-endian in the third and fourth bytes: 6b cd reads as 0xCD6B,
    // and zeroing those bytes gives the same value.
    QTest::newRow("stored checksum") << Bytes("01026bcd05") << 0xCD6B;
    QTest::newRow("checksum bytes ignored") << Bytes("0102000005") << 0xCD6B;
    // With the two 0xFF bytes left out, the nine bytes that remain are "123456789".
    QTest::newRow("check value") << QByteArray("12\xff\xff" "3456789") << 0x29B1;
    // With only two bytes there are no third and fourth bytes to skip, so the result equals plain
    // CRCCITT16 over both.
    QTest::newRow("two bytes only") << Bytes("0102") << int(CRCCITT16(Bytes("0102")));
    // Empty data give 0xFFFF.
    QTest::newRow("empty") << QByteArray() << 0xFFFF;
}

void TstKTPages::notificationCrc()
{
    QFETCH(QByteArray, data);
    QFETCH(int, crc);
    QCOMPARE(int(NotificationCRC(data)), crc);
}

void TstKTPages::SellMarkedItem()
{
    // Index 0 of cbItemStatus is item status 1, a piece item; the check reports result 15, and
    // accepting stores that same result.
    auto *kt = Page<TfmFNKTN2>();
    kt->memBarcode->setPlainText(kCode);
    kt->cbItemStatus->setCurrentIndex(0);
    Click(kt, "btnFNCheckItemBarcode");
    QCOMPARE(Result(), kOk);
    QVERIFY2(Memo(kt).contains(QStringLiteral("Код ответа ФН на команду онлайн-проверки: 0, Ошибок нет")),
             qPrintable(kt->memResult->toPlainText()));
    QVERIFY(Memo(kt).contains(QStringLiteral("Результат проверки КМ        : 15")));
    Click(kt, "btnFNAcceptMakringCode");
    QCOMPARE(Result(), kOk);
    QCOMPARE(Memo(kt).value(0), QStringLiteral("Сохраненный результат проверки КМ: 15"));
    QCOMPARE(Memo(kt).value(1), QStringLiteral("  \"код маркировки проверен\""));

    // The item is registered in an open receipt. Between registering it and closing the receipt,
    // the storage reports that a sale notification has begun holding this one code.
    auto *receipt = Page<TfmFNOperation>();
    receipt->edtPrice->setText(QStringLiteral("100"));
    receipt->edtQuantity->setText(QStringLiteral("1"));
    Click(receipt, "btnFNOperation");
    QCOMPARE(Result(), kOk);

    kt = Page<TfmFNKTN2>();
    Click(kt, "btnFNGetMarkingCodeWorkStatus");
    QVERIFY2(Memo(kt).contains(QStringLiteral(
                 "Сост. по форм. уведомления          : 1, начато формирование уведомления о реализации")),
             qPrintable(kt->memResult->toPlainText()));
    QVERIFY(Memo(kt).contains(QStringLiteral("Кол-во КМ, вкл. в уведомление о реализации: 1")));

    receipt = Page<TfmFNOperation>();
    receipt->edtSumm1->setText(QStringLiteral("100"));
    Click(receipt, "btnFNCloseCheckEx");
    QCOMPARE(Result(), kOk);
}

// Checked, accepted, sold: the receipt carries the code, its notification
// is read back block by block and confirmed only with its number and CRC.
void TstKTPages::checkAcceptSellReadConfirm()
{
    SellMarkedItem();
    const TEmuFsState fs = Device().FiscalStorage();
    // The code travels in the receipt's last tag, 2007; its first child holds the code with each
    // <0x1D> mark turned back into the separator byte.
    const TEmuTag &marked = fs.archive.last().tags.last();
    QCOMPARE(marked.number, 2007);
    QCOMPARE(StringToBytes(marked.children.value(0).value.toString()), UnmarkSeparators(kCode).toLatin1());
    QCOMPARE(fs.notifications.size(), 1);
    const QByteArray data = fs.notifications.first().data;
    // More than 128 bytes means the 64-byte block reads take at least three calls.
    QVERIFY(data.size() > 2 * 64);   // three blocks at least
    // The checksum kept inside the notification, read by BinToInt at 3 with length 2, must equal
    // the one computed over the whole notification.
    QCOMPARE(BinToInt(data, 3, 2), qint64(NotificationCRC(data)));

    auto *kt = Page<TfmFNKTN2>();
    Click(kt, "btnFNGetKMServerExchangeStatus");
    QCOMPARE(Memo(kt).value(1), QStringLiteral("Количество уведомлений в очереди : 1"));
    QCOMPARE(Memo(kt).value(2), QStringLiteral("Номер текущего уведомления       : 1"));
    Click(kt, "btnFNBeginReadNotifications");
    QCOMPARE(Memo(kt), QStringList({QStringLiteral("Количество уведомлений    : 1"),
                                    QStringLiteral("Номер первого уведомления : 1"),
                                    QStringLiteral("Размер первого уведомления: %1").arg(data.size())}));
    Click(kt, "btnFNReadNotificationBlock");
    QCOMPARE(Memo(kt).value(1), QStringLiteral("Смещение текущего уведомления: 0"));
    QCOMPARE(Memo(kt).value(4), StrToHex(data.left(64)));

    // From its start again, the whole notification.
    Click(kt, "btnFNBeginReadNotifications");
    // Counts are reset after the begin call, so only the reads made by the whole-notification
    // button are counted.
    Device().ResetCallCounts();
    Click(kt, "btnReadNotification");
    QCOMPARE(Result(), kOk);
    // One call per 64-byte block, rounded up: 150 bytes would take (150 + 63) / 64 = 3 calls.
    QCOMPARE(Device().CallCount(Method::FNReadNotificationBlock), int((data.size() + 63) / 64));
    const QString crc = QString::number(NotificationCRC(data));
    QCOMPARE(Memo(kt), QStringList({QStringLiteral("Уведомление: 1"), QStringLiteral("CRC: ") + crc,
                                    QStringLiteral("Данные:"), StrToHex(data)}));
    QCOMPARE(kt->edtNotificationNumber->text(), QStringLiteral("1"));
    // The read fills the number and CRC fields, and the confirm button sends them back.
    QCOMPARE(kt->edtCheckSum->text(), crc);
    Click(kt, "btnFNGetKMServerExchangeStatus");
    QCOMPARE(Memo(kt).value(0),
             QStringLiteral("Состояние передачи уведомлений   : 2, ожидание квитанции на уведомление"));

    // A wrong CRC or number confirms nothing.
    kt->edtCheckSum->setText(QString::number(NotificationCRC(data) ^ 1));
    Click(kt, "btnFNConfirmNotificationRead");
    QVERIFY2(Result().startsWith(QStringLiteral("(9)")), qPrintable(Result()));
    kt->edtCheckSum->setText(crc);
    kt->edtNotificationNumber->setText(QStringLiteral("2"));
    Click(kt, "btnFNConfirmNotificationRead");
    QVERIFY2(Result().startsWith(QStringLiteral("(9)")), qPrintable(Result()));
    // Both refusals leave the notification in the queue.
    QCOMPARE(Device().FiscalStorage().notifications.size(), 1);
    kt->edtNotificationNumber->setText(QStringLiteral("1"));
    Click(kt, "btnFNConfirmNotificationRead");
    QCOMPARE(Result(), kOk);
    QVERIFY(Device().FiscalStorage().notifications.isEmpty());
    Click(kt, "btnFNGetKMServerExchangeStatus");
    QCOMPARE(Memo(kt).value(3), QStringLiteral("Дата и время текущего уведомления: на все уведомления получена квитанция"));
}

// What "Передать и распознать КТ" reports; with both ОСУ boxes the product
// code alone goes to the storage.
void TstKTPages::recognisedType_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("osu");
    QTest::addColumn<bool>("separate");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QByteArray>("sent");
    // The expected bytes for a full code are kCode with its marks turned back into separator
    // bytes.
    const QByteArray full = UnmarkSeparators(kCode).toLatin1();
    QTest::newRow("full code") << kCode << false << false << "Распознанный тип КТ: Код GS1 Data Matrix: КМ-44" << full;
    QTest::newRow("ОСУ without cutting") << kCode << true << false << "Распознанный тип КТ: Код GS1 Data Matrix: КМ-44"
                                         << full;
    // With both boxes set, only the GTIN cut from the code is sent, and the page reports its type
    // as ITF-14 instead of Data Matrix.
    QTest::newRow("product code cut") << kCode << true << true << "Распознанный тип КТ: Код ITF-14"
                                      << QByteArray("04640061516037");
    // An EAN-13 has no GTIN element to cut, so it is sent as typed.
    QTest::newRow("nothing to cut") << "4640061516037" << true << true << "Распознанный тип КТ: Код EAN-13, UPC-A"
                                    << QByteArray("4640061516037");
}

void TstKTPages::recognisedType()
{
    QFETCH(QString, code);
    QFETCH(bool, osu);
    QFETCH(bool, separate);
    QFETCH(QString, first);
    QFETCH(QByteArray, sent);
    auto *kt = Page<TfmFNKTN2>();
    kt->memBarcode->setPlainText(code);
    kt->chkOSUSign->setChecked(osu);
    // The page enables chkSeparateKT only while chkOSUSign is ticked, as formRules shows, so the
    // test enables it the same way before checking it.
    kt->chkSeparateKT->setEnabled(osu);
    kt->chkSeparateKT->setChecked(separate);
    Click(kt, "btnFNSendItemBarcode");
    QCOMPARE(Result(), kOk);
    QCOMPARE(Memo(kt).value(0), first);
    // marking.code holds the bytes the emulator received.
    QCOMPARE(Device().State().marking.code, sent);
}

// The loop ends at the size announced or beyond it, on an empty block and
// when no data are left; a notification not read from its start is dropped.
void TstKTPages::notificationLoopStops_data()
{
    QTest::addColumn<QList<TBlock>>("blocks");
    QTest::addColumn<int>("calls");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("crc");
    // a is four bytes and b one. "exact size" announces 5: a at offset 0 and b at offset 4 bring
    // the total to 4 + 1 = 5, so the loop stops after two calls.
    const QByteArray a = Bytes("01026bcd"), b = Bytes("05");
    QTest::newRow("exact size") << QList<TBlock>{{0, 7, 0, 5, a}, {0, 7, 4, 5, b}} << 2 << a + b << 7 << true;
    // Size 3: the first four bytes already pass it, so one call is made and all four bytes are
    // kept.
    QTest::newRow("past the size") << QList<TBlock>{{0, 7, 0, 3, a}, {0, 7, 4, 3, b}} << 1 << a << 7 << true;
    // The empty second block stops the loop, and the third block is never requested.
    QTest::newRow("empty block") << QList<TBlock>{{0, 7, 0, 9, a}, {0, 7, 4, 9, QByteArray()}, {0, 7, 4, 9, b}}
                                 << 2 << a << 7 << true;
    // The second read answers error 8, which ends the loop with the data read so far; the number
    // stays 7, but the CRC shown is 0.
    QTest::newRow("no more data") << QList<TBlock>{{0, 7, 0, 9, a}, {8, 0, 0, 0, QByteArray()}} << 2 << a << 7 << false;
    // The first block starts at offset 4, so nothing is kept: number and CRC are 0 and the data
    // are empty.
    QTest::newRow("not from the start") << QList<TBlock>{{0, 7, 4, 9, b}} << 1 << QByteArray() << 0 << false;
}

void TstKTPages::notificationLoopStops()
{
    QFETCH(QList<TBlock>, blocks);
    QFETCH(int, calls);
    QFETCH(QByteArray, data);
    QFETCH(int, number);
    QFETCH(bool, crc);
    // One script for all backends, so blocks are consumed in order whichever backend reads them.
    auto script = std::make_shared<std::deque<TBlock>>(blocks.begin(), blocks.end());
    // Setting a factory returns the one it replaces, here the emulator's; the new factory wraps
    // each backend that one builds.
    const ZentorBackendFactory emulator = SetZentorBackendFactory({});
    SetZentorBackendFactory([emulator, script] { return std::make_shared<TBlockBackend>(emulator(), script); });
    TBlockBackend::Calls = 0;
    auto *kt = Page<TfmFNKTN2>();
    // No begin call comes first, so the scripted blocks alone decide what is read.
    Click(kt, "btnReadNotification");
    QCOMPARE(TBlockBackend::Calls, calls);
    // When the loop ends without a whole notification, the page shows CRC 0 instead of a computed
    // one.
    const int expectedCrc = crc ? NotificationCRC(data) : 0;
    QCOMPARE(Memo(kt), QStringList({QStringLiteral("Уведомление: %1").arg(number),
                                    QStringLiteral("CRC: %1").arg(expectedCrc), QStringLiteral("Данные:"),
                                    StrToHex(data)}));
    QCOMPARE(kt->edtCheckSum->text(), QString::number(expectedCrc));
}

// Ctrl+] and pasted separators become "<0x1D>"; the clipboard keeps its text;
// the code goes to the storage with the separators restored.
void TstKTPages::separatorsTypedAndPasted()
{
    auto *kt = Page<TfmFNKTN2>();
    TCodeMemo *memo = kt->memBarcode;
    memo->clear();
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("0104640061516037215(rMHpMeWC&'s"));
    // Ctrl+] types the group separator, which the memo shows as the six-character mark <0x1D>.
    QTest::keyClick(memo, Qt::Key_BracketRight, Qt::ControlModifier);
    QCOMPARE(memo->toPlainText(), QStringLiteral("0104640061516037215(rMHpMeWC&'s<0x1D>"));
    const QString pasted = QStringLiteral("91EE10\x1d" "92bzl1UsbLBN4Hfy3kH3ShcBOvrJ9NDsRKfVI6GUxMTJE=");
    QGuiApplication::clipboard()->setText(pasted);
    // The pasted text holds the raw 0x1D byte; the memo inserts it as the mark and leaves the
    // clipboard's text unchanged.
    memo->paste();
    QCOMPARE(memo->toPlainText(), kCode);
    QCOMPARE(QGuiApplication::clipboard()->text(), pasted);
    // Any letter case of the mark is a separator.
    memo->setPlainText(QString(kCode).replace(QStringLiteral("<0x1D>91"), QStringLiteral("<0x1d>91")));
    Click(kt, "btnFNSendItemBarcode");
    QCOMPARE(Result(), kOk);
    QCOMPARE(Device().State().marking.code, UnmarkSeparators(kCode).toLatin1());
}

void TstKTPages::formRules()
{
    auto *kt = Page<TfmFNKTN2>();
    kt->cbItemStatus->setCurrentIndex(0);   // 1: sold by the piece
    QVERIFY(!kt->cbMeasureUnit->isEnabled());
    QVERIFY(!kt->edtQuantity->isEnabled());
    kt->cbItemStatus->setCurrentIndex(1);   // 2: measured, being sold
    QVERIFY(kt->cbMeasureUnit->isEnabled());
    QVERIFY(kt->edtQuantity->isEnabled());
    QVERIFY(!kt->edtNumerator->isEnabled());
    kt->cbItemStatus->setCurrentIndex(4);   // 5: fraction only
    // Status 5 forces the fraction: the box is checked and locked.
    QVERIFY(kt->chkDivisionalQuantity->isChecked());
    QVERIFY(!kt->chkDivisionalQuantity->isEnabled());
    QVERIFY(kt->edtNumerator->isEnabled());
    QVERIFY(!kt->cbMeasureUnit->isEnabled());
    kt->cbItemStatus->setCurrentIndex(0);   // stays checked, enabled again
    QVERIFY(kt->chkDivisionalQuantity->isChecked());
    QVERIFY(kt->chkDivisionalQuantity->isEnabled());
    QVERIFY(!kt->edtNumerator->isEnabled());
    QVERIFY(!kt->chkSeparateKT->isEnabled());
    // chkSeparateKT follows chkOSUSign: it is enabled only while chkOSUSign is ticked, and
    // unticking chkOSUSign also clears it.
    kt->chkOSUSign->click();
    QVERIFY(kt->chkSeparateKT->isEnabled());
    kt->chkSeparateKT->setChecked(true);
    kt->chkOSUSign->click();
    QVERIFY(!kt->chkSeparateKT->isEnabled());
    QVERIFY(!kt->chkSeparateKT->isChecked());

    // A measured item with a fraction: its measure, quantity and fraction go
    // with the check request.
    kt->cbItemStatus->setCurrentIndex(1);
    kt->cbMeasureUnit->setCurrentIndex(1);
    kt->edtNumerator->setText(QStringLiteral("1"));
    kt->edtDenominator->setText(QStringLiteral("3"));
    kt->memBarcode->setPlainText(kCode);
    Click(kt, "btnFNCheckItemBarcode");
    QCOMPARE(Result(), kOk);
    QCOMPARE(Device().State().marking.itemStatus, 2);
    // The request carries three tags in this order: 2108 with the code of the chosen measure, 1023
    // with the quantity, and 1291, whose two children hold the numerator 1 and the denominator 3
    // as typed.
    const std::optional<QList<TEmuTag>> tags = emu::DecodeTags(Device().State().marking.requestTags);
    QVERIFY(tags);
    QCOMPARE(tags->size(), 3);
    QCOMPARE(tags->at(0).number, 2108);
    QCOMPARE(tags->at(0).value.toInt(), ItemCode(kt->cbMeasureUnit));
    // Index 1 must map to a non-zero measure code.
    QVERIFY(tags->at(0).value.toInt() != 0);
    QCOMPARE(tags->at(1).number, 1023);
    QCOMPARE(tags->at(1).value.toString(), QStringLiteral("1"));
    QCOMPARE(tags->at(2).number, 1291);
    QCOMPARE(tags->at(2).children.size(), 2);
    QCOMPARE(tags->at(2).children[0].number, 1293);
    QCOMPARE(tags->at(2).children[0].value.toString(), QStringLiteral("1"));
    QCOMPARE(tags->at(2).children[1].number, 1294);
    QCOMPARE(tags->at(2).children[1].value.toString(), QStringLiteral("3"));
    // Without the fraction: the quantity typed.
    kt->chkDivisionalQuantity->click();
    kt->edtQuantity->setText(QStringLiteral("2,5"));
    Click(kt, "btnFNCheckItemBarcode");
    QCOMPARE(Result(), kOk);
    const std::optional<QList<TEmuTag>> measured = emu::DecodeTags(Device().State().marking.requestTags);
    QVERIFY(measured);
    // Unticking the fraction drops tag 1291, so two tags remain, and "2,5" typed in the Russian
    // locale is sent as "2.5".
    QCOMPARE(measured->size(), 2);
    QCOMPARE(measured->at(1).value.toString(), QStringLiteral("2.5"));
    // A quantity that is no number stops the check before the driver is called.
    kt->edtQuantity->setText(QStringLiteral("x"));
    Device().ResetCallCounts();
    Click(kt, "btnFNCheckItemBarcode");
    // The failed parse shows one error prompt, and neither the check nor the tag conversion
    // reaches the driver.
    QCOMPARE(FPrompter->Messages(TPromptKind::Error).size(), 1);
    QCOMPARE(Device().CallCount(Method::FNCheckItemBarcode), 0);
    QCOMPARE(Device().CallCount(Method::GetTagAsTLV), 0);
}

// "КТ": a serial number and GTIN for the GS1 Data Matrix type, the bar code
// for the others, in ASCII or in hexadecimal.
void TstKTPages::productCodePageSends_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QStringList>("sets");
    // 17485 is 0x444D in decimal. SerialNumber is "AB12" in both modes, so hex input is turned
    // into its characters before it is set.
    QTest::newRow("data matrix ascii") << 0x444D << false
        << QStringList{"set MarkingType=17485", "set SerialNumber=\"AB12\"", "set GTIN=\"04640061516037\""};
    QTest::newRow("data matrix hex") << 0x444D << true
        << QStringList{"set MarkingType=17485", "set SerialNumber=\"AB12\"", "set GTIN=\"04640061516037\""};
    // 17677 is 0x450D. Other types send only the bar code: as BarCode in ASCII, or as BarcodeHex
    // in hex mode, where the memo's line break is dropped and "41 42 \n31 32" goes as "41 42 31
    // 32".
    QTest::newRow("ean-13 ascii") << 0x450D << false << QStringList{"set MarkingType=17677", "set BarCode=\"AB12\""};
    QTest::newRow("ean-13 hex") << 0x450D << true << QStringList{"set MarkingType=17677", "set BarcodeHex=\"41 42 31 32\""};
}

void TstKTPages::productCodePageSends()
{
    QFETCH(int, type);
    QFETCH(bool, hex);
    QFETCH(QStringList, sets);
    const std::shared_ptr<TCallLog> log = InstallRecordingFactory();
    auto *kt = Page<TfmFNKTN>();
    kt->cbMarkingType->setCurrentIndex(kt->cbMarkingType->findData(type));
    // edtGTIN is enabled only for the Data Matrix type.
    QCOMPARE(kt->edtGTIN->isEnabled(), type == 0x444D);
    kt->edtGTIN->setText(QStringLiteral("04640061516037"));
    kt->memBarcode->setPlainText(hex ? QStringLiteral("41 42 \n31 32") : QStringLiteral("AB\n12"));
    (hex ? kt->rbHEX : kt->rbASCII)->setChecked(true);
    log->Clear();
    Click(kt, "btnFNSendItemCodeData");
    // Only "set" lines are compared, so gets and calls in the log do not affect the order being
    // checked.
    QStringList sequence;
    for (const QString &line : log->Lines())
        if (line.startsWith(QLatin1String("set ")))
            sequence.append(line);
    QCOMPARE(sequence, sets);
    // A product code belongs to an item: with no receipt open it is refused.
    QVERIFY2(Result().startsWith(QStringLiteral("(115)")), qPrintable(Result()));
}

// Sent after an item, the product code lands in the receipt as tag 1162:
// the type's two bytes, then the digits as a 6-byte number or the
// characters; a code that does not fit its type is refused and adds nothing.
void TstKTPages::productCodeInReceipt_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("gtin");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QByteArray>("value");
    // The value is the type's two bytes, 45 0d, then 4600000000008 as a six-byte big-endian
    // number: 04 2f 05 5d b0 08.
    QTest::newRow("ean-13") << 0x450D << QString() << "4600000000008" << false << "(0)" << Bytes("450d042f055db008");
    QTest::newRow("ean-8") << 0x4508 << QString() << "46000008" << false << "(0)" << Bytes("4508000002bde788");
    // For Data Matrix, the GTIN 04640061516037 fills the six bytes after the type as 04 38 59 37
    // e9 05, and the serial ABC follows as 41 42 43.
    QTest::newRow("data matrix") << 0x444D << "04640061516037" << "ABC" << false << "(0)"
                                 << Bytes("444d04385937e905414243");
    // Type 0 with hex input gives the type bytes 00 00, then the bytes 01 ff as typed.
    QTest::newRow("unrecognised hex") << 0 << QString() << "01 FF" << true << "(0)" << Bytes("000001ff");
    // Refused rows give error 9 and add no tag 1162, so sent stays empty.
    QTest::newRow("ean-13 short") << 0x450D << QString() << "460000000000" << false << "(9)" << QByteArray();
    QTest::newRow("gtin not digits") << 0x444D << "0464006151603X" << "ABC" << false << "(9)" << QByteArray();
    QTest::newRow("fur wrong length") << 0x5246 << QString() << "RU-123456-ABC" << false << "(9)" << QByteArray();
}

void TstKTPages::productCodeInReceipt()
{
    QFETCH(int, type);
    QFETCH(QString, gtin);
    QFETCH(QString, code);
    QFETCH(bool, hex);
    QFETCH(QString, result);
    QFETCH(QByteArray, value);
    auto *receipt = Page<TfmFNOperation>();
    receipt->edtPrice->setText(QStringLiteral("100"));
    receipt->edtQuantity->setText(QStringLiteral("1"));
    // The product code is sent only after an item is registered in an open receipt.
    Click(receipt, "btnFNOperation");
    QCOMPARE(Result(), kOk);

    auto *kt = Page<TfmFNKTN>();
    kt->cbMarkingType->setCurrentIndex(kt->cbMarkingType->findData(type));
    kt->edtGTIN->setText(gtin);
    kt->memBarcode->setPlainText(code);
    (hex ? kt->rbHEX : kt->rbASCII)->setChecked(true);
    Click(kt, "btnFNSendItemCodeData");
    QVERIFY2(Result().startsWith(result), qPrintable(Result()));

    receipt = Page<TfmFNOperation>();
    receipt->edtSumm1->setText(QStringLiteral("100"));
    Click(receipt, "btnFNCloseCheckEx");
    QCOMPARE(Result(), kOk);
    QByteArray sent;
    // If there were several 1162 tags, the last one would be compared; with none, sent stays
    // empty.
    for (const TEmuTag &tag : Device().FiscalStorage().archive.last().tags)
        if (tag.number == 1162)
            sent = tag.value.toByteArray();
    QCOMPARE(sent.toHex(), value.toHex());
}

// The queue of notifications is kept in the state file; a file from before
// notifications existed loads with none.
void TstKTPages::notificationsSurviveRestart()
{
    SellMarkedItem();
    // Serialize yields JSON, which the edit below relies on.
    const QByteArray saved = Device().Serialize();
    // A second device, rebuilt only from the saved bytes, must hold the same notification and a
    // lastNotification of 1.
    TEmuDevice other(TEmuSerialPoint{}, TEmuTcpPoint{});
    QVERIFY(other.Deserialize(saved));
    QCOMPARE(other.FiscalStorage().notifications.size(), 1);
    QCOMPARE(other.FiscalStorage().notifications.first().data, Device().FiscalStorage().notifications.first().data);
    QCOMPARE(other.FiscalStorage().lastNotification, 1);

    QJsonObject o = QJsonDocument::fromJson(saved).object();
    QJsonObject fs = o.value(QStringLiteral("fiscalStorage")).toObject();
    // Removing the notifications key makes the file look as it did before notifications existed;
    // it still loads, with an empty queue and the same archive.
    fs.remove(QStringLiteral("notifications"));
    o.insert(QStringLiteral("fiscalStorage"), fs);
    QVERIFY(other.Deserialize(QJsonDocument(o).toJson()));
    QVERIFY(other.FiscalStorage().notifications.isEmpty());
    QCOMPARE(other.FiscalStorage().archive.size(), Device().FiscalStorage().archive.size());
}

// QTEST_MAIN creates the application object that the offscreen pages need.
QTEST_MAIN(TstKTPages)
#include "tst_ktpages.moc"
