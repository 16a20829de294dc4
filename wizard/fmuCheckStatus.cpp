/*
 * The status check run before work with the fiscal storage. RefreshState reads the device's mode,
 * its clock and the operator exchange queue, and, for subclasses that return a StorageUse, also
 * the storage's phase. It enables Next only when the shift is closed, no message waits and the
 * phase fits. Subclasses supply NextPage and may supply StorageUse. The buttons close the shift,
 * set the device clock from the computer's, or skip the check when only pending messages or the
 * phase stop the work.
 */
#include "fmuCheckStatus.h"

#include "DriverClock.h"
#include "Prompter.h"
#include "untController.h"
#include "untMemoLines.h"
#include "untWizardDriver.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Pelvane;

namespace {

// ECRMode values compared below: only the closed-shift mode lets the work go on, and an open
// document is cancelled before the shift is closed.
constexpr int ModeShiftClosed = 4;
constexpr int ModeDocumentOpen = 8;
// Bits of the storage's phase: set up, fiscal mode opened, fiscal mode closed.
constexpr int StorageReady = 0x01;
constexpr int StorageFiscalMode = 0x02;
constexpr int StorageArchiveClosed = 0x04;

const QString kRed = QStringLiteral("color: #d00000");
const QString kGreen = QStringLiteral("color: #008000");
const QString kBlack = QStringLiteral("color: black");

QString DateTimeText(const QDateTime &time)
{
    return ShortDateText(time.date()) + QLatin1Char(' ') + LongTimeText(time.time());
}

// Same conversion as the driver's TDateTime: days since 1899-12-30 plus the fraction of the day,
// so 12:00 adds 0.5.
TDateTime ToDriverDateTime(const QDateTime &time)
{
    static const QDate epoch(1899, 12, 30);
    return TDateTime{double(epoch.daysTo(time.date())) + time.time().msecsSinceStartOfDay() / 86400000.0};
}

QLabel *AddValue(QFormLayout *form, QWidget *parent, const QString &name, const QString &caption)
{
    auto *value = new QLabel(parent);
    value->setObjectName(name);
    form->addRow(caption, value);
    return value;
}

} // namespace

// The sign is dropped, so either clock may be ahead: 125 and -125 both give "2 мин. 5 сек."; 45
// gives " 45 сек." with a leading blank, since the minutes part stays empty.
QString TimeDiffText(qint64 seconds)
{
    seconds = qAbs(seconds);
    if (seconds == 0)
        return QStringLiteral("время совпадает");
    QString text;
    if (seconds / 60 > 0)
        text = QString::number(seconds / 60) + QStringLiteral(" мин.");
    return text + QLatin1Char(' ') + QString::number(seconds % 60) + QStringLiteral(" сек.");
}

// The checks run in order and the first match wins, so a closed archive is reported for either use
// before the other bits are looked at; phase 3 with a new registration gives "ФН уже
// зарегистрирован (фаза ФН 3)", and phase 0 gives "ФН не готов к регистрации (фаза ФН 0)".
QString StoragePhaseProblem(int lifeState, TStorageUse use)
{
    QString problem;
    if (lifeState & StorageArchiveClosed)
        problem = QStringLiteral("Архив ФН закрыт");
    else if (use == TStorageUse::Registered && !(lifeState & StorageFiscalMode))
        problem = QStringLiteral("ФН не зарегистрирован");
    else if (use == TStorageUse::NewRegistration && (lifeState & StorageFiscalMode))
        problem = QStringLiteral("ФН уже зарегистрирован");
    else if (use == TStorageUse::NewRegistration && !(lifeState & StorageReady))
        problem = QStringLiteral("ФН не готов к регистрации");
    else
        return QString();
    return problem + QStringLiteral(" (фаза ФН %1)").arg(lifeState);
}

TfmCheckStatus::TfmCheckStatus(QWidget *parent) : TParamPage(QStringLiteral("Проверка состояния"), parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    lblOFDStatus = new QLabel(this);
    lblOFDStatus->setObjectName(QStringLiteral("lblOFDStatus"));
    lblOFDStatus->setWordWrap(true);
    QFont bold = lblOFDStatus->font();
    bold.setBold(true);
    lblOFDStatus->setFont(bold);
    column->addWidget(lblOFDStatus);
    column->addSpacing(12);
    auto *form = new QFormLayout;
    lblTimeKKT = AddValue(form, this, QStringLiteral("lblTimeKKT"), QStringLiteral("Дата и время в ККТ:"));
    lblTimePC = AddValue(form, this, QStringLiteral("lblTimePC"), QStringLiteral("Дата и время в ПК:"));
    lblTimeDiff = AddValue(form, this, QStringLiteral("lblTimeDiff"), QStringLiteral("Разница во времени:"));
    column->addLayout(form);
    column->addSpacing(12);
    // Each button calls its member function through Guarded with this page, so a throw from a
    // handler ends inside Guarded rather than in the click signal.
    const auto addButton = [this, column](const QString &name, const QString &text, auto handler) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(name);
        auto *row = new QHBoxLayout;
        row->addWidget(button);
        row->addStretch(1);
        column->addLayout(row);
        connect(button, &QPushButton::clicked, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }, this); });
        return button;
    };
    btnUpdataState = addButton(QStringLiteral("btnUpdataState"), QStringLiteral("Обновить состояние"), &TfmCheckStatus::RefreshState);
    btnCloseSession = addButton(QStringLiteral("btnCloseSession"), QStringLiteral("Закрыть смену"), &TfmCheckStatus::btnCloseSessionClick);
    btnSyncDateTime = addButton(QStringLiteral("btnSyncDateTime"), QStringLiteral("Синхронизировать дату и время"), &TfmCheckStatus::btnSyncDateTimeClick);
    btnSkip = addButton(QStringLiteral("btnSkip"), QStringLiteral("Пропустить проверку..."), &TfmCheckStatus::btnSkipClick);
    // Stays hidden until RefreshState meets a case that may be skipped.
    btnSkip->hide();
    column->addStretch(1);
}

void TfmCheckStatus::PageShown()
{
    RefreshState();
}

void TfmCheckStatus::SetStatus(const QString &text, bool alarm)
{
    lblOFDStatus->setText(text);
    lblOFDStatus->setStyleSheet(alarm ? kRed : kBlack);
}

void TfmCheckStatus::RefreshState()
{
    btnSkip->hide();
    // Nothing goes on until the check has passed.
    Controller().EnableNext(false);
    TZentor &driver = Driver();
    bool closed = false;
    int count = 0;
    QString problem;
    // A driver failure disconnects and rethrows, leaving Next disabled and the labels only partly
    // updated.
    try {
        DriverCheck(driver.GetECRStatus());
        // Date and Time come back as separate TDateTime values whose days add up to one moment.
        const QDateTime device(FromTDateTime(TDateTime{driver.Date().days + driver.Time().days}));
        const QDateTime computer = DriverNow();
        lblTimePC->setText(DateTimeText(computer));
        lblTimeKKT->setText(DateTimeText(device));
        // Positive when the computer is ahead; the label turns green only for an exact match.
        const qint64 seconds = device.secsTo(computer);
        lblTimeDiff->setText(TimeDiffText(seconds));
        lblTimeDiff->setStyleSheet(seconds == 0 ? kGreen : kRed);
        closed = driver.ECRMode() == ModeShiftClosed;
        btnCloseSession->setEnabled(!closed);
        // The driver may now send what is pending.
        driver.setOFDExchangeSuspended(false);
        DriverCheck(driver.FNGetInfoExchangeStatus());
        count = driver.MessageCount();
        // Without a StorageUse the phase is not read and problem stays empty.
        if (const std::optional<TStorageUse> use = StorageUse()) {
            DriverCheck(driver.FNGetStatus());
            problem = StoragePhaseProblem(driver.FNLifeState(), *use);
        }
    } catch (...) {
        driver.Disconnect();
        throw;
    }
    // Refreshing is enabled only while messages wait.
    btnUpdataState->setEnabled(count != 0);
    Controller().EnableNext(closed && count == 0 && problem.isEmpty());
    // A storage that does not fit the work is named with whatever else stops it.
    const QString storageLine = problem.isEmpty() ? QString() : QStringLiteral("\r\n") + problem;
    // An open shift is named first and never offers the skip button; pending messages or a storage
    // problem do offer it.
    if (!closed) {
        SetStatus(QStringLiteral("Внимание! Смена не закрыта.\r\nПродолжение невозможно") + storageLine, true);
    } else if (count > 0) {
        SetStatus(QStringLiteral("Внимание! Есть неотправленные сообщения для ОФД (%1 шт.)\r\nПродолжение невозможно").arg(count)
                      + storageLine,
                  true);
        btnSkip->show();
    } else if (!problem.isEmpty()) {
        SetStatus(QStringLiteral("Внимание! ") + problem + QStringLiteral("\r\nПродолжение невозможно"), true);
        btnSkip->show();
    } else {
        SetStatus(QStringLiteral("Смена закрыта. Все сообщения отправлены в ОФД.\r\nНажмите \"Далее\" для продолжения"), false);
    }
    // While documents are pending the link stays, so that the driver sends them.
    if (count == 0)
        driver.Disconnect();
}

void TfmCheckStatus::btnCloseSessionClick()
{
    RunAndDisconnect([] {
        TZentor &driver = Driver();
        DriverCheck(driver.GetECRStatus());
        // An open document is cancelled and its printing awaited before the report with cleaning
        // closes the shift.
        if (driver.ECRMode() == ModeDocumentOpen) {
            DriverCheck(driver.SysAdminCancelCheck());
            DriverCheck(driver.WaitForPrinting());
        }
        DriverCheck(driver.PrintReportWithCleaning());
        DriverCheck(driver.WaitForPrinting());
    });
    // The page is read again so the buttons and Next follow the new shift state.
    RefreshState();
}

void TfmCheckStatus::btnSyncDateTimeClick()
{
    RunAndDisconnect([this] {
        TZentor &driver = Driver();
        // One TDateTime feeds both setDate and setTime, and SetDate is followed by ConfirmDate
        // before SetTime.
        const TDateTime now = ToDriverDateTime(DriverNow());
        driver.setDate(now);
        driver.setTime(now);
        DriverCheck(driver.SetDate());
        DriverCheck(driver.ConfirmDate());
        DriverCheck(driver.SetTime());
        RefreshState();
    });
}

// Enables Next, lets this page's Next disconnect and name the following page, then has the
// controller move on.
void TfmCheckStatus::btnSkipClick()
{
    Controller().EnableNext(true);
    Next();
    Controller().Next();
}

void TfmCheckStatus::Next()
{
    // The driver may still be connected, because RefreshState keeps the link while messages are
    // pending.
    if (TZentor *driver = DriverOrNull())
        driver->Disconnect();
    Controller().NextPageClass = NextPage();
}
