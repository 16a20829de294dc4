/*
 * A page that loads a file's bytes and prints them as a PDF417 code. Opening a file keeps the
 * bytes in FData and shows their size. Printing hands the bytes to the driver as hex, together
 * with the form's barcode parameters, then cuts the paper if the box is ticked. Combo indices are
 * turned back into parameter values at print time, so the order in which the lists are filled must
 * stay in step with btnPrintPDF417Click.
 */
#include "fmuPDF417.h"

#include "BinUtils.h"
#include "LangUtils.h"
#include "untBarcodePages.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untTextPrint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// "2" to "8", "3" chosen.
void FillSizes(QComboBox *box)
{
    for (int size = 2; size <= 8; ++size)
        box->addItem(QString::number(size));
    // Index 1 is "3"; at print time index + 2 gives the size back, so index 1 sends 3.
    box->setCurrentIndex(1);
}

} // namespace

TfmPDF417::TfmPDF417(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmPDF417"));
    setWindowTitle(QStringLiteral("PDF417"));
    TTextForm form(this);
    QWidget *c = form.Content();
    auto *title = new QLabel(GetRes("Печать штрих-кода PDF417 на принтере VKP80"), c);
    title->setObjectName(QStringLiteral("lblTitle"));
    form.Wide(title);
    cbColumnCount = CreateComboBox(c, "cbColumnCount", "BarcodeParameter1");
    // Index 0 is the automatic choice and index n holds the text n, so the index is sent unchanged
    // as the column count.
    cbColumnCount->addItem(GetRes("0, autoselect"));
    for (int count = 1; count <= 30; ++count)
        cbColumnCount->addItem(QString::number(count));
    cbColumnCount->setCurrentIndex(0);
    form.Row(GetRes("Количество колонок, 0..30:"), cbColumnCount);
    seRowCount = CreateSpinEdit(c, "seRowCount", 0, 90, 0, "BarcodeParameter2");
    form.Row(GetRes("Количество рядов, 0, 3..90:"), seRowCount);
    cbModuleWidth = CreateComboBox(c, "cbModuleWidth", "BarcodeParameter3");
    FillSizes(cbModuleWidth);
    form.Row(GetRes("Ширина модуля, 2..8:"), cbModuleWidth);
    cbSymbolHeight = CreateComboBox(c, "cbSymbolHeight", "BarcodeParameter4");
    FillSizes(cbSymbolHeight);
    form.Row(GetRes("Высота символа, 2..8:"), cbSymbolHeight);
    seErrorCorrectionLevel = CreateSpinEdit(c, "seErrorCorrectionLevel", 0, 8, 0, "BarcodeParameter5");
    form.Row(GetRes("Уровень коррекции ошибок:"), seErrorCorrectionLevel);
    cbBarcodeAlignment = CreateComboBox(c, "cbBarcodeAlignment", "BarcodeAlignment");
    FillAlignment(cbBarcodeAlignment);
    form.Row(GetRes("Выравнивание:"), cbBarcodeAlignment);
    chbCutPaper = CreateCheckBox(c, "chbCutPaper", "Выполнять отрезку", true);
    form.Wide(chbCutPaper);
    edtStatus = CreateLineEdit(c, "edtStatus", GetRes("Файл не открыт"));
    edtStatus->setReadOnly(true);
    form.Row(GetRes("Файл:"), edtStatus);

    auto *buttons = new QVBoxLayout;
    btnOpenFile = CreateButton(this, QStringLiteral("btnOpenFile"), GetRes("Открыть файл"));
    btnPrintPDF417 = CreateButton(this, QStringLiteral("btnPrintPDF417"), GetRes("Напечатать"),
                                  QStringLiteral("LoadAndPrint2DBarcode"));
    btnCutPaper = CreateButton(this, QStringLiteral("btnCutPaper"), GetRes("Выполнить отрезку"),
                               QStringLiteral("CutCheck"));
    for (QPushButton *b : {btnOpenFile, btnPrintPDF417, btnCutPaper})
        buttons->addWidget(b);
    FormWithButtons(this, c, buttons);

    BindOperation(btnOpenFile, &TfmPDF417::btnOpenFileClick);
    BindOperation(btnPrintPDF417, &TfmPDF417::btnPrintPDF417Click);
    BindOperation(btnCutPaper, &TfmPDF417::btnCutPaperClick);
}

void TfmPDF417::btnOpenFileClick()
{
    QByteArray data;
    // A false result returns here, keeping the previously loaded bytes and status text.
    if (!ReadBarcodeFile(this, data))
        return;
    FData = data;
    edtStatus->setText(BarcodeFileStatus(FData.size()));
}

void TfmPDF417::btnPrintPDF417Click()
{
    TDriver &d = Driver();
    d.setBarcodeType(0);
    d.setBlockDataHex(StrToHex(FData));
    d.setBarcodeParameter1(cbColumnCount->currentIndex());
    d.setBarcodeParameter2(seRowCount->value());
    // Sizes are recovered from the index: index 4 is "6", so 6 is sent.
    d.setBarcodeParameter3(cbModuleWidth->currentIndex() + 2);
    d.setBarcodeParameter4(cbSymbolHeight->currentIndex() + 2);
    d.setBarcodeParameter5(seErrorCorrectionLevel->value());
    d.setBarcodeAlignment(cbBarcodeAlignment->currentIndex());
    Check(d.LoadAndPrint2DBarcode());
    // Cutting happens only after Check has been given the print result.
    if (chbCutPaper->isChecked())
        BarcodeCutPaper(0, 0);
}

void TfmPDF417::btnCutPaperClick()
{
    BarcodeCutPaper(0, 0);
}
