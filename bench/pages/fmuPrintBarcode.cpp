/*
 * Builds the "Штрихкод" page, which sends barcodes to the driver in three ways: the device's
 * EAN-13, driver-drawn raster lines, and driver-drawn graphics. The line and graphics handlers
 * copy the page's settings into the driver before the print call. Each print result goes through
 * Check. After that, Finish adds the optional full-width line and paper cut. Combo indices are
 * passed to the driver as they are, so list order is part of the protocol.
 */
#include "fmuPrintBarcode.h"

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

TfmPrintBarcode::TfmPrintBarcode(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmPrintBarcode"));
    setWindowTitle(GetRes("Штрихкод"));
    TTextForm form(this);
    QWidget *c = form.Content();
    edtBarcode = CreateLineEdit(c, "edtBarcode", QStringLiteral("12345678901234567890"), "BarCode", kTextLimit);
    form.Row(GetRes("Данные штрихкода:"), edtBarcode);
    cbBarcodeType = CreateComboBox(c, "cbBarcodeType", "BarcodeType");
    // The index is sent as BarcodeType, so item order must follow the numbers in the texts. For
    // example, picking "5. Code39" sends 5.
    cbBarcodeType->addItems({GetRes("0. Code128A (только линии)"), GetRes("1. Code128B (только линии)"),
                             GetRes("2. Code128C (только линии)"), GetRes("3. QR Code (только графика)"),
                             QStringLiteral("4. Code128 auto"), QStringLiteral("5. Code39"),
                             QStringLiteral("6. Code93"), QStringLiteral("7. ITF14"), QStringLiteral("8. UPCA"),
                             QStringLiteral("9. UPCE"), GetRes("10. PDF417 (только графика)"),
                             GetRes("11. AZTEC (только графика)"), QStringLiteral("12. ITF 2 of 5 Interleaved")});
    form.Row(GetRes("Тип штрихкода:"), cbBarcodeType);
    seBarWidth = CreateSpinEdit(c, "seBarWidth", 1, 255, 2, "BarWidth");
    form.Row(GetRes("Ширина штриха, точек:"), seBarWidth);
    cbBarcodeAlignment = CreateComboBox(c, "cbBarcodeAlignment", "BarcodeAlignment");
    FillAlignment(cbBarcodeAlignment);
    form.Row(GetRes("Выравнивание:"), cbBarcodeAlignment);
    cbPrintBarcodeText = CreateComboBox(c, "cbPrintBarcodeText", "PrintBarcodeText");
    cbPrintBarcodeText->addItems({GetRes("не печатать"), GetRes("под штрихкодом"), GetRes("над штрихкодом"),
                                  GetRes("под и над штрихкодом")});
    form.Row(GetRes("Печать текста:"), cbPrintBarcodeText);
    // Despite its name, this value is shown as the barcode height in dots and passed as
    // LineNumber.
    seLineNumber = CreateSpinEdit(c, "seLineNumber", 0, 1199, 100, "LineNumber");
    form.Row(GetRes("Высота штрихкода, точек:"), seLineNumber);
    seFirstLineNumber = CreateSpinEdit(c, "seFirstLineNumber", 0, 1199, 1, "FirstLineNumber");
    form.Row(GetRes("Номер первой линии:"), seFirstLineNumber);
    chbLineSwapBytes = CreateCheckBox(c, "chbLineSwapBytes", "Переворачивать байты", false, "LineSwapBytes");
    form.Wide(chbLineSwapBytes);
    chbCutPaper = CreateCheckBox(c, "chbCutPaper", "Выполнять отрезку", true);
    form.Wide(chbCutPaper);
    chbPrintMaxWidth = CreateCheckBox(c, "chbPrintMaxWidth", "Печатать максимальную ширину", false);
    form.Wide(chbPrintMaxWidth);

    auto *buttons = new QVBoxLayout;
    btnPrintBarcode = CreateButton(this, QStringLiteral("btnPrintBarcode"), GetRes("Печать штрихкода (EAN13)"),
                                   QStringLiteral("PrintBarCode"));
    btnPrintBarcodeLine = CreateButton(this, QStringLiteral("btnPrintBarcodeLine"), GetRes("Печать штрихкода линией"),
                                       QStringLiteral("PrintBarcodeLine"));
    btnPrintBarcodeGraph = CreateButton(this, QStringLiteral("btnPrintBarcodeGraph"),
                                        GetRes("Печать штрихкода графикой"), QStringLiteral("PrintBarcodeGraph"));
    for (QPushButton *b : {btnPrintBarcode, btnPrintBarcodeLine, btnPrintBarcodeGraph})
        buttons->addWidget(b);
    FormWithButtons(this, c, buttons);

    BindOperation(btnPrintBarcode, &TfmPrintBarcode::btnPrintBarcodeClick);
    BindOperation(btnPrintBarcodeLine, &TfmPrintBarcode::btnPrintBarcodeLineClick);
    BindOperation(btnPrintBarcodeGraph, &TfmPrintBarcode::btnPrintBarcodeGraphClick);
}

// Puts type and text position back to their first entries and refills the alignment list, whose
// contents come from FillAlignment.
void TfmPrintBarcode::Initialize()
{
    cbBarcodeType->setCurrentIndex(0);
    cbPrintBarcodeText->setCurrentIndex(0);
    FillAlignment(cbBarcodeAlignment);
}

// Draws the full-width pass before the cut, so the cut comes after it. Graphics prints get the
// graphics variant; line prints get the line variant with kBarcodePause.
void TfmPrintBarcode::Finish(bool graphics)
{
    if (chbPrintMaxWidth->isChecked()) {
        if (graphics)
            BarcodePrintMaxWidthGraphics();
        else
            BarcodePrintMaxWidthLine(kBarcodePause);
    }
    if (chbCutPaper->isChecked())
        BarcodeCutPaper(kBarcodePause, kBarcodePause);
}

// Only the barcode data is set here. Type, width, alignment and the other fields are not sent for
// this print.
void TfmPrintBarcode::btnPrintBarcodeClick()
{
    TDriver &d = Driver();
    d.setBarCode(edtBarcode->text());
    Check(d.PrintBarCode());
    Finish(false);
}

void TfmPrintBarcode::btnPrintBarcodeLineClick()
{
    TDriver &d = Driver();
    // Both driver-drawn paths switch to the receipt ribbon first.
    d.setUseReceiptRibbon(true);
    d.setLineNumber(seLineNumber->value());
    d.setBarCode(edtBarcode->text());
    d.setBarcodeType(cbBarcodeType->currentIndex());
    d.setBarWidth(seBarWidth->value());
    d.setBarcodeAlignment(cbBarcodeAlignment->currentIndex());
    d.setPrintBarcodeText(cbPrintBarcodeText->currentIndex());
    // Byte swapping is set only on the line path. The graphics path sends FirstLineNumber instead.
    d.setLineSwapBytes(chbLineSwapBytes->isChecked());
    Check(d.PrintBarcodeLine());
    Finish(false);
}

void TfmPrintBarcode::btnPrintBarcodeGraphClick()
{
    TDriver &d = Driver();
    d.setUseReceiptRibbon(true);
    d.setLineNumber(seLineNumber->value());
    d.setFirstLineNumber(seFirstLineNumber->value());
    d.setBarCode(edtBarcode->text());
    d.setBarcodeType(cbBarcodeType->currentIndex());
    d.setBarWidth(seBarWidth->value());
    d.setBarcodeAlignment(cbBarcodeAlignment->currentIndex());
    d.setPrintBarcodeText(cbPrintBarcodeText->currentIndex());
    Check(d.PrintBarcodeGraph());
    // Runs only after Check has returned, with graphics=true so any full-width pass is graphical.
    Finish(true);
}
