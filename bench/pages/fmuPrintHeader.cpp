/*
 * Builds the "Клише" page with four buttons, each run through RunOperation. The title button sends
 * the document number and name. On success it shows the device's open document number in a
 * read-only field; otherwise it clears that field. The end-of-document button sends the checkbox
 * state as FinishDocumentMode before FinishDocument.
 */
#include "fmuPrintHeader.h"

#include "LangUtils.h"
#include "untControlParams.h"
#include "untControls.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untTextPrint.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfmPrintHeader::TfmPrintHeader(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmPrintHeader"));
    setWindowTitle(GetRes("Клише"));
    TTextForm form(this);
    QWidget *c = form.Content();
    // The title is limited to 30 characters.
    edtDocumentName = CreateLineEdit(c, "edtDocumentName", GetRes("Заголовок документа"), "DocumentName", 30);
    form.Row(GetRes("Заголовок:"), edtDocumentName);
    seDocumentNumber = CreateSpinEdit(c, "seDocumentNumber", 0, 9999, 0, "DocumentNumber");
    form.Row(GetRes("Номер документа:"), seDocumentNumber);
    // Read-only and tagged NotStoredTag. Only the title handler writes this field.
    edtOpenDocumentNumber = CreateLineEdit(c, "edtOpenDocumentNumber", QString(), "OpenDocumentNumber");
    edtOpenDocumentNumber->setReadOnly(true);
    SetControlTag(edtOpenDocumentNumber, NotStoredTag);
    form.Row(GetRes("Сквозной номер:"), edtOpenDocumentNumber);
    chkFinishDocumentMode = CreateCheckBox(c, "chkFinishDocumentMode", "С рекламным текстом", true,
                                           "FinishDocumentMode");
    form.Wide(chkFinishDocumentMode);

    auto *buttons = new QVBoxLayout;
    btnPrintDocumentTitle = CreateButton(this, QStringLiteral("btnPrintDocumentTitle"), GetRes("Печать заголовка"),
                                         QStringLiteral("PrintDocumentTitle"));
    btnPrintCliche = CreateButton(this, QStringLiteral("btnPrintCliche"), GetRes("Печать клише"),
                                  QStringLiteral("PrintCliche"));
    btnPrintTrailer = CreateButton(this, QStringLiteral("btnPrintTrailer"), GetRes("Печать рекламного текста"),
                                   QStringLiteral("PrintTrailer"));
    btnFinishDocument = CreateButton(this, QStringLiteral("btnFinishDocument"), GetRes("Конец документа"),
                                     QStringLiteral("FinishDocument"));
    for (QPushButton *b : {btnPrintDocumentTitle, btnPrintCliche, btnPrintTrailer, btnFinishDocument})
        buttons->addWidget(b);
    FormWithButtons(this, c, buttons);

    connect(btnPrintDocumentTitle, &QPushButton::clicked, this, [this] { btnPrintDocumentTitleClick(); });
    connect(btnPrintCliche, &QPushButton::clicked, this, [this] { RunOperation([] { Driver().PrintCliche(); }); });
    connect(btnPrintTrailer, &QPushButton::clicked, this, [this] { RunOperation([] { Driver().PrintTrailer(); }); });
    connect(btnFinishDocument, &QPushButton::clicked, this, [this] {
        RunOperation([this] {
            // The checkbox becomes mode 1 when checked and 0 when not.
            Driver().setFinishDocumentMode(chkFinishDocumentMode->isChecked() ? 1 : 0);
            Driver().FinishDocument();
        });
    });
}

void TfmPrintHeader::btnPrintDocumentTitleClick()
{
    RunOperation([this] {
        TDriver &d = Driver();
        d.setDocumentNumber(seDocumentNumber->value());
        d.setDocumentName(edtDocumentName->text());
        // A result of 0 shows the number. Any other result empties the field, so a number from an
        // earlier title does not stay on screen.
        if (d.PrintDocumentTitle() == 0)
            edtOpenDocumentNumber->setText(QString::number(d.OpenDocumentNumber()));
        else
            edtOpenDocumentNumber->clear();
    });
}
