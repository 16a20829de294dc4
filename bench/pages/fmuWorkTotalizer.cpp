/*
 * Lists the operation registers in a memo, and the page's Stop button can interrupt the listing.
 * ReadAll walks register numbers from 0 and adds one formatted line per register. For three
 * register pairs, the high register's line also shows the 32-bit total built from both halves.
 * RunList runs the walk with FLines.
 */
#include "fmuWorkTotalizer.h"

#include "LangUtils.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untRegisterLines.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

namespace {

// Width of the name column in each register line.
constexpr int kNameWidth = 50;
// The code that ends the list normally: no such register.
constexpr int kNoSuchRegister = 51;

} // namespace

TfmWorkTotalizer::TfmWorkTotalizer(QWidget *parent)
    : TStoppablePage(parent), Memo(CreateMemo(this, QStringLiteral("Memo"))), FLines(Memo, {})
{
    setObjectName(QStringLiteral("fmWorkTotalizer"));
    setWindowTitle(GetRes("Операционные регистры"));
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QVBoxLayout *column = MemoWithButtons(this, Memo);
    btnReadAll = CreateButton(this, QStringLiteral("btnReadAll"), GetRes("Прочитать все"),
                              QStringLiteral("GetOperationReg"));
    btnStop = CreateButton(this, QStringLiteral("btnStop"), GetRes("Прервать"));
    column->addWidget(btnReadAll);
    column->addWidget(btnStop);
    column->addStretch(1);
    SetStopButton(btnStop);
    connect(btnReadAll, &QPushButton::clicked, this, [this] { btnReadAllClick(); });
}

void TfmWorkTotalizer::btnReadAllClick() { RunList(FLines, [this] { ReadAll(); }); }

void TfmWorkTotalizer::ReadAll()
{
    TDriver &d = Driver();
    FLines.Clear();
    // The low registers of the pairs; each high register follows its low one.
    const std::array<int, 3> pairs = d.CapFN() ? std::array<int, 3>{185, 196, 198} : std::array<int, 3>{185, 195, 197};
    const auto isLow = [&pairs](int n) { return n == pairs[0] || n == pairs[1] || n == pairs[2]; };
    AddCaption(FLines, GetRes(" ОПЕРАЦИОННЫЕ РЕГИСТРЫ:"));
    quint32 low = 0;
    // The list ends at code 51 or after register 255, and any other error code aborts it with
    // ErrorStopText.
    for (int number = 0; number <= 255; ++number) {
        CheckStopped();
        d.setRegisterNumber(number);
        if (const int code = d.GetOperationReg()) {
            if (code == kNoSuchRegister)
                break;
            AbortList(ErrorStopText());
        }
        const int content = d.ContentsOfOperationRegister();
        QString value = QString::number(content);
        if (isLow(number)) {
            // Only the low 16 bits are kept, for the high register's line.
            low = quint32(content) & 0xFFFF;
        } else if (isLow(number - 1)) {
            // A counter is never negative: the total prints unsigned.
            const quint32 total = ((quint32(content) & 0xFFFF) << 16) | low;
            value = QStringLiteral("%1 (Total: %2)").arg(content).arg(total);
        }
        FLines.Add(RegisterLine(number, d.NameOperationReg(), value, kNameWidth));
        // Lets a Stop click be handled, so CheckStopped sees it at the next register.
        QCoreApplication::processEvents();
    }
    FLines.CaretToStart();
}
