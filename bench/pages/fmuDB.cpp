/*
 * Looks up one fiscal document in the driver's receipt database by the number typed, either only
 * reading it or reading and printing it. Both buttons go through SetSearchKeys, which empties the
 * answer fields, puts the document number on the shared driver and applies the Keys panel's search
 * keys before the driver call. The find path then fills all four answer fields and the memo. The
 * print path fills only the fiscal sign and the date and time.
 */
#include "fmuDB.h"

#include "LangUtils.h"
#include "SysUtils.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untTextPrint.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Answer fields are read-only and start empty, so only the driver's results fill them.
QLineEdit *ResultEdit(QWidget *parent, const char *name)
{
    auto *edit = CreateLineEdit(parent, name, QString());
    edit->setReadOnly(true);
    return edit;
}

} // namespace

TfmDB::TfmDB(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmDB"));
    setWindowTitle(GetRes("БД чеков"));
    TTextForm form(this);
    QWidget *c = form.Content();
    Keys.Create(form);
    edtDocumentNumber = CreateLineEdit(c, "edtDocumentNumber", QStringLiteral("0"), "DocumentNumber", 10);
    form.Row(GetRes("Номер ФД:"), edtDocumentNumber);
    edtFiscalSign = ResultEdit(c, "edtFiscalSign");
    form.Row(GetRes("ФП документа:"), edtFiscalSign);
    edtDateTime = ResultEdit(c, "edtDateTime");
    form.Row(GetRes("Дата и время ФД:"), edtDateTime);
    edtSessionNumber = ResultEdit(c, "edtSessionNumber");
    form.Row(GetRes("Номер смены:"), edtSessionNumber);
    edtSumm = ResultEdit(c, "edtSumm");
    form.Row(GetRes("Сумма чека:"), edtSumm);

    // The document text has its own panel so its caption stays above the memo, and stretch factor
    // 1 gives the memo all spare height.
    auto *memoPanel = new QWidget(this);
    memoPanel->setProperty("layoutOnly", true);
    auto *memoLayout = new QVBoxLayout(memoPanel);
    memoLayout->setContentsMargins(0, 0, 0, 0);
    Memo = CreateMemo(memoPanel, QStringLiteral("Memo"));
    auto *lblMemo = new QLabel(GetRes("Текст документа:"), memoPanel);
    lblMemo->setBuddy(Memo);
    memoLayout->addWidget(lblMemo);
    memoLayout->addWidget(Memo, 1);

    auto *buttons = new QVBoxLayout;
    btnDBFindDocument = CreateButton(this, QStringLiteral("btnDBFindDocument"), GetRes("Найти документ"),
                                     QStringLiteral("DBFindDocument"));
    btnDBFindDocumentDBPrintDocument =
        CreateButton(this, QStringLiteral("btnDBFindDocumentDBPrintDocument"),
                     GetRes("Найти и распечатать документ"), QStringLiteral("DBPrintDocument"));
    buttons->addWidget(btnDBFindDocument);
    buttons->addWidget(btnDBFindDocumentDBPrintDocument);
    FormWithButtons(this, c, buttons, memoPanel);

    BindOperation(btnDBFindDocument, &TfmDB::btnDBFindDocumentClick);
    BindOperation(btnDBFindDocumentDBPrintDocument, &TfmDB::btnDBFindDocumentDBPrintDocumentClick);
}

void TfmDB::ClearResults()
{
    for (QLineEdit *edit : {edtFiscalSign, edtDateTime, edtSessionNumber, edtSumm})
        edit->clear();
    Memo->clear();
}

void TfmDB::SetSearchKeys()
{
    // Clearing comes before the driver call, so the fields show only what the current search
    // writes.
    ClearResults();
    const int number = StrToInt(edtDocumentNumber->text());
    TDriver &d = Driver();
    d.setDocumentNumber(number);
    Keys.Set(d);
}

void TfmDB::btnDBFindDocumentClick()
{
    SetSearchKeys();
    TDriver &d = Driver();
    Check(d.DBFindDocument());
    edtFiscalSign->setText(d.FiscalSignAsString());
    edtDateTime->setText(DBDateTimeText(d.Date(), d.Time()));
    edtSessionNumber->setText(QString::number(d.SessionNumber()));
    edtSumm->setText(DBSummText(d.Summ1()));
    Memo->setPlainText(d.StringForPrinting());
}

void TfmDB::btnDBFindDocumentDBPrintDocumentClick()
{
    SetSearchKeys();
    TDriver &d = Driver();
    // After printing, only the fiscal sign and the date and time are shown; the session number,
    // sum and text stay empty from SetSearchKeys.
    Check(d.DBPrintDocument());
    edtFiscalSign->setText(d.FiscalSignAsString());
    edtDateTime->setText(DBDateTimeText(d.Date(), d.Time()));
}
