/*
 * Registers three image and line pages in the print-graphics group and provides what the graphics
 * pages share: five print-flag boxes copied to the driver, and a Yes/No question after a driver
 * step fails. Create must run before Apply, which reads the boxes Create makes. Positions 2, 3, 5
 * and 6 of the same group belong to the barcode pages.
 */
#include "untGraphicsPages.h"

#include "LangUtils.h"
#include "Prompter.h"
#include "fmuPrintImage.h"
#include "fmuPrintImage2.h"
#include "fmuPrintLine.h"
#include "untDriver.h"
#include "untPageGroups.h"
#include "untTextPrint.h"

#include <QCheckBox>

void RegisterGraphicsPages()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // A static flag makes this run once; later calls return early.
    AddGroupPage(kGroupPrintGraphics, 0, PageFactory<TfmPrintImage>());
    AddGroupPage(kGroupPrintGraphics, 1, PageFactory<TfmPrintImage2>());
    AddGroupPage(kGroupPrintGraphics, 4, PageFactory<TfmPrintLine>());
}

void TGraphicsPrintFlags::Create(TTextForm &form)
{
    QWidget *c = form.Content();
    chbUseReceiptRibbon = CreateCheckBox(c, "chbUseReceiptRibbon", "Чековая лента", true, "UseReceiptRibbon");
    chbUseJournalRibbon = CreateCheckBox(c, "chbUseJournalRibbon", "Контрольная лента", true, "UseJournalRibbon");
    chbUseSlipDocument = CreateCheckBox(c, "chbUseSlipDocument", "ПД", true, "UseSlipDocument");
    chkUseSlipCheck = CreateCheckBox(c, "chkUseSlipCheck", "Слип-чек", false, "UseSlipCheck");
    chbDelayedPrint = CreateCheckBox(c, "chbDelayedPrint", "Отложенная печать", false, "DelayedPrint");
    for (QCheckBox *box : {chbUseReceiptRibbon, chbUseJournalRibbon, chbUseSlipDocument, chkUseSlipCheck,
                           chbDelayedPrint})
        form.Wide(box);
}

void TGraphicsPrintFlags::Apply() const
{
    TDriver &d = Driver();
    d.setUseReceiptRibbon(chbUseReceiptRibbon->isChecked());
    d.setUseJournalRibbon(chbUseJournalRibbon->isChecked());
    d.setUseSlipDocument(chbUseSlipDocument->isChecked());
    d.setDelayedPrint(chbDelayedPrint->isChecked());
    d.setUseSlipCheck(chkUseSlipCheck->isChecked());
}

bool ContinueExecution(QWidget *parent)
{
    TDriver &d = Driver();
    // The template is printf-style, so %d and %s are replaced literally with the driver's result
    // code and description; the const text is copied because QString::replace changes its string
    // in place.
    const QString text = GetRes("Error %d: %s\n\rContinue?");
    const QString message = QString(text).replace(QLatin1String("%d"), QString::number(d.ResultCode()))
                                .replace(QLatin1String("%s"), d.ResultCodeDescription());
    // Yes is the default button; any answer other than Yes returns false.
    return Prompter().Message(parent, TPromptKind::Question, ApplicationTitle(), message,
                              {TPromptButton::Yes, TPromptButton::No}, TPromptButton::Yes)
           == TPromptButton::Yes;
}
