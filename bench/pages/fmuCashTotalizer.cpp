/*
 * Lists the device's money registers in a text memo. The two read buttons run ReadAll or
 * ReadExCashReg through RunList. Each read clears FLines, writes a caption, adds one line per
 * register from the driver and then moves the caret back to the top. Plain registers 0 to 255 use
 * GetCashReg, and extended registers 4096 to 4522 use GetCashRegEx; a few extended registers are
 * shown as whole counts. The third button runs FNCountersSync as a single checked driver
 * operation.
 */
#include "fmuCashTotalizer.h"

#include "LangUtils.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untRegisterLines.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Name column width passed to RegisterLine for every line on this page.
constexpr int kNameWidth = 56;

// The extended registers that hold a count, not an amount.
constexpr int kCountRegisters[] = {4228, 4229, 4230, 4243, 4256, 4269, 4282, 4283, 4285, 4287, 4289, 4291, 4292, 4293,
                                   4306, 4319, 4332, 4345, 4346, 4348, 4350, 4352, 4354, 4355, 4357, 4359, 4361};

// This is a binary search, so kCountRegisters must stay in ascending order; an entry out of order
// can make a listed register print as an amount.
bool IsCountRegister(int number)
{
    return std::binary_search(std::begin(kCountRegisters), std::end(kCountRegisters), number);
}

} // namespace

TfmCashTotalizer::TfmCashTotalizer(QWidget *parent)
    : TStoppablePage(parent), Memo(CreateMemo(this, QStringLiteral("Memo"))), FLines(Memo, {})
{
    setObjectName(QStringLiteral("fmCashTotalizer"));
    setWindowTitle(GetRes("Денежные регистры"));
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QVBoxLayout *column = MemoWithButtons(this, Memo);
    btnReadAll = CreateButton(this, QStringLiteral("btnReadAll"), GetRes("Прочитать денежные регистры"),
                              QStringLiteral("GetCashReg"));
    btnReadExCashReg = CreateButton(this, QStringLiteral("btnReadExCashReg"),
                                    GetRes("Прочитать расширенные регистры (К)"), QStringLiteral("GetCashRegEx"));
    btnReadFNCounters = CreateButton(this, QStringLiteral("btnReadFNCounters"),
                                     GetRes("Синхронизировать регистры с счетчиками ФН"),
                                     QStringLiteral("FNCountersSync"));
    btnStop = CreateButton(this, QStringLiteral("btnStop"), GetRes("Прервать"));
    for (QPushButton *b : {btnReadAll, btnReadExCashReg, btnReadFNCounters, btnStop})
        column->addWidget(b);
    column->addStretch(1);
    SetStopButton(btnStop);
    connect(btnReadAll, &QPushButton::clicked, this, [this] { btnReadAllClick(); });
    connect(btnReadExCashReg, &QPushButton::clicked, this, [this] { btnReadExCashRegClick(); });
    connect(btnReadFNCounters, &QPushButton::clicked, this, [this] { btnReadFNCountersClick(); });
}

void TfmCashTotalizer::btnReadAllClick() { RunList(FLines, [this] { ReadAll(); }); }
void TfmCashTotalizer::btnReadExCashRegClick() { RunList(FLines, [this] { ReadExCashReg(); }); }

void TfmCashTotalizer::btnReadFNCountersClick()
{
    RunOperation([] {
        TDriver &d = Driver();
        d.Check(d.FNCountersSync());
    });
}

void TfmCashTotalizer::ReadAll()
{
    TDriver &d = Driver();
    FLines.Clear();
    AddCaption(FLines, GetRes(" ДЕНЕЖНЫЕ РЕГИСТРЫ:"));
    // The loop runs on the GUI thread, so without processEvents the stop button's click could not
    // be handled until all 256 registers were read.
    for (int number = 0; number <= 255; ++number) {
        CheckStopped();
        d.setRegisterNumber(number);
        // A non-zero result from the driver ends the listing through AbortList with the driver's
        // error text.
        if (d.GetCashReg() != 0)
            AbortList(ErrorStopText());
        FLines.Add(RegisterLine(number, d.NameCashReg(), d.AmountToStr(d.ContentsOfCashRegister()), kNameWidth));
        QCoreApplication::processEvents();
    }
    FLines.CaretToStart();
}

void TfmCashTotalizer::ReadExCashReg()
{
    TDriver &d = Driver();
    FLines.Clear();
    AddCaption(FLines, GetRes(" ДЕНЕЖНЫЕ РЕГИСТРЫ (К):"));
    // Reads 427 extended registers, 4096 through 4522, each with GetCashRegEx and named with
    // NameCashRegEx.
    for (int number = 4096; number <= 4522; ++number) {
        CheckStopped();
        d.setRegisterNumber(number);
        if (d.GetCashRegEx() != 0)
            AbortList(ErrorStopText());
        const Currency content = d.ContentsOfCashRegister();
        // A count register shows raw / 10000 rounded to the nearest integer, so a raw of 30000
        // shows as 3 and 29999 also as 3. Every other register goes through AmountToStr like the
        // plain registers.
        const QString value = IsCountRegister(number) ? QString::number(std::llround(content.raw / 10000.0))
                                                      : d.AmountToStr(content);
        FLines.Add(RegisterLine(number, d.NameCashRegEx(), value, kNameWidth));
        QCoreApplication::processEvents();
    }
    FLines.CaretToStart();
}
