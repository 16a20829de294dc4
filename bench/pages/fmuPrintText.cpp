/*
 * Builds the text printing page and sends its settings to the driver before each print. Check
 * boxes and the font spin edit hold the print flags. SetPrintFlags copies those flags to the
 * driver. PrintOne runs inside RunOperation: it sets the flags, then the line edit text and, when
 * asked, the font type, and then calls the chosen driver print method. The memo starts with
 * fourteen lines of verse and is printed through the base page's PrintMemo with a setup step that
 * sets the flags and the font type. Two more buttons open and close a nonfiscal document.
 */
#include "fmuPrintText.h"

#include "LangUtils.h"
#include "untDriver.h"
#include "untPageLayout.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Sample text for the memo; each entry becomes one memo line once joined with newlines below.
const char *const kVerse[] = {
    "«Мой дядя самых честных правил,",
    "Когда не в шутку занемог,",
    "Он уважать себя заставил",
    "И лучше выдумать не мог.",
    "Его пример другим наука;",
    "Но, боже мой, какая скука",
    "С больным сидеть и день и ночь,",
    "Не отходя ни шагу прочь!",
    "Какое низкое коварство",
    "Полуживого забавлять,",
    "Ему подушки поправлять,",
    "Печально подносить лекарство,",
    "Вздыхать и думать про себя:",
    "Когда же черт возьмет тебя!»",
};

} // namespace

TfmPrintText::TfmPrintText(QWidget *parent) : TMemoPrintPage(parent)
{
    setObjectName(QStringLiteral("fmPrintText"));
    setWindowTitle(GetRes("Текст"));
    TTextForm form(this);
    QWidget *c = form.Content();
    edtStringForPrinting = CreateLineEdit(c, "edtStringForPrinting", GetRes("Строка для печати"), "StringForPrinting",
                                          kTextLimit);
    form.Row(GetRes("Строка:"), edtStringForPrinting);
    // The receipt ribbon, journal ribbon and slip document boxes start checked, the other three
    // unchecked.
    chbUseReceiptRibbon = CreateCheckBox(c, "chbUseReceiptRibbon", "Чековая лента", true, "UseReceiptRibbon");
    chbUseJournalRibbon = CreateCheckBox(c, "chbUseJournalRibbon", "Контрольная лента", true, "UseJournalRibbon");
    chbUseSlipDocument = CreateCheckBox(c, "chbUseSlipDocument", "ПД", true, "UseSlipDocument");
    chbCarryStrings = CreateCheckBox(c, "chbCarryStrings", "Переносить строки", false, "CarryStrings");
    chbDelayedPrint = CreateCheckBox(c, "chbDelayedPrint", "Отложенная печать", false, "DelayedPrint");
    chkUseSlipCheck = CreateCheckBox(c, "chkUseSlipCheck", "Слип-чек", false, "UseSlipCheck");
    for (QCheckBox *box : {chbUseReceiptRibbon, chbUseJournalRibbon, chbUseSlipDocument, chbCarryStrings,
                           chbDelayedPrint, chkUseSlipCheck})
        form.Wide(box);
    seFontType = CreateSpinEdit(c, "seFontType", 1, 9, 1, "FontType");
    form.Row(GetRes("Шрифт:"), seFontType);

    // Memo is used only after this call.
    CreateMemoControls(true);
    QStringList verse;
    for (const char *line : kVerse)
        verse << QString::fromUtf8(line);
    // fromUtf8 keeps the Cyrillic text intact, and the join gives fourteen lines with no trailing
    // newline.
    Memo->setPlainText(verse.join(QLatin1Char('\n')));
    Memo->setToolTip(QStringLiteral("StringForPrinting"));
    auto *buttons = new QVBoxLayout;
    btnPrintString = CreateButton(this, QStringLiteral("btnPrintString"), GetRes("Печать строки"),
                                  QStringLiteral("PrintString"));
    btnPrintStringWithWrap = CreateButton(this, QStringLiteral("btnPrintStringWithWrap"),
                                          GetRes("Печать строки c переносом"), QStringLiteral("PrintStringWithWrap"));
    btnPrintWideString = CreateButton(this, QStringLiteral("btnPrintWideString"), GetRes("Жирная строка"),
                                      QStringLiteral("PrintWideString"));
    btnPrintStringWithFont = CreateButton(this, QStringLiteral("btnPrintStringWithFont"), GetRes("Строка шрифтом"),
                                          QStringLiteral("PrintStringWithFont"));
    btnOpenNonFiscalDocument = CreateButton(this, QStringLiteral("btnOpenNonFiscalDocument"),
                                            GetRes("Открыть нефискальный документ"),
                                            QStringLiteral("OpenNonfiscalDocument"));
    btnCloseNonFiscalDocument = CreateButton(this, QStringLiteral("btnCloseNonFiscalDocument"),
                                             GetRes("Закрыть нефискальный документ"),
                                             QStringLiteral("CloseNonFiscalDocument"));
    // btnPrint, btnStop, btnLoad and btnSave come from the base page and go into the same column
    // as this page's own buttons, in the order listed.
    for (QPushButton *b : {btnPrintString, btnPrintStringWithWrap, btnPrintWideString, btnPrintStringWithFont,
                           btnPrint, btnStop, btnOpenNonFiscalDocument, btnCloseNonFiscalDocument, btnLoad, btnSave})
        buttons->addWidget(b);
    FormWithButtons(this, c, buttons, MemoPanel());

    // The first argument decides whether UseSlipCheck is sent: true only for the plain and wrapped
    // string, false for the wide string and the string with font; only the string with font also
    // sends the font type.
    connect(btnPrintString, &QPushButton::clicked, this, [this] { PrintOne(true, &TDriver::PrintString); });
    connect(btnPrintStringWithWrap, &QPushButton::clicked, this,
            [this] { PrintOne(true, &TDriver::PrintStringWithWrap); });
    connect(btnPrintWideString, &QPushButton::clicked, this, [this] { PrintOne(false, &TDriver::PrintWideString); });
    connect(btnPrintStringWithFont, &QPushButton::clicked, this,
            [this] { PrintOne(false, &TDriver::PrintStringWithFont, true); });
    // The memo print hands PrintMemo a setup step that sets the flags without UseSlipCheck and
    // sets the spin edit's font type.
    connect(btnPrint, &QPushButton::clicked, this, [this] {
        PrintMemo([this] {
            SetPrintFlags(false);
            Driver().setFontType(seFontType->value());
        });
    });
    // These call the driver without setting any flags or text first.
    connect(btnOpenNonFiscalDocument, &QPushButton::clicked, this,
            [this] { RunOperation([] { Driver().OpenNonfiscalDocument(); }); });
    connect(btnCloseNonFiscalDocument, &QPushButton::clicked, this,
            [this] { RunOperation([] { Driver().CloseNonFiscalDocument(); }); });
}

// The five ribbon and mode flags are copied on every call; with plus false UseSlipCheck is not
// touched, so the driver keeps whatever value it last had.
void TfmPrintText::SetPrintFlags(bool plus)
{
    TDriver &d = Driver();
    d.setUseReceiptRibbon(chbUseReceiptRibbon->isChecked());
    d.setUseJournalRibbon(chbUseJournalRibbon->isChecked());
    d.setUseSlipDocument(chbUseSlipDocument->isChecked());
    d.setCarryStrings(chbCarryStrings->isChecked());
    d.setDelayedPrint(chbDelayedPrint->isChecked());
    if (plus)
        d.setUseSlipCheck(chkUseSlipCheck->isChecked());
}

// The flags, text, font and call all run inside one RunOperation, and every property is set before
// the method is called. For example, PrintStringWithFont sets the flags without UseSlipCheck, then
// the text, then the font type, and then prints.
void TfmPrintText::PrintOne(bool plus, int (TDriver::*method)(), bool withFont)
{
    RunOperation([this, plus, method, withFont] {
        TDriver &d = Driver();
        SetPrintFlags(plus);
        d.setStringForPrinting(edtStringForPrinting->text());
        if (withFont)
            d.setFontType(seFontType->value());
        (d.*method)();
    });
}
