/*
 * Sets the device's date and time from two pickers or from the computer clock, and shows that
 * clock on a label updated each second. Only local buttons fill the pickers. Each set or confirm
 * button copies the picker value into the driver's date or time property and calls the matching
 * driver command inside RunOperation. The combined button sends SetDate, ConfirmDate and SetTime
 * in that order, each through the driver's Check.
 */
#include "fmuDateTime.h"

#include "DriverClock.h"
#include "LangUtils.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untServiceControls.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QVBoxLayout>

TfmDateTime::TfmDateTime(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmDateTime"));
    setWindowTitle(GetRes("Дата и время"));

    auto *gbDate = CreateGroup(this, GetRes("Дата"));
    dtpDate = CreateDatePicker(gbDate, "dtpDate", QStringLiteral("Date"));
    btnCurrentDate = CreateButton(gbDate, QStringLiteral("btnCurrentDate"), GetRes("Текущая дата"));
    btnSetDate = CreateButton(gbDate, QStringLiteral("btnSetDate"), GetRes("Установить дату"), QStringLiteral("SetDate"));
    btnConfirmDate = CreateButton(gbDate, QStringLiteral("btnConfirmDate"), GetRes("Подтвердить дату"),
                                  QStringLiteral("ConfirmDate"));
    auto *dateLayout = new QGridLayout(gbDate);
    dateLayout->addWidget(dtpDate, 0, 0);
    dateLayout->addWidget(btnCurrentDate, 0, 1);
    dateLayout->addWidget(btnSetDate, 1, 1);
    dateLayout->addWidget(btnConfirmDate, 2, 1);

    auto *gbTime = CreateGroup(this, GetRes("Время"));
    dtpTime = CreateTimePicker(gbTime, "dtpTime", QStringLiteral("Time"));
    btnCurrentTime = CreateButton(gbTime, QStringLiteral("btnCurrentTime"), GetRes("Текущее время"));
    btnSetTime = CreateButton(gbTime, QStringLiteral("btnSetTime"), GetRes("Установить время"), QStringLiteral("SetTime"));
    auto *timeLayout = new QGridLayout(gbTime);
    timeLayout->addWidget(dtpTime, 0, 0);
    timeLayout->addWidget(btnCurrentTime, 0, 1);
    timeLayout->addWidget(btnSetTime, 1, 1);

    auto *gbNow = CreateGroup(this, GetRes("Текущие дата и время"));
    lblDateTime = new QLabel(gbNow);
    lblDateTime->setObjectName(QStringLiteral("lblDateTime"));
    lblDateTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    (new QVBoxLayout(gbNow))->addWidget(lblDateTime);

    btnSetCurrentDateTime = CreateButton(this, QStringLiteral("btnSetCurrentDateTime"),
                                         GetRes("Установить текущие дату и время"),
                                         QStringLiteral("SetDate, ConfirmDate, SetTime"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbDate);
    layout->addWidget(gbTime);
    layout->addWidget(gbNow);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnSetCurrentDateTime);
    layout->addLayout(bottom);
    layout->addStretch(1);

    // The buttons that only fill the pickers touch no driver.
    connect(btnCurrentDate, &QPushButton::clicked, this, [this] { dtpDate->setDate(DriverNow().date()); });
    connect(btnCurrentTime, &QPushButton::clicked, this, [this] { dtpTime->setTime(DriverNow().time()); });
    connect(btnSetDate, &QPushButton::clicked, this, [this] {
        RunOperation([this] {
            Driver().setDate(DateValue(dtpDate->date()));
            Driver().SetDate();
        });
    });
    // Set and confirm each read the picker again, so if the date changes between the two clicks,
    // the new date is the one confirmed.
    connect(btnConfirmDate, &QPushButton::clicked, this, [this] {
        RunOperation([this] {
            Driver().setDate(DateValue(dtpDate->date()));
            Driver().ConfirmDate();
        });
    });
    connect(btnSetTime, &QPushButton::clicked, this, [this] {
        RunOperation([this] {
            Driver().setTime(TimeValue(dtpTime->time()));
            Driver().SetTime();
        });
    });
    connect(btnSetCurrentDateTime, &QPushButton::clicked, this,
            [this] { RunOperation([this] { btnSetCurrentDateTimeClick(); }); });

    // The computer's clock, not the device's: the timer reads no driver property.
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, &TfmDateTime::TimerTimer);
    Timer->start();
    // A QTimer's first timeout comes only after the interval, so the label is filled here at once
    // instead of staying blank for a second.
    TimerTimer();
}

void TfmDateTime::TimerTimer()
{
    const QDateTime now = DriverNow();
    // The default QLocale decides the date's short format, while the time always uses HH:mm:ss.
    const QLocale locale;
    lblDateTime->setText(locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral("  ")
                         + locale.toString(now.time(), QStringLiteral("HH:mm:ss")));
}

// The date is taken once; the time just before it is sent. When the day
// changed in between, the device got yesterday's date with today's time: the
// three commands go once more with the new date.
void TfmDateTime::btnSetCurrentDateTimeClick()
{
    TDriver &d = Driver();
    QDate date = DriverNow().date();
    // There are at most two passes. Example: the date is read as day D at 23:59:59 and the time is
    // read after midnight as D+1 00:00:01. The dates differ, so the second pass sends D+1 with a
    // fresh time. After the second pass the loop ends whatever the dates are.
    for (int attempt = 0; attempt < 2; ++attempt) {
        d.setDate(DateValue(date));
        d.Check(d.SetDate());
        // The date property is set again before ConfirmDate, so ConfirmDate carries the same date
        // whatever SetDate left in the driver.
        d.setDate(DateValue(date));
        d.Check(d.ConfirmDate());
        // The time is read after both date commands finish, just before SetTime is sent.
        const QDateTime now = DriverNow();
        d.setTime(TimeValue(now.time()));
        d.Check(d.SetTime());
        if (now.date() == date)
            return;
        date = now.date();
    }
}
