/*
 * Builds the page that prints raster lines. One button prints a line given in hex, repeated a
 * chosen number of times. The other prints a solid black line whose length in bytes is first
 * checked against the device's width. Both handlers fill driver properties and then call
 * PrintLine, and only the hex line applies the flags group.
 */
#include "fmuPrintLine.h"

#include "BinUtils.h"
#include "Errors.h"
#include "LangUtils.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untTextPrint.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfmPrintLine::TfmPrintLine(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmPrintLine"));
    setWindowTitle(GetRes("Линия"));
    TTextForm form(this);
    QWidget *c = form.Content();
    edtLineData = CreateLineEdit(c, "edtLineData", QStringLiteral("FF FF FF FF FF FF FF FF FF FF FF FF "),
                                 "LineDataHex", kTextLimit);
    form.Row(GetRes("Данные, Hex:"), edtLineData);
    // The hex line's repeat count comes from this box; the black line uses seLineCount and
    // seByteCount instead.
    seLineNumber = CreateSpinEdit(c, "seLineNumber", 1, 65535, 10, "LineNumber");
    form.Row(GetRes("Количество, 0..65535:"), seLineNumber);
    chbLineSwapBytes = CreateCheckBox(c, "chbLineSwapBytes", "Переворачивать байты", false, "LineSwapBytes");
    form.Wide(chbLineSwapBytes);
    Flags.Create(form);
    seLineCount = CreateSpinEdit(c, "seLineCount", 0, 65535, 20, "LineNumber");
    form.Row(GetRes("Количество линий:"), seLineCount);
    seByteCount = CreateSpinEdit(c, "seByteCount", 0, 65535, 0, "LineData");
    form.Row(GetRes("Длина линии, байт:"), seByteCount);

    auto *buttons = new QVBoxLayout;
    btnPrintLine = CreateButton(this, QStringLiteral("btnPrintLine"), GetRes("Печать линии"), QStringLiteral("PrintLine"));
    btnBlackLine = CreateButton(this, QStringLiteral("btnBlackLine"), GetRes("Печать черной линии"),
                                QStringLiteral("PrintLine"));
    buttons->addWidget(btnPrintLine);
    buttons->addWidget(btnBlackLine);
    FormWithButtons(this, c, buttons);

    BindOperation(btnPrintLine, &TfmPrintLine::btnPrintLineClick);
    BindOperation(btnBlackLine, &TfmPrintLine::btnBlackLineClick);
}

void TfmPrintLine::btnPrintLineClick()
{
    TDriver &d = Driver();
    Flags.Apply();
    d.setLineDataHex(edtLineData->text());
    d.setLineNumber(seLineNumber->value());
    d.setLineSwapBytes(chbLineSwapBytes->isChecked());
    d.PrintLine();
}

// The line is at most as wide as the device prints: the model's line width
// in bytes, or its print width when it reports none.
void TfmPrintLine::btnBlackLineClick()
{
    TDriver &d = Driver();
    d.setFontType(1);
    int width = d.MaxLineWidth();
    if (width == 0) {
        Check(d.GetFontMetrics());
        // The print width is divided by 8 to get bytes, so a print width of 576 allows at most 72
        // bytes.
        width = d.PrintWidth() / 8;
    }
    const int count = seByteCount->value();
    // A count equal to the width passes and one byte more throws before anything is sent; a count
    // of 0 passes and builds empty line data.
    if (count > width)
        throw Exception(GetRes("Неверная длина линии"));
    // Every byte is 0xFF, all bits set, turned into the string form that setLineData takes.
    d.setLineData(BytesToString(QByteArray(count, char(0xFF))));
    d.setLineNumber(seLineCount->value());
    d.PrintLine();
}
