// The emulated fiscal storage's marking-code checks: recognition, the local
// check with the storage's key, the simulated marking system's answers, and
// the accept/decline/clear sequence with its work status.

#include "EmuTestSupport.h"

#include <QTest>

namespace {

// GS, the byte 0x1D, closes each variable-length part of the codes below; every code is passed to
// the storage as Latin-1 text through QString::fromLatin1.
const QByteArray kGS(1, char(0x1D));
// Shared head of the two full codes: a 16-digit part after "01", a serial after "21" and a short
// part after "91", with GS after each variable part.
const QByteArray kHead = QByteArray("0104601234567893") + "21" + "5ABCDEFGHIJKL" + kGS + "91EE10" + kGS;
// The two full codes differ only in how long the part after "92" is, 88 or 44 characters;
// check_data expects kind 2 for 88 and kind 4 for 44.
const QByteArray kKM88 = kHead + "92" + QByteArray(88, 'q');
const QByteArray kKM44 = kHead + "92" + QByteArray(44, 'q');
// The same as kKM44 without the "91" part: check_data expects kind 3, local result 0 and local
// error 1 for it, against kind 4 and result 3 with it.
const QByteArray kKM44NoKey = QByteArray("0104601234567893") + "21" + "5ABCDEFGHIJKL" + kGS + "92" + QByteArray(44, 'q');
// Ends in a "93" part of four characters; the "check code of 4" row expects kind 5.
const QByteArray kTobacco = QByteArray("0104601234567893") + "21" + "5ABCD" + kGS + "93abcd";
// No prefixes and no GS; the expected row gives kind 1 and a failed local check.
const QByteArray kShort = "04601234567893ABCDEFGHIJKLMNO";
// Thirteen digits only; it is expected under a different marking type with kind 255.
const QByteArray kEan13 = "4601234567893";
// Well formed up to a "99" part, yet type, type ex and kind are all expected as 0.
const QByteArray kUnknownAI = QByteArray("0104601234567893") + "21" + "5ABCD" + kGS + "99abcd";

// Result codes of the emulated storage commands for a command refused in the current state and for
// a rejected argument; 0 means success.
constexpr int kWrongState = 2;
constexpr int kBadParameter = 9;

// One row's settings for the simulated marking system, copied by check() into
// TEmuState::marking.rules; the defaults mean an online server, answer 0 and no listed codes.
struct TRules {
    bool online = true;
    int answerCode = 0;
    int reason = 0;
    // badCode and wrongStatus put the row's code into the rules' badCodes or wrongStatus set; the
    // rows then expect status 0x0D or 0x07 instead of 0x0F.
    bool badCode = false;
    bool wrongStatus = false;
};

} // namespace

// Lets QTest::addColumn<TRules> and QFETCH carry the struct through data rows.
Q_DECLARE_METATYPE(TRules)

class TstMarking : public QObject {
    Q_OBJECT

private slots:
    void check_data();
    void check();
    void handOverReportsLocalCheckOnly();
    void acceptDeclineClear();
    void refused_data();
    void refused();
    void hexCodeIsTheCode();
};

void TstMarking::check_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<TRules>("rules");
    QTest::addColumn<QList<int>>("expected");  // type, type ex, kind, local result, local error, answer, status
    QTest::addColumn<QString>("answerTlv");

    const int dm = 0x444D;
    // In every row with answer 0, answerTlv is "3A0801" and then the status byte, e.g. status 0x0F
    // gives "3A0801000F"; the offline and reason rows leave it empty.
    QTest::newRow("88, online") << kKM88 << TRules{} << QList<int>{dm, 0, 2, 3, 0, 0, 0x0F} << "3A0801000F";
    QTest::newRow("88, wrong check code") << kKM88 << TRules{.badCode = true} << QList<int>{dm, 0, 2, 1, 0, 0, 0x0D} << "3A0801000D";
    QTest::newRow("88, planned status rejected") << kKM88 << TRules{.wrongStatus = true} << QList<int>{dm, 0, 2, 3, 0, 0, 0x07} << "3A08010007";
    // Offline: answer 255, status 0x13 and no TLV, while the local check still succeeds with
    // result 3.
    QTest::newRow("88, offline") << kKM88 << TRules{.online = false} << QList<int>{dm, 0, 2, 3, 0, 255, 0x13} << "";
    // A nonzero answer code is reported as KMServerErrorCode and the reason takes the status's
    // place.
    QTest::newRow("88, answer with reason") << kKM88 << TRules{.answerCode = 32, .reason = 5} << QList<int>{dm, 0, 2, 3, 0, 32, 5} << "";
    QTest::newRow("44 with key") << kKM44 << TRules{} << QList<int>{dm, 3, 4, 3, 0, 0, 0x0F} << "3A0801000F";
    QTest::newRow("44 without key") << kKM44NoKey << TRules{} << QList<int>{dm, 3, 3, 0, 1, 0, 0x0F} << "3A0801000F";
    // Also offline, but with the local check failed the status is 0x10, not 0x13.
    QTest::newRow("check code of 4") << kTobacco << TRules{.online = false} << QList<int>{dm, 2, 5, 0, 1, 255, 0x10} << "";
    QTest::newRow("short code") << kShort << TRules{} << QList<int>{dm, 2, 1, 0, 1, 0, 0x0F} << "3A0801000F";
    QTest::newRow("ean-13") << kEan13 << TRules{} << QList<int>{0x450D, 0, 255, 0, 1, 0, 0x0F} << "3A0801000F";
    QTest::newRow("unknown identifier") << kUnknownAI << TRules{} << QList<int>{0, 0, 0, 0, 1, 0, 0x0F} << "3A0801000F";
}

void TstMarking::check()
{
    QFETCH(QByteArray, code);
    QFETCH(TRules, rules);
    QFETCH(QList<int>, expected);
    QFETCH(QString, answerTlv);
    // Each row gets its own fixture; the Registered preset is needed because refused() shows an
    // unregistered storage answering kWrongState.
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset::Registered);
    f.device->Modify([&](TEmuState &s) {
        TEmuMarkingRules &r = s.marking.rules;
        r.serverOnline = rules.online;
        r.answerCode = rules.answerCode;
        r.reason = rules.reason;
        if (rules.badCode)
            r.badCodes.insert(code);
        if (rules.wrongStatus)
            r.wrongStatus.insert(code);
    });
    f.ecr.setBarCode(QString::fromLatin1(code));
    // Item status 1 and an empty TLV are valid input; refused_data shows status 0 or 7 and
    // unparsable tags being rejected.
    f.ecr.setItemStatus(1);
    f.ecr.setTLVDataHex(QString());
    // The check returns 0 for every row, even unrecognised codes: the outcome lies only in the
    // properties read next.
    QCOMPARE(f.ecr.FNCheckItemBarcode(), 0);
    const QList<int> actual{f.ecr.MarkingType(), f.ecr.MarkingTypeEx(), f.ecr.MarkingType2(),
                            f.ecr.CheckItemLocalResult(), f.ecr.CheckItemLocalError(),
                            f.ecr.KMServerErrorCode(), f.ecr.KMServerCheckingStatus()};
    QCOMPARE(actual, expected);
    QCOMPARE(f.ecr.TLVDataHex(), answerTlv);
}

void TstMarking::handOverReportsLocalCheckOnly()
{
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset::Registered);
    // Here the code is only handed over: it is recognised and checked locally, KMServerErrorCode
    // stays -1 and no server answer is made.
    f.ecr.setBarCode(QString::fromLatin1(kKM88));
    QCOMPARE(f.ecr.FNSendItemBarcode(), 0);
    QCOMPARE(f.ecr.MarkingType(), 0x444D);
    QCOMPARE(f.ecr.MarkingType2(), 2);
    QCOMPARE(f.ecr.CheckItemLocalResult(), 3);
    QCOMPARE(f.ecr.KMServerErrorCode(), -1);
    QCOMPARE(f.ecr.FNGetMarkingCodeWorkStatus(), 0);
    // Check status 2 and flags 1 after a hand-over, against 4 and 3 after a full check in
    // acceptDeclineClear.
    QCOMPARE(f.ecr.MCCheckStatus(), 2);
    QCOMPARE(f.ecr.MCCommandFlags(), 1);
    // A code only handed over is not checked yet: nothing to accept.
    QCOMPARE(f.ecr.FNAcceptMakringCode(), kWrongState);
}

void TstMarking::acceptDeclineClear()
{
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset::Registered);
    // Only kKM44 is listed with a wrong status, so kKM88 comes back 0x0F and kKM44 0x07.
    f.device->Modify([](TEmuState &s) { s.marking.rules.wrongStatus.insert(kKM44); });
    f.ecr.setItemStatus(2);
    f.ecr.setTLVDataHex(QString());

    f.ecr.setBarCode(QString::fromLatin1(kKM88));
    QCOMPARE(f.ecr.FNCheckItemBarcode(), 0);
    QCOMPARE(f.ecr.FNGetMarkingCodeWorkStatus(), 0);
    QCOMPARE(f.ecr.MCCheckStatus(), 4);
    QCOMPARE(f.ecr.MCCommandFlags(), 3);
    // Zeroing the property first shows that accepting writes back the checked code's 0x0F status.
    f.ecr.setKMServerCheckingStatus(0);
    QCOMPARE(f.ecr.FNAcceptMakringCode(), 0);
    QCOMPARE(f.ecr.KMServerCheckingStatus(), 0x0F);
    // A second accept fails: once accepted, no checked code is left waiting.
    QCOMPARE(f.ecr.FNAcceptMakringCode(), kWrongState);

    f.ecr.setBarCode(QString::fromLatin1(kKM44));
    QCOMPARE(f.ecr.FNCheckItemBarcode(), 0);
    // Declining still reports the 0x07 answer; the check status goes back to 1 and only the
    // accepted kKM88 is saved, with item status 2 set at the start.
    QCOMPARE(f.ecr.FNDeclineMarkingCode(), 0);
    QCOMPARE(f.ecr.KMServerCheckingStatus(), 0x07);
    QCOMPARE(f.ecr.FNGetMarkingCodeWorkStatus(), 0);
    QCOMPARE(f.ecr.MCCheckStatus(), 1);
    QCOMPARE(f.ecr.MCCheckResultSavedCount(), 1);
    QCOMPARE(f.device->State().marking.saved.first().code, kKM88);
    QCOMPARE(f.device->State().marking.saved.first().itemStatus, 2);

    // Clearing empties the saved results while the work status stays 0.
    QCOMPARE(f.ecr.FNMarkingClearBuffer(), 0);
    QCOMPARE(f.ecr.FNGetMarkingCodeWorkStatus(), 0);
    QCOMPARE(f.ecr.MCCheckResultSavedCount(), 0);
}

// Each row holds one condition under which FNCheckItemBarcode refuses; the registered rows return
// kBadParameter, the unregistered one kWrongState.
void TstMarking::refused_data()
{
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<int>("itemStatus");
    QTest::addColumn<QString>("tlvHex");
    QTest::addColumn<int>("result");
    QTest::newRow("not registered") << false << kKM88 << 1 << "" << kWrongState;
    QTest::newRow("empty code") << true << QByteArray() << 1 << "" << kBadParameter;
    QTest::newRow("no planned status") << true << kKM88 << 0 << "" << kBadParameter;
    QTest::newRow("planned status 7") << true << kKM88 << 7 << "" << kBadParameter;
    QTest::newRow("broken tags") << true << kKM88 << 2 << "3C0802" << kBadParameter;
}

void TstMarking::refused()
{
    QFETCH(bool, registered);
    QFETCH(QByteArray, code);
    QFETCH(int, itemStatus);
    QFETCH(QString, tlvHex);
    QFETCH(int, result);
    TEmuFixture f;
    if (registered)
        f.device->ApplyPreset(TEmuPreset::Registered);
    f.ecr.setBarCode(QString::fromLatin1(code));
    f.ecr.setItemStatus(itemStatus);
    f.ecr.setTLVDataHex(tlvHex);
    QCOMPARE(f.ecr.FNCheckItemBarcode(), result);
    // After a refusal, registered storage shows check status 1 and flags 1 as before any check.
    QCOMPARE(f.ecr.FNGetMarkingCodeWorkStatus(), 0);
    // Without fiscal mode marking work is blocked.
    QCOMPARE(f.ecr.MCCheckStatus(), registered ? 1 : 0);
    QCOMPARE(f.ecr.MCCommandFlags(), registered ? 1 : 0);
}

void TstMarking::hexCodeIsTheCode()
{
    TEmuFixture f;
    f.device->ApplyPreset(TEmuPreset::Registered);
    // setBarcodeHex replaces the earlier "stale" value with the decoded bytes, so BarCode reads
    // back the tobacco code.
    f.ecr.setBarCode(QStringLiteral("stale"));
    f.ecr.setBarcodeHex(QString::fromLatin1(kTobacco.toHex()));
    QCOMPARE(f.ecr.BarCode(), QString::fromLatin1(kTobacco));
    QCOMPARE(f.ecr.FNSendItemBarcode(), 0);
    // The decoded code is recognised as kind 5, the same as in check_data.
    QCOMPARE(f.ecr.MarkingType2(), 5);
}

QTEST_GUILESS_MAIN(TstMarking)
#include "tst_marking.moc"
