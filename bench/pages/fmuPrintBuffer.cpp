#include "fmuPrintBuffer.h"

#include "LangUtils.h"
#include "untControlParams.h"
#include "untControls.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untTextPrint.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfmPrintBuffer::TfmPrintBuffer(QWidget *parent) : TLoopPage(parent)
{
    setObjectName(QStringLiteral("fmPrintBuffer"));
    setWindowTitle(GetRes("Буфер"));
    TTextForm form(this);
    QWidget *c = form.Content();
    seLineNumber = CreateSpinEdit(c, "seLineNumber", 0, 65535, 0, "LineNumber");
    form.Row(GetRes("Номер строки:"), seLineNumber);
    // The index is sent as PrintBufferFormat. The default, 2, is "Все символы".
    cbPrintBufferFormat = new QComboBox(c);
    cbPrintBufferFormat->setObjectName(QStringLiteral("cbPrintBufferFormat"));
    cbPrintBufferFormat->setToolTip(QStringLiteral("PrintBufferFormat"));
    cbPrintBufferFormat->addItems({GetRes("Без изменений"), GetRes("Только текст"), GetRes("Все символы")});
    cbPrintBufferFormat->setCurrentIndex(2);
    form.Row(GetRes("Формат строки:"), cbPrintBufferFormat);
    Memo = CreateMemo(this, QStringLiteral("Memo"));
    SetControlTag(Memo, NotStoredTag);

    auto *buttons = new QVBoxLayout;
    btnClearPrintBuffer = CreateButton(this, QStringLiteral("btnClearPrintBuffer"), GetRes("Очистить буфер печати"),
                                       QStringLiteral("ClearPrintBuffer"));
    btnReadPrintBufferLineNumber = CreateButton(this, QStringLiteral("btnReadPrintBufferLineNumber"),
                                                GetRes("Получить количество строк"),
                                                QStringLiteral("ReadPrintBufferLineNumber"));
    btnReadPrintBufferLine = CreateButton(this, QStringLiteral("btnReadPrintBufferLine"),
                                          GetRes("Получить строку по номеру"), QStringLiteral("ReadPrintBufferLine"));
    btnReadPrintBuffer = CreateButton(this, QStringLiteral("btnReadPrintBuffer"), GetRes("Получить весь буфер"),
                                      QStringLiteral("ReadPrintBufferLine"));
    btnStop = CreateButton(this, QStringLiteral("btnStop"), GetRes("Прервать"));
    btnClear = CreateButton(this, QStringLiteral("btnClear"), GetRes("Очистить"));
    for (QPushButton *b : {btnClearPrintBuffer, btnReadPrintBufferLineNumber, btnReadPrintBufferLine,
                           btnReadPrintBuffer, btnStop, btnClear})
        buttons->addWidget(b);
    // Registers btnStop with the loop page. The same button is passed to RunLoop below, so it can
    // end the whole-buffer read.
    AddStopButton(btnStop);
    FormWithButtons(this, c, buttons, Memo);

    connect(btnClearPrintBuffer, &QPushButton::clicked, this,
            [this] { RunOperation([] { Check(Driver().ClearPrintBuffer()); }); });
    connect(btnReadPrintBufferLineNumber, &QPushButton::clicked, this, [this] { btnReadPrintBufferLineNumberClick(); });
    connect(btnReadPrintBufferLine, &QPushButton::clicked, this, [this] { btnReadPrintBufferLineClick(); });
    connect(btnReadPrintBuffer, &QPushButton::clicked, this, [this] { btnReadPrintBufferClick(); });
    // Empties only the memo; the device buffer is left alone.
    connect(btnClear, &QPushButton::clicked, this, [this] { Memo->clear(); });
}

void TfmPrintBuffer::btnReadPrintBufferLineNumberClick()
{
    RunOperation([this] {
        TDriver &d = Driver();
        Memo->clear();
        Check(d.ReadPrintBufferLineNumber());
        // Both counts are read from driver properties after the one ReadPrintBufferLineNumber
        // call.
        Memo->appendPlainText(
            QStringLiteral("%1 : %2").arg(GetRes("Количество строк в буфере печати")).arg(d.PrintBufferLineNumber()));
        Memo->appendPlainText(QStringLiteral("%1 : %2").arg(GetRes("Количество напечатаных строк")).arg(d.LineNumber()));
    });
}

void TfmPrintBuffer::btnReadPrintBufferLineClick()
{
    RunOperation([this] {
        TDriver &d = Driver();
        Memo->clear();
        // The line number comes from the spin box here. The whole-buffer loop instead sets each
        // number from 0 up.
        d.setLineNumber(seLineNumber->value());
        d.setPrintBufferFormat(cbPrintBufferFormat->currentIndex());
        Check(d.ReadPrintBufferLine());
        Memo->appendPlainText(d.StringForPrinting());
    });
}

void TfmPrintBuffer::btnReadPrintBufferClick()
{
    RunLoop(btnStop, [this] {
        TDriver &d = Driver();
        Memo->clear();
        d.setPrintBufferFormat(cbPrintBufferFormat->currentIndex());
        Check(d.ReadPrintBufferLineNumber());
        const int count = d.PrintBufferLineNumber();
        // Stopped() is checked before each line, so a stop ends the read between lines. A count of
        // 0 leaves the memo empty.
        for (int line = 0; line < count && !Stopped(); ++line) {
            d.setLineNumber(line);
            Check(d.ReadPrintBufferLine());
            Memo->appendPlainText(QStringLiteral("%1: %2").arg(line, 3, 10, QLatin1Char('0')).arg(d.StringForPrinting()));
            Step();
        }
    });
}
