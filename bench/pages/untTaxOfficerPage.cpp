/*
 * Serves as the base of the tax inspector pages. The constructor creates the range date pickers
 * and the spins but does not place them; subclasses place them with AddField and add commands with
 * AddButton. Each button first asks GuardedConfirmNI and then runs its body in RunOperation.
 * SendDates and SendSessions write the range fields to the driver, and ReadRange reads the range
 * back into them.
 */
#include "untTaxOfficerPage.h"

#include "LangUtils.h"
#include "Prompter.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untServiceControls.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TTaxOfficerPage::TTaxOfficerPage(QWidget *parent, bool checkLock, int spinValue)
    : TPage(parent), FFields(new QGridLayout), FButtons(new QVBoxLayout), FCheckLock(checkLock)
{
    dtpFirstSessionDate = CreateDatePicker(this, "dtpFirstSessionDate", QStringLiteral("FirstSessionDate"));
    dtpLastSessionDate = CreateDatePicker(this, "dtpLastSessionDate", QStringLiteral("LastSessionDate"));
    // spinValue is the starting value of all three spins.
    seFirstSessionNumber = CreateSpin(this, "seFirstSessionNumber", spinValue, QStringLiteral("FirstSessionNumber"));
    seLastSessionNumber = CreateSpin(this, "seLastSessionNumber", spinValue, QStringLiteral("LastSessionNumber"));
    seRegistrationNumber = CreateSpin(this, "seRegistrationNumber", spinValue, QStringLiteral("RegistrationNumber"));
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    left->addLayout(FFields);
    left->addStretch(1);
    layout->addLayout(left, 1);
    layout->addLayout(FButtons);
    FButtons->setAlignment(Qt::AlignTop);
}

bool TTaxOfficerPage::ConfirmNI()
{
    TDriver &d = Driver();
    // With checkLock set, a device that lacks the tax password lock needs no question.
    if (FCheckLock && !d.CapTaxPasswordLock())
        return true;
    const int password = d.Password();
    // If the tax password entered equals the driver's Password, it is in place already and no
    // question is asked.
    if (d.EnteredTaxPassword() == password)
        return true;
    const QString text = GetRes("Будет введен пароль налогового инспектора (%1)\n"
                                "В случае ошибки принтер будет заблокирован до ввода правильного пароля.\n"
                                "Продолжить?")
                             .arg(password);
    // Yes is the default button; any other answer gives false.
    return Prompter().Message(this, TPromptKind::Warning, GetRes("Внимание!"), text,
                              {TPromptButton::Yes, TPromptButton::No}, TPromptButton::Yes)
           == TPromptButton::Yes;
}

void TTaxOfficerPage::AddField(const char *label, QWidget *control)
{
    QLabel *caption = CreateLabel(this, GetRes(label), control);
    caption->setWordWrap(true);
    // Each AddField adds two items, so after three fields count() is 6 and the next row is 3; this
    // holds only while FFields contains nothing but these pairs.
    const int row = FFields->count() / 2;   // two items a row
    FFields->addWidget(caption, row, 0);
    FFields->addWidget(control, row, 1);
}

bool TTaxOfficerPage::GuardedConfirmNI()
{
    bool confirmed = false;
    // Guarded shows an error thrown by ConfirmNI, and confirmed then stays false, so the command
    // does not run.
    Guarded([this, &confirmed] { confirmed = ConfirmNI(); }, this);
    return confirmed;
}

QPushButton *TTaxOfficerPage::AddButton(const char *name, const char *caption, const char *method,
                                        std::function<void()> body)
{
    QPushButton *button = CreateButton(this, QLatin1String(name), GetRes(caption), QLatin1String(method));
    FButtons->addWidget(button);
    // Body is moved into the slot; each click asks for confirmation again before it runs.
    connect(button, &QPushButton::clicked, this, [this, body = std::move(body)] {
        if (GuardedConfirmNI())
            RunOperation(body);
    });
    return button;
}

void TTaxOfficerPage::SendDates()
{
    // Only the day part is sent; DateValue gives whole-day values.
    Driver().setFirstSessionDate(DateValue(dtpFirstSessionDate->date()));
    Driver().setLastSessionDate(DateValue(dtpLastSessionDate->date()));
}

void TTaxOfficerPage::SendSessions()
{
    Driver().setFirstSessionNumber(seFirstSessionNumber->value());
    Driver().setLastSessionNumber(seLastSessionNumber->value());
}

void TTaxOfficerPage::ReadRange()
{
    TDriver &d = Driver();
    seFirstSessionNumber->setValue(d.FirstSessionNumber());
    seLastSessionNumber->setValue(d.LastSessionNumber());
    // DayOfValue drops any time part that the driver returns.
    dtpFirstSessionDate->setDate(DayOfValue(d.FirstSessionDate()));
    dtpLastSessionDate->setDate(DayOfValue(d.LastSessionDate()));
}
