/*
 * Builds a second tax inspector page for short reports and for activation parameters. It lays out
 * the range and registration controls from TTaxOfficerPage, adds seven read-only result fields,
 * and adds three buttons through AddButton. Each query sends its inputs, and on success fills the
 * fields from the driver's properties. Any nonzero result clears all seven result fields through
 * ClearPage.
 */
#include "fmuTaxOfficer2.h"

#include "LangUtils.h"
#include "untDriver.h"
#include "untServiceControls.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

TfmTaxOfficer2::TfmTaxOfficer2(QWidget *parent) : TTaxOfficerPage(parent, false, 1)
{
    setObjectName(QStringLiteral("fmTaxOfficer2"));
    setWindowTitle(GetRes("НИ 2"));
    // Every result field is read-only and is only written from driver properties.
    edtSumm1 = CreateReadOnlyEdit(this, "edtSumm1");
    edtSumm2 = CreateReadOnlyEdit(this, "edtSumm2");
    edtSumm3 = CreateReadOnlyEdit(this, "edtSumm3");
    edtSumm4 = CreateReadOnlyEdit(this, "edtSumm4");
    edtSessionNumber = CreateReadOnlyEdit(this, "edtSessionNumber");
    edtECRDate = CreateReadOnlyEdit(this, "edtECRDate");
    edtEKLZNumber = CreateReadOnlyEdit(this, "edtEKLZNumber");
    const struct {
        const char *label;
        QWidget *control;
    } rows[] = {
        {"Начальная дата:", dtpFirstSessionDate},
        {"Конечная дата:", dtpLastSessionDate},
        {"Начальная смена:", seFirstSessionNumber},
        {"Конечная смена:", seLastSessionNumber},
        {"Продажа:", edtSumm1},
        {"Покупка:", edtSumm2},
        {"Возврат продаж:", edtSumm3},
        {"Возврат покупок:", edtSumm4},
        {"№ активизации:", seRegistrationNumber},
        {"Номер смены:", edtSessionNumber},
        {"Дата:", edtECRDate},
        {"Регистр. номер:", edtEKLZNumber},
    };
    for (const auto &r : rows)
        AddField(r.label, r.control);
    btnGetShortReportInDatesRange = AddButton("btnGetShortReportInDatesRange",
                                              "Запрос короткого отчета по диапазону дат", "GetShortReportInDatesRange",
                                              [this] { ShortReport(true); });
    btnGetShortReportInSessionRange = AddButton("btnGetShortReportInSessionRange",
                                                "Запрос короткого отчета по диапазону смен",
                                                "GetShortReportInSessionRange", [this] { ShortReport(false); });
    btnReadEKLZActivizationParams = AddButton("btnReadEKLZActivizationParams", "Чтение параметров активизации ЭКЛЗ",
                                              "ReadEKLZActivizationParams",
                                              [this] { btnReadEKLZActivizationParamsClick(); });
}

// All seven outputs are cleared together, so a failed query never leaves part of an earlier answer
// on screen. The range and registration controls are not touched.
void TfmTaxOfficer2::ClearPage()
{
    for (QLineEdit *edit : {edtECRDate, edtSessionNumber, edtSumm1, edtSumm2, edtSumm3, edtSumm4, edtEKLZNumber})
        edit->clear();
}

void TfmTaxOfficer2::ShortReport(bool byDates)
{
    TDriver &d = Driver();
    if (byDates)
        SendDates();
    else
        SendSessions();
    // On failure the function returns before ReadRange, so the range controls keep what was sent.
    if ((byDates ? d.GetShortReportInDatesRange() : d.GetShortReportInSessionRange()) != 0) {
        ClearPage();
        return;
    }
    // The four sums follow the field labels: sales, purchases, sale returns and purchase returns.
    // Each is formatted by the driver's AmountToStr.
    ReadRange();
    edtSumm1->setText(d.AmountToStr(d.Summ1()));
    edtSumm2->setText(d.AmountToStr(d.Summ2()));
    edtSumm3->setText(d.AmountToStr(d.Summ3()));
    edtSumm4->setText(d.AmountToStr(d.Summ4()));
}

void TfmTaxOfficer2::btnReadEKLZActivizationParamsClick()
{
    TDriver &d = Driver();
    // The registration spin, labelled as the activation number, chooses which activation is read.
    d.setRegistrationNumber(seRegistrationNumber->value());
    if (d.ReadEKLZActivizationParams() != 0) {
        ClearPage();
        return;
    }
    // Only the date, session and registration number are set here. The sum fields keep the last
    // short report's values.
    edtECRDate->setText(ShortDate(d.Date()));
    edtSessionNumber->setText(QString::number(d.SessionNumber()));
    edtEKLZNumber->setText(d.EKLZNumber());
}
