/*
 * Builds the reports page: a two-column grid of twelve buttons, each tied to a driver report
 * method, above a memo for result lines. Most buttons clear the memo lines and call their method
 * inside RunOperation. Opening a session and the calculation state report have handlers of their
 * own, which pass the driver result through Check and then list details in FLines.
 * GetUpdateKeysResult turns the key update result code and status bits into the text listed after
 * a session opens.
 */
#include "fmuReports.h"

#include "LangUtils.h"
#include "PrinterTypes.h"
#include "untDriver.h"
#include "untPageLayout.h"

#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Example: code 0 with status 10 gives "ОБНОВЛЕНО КЛЮЧЕЙ: 2, ОШИБОК НЕТ" (10 >> 2 = 2), and
// because bit 2 is set the support message follows on a second line. Bit 2 is tested before bit 1,
// so with both set only the support message is added. Codes other than 0, 254 and 255 use
// GetFNErrorDescription.
QString GetUpdateKeysResult(int resultCode, int status)
{
    QString text;
    switch (resultCode) {
    case 0: text = GetRes("ОБНОВЛЕНО КЛЮЧЕЙ: %1, ОШИБОК НЕТ").arg(status >> 2); break;
    case 254: text = GetRes("Обновление не требуется"); break;
    case 255: text = GetRes("НЕТ СВЯЗИ"); break;
    default: text = GetFNErrorDescription(resultCode); break;
    }
    if (status & 2)
        text += QLatin1Char('\n')
                + GetRes("Обновление ключей проверки не выполнено. Обратитесь в службу технической поддержки");
    else if (status & 1)
        text += QLatin1Char('\n') + GetRes("Обновление ключей проверки не выполнено.");
    return text;
}

TfmReports::TfmReports(QWidget *parent)
    : TPage(parent), memResult(CreateMemo(this, QStringLiteral("memResult"))), FLines(memResult, {24, 33, 40})
{
    setObjectName(QStringLiteral("fmReports"));
    setWindowTitle(GetRes("Отчеты"));
    memResult->setMaximumHeight(160);
    auto *grid = new QGridLayout;
    int index = 0;
    // A button calling a report method; the result goes to the main window only.
    const auto add = [&](QPushButton *&button, const char *name, const char *caption, const char *method,
                         int (TDriver::*call)()) {
        button = CreateButton(this, QString::fromLatin1(name), GetRes(caption), QString::fromUtf8(method));
        // Buttons fill columns of six, so index 6, the seventh button, goes to row 0 of column 1,
        // and the twelve buttons form two columns.
        grid->addWidget(button, index % 6, index / 6);
        ++index;
        // A null call adds no click handler; OpenSession and the calculation state report get
        // their own handlers below.
        if (call)
            connect(button, &QPushButton::clicked, this, [this, call] {
                RunOperation([this, call] {
                    // Earlier memo lines are cleared before each report.
                    FLines.Clear();
                    (Driver().*call)();
                });
            });
    };
    add(btnOpenSession, "btnOpenSession", "Открыть смену", "OpenSession", nullptr);
    add(btnPrintReportWithCleaning, "btnPrintReportWithCleaning", "Закрыть смену", "PrintReportWithCleaning",
        &TDriver::PrintReportWithCleaning);
    add(btnPrintReportWithoutCleaning, "btnPrintReportWithoutCleaning", "Снять отчёт без гашения",
        "PrintReportWithoutCleaning", &TDriver::PrintReportWithoutCleaning);
    add(btnPrintZReportInBuffer, "btnPrintZReportInBuffer", "Снять отчёт с гашением в буфер", "PrintZReportInBuffer",
        &TDriver::PrintZReportInBuffer);
    add(btnPrintZReportFromBuffer, "btnPrintZReportFromBuffer", "Распечатать отчёт с гашением из буфера",
        "PrintZReportFromBuffer", &TDriver::PrintZReportFromBuffer);
    add(btnPrintDepartmentReport, "btnPrintDepartmentReport", "Снять отчёт по отделам", "PrintDepartmentReport",
        &TDriver::PrintDepartmentReport);
    add(btnPrintTaxReport, "btnPrintTaxReport", "Снять отчет по налогам", "PrintTaxReport", &TDriver::PrintTaxReport);
    add(btnPrintCashierReport, "btnPrintCashierReport", "Снять отчёт по кассирам", "PrintCashierReport",
        &TDriver::PrintCashierReport);
    add(btnPrintHourlyReport, "btnPrintHourlyReport", "Снять отчёт почасовой", "PrintHourlyReport",
        &TDriver::PrintHourlyReport);
    add(btnPrintWareReport, "btnPrintWareReport", "Снять отчёт по товарам", "PrintWareReport",
        &TDriver::PrintWareReport);
    add(btnPrintOperationReg, "btnPrintOperationReg", "Печать операционных регистров", "PrintOperationReg",
        &TDriver::PrintOperationReg);
    add(btnBuildCalculationStateReport, "btnBuildCalculationStateReport", "Отчет о состоянии расчетов",
        "FNBuildCalculationStateReport", nullptr);
    connect(btnOpenSession, &QPushButton::clicked, this, [this] { RunOperation([this] { btnOpenSessionClick(); }); });
    connect(btnBuildCalculationStateReport, &QPushButton::clicked, this,
            [this] { RunOperation([this] { btnBuildCalculationStateReportClick(); }); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(memResult);
    layout->addStretch(1);
}

void TfmReports::btnOpenSessionClick()
{
    TDriver &d = Driver();
    FLines.Clear();
    d.Check(d.OpenSession());
    // Only for model ID 254 does it go on to read the short status and list the key update state.
    if (d.GetModelID() != 254)
        return;
    d.Check(d.GetShortECRStatus());
    FLines.Add(GetRes("Состояние обновления ключей:"));
    // The result text may span two lines, and each line is added to the memo separately.
    for (const QString &line : GetUpdateKeysResult(d.UpdateKeysResultCode(), d.UpdateKeysStatus()).split(QLatin1Char('\n')))
        FLines.Add(line);
}

void TfmReports::btnBuildCalculationStateReportClick()
{
    TDriver &d = Driver();
    FLines.Clear();
    d.Check(d.FNBuildCalculationStateReport());
    // Values go through quint32, so a negative int prints as its unsigned value: -1 becomes
    // 4294967295.
    const auto number = [](int value) { return QString::number(quint32(value)); };
    FLines.AddLine(GetRes("Номер ФД"), number(d.DocumentNumber()));
    FLines.AddLine(GetRes("Фискальный признак"), number(d.FiscalSign()));
    FLines.AddLine(GetRes("Кол-во неподтвержденных документов"), number(d.DocumentCount()));
    // The date part comes from Date() and the time part from Time(), combined into one value.
    const QDateTime when(FromTDateTime(d.Date()).date(), FromTDateTime(d.Time()).time());
    FLines.AddLine(GetRes("Дата первого неподтвержденного документа"), QVariant(when));
}
