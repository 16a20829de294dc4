/*
 * Builds the page on which the driver loads a picture file into its graphics memory and then
 * prints a range of the loaded lines. Opening a file only previews it and fills the name field;
 * loading passes that name to the driver. Loading then copies the driver's first and last line
 * numbers into the two spin boxes, and both print buttons send those numbers back. The flags group
 * is applied only before extended printing.
 */
#include "fmuPrintImage2.h"

#include "Errors.h"
#include "LangUtils.h"
#include "Prompter.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untTextPrint.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>

TfmPrintImage2::TfmPrintImage2(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmPrintImage2"));
    setWindowTitle(GetRes("Изображение из файла"));
    TTextForm form(this);
    QWidget *c = form.Content();
    edtFileName = CreateLineEdit(c, "edtFileName", QString(), "FileName", kTextLimit);
    form.Row(GetRes("Файл:"), edtFileName);
    chbCenterImage = CreateCheckBox(c, "chbCenterImage", "Центрировать", true, "CenterImage");
    form.Wide(chbCenterImage);
    chbShowProgress = CreateCheckBox(c, "chbShowProgress", "Прогресс", false, "ShowProgress");
    form.Wide(chbShowProgress);
    // Both line numbers accept any non-negative int; the defaults 0 and 200 remain until a load
    // replaces them with the driver's values.
    seFirstLineNumber = CreateSpinEdit(c, "seFirstLineNumber", 0, INT_MAX, 1, "FirstLineNumber");
    form.Row(GetRes("Номер первой строки:"), seFirstLineNumber);
    seLastLineNumber = CreateSpinEdit(c, "seLastLineNumber", 0, INT_MAX, 200, "LastLineNumber");
    form.Row(GetRes("Номер последней строки:"), seLastLineNumber);
    Flags.Create(form);

    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setAlignment(Qt::AlignCenter);
    Image->setMinimumHeight(80);

    auto *buttons = new QVBoxLayout;
    btnOpen = CreateButton(this, QStringLiteral("btnOpen"), GetRes("Открыть"));
    btnLoad = CreateButton(this, QStringLiteral("btnLoad"), GetRes("Загрузить из файла"), QStringLiteral("LoadImage"));
    btnDraw = CreateButton(this, QStringLiteral("btnDraw"), GetRes("Печать"), QStringLiteral("Draw"));
    btnDrawEx = CreateButton(this, QStringLiteral("btnDrawEx"), GetRes("Расширенная печать"), QStringLiteral("DrawEx"));
    for (QPushButton *b : {btnOpen, btnLoad, btnDraw, btnDrawEx})
        buttons->addWidget(b);
    FormWithButtons(this, c, buttons, Image);

    BindOperation(btnOpen, &TfmPrintImage2::btnOpenClick);
    BindOperation(btnLoad, &TfmPrintImage2::btnLoadClick);
    BindOperation(btnDraw, &TfmPrintImage2::btnDrawClick);
    BindOperation(btnDrawEx, &TfmPrintImage2::btnDrawExClick);
}

void TfmPrintImage2::btnOpenClick()
{
    const QString fileName = Prompter().OpenFileName(this, GetRes("Открыть"), edtFileName->text(),
                                                     QStringLiteral("Bitmaps (*.bmp)"));
    // An empty name leaves the preview and the name field as they were.
    if (fileName.isEmpty())
        return;
    QImageReader reader(fileName);
    QImage image;
    // A file that cannot be decoded throws with the reader's message before the field is touched,
    // so the previous name stays in place.
    if (!reader.read(&image))
        throw Exception(reader.errorString());
    Image->setPixmap(QPixmap::fromImage(image));
    edtFileName->setText(fileName);
}

void TfmPrintImage2::btnLoadClick()
{
    TDriver &d = Driver();
    // The driver reads the file named in the field, which may have been edited since the preview.
    // Loading starts from line number 1 with both check boxes' states set. Copying the reported
    // range back afterwards makes the next print cover exactly the loaded lines.
    d.setLineNumber(1);
    d.setShowProgress(chbShowProgress->isChecked());
    d.setCenterImage(chbCenterImage->isChecked());
    d.setFileName(edtFileName->text());
    d.LoadImage();
    seFirstLineNumber->setValue(d.FirstLineNumber());
    seLastLineNumber->setValue(d.LastLineNumber());
}

void TfmPrintImage2::btnDrawClick()
{
    Driver().setFirstLineNumber(seFirstLineNumber->value());
    Driver().setLastLineNumber(seLastLineNumber->value());
    Driver().Draw();
}

void TfmPrintImage2::btnDrawExClick()
{
    // Only extended printing applies the flags group first; plain printing sends just the two line
    // numbers.
    Flags.Apply();
    Driver().setFirstLineNumber(seFirstLineNumber->value());
    Driver().setLastLineNumber(seLastLineNumber->value());
    Driver().DrawEx();
}
