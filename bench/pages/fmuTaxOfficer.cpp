/*
 * Builds the tax inspector page on TTaxOfficerPage. That base supplies the date and session range
 * controls, the registration number spin, FButtons, AddField, AddButton, and the SendDates,
 * SendSessions and ReadRange helpers. Fiscalization takes its own path: a click may show a
 * warning, then ConfirmNI, and only then RunOperation runs Fiscalize. Fiscalize sends the
 * password, RNM and INN and fills the read-only result fields. The report buttons send either the
 * date range or the session range, and read the range back only when the driver returns zero.
 */
#include "fmuTaxOfficer.h"

#include "LangUtils.h"
#include "Prompter.h"
#include "SysUtils.h"
#include "untControlParams.h"
#include "untControls.h"
#include "untDriver.h"
#include "untMaskedEdit.h"
#include "untPageLayout.h"
#include "untServiceControls.h"
#include "untUtil.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

TfmTaxOfficer::TfmTaxOfficer(QWidget *parent) : TTaxOfficerPage(parent, true, 0)
{
    setObjectName(QStringLiteral("fmTaxOfficer"));
    setWindowTitle(GetRes("НИ"));

    // The inspector's new password is masked while not edited and never saved.
    edtNewPasswordTI = new TMaskedEdit(this);
    edtNewPasswordTI->setObjectName(QStringLiteral("edtNewPasswordTI"));
    edtNewPasswordTI->setToolTip(QStringLiteral("NewPasswordTI"));
    edtNewPasswordTI->setMaxLength(100);
    SetControlTag(edtNewPasswordTI, NotStoredTag);
    edtRNM = CreateEdit(this, "edtRNM", QStringLiteral("0"), 100, QStringLiteral("RNM"));
    edtINN = CreateEdit(this, "edtINN", QStringLiteral("0"), 100, QStringLiteral("INN"));
    // The new password, RNM and INN fields accept digits only.
    for (QLineEdit *edit : {edtNewPasswordTI, edtRNM, edtINN})
        AcceptDigitsOnly(edit);
    // These read-only fields are filled only by Fiscalize and by the parameters query.
    edtFreeRegistration = CreateReadOnlyEdit(this, "edtFreeRegistration");
    edtSessionNumber = CreateReadOnlyEdit(this, "edtSessionNumber");
    edtDate = CreateReadOnlyEdit(this, "edtDate");
    cbReportType = new QComboBox(this);
    cbReportType->setObjectName(QStringLiteral("cbReportType"));
    cbReportType->setToolTip(QStringLiteral("ReportType"));
    // Index 0 is the short report and index 1 the long one; FiscalReport sends currentIndex != 0,
    // so the long report sends true.
    cbReportType->addItems({GetRes("короткий"), GetRes("длинный")});

    // The fields appear in this order. The date, session and registration controls are the base
    // page's own widgets.
    const struct {
        const char *label;
        QWidget *control;
    } rows[] = {
        {"Начальная дата:", dtpFirstSessionDate},
        {"Конечная дата:", dtpLastSessionDate},
        {"Начальная смена:", seFirstSessionNumber},
        {"Конечная смена:", seLastSessionNumber},
        {"Тип отчета:", cbReportType},
        {"Номер фискализации:", seRegistrationNumber},
        {"Новый пароль НИ:", edtNewPasswordTI},
        {"РНМ:", edtRNM},
        {"ИНН:", edtINN},
        {"Количество оставшихся фискализаций:", edtFreeRegistration},
        {"Номер смены перед фискализацией:", edtSessionNumber},
        {"Дата фискализации:", edtDate},
    };
    for (const auto &r : rows)
        AddField(r.label, r.control);

    // This button is created and connected directly rather than through AddButton, because its
    // handler prompts the user and then starts the operation itself.
    btnFiscalization = CreateButton(this, QStringLiteral("btnFiscalization"), GetRes("Фискализация"),
                                    QStringLiteral("Fiscalization"));
    FButtons->addWidget(btnFiscalization);
    connect(btnFiscalization, &QPushButton::clicked, this, &TfmTaxOfficer::btnFiscalizationClick);
    btnGetFiscalizationParameters = AddButton("btnGetFiscalizationParameters", "Параметры фискализации",
                                              "GetFiscalizationParameters",
                                              [this] { btnGetFiscalizationParametersClick(); });
    btnGetRangeDatesAndSessions = AddButton("btnGetRangeDatesAndSessions", "Получить диапазон дат и смен",
                                            "GetRangeDatesAndSessions", [this] {
                                                // ReadRange runs only on a zero result; any other
                                                // code leaves the range controls as they were.
                                                if (Driver().GetRangeDatesAndSessions() == 0)
                                                    ReadRange();
                                            });
    btnFiscalReportforDatesRange = AddButton("btnFiscalReportforDatesRange", "Отчёт по диапазону дат",
                                             "FiscalReportForDatesRange", [this] { FiscalReport(true); });
    btnFiscalReportforSessionRange = AddButton("btnFiscalReportforSessionRange", "Отчёт по диапазону смен",
                                               "FiscalReportForSessionRange", [this] { FiscalReport(false); });
    btnInterruptFullReport = AddButton("btnInterruptFullReport", "Прервать полный отчёт", "InterruptFullReport",
                                       [] { Driver().InterruptFullReport(); });
    btnOperationalTaxReport = AddButton("btnOperationalTaxReport", "Оперативный отчет НИ", "PrintOperationalTaxReport",
                                        [] { Driver().PrintOperationalTaxReport(); });
}

// A fiscalization cannot be undone: where the device locks on a wrong
// password the user confirms it first, No the default.
void TfmTaxOfficer::btnFiscalizationClick()
{
    bool proceed = false;
    // The prompts run inside Guarded, so an exception from the capability query or a prompt is
    // reported and proceed stays false.
    Guarded([this, &proceed] {
        // Without the capability the warning is skipped, and only ConfirmNI is asked.
        if (Driver().CapTaxPasswordLock()
            && Prompter().Message(this, TPromptKind::Warning, GetRes("Внимание!"),
                                  GetRes("Фискализацию аппарата нельзя отменить.\nВы хотите продолжить?"),
                                  {TPromptButton::Yes, TPromptButton::No}, TPromptButton::No)
                   != TPromptButton::Yes)
            return;
        proceed = ConfirmNI();
    }, this);
    if (proceed)
        RunOperation([this] { Fiscalize(); });
}

void TfmTaxOfficer::Fiscalize()
{
    TDriver &d = Driver();
    // The text is checked under the field's caption before it is converted.
    CheckIntStr(edtNewPasswordTI->text(), GetRes("Новый пароль НИ"));
    d.setNewPasswordTI(StrToInt(edtNewPasswordTI->text()));
    d.setRNM(edtRNM->text());
    d.setINN(edtINN->text());
    // On success the registration spin and the three fields show the new fiscalization. On failure
    // only the three text fields are cleared, so no earlier values remain beside a failed call.
    if (d.Fiscalization() == 0) {
        seRegistrationNumber->setValue(d.RegistrationNumber());
        edtFreeRegistration->setText(QString::number(d.FreeRegistration()));
        edtSessionNumber->setText(QString::number(d.SessionNumber()));
        edtDate->setText(ShortDate(d.Date()));
    } else {
        edtFreeRegistration->clear();
        edtSessionNumber->clear();
        edtDate->clear();
    }
}

void TfmTaxOfficer::btnGetFiscalizationParametersClick()
{
    TDriver &d = Driver();
    // The spin chooses which fiscalization's parameters are read.
    d.setRegistrationNumber(seRegistrationNumber->value());
    if (d.GetFiscalizationParameters() == 0) {
        edtNewPasswordTI->setText(QString::number(d.NewPasswordTI()));
        edtRNM->setText(GetRNM(d.RNM()));
        edtINN->setText(GetINN(d.INN()));
        edtSessionNumber->setText(QString::number(d.SessionNumber()));
        edtDate->setText(ShortDate(d.Date()));
    } else {
        edtDate->clear();
        edtSessionNumber->clear();
    }
}

void TfmTaxOfficer::FiscalReport(bool byDates)
{
    TDriver &d = Driver();
    // true asks for the long report.
    d.setReportType(cbReportType->currentIndex() != 0);
    if (byDates)
        SendDates();
    else
        SendSessions();
    // byDates picks one of the two driver calls, and the range is read back only on a zero result.
    if ((byDates ? d.FiscalReportForDatesRange() : d.FiscalReportForSessionRange()) == 0)
        ReadRange();
}
