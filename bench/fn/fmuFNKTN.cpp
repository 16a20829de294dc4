/*
 * Builds a page that sends one product code of a chosen marking type to the driver. The
 * constructor lays out the type combo, a GTIN edit, a hint label, the code memo and ASCII/HEX
 * buttons, and it reruns UpdateForm whenever the type changes. UpdateForm enables the GTIN only
 * for Data Matrix and shows the hint that DataInfo picks for the type. The send button copies the
 * fields into the driver's properties and then calls FNSendItemCodeData.
 */
#include "fmuFNKTN.h"

#include "BinUtils.h"
#include "LangUtils.h"
#include "untDriver.h"
#include "untFNForm.h"
#include "untKTNCodes.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

const TCodedItems kMarkingTypes = {
    {"Нераспознанный код (0)", 0},
    {"Код EAN-8, UPC-E (17672)", KtEAN8},
    {"Код EAN-13, UPC-A (17677)", KtEAN13},
    {"Код ITF-14 (18702)", KtITF14},
    {"Код GS1 Data Matrix (17485)", KtDataMatrix},
    {"Код мехового изделия (21062)", KtFur},
    {"Код EGAIS 2.0 PDF14 (50452)", KtEGAIS20},
    {"Код EGAIS 3.0 Data Matrix (50462)", KtEGAIS30},
};

// Returns the untranslated hint for a marking type code, and an empty string for a code with no
// case; UpdateForm passes the result through GetRes.
const char *DataInfo(int type)
{
    switch (type) {
    case 0: return "Массив информации шк товара. Длина до 30 байт";
    case KtDataMatrix: return "Серийный номер (и GTIN)";
    case KtEAN8: return "Код товара в кодировке EAN-8 в формате ASCII. 8 цифр";
    case KtEAN13: return "Код товара в кодировке EAN-13 в формате ASCII. 13 цифр";
    case KtITF14: return "Код товара в кодировке ITF-14 в формате ASCII. 14 цифр";
    case KtFur: return "Код мехового изделия. 20 символов (СС-ЦЦЦЦЦЦ-СССССССССС)";
    case KtEGAIS20: return "Код EGAIS 2.0 в кодировке ASCII. 23 символа (с 9 по 31 из 68)";
    case KtEGAIS30: return "Код EGAIS 3.0 в кодировке ASCII. Первые 14 символов из 150";
    }
    return "";
}

} // namespace

TfmFNKTN::TfmFNKTN(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmFNKTN"));
    setWindowTitle(GetRes("КТ"));
    TFieldForm form(this);
    cbMarkingType = form.CodedCombo("cbMarkingType", "Тип маркировки:", kMarkingTypes, "MarkingType");
    edtGTIN = form.Edit("edtGTIN", "GTIN:", QString(), "GTIN");
    lblDataInfo = new QLabel(form.Content());
    lblDataInfo->setObjectName(QStringLiteral("lblDataInfo"));
    lblDataInfo->setWordWrap(true);
    form.Wide(lblDataInfo);
    memBarcode = CreateCodeMemo(form.Content(), false);
    memBarcode->setToolTip(QStringLiteral("BarCode"));
    form.Row(GetRes("Код товара"), memBarcode);
    auto *modes = CreateModeButtons(form.Content(), rbASCII, rbHEX);
    form.Wide(modes);
    form.Button("btnFNSendItemCodeData", "Передать КТ", "FNSendItemCodeData", [this] { btnFNSendItemCodeDataClick(); });
    form.Finish();
    connect(cbMarkingType, &QComboBox::currentIndexChanged, this, [this] { UpdateForm(); });
    UpdateForm();
}

void TfmFNKTN::UpdateForm()
{
    // The type is the code stored with the selected combo item, not its index, so it can be
    // compared directly with the Kt constants.
    const int type = ItemCode(cbMarkingType);
    edtGTIN->setEnabled(type == KtDataMatrix);
    lblDataInfo->setText(GetRes(DataInfo(type)));
}

void TfmFNKTN::btnFNSendItemCodeDataClick()
{
    // Data Matrix codes go out as a serial number plus a GTIN; every other type goes out as a
    // plain or hex barcode.
    RunOperation([this] {
        TDriver &d = Driver();
        const QString text = CodeText(memBarcode);
        d.setMarkingType(ItemCode(cbMarkingType));
        // The branch tests the value read back from the driver after setting it, so it follows
        // whatever the driver keeps as the marking type.
        if (d.MarkingType() == KtDataMatrix) {
            // In HEX mode the memo's hex text is turned into bytes and then into a string, because
            // only the serial-number setter is used here and it has no hex form.
            d.setSerialNumber(rbASCII->isChecked() ? text : BytesToString(HexToStr(text)));
            d.setGTIN(edtGTIN->text());
        } else if (rbASCII->isChecked()) {
            d.setBarCode(text);
        } else {
            d.setBarcodeHex(text);
        }
        d.FNSendItemCodeData();
    });
}
