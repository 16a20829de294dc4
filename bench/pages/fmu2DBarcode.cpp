/*
 * A page that sets up and prints two-dimensional barcodes through the driver, either from a string
 * in one call or from a file. The file is read into FData, sent to the device in blocks with
 * LoadBlockData, then printed with Print2DBarcode from block 0 with the loaded length. The five
 * parameter spin boxes get their captions from FParameters by the chosen type's list index,
 * refreshed on a type change and on show. SetBarcodeParams copies the shared settings to the
 * driver before either print.
 */
#include "fmu2DBarcode.h"

#include "BinUtils.h"
#include "LangUtils.h"
#include "untBarcodePages.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untTextPrint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

Tfm2DBarcode::Tfm2DBarcode(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fm2DBarcode"));
    setWindowTitle(GetRes("2D штрихкод"));
    TTextForm form(this);
    QWidget *c = form.Content();
    cbBarcodeType = CreateComboBox(c, "cbBarcodeType", "BarcodeType");
    // Item data carry the driver's BarcodeType code, while the list index picks the captions in
    // FParameters, so both orders must stay in step.
    const std::pair<QString, int> types[] = {{QStringLiteral("PDF 417"), 0},
                                             {QStringLiteral("DATAMATRIX"), 1},
                                             {QStringLiteral("AZTEC"), 2},
                                             {QStringLiteral("QR Code"), 3},
                                             {GetRes("ЕГАИС"), 131}};
    for (const auto &[name, code] : types)
        cbBarcodeType->addItem(name, code);
    cbBarcodeType->setCurrentIndex(0);
    form.Row(GetRes("Тип штрихкода:"), cbBarcodeType);
    seBarcodeDataLength = CreateSpinEdit(c, "seBarcodeDataLength", 0, 65535, 0, "BarcodeDataLength");
    form.Row(GetRes("Длина данных:"), seBarcodeDataLength);
    seStartBlockNumber = CreateSpinEdit(c, "seStartBlockNumber", 0, 255, 0, "BarcodeStartBlockNumber");
    form.Row(GetRes("Начальный блок:"), seStartBlockNumber);
    const int defaults[5] = {0, 0, 6, 0, 2};
    const char *names[5] = {"seBarcodeParameter1", "seBarcodeParameter2", "seBarcodeParameter3",
                            "seBarcodeParameter4", "seBarcodeParameter5"};
    const char *props[5] = {"BarcodeParameter1", "BarcodeParameter2", "BarcodeParameter3", "BarcodeParameter4",
                            "BarcodeParameter5"};
    for (int i = 0; i < 5; ++i) {
        seBarcodeParameter[i] = CreateSpinEdit(c, names[i], 0, 255, defaults[i], props[i]);
        // Each row gets an empty caption here; UpdateParameterCaptions fills it from FParameters.
        lblBarcodeParameter[i] = form.Row(QString(), seBarcodeParameter[i]);
    }
    cbBarcodeAlignment = CreateComboBox(c, "cbBarcodeAlignment", "BarcodeAlignment");
    FillAlignment(cbBarcodeAlignment);
    form.Row(GetRes("Выравнивание:"), cbBarcodeAlignment);
    chkDelayedPrint = CreateCheckBox(c, "chkDelayedPrint", "Отложенная печать", false, "DelayedPrint");
    form.Wide(chkDelayedPrint);
    chbCutPaper = CreateCheckBox(c, "chbCutPaper", "Выполнять отрезку", false);
    form.Wide(chbCutPaper);
    edtStatus = CreateLineEdit(c, "edtStatus", GetRes("Файл не открыт"));
    edtStatus->setReadOnly(true);
    form.Row(GetRes("Файл:"), edtStatus);

    // The string and its own print button.
    auto *stringRow = new QWidget(c);
    auto *stringLayout = new QHBoxLayout(stringRow);
    stringLayout->setContentsMargins(0, 0, 0, 0);
    edtBarcode = CreateLineEdit(stringRow, "edtBarcode", QString(), "BarCode", kTextLimit);
    btnLoadAndPrint = CreateButton(stringRow, QStringLiteral("btnLoadAndPrint"), GetRes("Распечатать ШК"),
                                   QStringLiteral("LoadAndPrint2DBarcode"));
    stringLayout->addWidget(edtBarcode, 1);
    stringLayout->addWidget(btnLoadAndPrint);
    form.Row(GetRes("Штрихкод:"), stringRow);

    // One caption list per type, in combo order: PDF 417, DATAMATRIX, AZTEC, QR Code.
    FParameters = {
        {GetRes("Количество столбцов:"), GetRes("Количество рядов:"), GetRes("Ширина:"), GetRes("Высота:"),
         GetRes("Ур. коррекц. ошибок:")},
        {GetRes("Схема кодирования:"), GetRes("Поворот:"), GetRes("Размер точки:"), GetRes("Размер символа:"),
         GetRes("Не используется")},
        {GetRes("Схема кодирования:"), GetRes("Не используется"), GetRes("Размер точки:"), GetRes("Размер символа:"),
         GetRes("Ур. коррекц. ошибок:")},
        {GetRes("Версия, 0=авто:"), GetRes("Маска, 0=авто:"), GetRes("Размер точки, 3-8:"), GetRes("Не используется"),
         GetRes("Ур. коррекц. ошибок, 0-3:")},
    };
    // The fifth type, ЕГАИС, reuses the QR Code captions.
    FParameters.append(FParameters[3]);
    // The index was set before the signal is connected below, so the first captions are filled
    // here.
    UpdateParameterCaptions();

    auto *buttons = new QVBoxLayout;
    btnOpenFile = CreateButton(this, QStringLiteral("btnOpenFile"), GetRes("Открыть файл"));
    btnLoadBlockData = CreateButton(this, QStringLiteral("btnLoadBlockData"), GetRes("Загрузить данные"),
                                    QStringLiteral("LoadBlockData"));
    btnPrint2DBarcode = CreateButton(this, QStringLiteral("btnPrint2DBarcode"), GetRes("Распечатать ШК"),
                                     QStringLiteral("Print2DBarcode"));
    for (QPushButton *b : {btnOpenFile, btnLoadBlockData, btnPrint2DBarcode})
        buttons->addWidget(b);
    FormWithButtons(this, c, buttons);

    connect(cbBarcodeType, &QComboBox::currentIndexChanged, this, [this] { UpdateParameterCaptions(); });
    BindOperation(btnOpenFile, &Tfm2DBarcode::btnOpenFileClick);
    BindOperation(btnLoadBlockData, &Tfm2DBarcode::btnLoadBlockDataClick);
    BindOperation(btnPrint2DBarcode, &Tfm2DBarcode::btnPrint2DBarcodeClick);
    BindOperation(btnLoadAndPrint, &Tfm2DBarcode::btnLoadAndPrintClick);
}

void Tfm2DBarcode::showEvent(QShowEvent *event)
{
    // Captions are refreshed on every show as well as on each type change.
    UpdateParameterCaptions();
    TPage::showEvent(event);
}

void Tfm2DBarcode::UpdateParameterCaptions()
{
    const int index = cbBarcodeType->currentIndex();
    // An index of -1 (empty combo) or one without a caption list leaves the captions as they were.
    if (index < 0 || index >= FParameters.size())
        return;
    for (int i = 0; i < 5; ++i)
        lblBarcodeParameter[i]->setText(FParameters[index].value(i));
}

void Tfm2DBarcode::SetBarcodeParams()
{
    TDriver &d = Driver();
    // The item data, not the index, is the type code; for ЕГАИС that is 131.
    d.setBarcodeType(cbBarcodeType->currentData().toInt());
    d.setBarcodeStartBlockNumber(seStartBlockNumber->value());
    d.setBarcodeParameter1(seBarcodeParameter[0]->value());
    d.setBarcodeParameter2(seBarcodeParameter[1]->value());
    d.setBarcodeParameter3(seBarcodeParameter[2]->value());
    d.setBarcodeParameter4(seBarcodeParameter[3]->value());
    d.setBarcodeParameter5(seBarcodeParameter[4]->value());
    // The alignment is passed as the combo index, not as item data.
    d.setBarcodeAlignment(cbBarcodeAlignment->currentIndex());
    d.setDelayedPrint(chkDelayedPrint->isChecked());
}

void Tfm2DBarcode::CutIfChecked()
{
    if (chbCutPaper->isChecked())
        BarcodeCutPaper(0, 0);
}

void Tfm2DBarcode::btnOpenFileClick()
{
    QByteArray data;
    // A false result leaves the earlier data and status unchanged.
    if (!ReadBarcodeFile(this, data))
        return;
    FData = data;
    // The status shows the byte count of the file just read.
    edtStatus->setText(BarcodeFileStatus(FData.size()));
}

void Tfm2DBarcode::btnLoadBlockDataClick()
{
    TDriver &d = Driver();
    const qsizetype n = FData.size();
    // Rounds up: 150 bytes with blocks of 64 give 3 blocks, numbered 0 to 2, the last holding 22
    // bytes; an empty file sends no block and sets the length to 0.
    for (qsizetype k = 0; k < (n + kBarcodeBlockSize - 1) / kBarcodeBlockSize; ++k) {
        d.setBlockType(0);
        d.setBlockNumber(int(k));
        d.setBlockDataHex(StrToHex(FData.mid(k * kBarcodeBlockSize, kBarcodeBlockSize)));
        // Each block's result goes to Check before the next block is sent.
        Check(d.LoadBlockData());
    }
    // The spin boxes then match the loaded data, ready for Print2DBarcode from block 0.
    seStartBlockNumber->setValue(0);
    seBarcodeDataLength->setValue(int(n));
}

void Tfm2DBarcode::btnPrint2DBarcodeClick()
{
    TDriver &d = Driver();
    d.setBarcodeType(cbBarcodeType->currentData().toInt());
    // The length comes from the spin box, so it can differ from the file loaded.
    d.setBarcodeDataLength(seBarcodeDataLength->value());
    SetBarcodeParams();
    Check(d.Print2DBarcode());
    CutIfChecked();
}

// The driver loads and prints the string; its result is left to the main
// window, and the cut follows either way.
void Tfm2DBarcode::btnLoadAndPrintClick()
{
    TDriver &d = Driver();
    d.setBarCode(edtBarcode->text());
    SetBarcodeParams();
    d.LoadAndPrint2DBarcode();
    CutIfChecked();
}
