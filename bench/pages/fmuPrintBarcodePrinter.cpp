/*
 * Builds the "Штрихкод 2" page, which asks the printer to draw barcodes itself. Initialize fills
 * the type list from kTypes, storing each symbology's code as item data. The single print sends
 * the chosen code with the page's data. The "all" print walks kSamples, printing a dashed
 * separator and a label before each barcode. SetSymbolProperties sends the shared height, width
 * and HRI settings once before either print. The optional cut comes before the optional full-width
 * line.
 */
#include "fmuPrintBarcodePrinter.h"

#include "LangUtils.h"
#include "untBarcodePages.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untTextPrint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The printer's symbologies: name and BarcodeType.
struct TPrinterBarcode {
    const char *name;
    int code;
};

// The codes skip 9, 18 and 19, so the list index cannot serve as BarcodeType. The code travels as
// item data instead.
constexpr TPrinterBarcode kTypes[] = {
    {"UPC-A", 0},
    {"UPC-E", 1},
    {"EAN13 (JAN)", 2},
    {"EAN8 (JAN)", 3},
    {"CODE39", 4},
    {"ITF", 5},
    {"CODABAR", 6},
    {"CODE93", 7},
    {"CODE128", 8},
    {"PDF417", 10},
    {"GS1 Omnidirectional", 11},
    {"GS1 Truncated", 12},
    {"GS1 Limited", 13},
    {"GS1 Expanded", 14},
    {"GS1 Stacked", 15},
    {"GS1 Stacked Omnidirectional", 16},
    {"GS1 Expanded Stacked", 17},
    {"CODE32", 20},
};

// The printout of every symbology: label, data, BarcodeType.
struct TSample {
    const char *label;
    const char *data;
    int code;
};

// Holds 17 samples, one for each kTypes entry except CODE32 (20), so the "all" printout has no
// CODE32.
constexpr TSample kSamples[] = {
    {"UPC-A: ", "123456789012", 0},
    {"UPC-E: ", "123456789012", 1},
    {"EAN13: ", "123456789012", 2},
    {"EAN8: ", "1234567", 3},
    {"CODE39: ", "123456789012", 4},
    {"ITF25: ", "123456789012", 5},
    {"CODABAR: ", "A123456789012D", 6},
    {"CODE93: ", "123456789012", 7},
    {"CODE128: ", "123456789012", 8},
    {"PDF417: ", "123456789012", 10},
    {"GS1 DataBar Omnidirectional: ", "1234567890123", 11},
    {"GS1 DataBar Truncated: ", "1234567890123", 12},
    {"GS1 DataBar Limited: ", "1234567890123", 13},
    {"GS1 DataBar Expanded: ", "123456789012", 14},
    {"GS1 DataBar Stacked: ", "1234567890123", 15},
    {"GS1 DataBar Stacked Omnidirectional: ", "1234567890123", 16},
    {"GS1 DataBar Expanded Stacked: ", "123456789012", 17},
};

} // namespace

TfmPrintBarcodePrinter::TfmPrintBarcodePrinter(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmPrintBarcodePrinter"));
    setWindowTitle(GetRes("Штрихкод 2"));
    TTextForm form(this);
    QWidget *c = form.Content();
    edtBarcode = CreateLineEdit(c, "edtBarcode", QStringLiteral("12345678901234567890"), "BarCode", kTextLimit);
    form.Row(GetRes("Данные штрихкода:"), edtBarcode);
    cbBarcodeType = CreateComboBox(c, "cbBarcodeType", "BarcodeType");
    form.Row(GetRes("Тип штрихкода:"), cbBarcodeType);
    seBarWidth = CreateSpinEdit(c, "seBarWidth", 1, 255, 2, "BarWidth");
    form.Row(GetRes("Ширина штриха, точек:"), seBarWidth);
    // Height tops out at 255 here, while the line and graphics page allows 0..1199.
    seLineNumber = CreateSpinEdit(c, "seLineNumber", 0, 255, 100, "LineNumber");
    form.Row(GetRes("Высота штрихкода, точек:"), seLineNumber);
    seFontType = CreateSpinEdit(c, "seFontType", 0, 255, 0, "FontType");
    form.Row(GetRes("Шрифт HRI"), seFontType);
    seHRIPosition = CreateSpinEdit(c, "seHRIPosition", 0, 255, 0, "HRIPosition");
    form.Row(GetRes("Позиция HRI:"), seHRIPosition);
    chbCutPaper = CreateCheckBox(c, "chbCutPaper", "Выполнять отрезку", true);
    form.Wide(chbCutPaper);
    chbPrintMaxWidth = CreateCheckBox(c, "chbPrintMaxWidth", "Печатать максимальную ширину", true);
    form.Wide(chbPrintMaxWidth);

    auto *buttons = new QVBoxLayout;
    btnPrintBarcodeUsingPrinter = CreateButton(this, QStringLiteral("btnPrintBarcodeUsingPrinter"),
                                               GetRes("Печать штрихкода средствами принтера"),
                                               QStringLiteral("PrintBarcodeUsingPrinter"));
    btnPrintAllBarcodes = CreateButton(this, QStringLiteral("btnPrintAllBarcodes"), GetRes("Печатать все штрих-коды"),
                                       QStringLiteral("PrintBarcodeUsingPrinter"));
    buttons->addWidget(btnPrintBarcodeUsingPrinter);
    buttons->addWidget(btnPrintAllBarcodes);
    FormWithButtons(this, c, buttons);

    BindOperation(btnPrintBarcodeUsingPrinter, &TfmPrintBarcodePrinter::btnPrintBarcodeUsingPrinterClick);
    BindOperation(btnPrintAllBarcodes, &TfmPrintBarcodePrinter::btnPrintAllBarcodesClick);
    // Fills the type list at construction. Initialize clears the list first, so calling it again
    // does not duplicate entries.
    Initialize();
}

void TfmPrintBarcodePrinter::Initialize()
{
    cbBarcodeType->clear();
    for (const TPrinterBarcode &type : kTypes)
        cbBarcodeType->addItem(QString::fromLatin1(type.name), type.code);
    cbBarcodeType->setCurrentIndex(0);
}

void TfmPrintBarcodePrinter::SetSymbolProperties()
{
    TDriver &d = Driver();
    d.setLineNumber(seLineNumber->value());
    d.setBarWidth(seBarWidth->value());
    d.setHRIPosition(seHRIPosition->value());
    d.setFontType(seFontType->value());
}

void TfmPrintBarcodePrinter::btnPrintBarcodeUsingPrinterClick()
{
    TDriver &d = Driver();
    SetSymbolProperties();
    // Reads the stored code, not the index. For example, "PDF417" sits at index 9 but sends 10.
    d.setBarcodeType(cbBarcodeType->currentData().toInt());
    d.setBarCode(edtBarcode->text());
    Check(d.PrintBarcodeUsingPrinter());
    if (chbCutPaper->isChecked())
        BarcodeCutPaper(0, kBarcodePause);
    if (chbPrintMaxWidth->isChecked())
        BarcodePrintMaxWidthLine(0);
}

void TfmPrintBarcodePrinter::btnPrintAllBarcodesClick()
{
    TDriver &d = Driver();
    SetSymbolProperties();
    for (const TSample &sample : kSamples) {
        // A 35-dash separator and the sample's label go before each barcode, each line checked on
        // its own.
        d.setStringForPrinting(QString(35, QLatin1Char('-')));
        Check(d.PrintString());
        d.setStringForPrinting(QString::fromLatin1(sample.label));
        Check(d.PrintString());
        // Only type and data change per sample. Height, width, HRI position and font stay as
        // SetSymbolProperties set them before the loop.
        d.setBarcodeType(sample.code);
        d.setBarCode(QString::fromLatin1(sample.data));
        Check(d.PrintBarcodeUsingPrinter());
    }
    if (chbCutPaper->isChecked())
        BarcodeCutPaper(0, kBarcodePause);
    if (chbPrintMaxWidth->isChecked())
        BarcodePrintMaxWidthLine(0);
}
