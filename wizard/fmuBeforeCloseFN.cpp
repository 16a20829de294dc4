/*
 * The wizard step before the archive of the fiscal storage is closed: it takes the cashier's name
 * and position and limits its length to the device's cashier-name field. On Next it asks for
 * confirmation with the storage's serial number, writes the name into the cashiers table and names
 * TfmCloseFN as the next page. Each driver step runs inside RunAndDisconnect.
 */
#include "fmuBeforeCloseFN.h"

#include "Errors.h"
#include "Prompter.h"
#include "fmuCloseFN.h"
#include "untController.h"
#include "untWizardDriver.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace Pelvane;

namespace {
// The system administrator's name in the cashiers table.
constexpr int CashiersTable = 2;
constexpr int SysAdminRow = 30;
constexpr int NameField = 2;
// Length limit used until the device has been read, and kept when the device reports a field size
// of zero or less.
constexpr int DefaultNameLength = 64;
} // namespace

TfmBeforeCloseFN::TfmBeforeCloseFN(QWidget *parent) : TParamPage(QStringLiteral("Закрытие архива ФН"), parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    auto *hint = new QLabel(QStringLiteral("Введите имя и должность кассира и нажмите \"Далее\", \nчтобы закрыть архив ФН"), this);
    hint->setObjectName(QStringLiteral("lblHint"));
    column->addWidget(hint);
    column->addSpacing(12);
    auto *form = new QFormLayout;
    edtCashier = new QLineEdit(this);
    edtCashier->setObjectName(QStringLiteral("edtCashier"));
    edtCashier->setMaxLength(DefaultNameLength);
    edtCashier->setMinimumWidth(320);
    form->addRow(QStringLiteral("Имя и должность кассира:"), edtCashier);
    column->addLayout(form);
    column->addStretch(1);
}

void TfmBeforeCloseFN::PageShown()
{
    RunAndDisconnect([this] {
        TZentor &driver = Driver();
        driver.setTableNumber(CashiersTable);
        driver.setRowNumber(SysAdminRow);
        driver.setFieldNumber(NameField);
        DriverCheck(driver.GetFieldStruct());
        edtCashier->setMaxLength(driver.FieldSize() > 0 ? driver.FieldSize() : DefaultNameLength);
    });
}

// Order matters: the empty-name check and the prompt come before any write, so a cancel throws
// EAbort with the cashiers table untouched and NextPageClass unchanged.
void TfmBeforeCloseFN::Next()
{
    if (edtCashier->text().isEmpty())
        throw Exception(QStringLiteral("Введите имя и должность кассира"));
    QString storage;
    RunAndDisconnect([&storage] {
        TZentor &driver = Driver();
        DriverCheck(driver.FNGetSerial());
        storage = driver.SerialNumber().trimmed();
    });
    if (Prompter().Message(this, TPromptKind::Warning, QStringLiteral("Внимание!"),
                           QStringLiteral("Архив ФН № %1 будет закрыт.\r\n"
                                          "Закрытие архива ФН отменить нельзя.\r\nПродолжить?")
                               .arg(storage),
                           {TPromptButton::Ok, TPromptButton::Cancel}, TPromptButton::Cancel)
        != TPromptButton::Ok)
        throw EAbort();
    // The name reaches the system administrator's row only after the closing has been confirmed.
    RunAndDisconnect([this] { WriteTableStr(CashiersTable, SysAdminRow, NameField, edtCashier->text()); });
    Controller().NextPageClass = PageClass<TfmCloseFN>();
}
