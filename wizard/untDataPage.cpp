/*
 * Builds scrolling form pages: the constructor sets up a scroll area whose content holds the hint,
 * and the Add helpers append forms, line edits and check boxes to that content. Each caption is
 * tied to its field as a buddy, which is how LabelOf and EnableField find a field's caption again.
 * The free functions check entered values and raise Exception, or EAbort when a warning is not
 * confirmed.
 */
#include "untDataPage.h"

#include "Errors.h"
#include "Prompter.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

TDataPage::TDataPage(const QString &caption, const QString &hint, QWidget *parent) : TParamPage(caption, parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sbBody"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The resizable content follows the viewport's width, so with the horizontal bar off the form
    // fits the page and scrolls only vertically.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto *content = new QWidget(scroll);
    FBody = new QVBoxLayout(content);
    FBody->setContentsMargins(24, 10, 24, 10);
    auto *lblHint = new QLabel(hint, content);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);
    FBody->addWidget(lblHint);
    FBody->addSpacing(6);
    scroll->setWidget(content);
}

QFormLayout *TDataPage::AddForm()
{
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setVerticalSpacing(5);
    FBody->addLayout(form);
    return form;
}

QLineEdit *TDataPage::AddEdit(QFormLayout *form, const QString &name, const QString &label, int maxLength,
                              bool digitsOnly)
{
    // Fields and captions belong to the scroll content, the widget that LabelOf searches.
    auto *edit = new QLineEdit(FBody->parentWidget());
    edit->setObjectName(name);
    // Zero or less keeps the edit's default maximum length.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    if (digitsOnly)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    auto *caption = new QLabel(label, FBody->parentWidget());
    caption->setBuddy(edit);
    form->addRow(caption, edit);
    return edit;
}

QCheckBox *TDataPage::AddCheck(QVBoxLayout *column, const QString &name, const QString &text)
{
    auto *box = new QCheckBox(text, FBody->parentWidget());
    box->setObjectName(name);
    column->addWidget(box);
    return box;
}

QLabel *TDataPage::LabelOf(QWidget *field) const
{
    // The first label with the field as buddy wins; labels without a buddy, such as the hint,
    // never match.
    for (QLabel *label : FBody->parentWidget()->findChildren<QLabel *>())
        if (label->buddy() == field)
            return label;
    return nullptr;
}

void TDataPage::EnableField(QWidget *field, bool enable) const
{
    field->setEnabled(enable);
    if (QLabel *label = LabelOf(field))
        label->setEnabled(enable);
}

void RequireValue(const QString &text, const QString &name)
{
    // Only an empty text fails; blanks count as a value.
    if (text.isEmpty())
        throw Exception(QStringLiteral("Введите значение \"") + name + QStringLiteral("\"!"));
}

bool IsValidEmail(const QString &text)
{
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    // Only the first '@' is checked: "a@b" passes, while "@b" and "a@" fail.
    return at > 0 && at < text.size() - 1;
}

void CheckSenderEmail(const QString &text)
{
    RequireValue(text, QStringLiteral("E-mail отправителя"));
    if (!IsValidEmail(text))
        throw Exception(QStringLiteral("Введен некорректный E-mail отправителя"));
}

void ConfirmOrAbort(QWidget *parent, const QString &caption, const QString &text)
{
    // Any answer other than Ok aborts.
    if (Prompter().Message(parent, TPromptKind::Warning, caption, text, {TPromptButton::Ok, TPromptButton::Cancel},
                           TPromptButton::Cancel)
        != TPromptButton::Ok)
        throw EAbort();
}
