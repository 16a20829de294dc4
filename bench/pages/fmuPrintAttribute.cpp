/*
 * Builds the "Реквизиты" page: a spin box for an attribute number, a memo for its value, and two
 * buttons whose work runs through RunOperation. The first button sends the chosen number and the
 * memo text to the driver and prints one attribute. The second button walks all 256 numbers,
 * giving each the same one-space value.
 */
#include "fmuPrintAttribute.h"

#include "LangUtils.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untTextPrint.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Matches the spin box range 0..255, so the loop covers exactly the numbers a user can pick one at
// a time.
constexpr int kAttributeCount = 256;
} // namespace

TfmPrintAttribute::TfmPrintAttribute(QWidget *parent) : TPage(parent)
{
    setObjectName(QStringLiteral("fmPrintAttribute"));
    setWindowTitle(GetRes("Реквизиты"));
    TTextForm form(this);
    QWidget *c = form.Content();
    seAttributeNumber = CreateSpinEdit(c, "seAttributeNumber", 0, 255, 1, "AttributeNumber");
    form.Row(GetRes("Номер реквизита, 0..255:"), seAttributeNumber);

    memAttribute = CreateTextMemo(this, "memAttribute", true);
    memAttribute->setPlainText(QStringLiteral("test1"));
    memAttribute->setToolTip(QStringLiteral("AttributeValue"));
    auto *panel = new QWidget(this);
    panel->setProperty("layoutOnly", true);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(GetRes("Значение реквизита:"), panel);
    caption->setBuddy(memAttribute);
    column->addWidget(caption);
    // The memo is created on the page and then moved into the panel, so the caption and memo share
    // one column that FormWithButtons places beside the form.
    memAttribute->setParent(panel);
    column->addWidget(memAttribute, 1);

    auto *buttons = new QVBoxLayout;
    btnPrintAttribute = CreateButton(this, QStringLiteral("btnPrintAttribute"), GetRes("Печать реквизита"),
                                     QStringLiteral("PrintAttribute"));
    btnPrintAttributes = CreateButton(this, QStringLiteral("btnPrintAttributes"), GetRes("Печать реквизитов"),
                                      QStringLiteral("PrintAttribute"));
    buttons->addWidget(btnPrintAttribute);
    buttons->addWidget(btnPrintAttributes);
    FormWithButtons(this, c, buttons, panel);

    connect(btnPrintAttribute, &QPushButton::clicked, this, [this] {
        RunOperation([this] {
            TDriver &d = Driver();
            d.setAttributeNumber(seAttributeNumber->value());
            d.setAttributeValue(memAttribute->toPlainText());
            d.PrintAttribute();
        });
    });
    // Every number in turn, whatever each call answers.
    connect(btnPrintAttributes, &QPushButton::clicked, this, [this] {
        // Captures nothing, because the loop reads no widget: number and value come from the loop
        // itself.
        RunOperation([] {
            TDriver &d = Driver();
            for (int number = 0; number < kAttributeCount; ++number) {
                d.setAttributeNumber(number);
                // Every number gets a single space as its value, not the memo text.
                d.setAttributeValue(QStringLiteral(" "));
                d.PrintAttribute();
            }
        });
    });
}
