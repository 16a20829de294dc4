/*
 * Walks the documents of one shift in the driver's receipt database. It either prints each one on
 * the device as a control tape or lists each receipt's header and total in the memo. Both walks
 * run through RunLoop with the stop button, begin with QueryShift and then call the driver's
 * next-document method until it returns non-zero or the user stops. EndWalk clears the
 * end-of-shift result, so reaching the end is not left as an error.
 */
#include "fmuDBSession.h"

#include "LangUtils.h"
#include "Prompter.h"
#include "SysUtils.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untTextPrint.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The driver's result for the end of the shift's documents.
constexpr int kNoMoreDocuments = -41;

} // namespace

TfmDBSession::TfmDBSession(QWidget *parent) : TLoopPage(parent)
{
    setObjectName(QStringLiteral("fmDBSession"));
    setWindowTitle(GetRes("Контрольная лента"));
    TTextForm form(this);
    Keys.Create(form);
    // The shift starts at 1, and the typed text is read only when a walk begins.
    edtSessionNumber = CreateLineEdit(form.Content(), "edtSessionNumber", QStringLiteral("1"), "SessionNumber", 10);
    form.Row(GetRes("Номер смены:"), edtSessionNumber);
    Memo = CreateMemo(this, QStringLiteral("Memo"));

    auto *buttons = new QVBoxLayout;
    btnDBPrintKL = CreateButton(this, QStringLiteral("btnDBPrintKL"), GetRes("Распечатать контрольную ленту"),
                                QStringLiteral("DBPrintNextDocument"));
    btn1 = CreateButton(this, QStringLiteral("btn1"), GetRes("Суммы чеков за смену"),
                        QStringLiteral("DBGetNextDocument"));
    btnStopPrintKL = CreateButton(this, QStringLiteral("btnStopPrintKL"), GetRes("Прервать"));
    buttons->addWidget(btnDBPrintKL);
    buttons->addWidget(btn1);
    buttons->addWidget(btnStopPrintKL);
    FormWithButtons(this, form.Content(), buttons, Memo);

    // The same stop button is registered with the page and passed to each RunLoop, so one control
    // interrupts either walk.
    AddStopButton(btnStopPrintKL);
    connect(btnDBPrintKL, &QPushButton::clicked, this, [this] { btnDBPrintKLClick(); });
    connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
}

void TfmDBSession::QueryShift()
{
    const int session = StrToInt(edtSessionNumber->text());
    TDriver &d = Driver();
    d.setSessionNumber(session);
    Keys.Set(d);
    Check(d.DBQueryDocumentsInSession());
}

void TfmDBSession::EndWalk(int result)
{
    // Any other non-zero result, such as a failed read, stays in the driver for the result panel.
    if (result == kNoMoreDocuments)
        Driver().ClearResult();
}

void TfmDBSession::btnDBPrintKLClick()
{
    RunLoop(btnStopPrintKL, [this] {
        QueryShift();
        TDriver &d = Driver();
        int count = 0;
        int result = 0;
        do {
            result = d.DBPrintNextDocument();
            if (result == 0) {
                // After each printed document the driver feeds with a quantity of 2, which
                // separates documents on the tape.
                d.setStringQuantity(2);
                d.FeedDocument();
                ++count;
            }
            // Lets a click on the stop button be handled between documents, after which Stopped()
            // ends the loop.
            QCoreApplication::processEvents();
        } while (result == 0 && !Stopped());
        EndWalk(result);
        if (count > 0) {
            // The tape ends as a document; a walk that failed keeps its code
            // for the result panel.
            const QString description = d.ResultCodeDescription();
            d.FinishDocument();
            // A result of 0 here means the user stopped the walk, so only a real failure has its
            // code and text put back after FinishDocument.
            if (result != 0 && result != kNoMoreDocuments) {
                d.setResultCode(result);
                d.setResultCodeDescription(description);
            }
        } else if (result == kNoMoreDocuments) {
            ShowInfo(GetRes("Нет найденных документов"), this);
        }
    });
}

void TfmDBSession::btn1Click()
{
    RunLoop(btnStopPrintKL, [this] {
        Memo->clear();
        QueryShift();
        TDriver &d = Driver();
        int count = 0;
        int result = 0;
        do {
            result = d.DBGetNextDocument();
            if (result == 0) {
                ++count;
                const int type = d.DBDocType();
                // Only document types 1 to 4 are listed, but every document read is counted. A
                // shift with none of these types therefore shows an empty memo and no message.
                if (type >= 1 && type <= 4) {
                    Memo->appendPlainText(GetRes("СМЕНА %1/ФД %2").arg(d.SessionNumber()).arg(d.DocumentNumber()));
                    Memo->appendPlainText(DBDateTimeText(d.Date(), d.Time()) + GetRes("  КАССОВЫЙ ЧЕК/")
                                          + DBDocTypeToStr(type));
                    Memo->appendPlainText(GetRes("ИТОГ =") + DBSummText(d.Summ1()));
                    Memo->appendPlainText(QString());
                }
            }
            QCoreApplication::processEvents();
        } while (result == 0 && !Stopped());
        EndWalk(result);
        if (count == 0 && result == kNoMoreDocuments)
            ShowInfo(GetRes("Нет найденных документов"), this);
    });
}
