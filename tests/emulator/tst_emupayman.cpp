// The payment service of the emulated cash register through the driver's
// payment manager: a payment's life on the device clock, refusals, the test
// hooks of the processing, the register's static link and what survives a
// restart of the program.

#include "EmuPayMan.h"
#include "EmuTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

// Fixed starting time of the device clock. init puts FNow back to it, so every test sees payments
// progress from the same reading and only through its own Advance calls.
const QDateTime kStart(QDate(2026, 3, 5), QTime(14, 7, 9));

// Takes kopecks and scales them by 100 into raw Currency units. Rub(1050) gives raw 105000, which
// the service reports as the amount "10.50" and stores as 105000.
Currency Rub(qint64 kopecks) { return Currency::FromRaw(kopecks * 100); }

// Parses the instance's last processing response as JSON. Text that is not a JSON object yields an
// empty object, so a missing key then reads as an empty string or 0 in the comparisons.
QJsonObject Response(TZentor &ecr)
{
    return QJsonDocument::fromJson(ecr.PayManProcessingResponse().toUtf8()).object();
}

// Accepts only the 36-character form without braces that QUuid::toString(WithoutBraces) produces,
// and rejects a null UUID.
bool IsUuid(const QString &id) { return id.size() == 36 && !QUuid::fromString(id).isNull(); }

} // namespace

// Each test builds its own fixture. The class keeps only the clock, which the driver reads through
// the function installed in init.
class TestEmuPayMan : public QObject {
    Q_OBJECT

private:
    // Time handed to the driver by the clock hook. Payment statuses move only when a test advances
    // it.
    QDateTime FNow = kStart;
    // Steps are sums of the emu delays: kPayScanMs and then kPayDoneMs - kPayScanMs land exactly
    // on kPayDoneMs after creation.
    void Advance(qint64 ms) { FNow = FNow.addMSecs(ms); }
    // A payment of 10.50 on the instance; its server id.
    QString Pay(TZentor &ecr, qint64 kopecks = 1050)
    {
        ecr.setSumm1(Rub(kopecks));
        // A failing create only warns. The test goes on, and its later checks catch the failure.
        const int code = ecr.PayManCreatePayData();
        if (code != 0)
            qWarning("PayManCreatePayData: %d", code);
        return ecr.PayManServerPaymentID();
    }
    int Status(TZentor &ecr)
    {
        const int code = ecr.PayManGetPayStatus();
        // Folds a failing status query into the result by multiplying its code by 1000. A -31
        // comes back as -31000 and can never be taken for a status such as 3 or 4.
        return code == 0 ? ecr.PayManPayStatus() : code * 1000;
    }

private slots:
    void init()
    {
        FNow = kStart;
        // The hook captures this, so cleanup removes it after each test and the driver no longer
        // calls back into the test object.
        SetDriverClock([this] { return FNow; });
    }
    void cleanup() { SetDriverClock(nullptr); }

    // Made, in process, paid; two refunds through "in process of refund" to
    // partly and fully refunded; nothing beyond the payment.
    void paymentLifeOnTheClock()
    {
        TEmuFixture f;
        const QString id = Pay(f.ecr);
        // Server and client ids are both UUIDs and differ from each other.
        QVERIFY(IsUuid(id));
        QVERIFY(IsUuid(f.ecr.PayManClientPaymentID()));
        QVERIFY(id != f.ecr.PayManClientPaymentID());
        // The link in BarCode carries the server id and the amount with two decimals.
        QCOMPARE(f.ecr.BarCode(), QStringLiteral("https://payman.invalid/pay/%1?sum=10.50").arg(id));
        QCOMPARE(f.ecr.PayManPayStatus(), 2);
        QVERIFY(!f.ecr.PayManIsStatusFinal());
        QVERIFY(f.ecr.ECRInput().startsWith(QStringLiteral("FE D0 ** ** ** ** 1A 04 00 00 00")));
        QJsonObject response = Response(f.ecr);
        QCOMPARE(response.value(QStringLiteral("operation")).toString(), QStringLiteral("createPayData"));
        QCOMPARE(response.value(QStringLiteral("paymentId")).toString(), id);
        QCOMPARE(response.value(QStringLiteral("amount")).toString(), QStringLiteral("10.50"));
        QCOMPARE(response.value(QStringLiteral("link")).toString(), f.ecr.BarCode());
        // The device keeps the one payment with its amount in raw units: 1050 kopecks × 100 =
        // 105000.
        const TEmuPayManState stored = f.device->State().payMan;
        QCOMPARE(stored.payments.size(), 1);
        QCOMPARE(stored.payments[0].amount, 105000);

        // At kPayScanMs the status moves from 2 to 3 and is still not final. Status queries the
        // device, so the instance's status follows the clock.
        Advance(emu::kPayScanMs);
        QCOMPARE(Status(f.ecr), 3);
        QVERIFY(!f.ecr.PayManIsStatusFinal());
        // Advances the rest, so the time since creation is exactly kPayDoneMs. The payment reaches
        // 4, a final status, which the response also reports.
        Advance(emu::kPayDoneMs - emu::kPayScanMs);
        QCOMPARE(Status(f.ecr), 4);
        QVERIFY(f.ecr.PayManIsStatusFinal());
        QCOMPARE(Response(f.ecr).value(QStringLiteral("status")).toInt(), 4);

        // Refunds name the payment and the amount.
        auto other = f.NewInstance();
        // A second instance given only the server id can refund the payment, so refunds find it by
        // id and not by the instance that created it.
        other->setPayManServerPaymentID(id);
        other->setSumm1(Rub(300));
        QCOMPARE(other->PayManRefund(), 0);
        // Right after the call the refund shows 9, not final. After kRefundMs the payment itself
        // reads 7.
        QCOMPARE(other->PayManPayStatus(), 9);
        QVERIFY(!other->PayManIsStatusFinal());
        Advance(emu::kRefundMs);
        QCOMPARE(Status(f.ecr), 7);
        // With 3.00 already refunded, another 7.51 would make 10.51, one kopeck over the 10.50
        // paid. The call answers 51, and 7.50 then refunds exactly the rest.
        other->setSumm1(Rub(751));
        QCOMPARE(other->PayManRefund(), 51);
        QCOMPARE(Response(*other).value(QStringLiteral("error")).toInt(), 51);
        other->setSumm1(Rub(750));
        QCOMPARE(other->PayManRefund(), 0);
        Advance(emu::kRefundMs);
        // With the full 10.50 refunded the status becomes 8, final, and the response shows the
        // refunded total.
        QCOMPARE(Status(f.ecr), 8);
        QVERIFY(f.ecr.PayManIsStatusFinal());
        QCOMPARE(Response(f.ecr).value(QStringLiteral("refunded")).toString(), QStringLiteral("10.50"));
        other->setSumm1(Rub(1));
        QCOMPARE(other->PayManRefund(), 115);     // nothing left to refund
        // Only the two accepted refunds are stored; the refused 7.51 and 0.01 add none.
        QCOMPARE(f.device->State().payMan.payments[0].refunds.size(), 2);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("method");
        // raw goes to Currency::FromRaw directly, not through Rub. So 105050 is 10.50 plus half a
        // kopeck, and 105100 is 10.51.
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<qint64>("waitMs");
        QTest::addColumn<int>("code");
        QTest::newRow("create of nothing") << "create" << qint64(0) << qint64(0) << 51;
        QTest::newRow("create of a negative amount") << "create" << qint64(-105000) << qint64(0) << 51;
        QTest::newRow("create of a part of a kopeck") << "create" << qint64(105050) << qint64(0) << 51;
        // waitMs lets the test's payment reach its state first. kPayDoneMs makes it paid, while 0
        // leaves it as it was made.
        QTest::newRow("cancel once paid") << "cancel" << qint64(0) << emu::kPayDoneMs << 115;
        QTest::newRow("refund before payment") << "refund" << qint64(100) << qint64(0) << 115;
        QTest::newRow("refund of nothing") << "refund" << qint64(0) << emu::kPayDoneMs << 51;
        QTest::newRow("refund beyond the payment") << "refund" << qint64(105100) << emu::kPayDoneMs << 51;
    }
    // A refused call answers the code, keeps its answer in the response and
    // changes nothing the service keeps.
    void refusals()
    {
        QFETCH(QString, method);
        QFETCH(qint64, raw);
        QFETCH(qint64, waitMs);
        QFETCH(int, code);
        TEmuFixture f;
        if (method == QLatin1String("create")) {
            f.ecr.setSumm1(Currency::FromRaw(raw));
            QCOMPARE(f.ecr.PayManCreatePayData(), code);
            QCOMPARE(f.ecr.PayManServerPaymentID(), QString());
            QCOMPARE(f.ecr.PayManClientPaymentID(), QString());
            QVERIFY(f.device->State().payMan.payments.isEmpty());
        } else {
            // Pay uses 10.50, so the refund row of raw 105100 exceeds it by one kopeck.
            Pay(f.ecr);
            Advance(waitMs);
            // The snapshot is taken after the clock moved and is compared whole, through the
            // state's equality, with the state after the refused call.
            const TEmuPayManState before = f.device->State().payMan;
            f.ecr.setSumm1(Currency::FromRaw(raw));
            QCOMPARE(method == QLatin1String("cancel") ? f.ecr.PayManCancel() : f.ecr.PayManRefund(), code);
            QVERIFY(f.device->State().payMan == before);
        }
        // Both branches also require the refused code in the response's "error" field.
        QCOMPARE(Response(f.ecr).value(QStringLiteral("error")).toInt(), code);
    }

    // Cancel before payment: 6, final, and it stays so after the clock moves.
    void cancelBeforePayment()
    {
        TEmuFixture f;
        Pay(f.ecr);
        // After kPayScanMs the payment is in status 3, as paymentLifeOnTheClock shows, so the
        // cancel comes before payment.
        Advance(emu::kPayScanMs);
        QCOMPARE(f.ecr.PayManCancel(), 0);
        QCOMPARE(f.ecr.PayManPayStatus(), 6);
        QVERIFY(f.ecr.PayManIsStatusFinal());
        QVERIFY(f.ecr.ECRInput().startsWith(QStringLiteral("FE D4 ** ** ** **")));
        // Moving past kPayDoneMs does not pay a cancelled payment, and a second cancel answers
        // 115.
        Advance(emu::kPayDoneMs);
        QCOMPARE(Status(f.ecr), 6);
        QCOMPARE(f.ecr.PayManCancel(), 115);
    }

    // An instance without a payment, or naming one the service does not know.
    void unknownPayment()
    {
        TEmuFixture f;
        // With no server id set, the query answers -31, the same code as for a random id the
        // service never issued.
        QCOMPARE(f.ecr.PayManGetPayStatus(), -31);
        f.ecr.setPayManServerPaymentID(QUuid::createUuid().toString(QUuid::WithoutBraces));
        QCOMPARE(f.ecr.PayManCancel(), -31);
        QCOMPARE(f.ecr.ResultCodeDescription(), QStringLiteral("Платеж не найден"));
    }

    // The processing's hooks: declined payments end in 5, pending ones stay
    // in process (and can be cancelled), a server that does not answer
    // gives -30 with no response and nothing made.
    void processingHooks()
    {
        TEmuFixture f;
        // The outcome set on the device applies to payments created after it. Here the first
        // payment ends in 5 at kPayDoneMs.
        emu::SetPayOutcome(*f.device, TEmuPayOutcome::Declined);
        Pay(f.ecr);
        Advance(emu::kPayDoneMs);
        QCOMPARE(Status(f.ecr), 5);
        QVERIFY(f.ecr.PayManIsStatusFinal());

        emu::SetPayOutcome(*f.device, TEmuPayOutcome::Pending);
        Pay(f.ecr);
        // Even an hour later a pending payment stays in 3, and a cancel still succeeds, giving 6.
        Advance(3600 * 1000);
        QCOMPARE(Status(f.ecr), 3);
        QCOMPARE(f.ecr.PayManCancel(), 0);
        QCOMPARE(f.ecr.PayManPayStatus(), 6);

        emu::SetPayServerReachable(*f.device, false);
        // Snapshot before the unreachable calls. Neither the create nor the link creation may
        // change the stored state, and the create leaves the server id and response empty.
        const TEmuPayManState before = f.device->State().payMan;
        f.ecr.setSumm1(Rub(1050));
        QCOMPARE(f.ecr.PayManCreatePayData(), -30);
        QCOMPARE(f.ecr.PayManServerPaymentID(), QString());
        QCOMPARE(f.ecr.PayManProcessingResponse(), QString());
        QCOMPARE(f.ecr.PayManCreateCashRegisterCode(), -30);
        QVERIFY(f.device->State().payMan == before);
        // Both hooks are put back before the last payment, which then reaches 4 as in the normal
        // path.
        emu::SetPayServerReachable(*f.device, true);
        emu::SetPayOutcome(*f.device, TEmuPayOutcome::Paid);
        Pay(f.ecr);
        Advance(emu::kPayDoneMs);
        QCOMPARE(Status(f.ecr), 4);
    }

    // One static link per register; payments by it start as "new"; a link
    // that is not the register's is refused.
    void cashRegisterLink()
    {
        TEmuFixture f;
        f.ecr.setSumm1(Rub(500));
        // PayManCreatePayDataByCode needs the register's link first; without it the answer is 51.
        QCOMPARE(f.ecr.PayManCreatePayDataByCode(), 51);     // no link made yet
        QCOMPARE(f.ecr.PayManCreateCashRegisterCode(), 0);
        const QString link = f.ecr.PayManCashRegisterCode();
        QVERIFY(link.startsWith(QStringLiteral("https://payman.invalid/reg/")));
        // The link ends in a UUID after its last slash.
        QVERIFY(IsUuid(link.mid(link.lastIndexOf(QLatin1Char('/')) + 1)));
        auto other = f.NewInstance();
        // A second instance creating the link gets the same one back, matching the single
        // cashRegisterCode the device keeps.
        QCOMPARE(other->PayManCreateCashRegisterCode(), 0);
        QCOMPARE(other->PayManCashRegisterCode(), link);
        QCOMPARE(f.device->State().payMan.cashRegisterCode, link);

        // The barcode is saved to show that a by-code payment leaves BarCode unchanged. Its
        // response link is the register's static link.
        const QString barcode = f.ecr.BarCode();
        QCOMPARE(f.ecr.PayManCreatePayDataByCode(), 0);
        QVERIFY(IsUuid(f.ecr.PayManServerPaymentID()));
        // A by-code payment starts in 1, not in 2 as one made by PayManCreatePayData does, and the
        // device marks it byCode.
        QCOMPARE(f.ecr.PayManPayStatus(), 1);
        QCOMPARE(f.ecr.BarCode(), barcode);
        QCOMPARE(Response(f.ecr).value(QStringLiteral("link")).toString(), link);
        QVERIFY(f.device->State().payMan.payments.last().byCode);
        Advance(emu::kPayDoneMs);
        QCOMPARE(Status(f.ecr), 4);

        // Appending one character makes the instance's link differ from the device's. The by-code
        // create is refused with 51 and the server id is cleared.
        f.ecr.setPayManCashRegisterCode(link + QLatin1Char('x'));
        QCOMPARE(f.ecr.PayManCreatePayDataByCode(), 51);
        QCOMPARE(f.ecr.PayManServerPaymentID(), QString());
    }

    // The service keeps its newest payments only.
    void oldestPaymentsForgotten()
    {
        TEmuFixture f;
        const QString first = Pay(f.ecr);
        // Makes kMaxPayments more payments after the first, kMaxPayments + 1 in all, with amounts
        // 1.00, 1.01 and so on.
        for (int i = 0; i < emu::kMaxPayments; ++i)
            Pay(f.ecr, 100 + i);
        // Only kMaxPayments are kept, and the first is the one dropped, so its id now answers -31.
        QCOMPARE(f.device->State().payMan.payments.size(), emu::kMaxPayments);
        f.ecr.setPayManServerPaymentID(first);
        QCOMPARE(f.ecr.PayManGetPayStatus(), -31);
    }

    // The register's link, its payments and the link SaveParams kept for
    // the next control instance survive the program's restart.
    void survivesRestart()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("emulator-state.dat"));
        QString link, id;
        {
            // The inner scope destroys the world and both instances before the file is opened
            // again, which acts as the program's restart.
            auto world = TEmuWorld::CreatePersistent(file);
            TZentor ecr(CreateEmuBackend(world));
            QCOMPARE(ecr.PayManCreateCashRegisterCode(), 0);
            link = ecr.PayManCashRegisterCode();
            // A new instance does not pick up the device's link by itself. It shows empty until
            // SaveParams has kept the link for later instances.
            TZentor unsaved(CreateEmuBackend(world));
            QCOMPARE(unsaved.PayManCashRegisterCode(), QString());
            QCOMPARE(ecr.SaveParams(), 0);
            id = Pay(ecr);
            QVERIFY(!id.isEmpty());
        }
        // The clock moves while nothing is loaded. After the reload the stored payment is judged
        // at the new time and reads 4.
        Advance(emu::kPayDoneMs);
        auto world = TEmuWorld::CreatePersistent(file);
        // StoreProblem is empty when the file loaded without a problem.
        QCOMPARE(world->StoreProblem(), QString());
        TZentor ecr(CreateEmuBackend(world));
        QCOMPARE(ecr.PayManCashRegisterCode(), link);
        // Creating the link again after the restart returns the stored one rather than a new UUID.
        QCOMPARE(ecr.PayManCreateCashRegisterCode(), 0);
        QCOMPARE(ecr.PayManCashRegisterCode(), link);
        ecr.setPayManServerPaymentID(id);
        QCOMPARE(Status(ecr), 4);
    }

    void loadChecks_data()
    {
        QTest::addColumn<QByteArray>("payment");
        QTest::addColumn<bool>("ok");
        // One stored payment with amounts and times as strings, and %1 and %2 as placeholders for
        // the ids, which loadChecks fills with fresh UUIDs.
        const QByteArray good = R"({"serverId":"%1","clientId":"%2","amount":"105000","created":"0","byCode":false,
                                    "outcome":0,"cancelled":"0","refunds":[["5000","1"]]})";
        QTest::newRow("good") << good << true;
        // Each bad row changes a single field of the good one. Replacing %1 with x leaves the
        // server id not a UUID.
        QTest::newRow("id not a UUID") << QByteArray(good).replace("%1", "x") << false;
        QTest::newRow("no amount") << QByteArray(good).replace("\"105000\"", "\"0\"") << false;
        QTest::newRow("unknown outcome") << QByteArray(good).replace("\"outcome\":0", "\"outcome\":3") << false;
        // A refund of 105001 is one raw unit above the 105000 paid.
        QTest::newRow("refund beyond the payment") << QByteArray(good).replace("\"5000\"", "\"105001\"") << false;
        QTest::newRow("time beyond the year 9999")
            << QByteArray(good).replace("\"created\":\"0\"", "\"created\":\"253402300800000\"") << false;
    }
    // Stored payments are checked as the service makes them.
    void loadChecks()
    {
        QFETCH(QByteArray, payment);
        QFETCH(bool, ok);
        const QString text = QString::fromUtf8(payment)
                                 .replace(QStringLiteral("%1"), QUuid::createUuid().toString(QUuid::WithoutBraces))
                                 .replace(QStringLiteral("%2"), QUuid::createUuid().toString(QUuid::WithoutBraces));
        const QJsonObject one = QJsonDocument::fromJson(text.toUtf8()).object();
        // Guards against a row that is not valid JSON, which would otherwise test an empty
        // payment.
        QVERIFY(!one.isEmpty());
        QJsonObject o;
        o.insert(QStringLiteral("payments"), QJsonArray{one});
        TEmuPayManState state;
        QString error;
        // A refused load must return false with a non-empty error; an accepted one returns true
        // with an empty error.
        QCOMPARE(emu::PayManFromJson(o, state, error), ok);
        QCOMPARE(error.isEmpty(), ok);
        // For the good row, writing the loaded state back yields exactly the input payment, field
        // by field.
        if (ok)
            QCOMPARE(emu::PayManToJson(state).value(QStringLiteral("payments")).toArray().at(0).toObject(), one);
    }
};

QTEST_GUILESS_MAIN(TestEmuPayMan)
#include "tst_emupayman.moc"
