#include "untPageLayout.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

QPlainTextEdit *CreateMemo(QWidget *parent, const QString &name)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    if (!QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    memo->setFont(font);
    return memo;
}

QPushButton *CreateButton(QWidget *parent, const QString &name, const QString &caption, const QString &tooltip)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    if (!tooltip.isEmpty())
        button->setToolTip(tooltip);
    return button;
}

QVBoxLayout *MemoWithButtons(QWidget *page, QPlainTextEdit *memo)
{
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(memo, 1);
    auto *buttons = new QVBoxLayout;
    layout->addLayout(buttons);
    return buttons;
}
