/*
 * A page for the receipt presenter. Its buttons issue receipt output, open or close the screen,
 * and read the device status into a memo. OutputReceipt sets the output type property on the
 * driver before making the call.
 */
#include "fmuPresenter.h"

#include "LangUtils.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untTypes.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfmPresenter::TfmPresenter(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmPresenter"));
    setWindowTitle(GetRes("Презентер"));
    Memo = CreateMemo(this, QStringLiteral("Memo"));
    QVBoxLayout *buttons = MemoWithButtons(this, Memo);
    // Three buttons share the OutputReceipt operation name; they differ only in the handler each
    // is bound to.
    btnOutputReceipt0 = CreateButton(this, QStringLiteral("btnOutputReceipt0"), GetRes("Выдать чек"),
                                     QStringLiteral("OutputReceipt"));
    btnOutputReceipt1 = CreateButton(this, QStringLiteral("btnOutputReceipt1"), GetRes("Фиксировать чек"),
                                     QStringLiteral("OutputReceipt"));
    btnOutputReceipt2 = CreateButton(this, QStringLiteral("btnOutputReceipt2"), GetRes("Выдать чек с фиксацией"),
                                     QStringLiteral("OutputReceipt"));
    btnOpenScreen = CreateButton(this, QStringLiteral("btnOpenScreen"), GetRes("Открыть заслонку"),
                                 QStringLiteral("OpenScreen"));
    btnCloseScreen = CreateButton(this, QStringLiteral("btnCloseScreen"), GetRes("Закрыть заслонку"),
                                  QStringLiteral("CloseScreen"));
    btnGetECRStatus = CreateButton(this, QStringLiteral("btnGetECRStatus"), GetRes("Получить состояние"),
                                   QStringLiteral("GetECRStatus"));
    for (QPushButton *b :
         {btnOutputReceipt0, btnOutputReceipt1, btnOutputReceipt2, btnOpenScreen, btnCloseScreen, btnGetECRStatus})
        buttons->addWidget(b);
    buttons->addStretch(1);

    BindOperation(btnOutputReceipt0, &TfmPresenter::btnOutputReceipt0Click);
    BindOperation(btnOutputReceipt1, &TfmPresenter::btnOutputReceipt1Click);
    BindOperation(btnOutputReceipt2, &TfmPresenter::btnOutputReceipt2Click);
    BindOperation(btnOpenScreen, &TfmPresenter::btnOpenScreenClick);
    BindOperation(btnCloseScreen, &TfmPresenter::btnCloseScreenClick);
    BindOperation(btnGetECRStatus, &TfmPresenter::btnGetECRStatusClick);
}

// The output type has to be set first, because OutputReceipt takes no argument and reads it from
// the driver property.
void TfmPresenter::OutputReceipt(int type)
{
    TDriver &d = Driver();
    d.setReceiptOutputType(type);
    d.OutputReceipt();
}

void TfmPresenter::btnOpenScreenClick() { Driver().OpenScreen(); }

void TfmPresenter::btnCloseScreenClick() { Driver().CloseScreen(); }

// The memo is cleared first, so a nonzero result leaves it empty. On success it gets two lines,
// paper at the input and paper at the output of the presenter, each shown as yes or no.
void TfmPresenter::btnGetECRStatusClick()
{
    Memo->clear();
    TDriver &d = Driver();
    if (d.GetECRStatus() != 0)
        return;
    Memo->appendPlainText(GetRes("Бумага на входе в накопитель") + QLatin1Char(' ') + BoolToYesNo(d.PresenterIn()));
    Memo->appendPlainText(GetRes("Бумага на выходе из накопителя") + QLatin1Char(' ')
                          + BoolToYesNo(d.PresenterOut()));
}
