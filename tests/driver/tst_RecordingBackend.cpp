// The recording backend: what it records, how it renders, and the factory that
// wraps every new control instance.

#include "Errors.h"
#include "FakeBackend.h"
#include "RecordingBackend.h"

#include <QTest>

// Tests a backend that forwards each access to a wrapped backend and appends it to a shared call
// log. recordsInOrder drives a TZentor over a scripted fake and checks the rendered lines. Sets,
// gets and calls appear in order: strings are quoted, date-times render as TDateTime(...) and call
// results follow an arrow. A failing set is marked with a trailing "!" and still throws. A by-name
// set whose value fails to convert leaves no line. Lines(false) drops values, and Calls() keeps
// only the calls. factoryWraps checks that every TZentor built after InstallRecordingFactory gets
// a recording backend over its own fake, sharing one log, and that the replaced factory comes back
// through the out-parameter.
class TestRecordingBackend : public QObject {
    Q_OBJECT

private slots:
    // Every access in order, with values, results and failures; the failure
    // still reaches the caller.
    void recordsInOrder()
    {
        auto fake = std::make_shared<TFakeBackend>();
        fake->Script(Method::ReadTable, {5});
        auto log = std::make_shared<TCallLog>();
        TZentor zentor(std::make_shared<TRecordingBackend>(fake, log));

        zentor.setTableNumber(18);
        zentor.setStringForPrinting(QString());
        zentor.setPointPosition(false);
        zentor.setTagValueDateTime(TDateTime{45000.25});
        QCOMPARE(zentor.ReadTable(), 5);
        QCOMPARE(zentor.TableNumber(), 18);
        QVERIFY_THROWS_EXCEPTION(EOleError, zentor.SetPropertyByName("TableNumber", "x"));
        QVERIFY_THROWS_EXCEPTION(EOleError, zentor.Backend()->Set(Prop::ModelParamNumber, QString("x")));
        QCOMPARE(zentor.ReadTable(), 0);

        const QStringList lines = log->Lines(true);
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines.mid(0, 6),
                 (QStringList{"set TableNumber=18", "set StringForPrinting=\"\"", "set PointPosition=false",
                              "set TagValueDateTime=TDateTime(45000.25)", "call ReadTable -> 5",
                              "get TableNumber=18"}));
        QVERIFY2(lines.at(6).startsWith("set ModelParamNumber=\"x\" !"), qPrintable(lines.at(6)));
        QCOMPARE(lines.at(7), QString("call ReadTable -> 0"));
        QCOMPARE(log->Calls(), (QStringList{"ReadTable -> 5", "ReadTable -> 0"}));
        QCOMPARE(log->Records().at(4).result, 5);
        QCOMPARE(log->Lines(false).at(5), QString("get TableNumber"));
    }

    // Every instance the factory creates records into the one log; the factory
    // replaced is handed back.
    void factoryWraps()
    {
        int created = 0;
        const auto original = SetZentorBackendFactory([&created] {
            ++created;
            return std::make_shared<TFakeBackend>();
        });
        ZentorBackendFactory previous;
        const auto log = InstallRecordingFactory(&previous);
        {
            TZentor a;
            TZentor b;
            QVERIFY(dynamic_cast<TRecordingBackend *>(a.Backend().get()));
            a.setTableNumber(1);
            b.setTableNumber(2);
        }
        QCOMPARE(created, 2);
        QCOMPARE(log->Lines(), (QStringList{"set TableNumber=1", "set TableNumber=2"}));
        QVERIFY(previous);
        QVERIFY(dynamic_cast<TFakeBackend *>(previous().get()));
        SetZentorBackendFactory(original);
    }
};

QTEST_GUILESS_MAIN(TestRecordingBackend)
#include "tst_RecordingBackend.moc"
