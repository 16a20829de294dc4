// Dates and times in memos and reports have the formats of the programs
// (dd.mm.yyyy, hh:mm), whatever the system locale; run under LANG=C and
// LANG=ru_RU.UTF-8.

#include "slip.h"
#include "untController.h"
#include "untMemoLines.h"
#include "ValueTypes.h"

#include <QLocale>
#include <QtTest>

class TstDateFormats : public QObject {
    Q_OBJECT

private slots:
    void runsUnderTheLocaleAsked();
    void memoTexts();
    void registrationReport();
};

void TstDateFormats::runsUnderTheLocaleAsked()
{
    // A locale that is not installed falls back to C, and the run proves nothing.
    const QByteArray asked = qgetenv("ZENTOR_EXPECTED_LOCALE");
    if (asked.isEmpty())
        QSKIP("run by CTest with a locale named");
    QCOMPARE(QLocale::system().name(), QString::fromLatin1(asked));
}

void TstDateFormats::memoTexts()
{
    const QDateTime when(QDate(2024, 3, 14), QTime(9, 5, 7));
    QCOMPARE(ShortDateText(when.date()), QStringLiteral("14.03.2024"));
    QCOMPARE(LongTimeText(when.time()), QStringLiteral("09:05:07"));
    QCOMPARE(MemoValueText(when), QStringLiteral("14.03.2024 09:05:07"));
    QCOMPARE(MemoValueText(QDateTime(when.date(), QTime(0, 0))), QStringLiteral("14.03.2024"));
}

void TstDateFormats::registrationReport()
{
    const QDate day(2024, 3, 14);
    Controller().RegParams.DateTime =
        TDateTime{double(QDate(1899, 12, 30).daysTo(day)) + (18 * 3600 + 42 * 60 + 11) / 86400.0};
    TSlip slip(40);
    BuildRegReport(slip, true);
    const QStringList dated = slip.FLines.filter(QStringLiteral("Дата, Время:"));
    QCOMPARE(dated.size(), 1);
    QVERIFY2(dated.first().endsWith(QStringLiteral("14.03.2024 18:42")), qPrintable(dated.first()));
}

QTEST_MAIN(TstDateFormats)
#include "tst_DateFormats.moc"
