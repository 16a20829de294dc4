/*
 * Builds the shared page layouts: a read-only fixed-pitch memo, buttons, a memo with a button
 * column beside it, and a form page. On a form page the fields sit in a scroll area beside the
 * button column, with an optional memo below. The scroll area overrides its size hints so the
 * layout gives it the content's full width plus room for the vertical scroll bar and frame, and
 * lets it scroll only vertically.
 */
#include "untPageLayout.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Lines a memo below a form shows at least.
constexpr int kMemoMinLines = 8;

class TFieldScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize minimumSizeHint() const override
    {
        // Only the width is raised; the height stays the scroll area's own minimum, so the area
        // can be shorter than its content and scroll.
        QSize size = QScrollArea::minimumSizeHint();
        if (const QWidget *content = widget())
            size.setWidth(content->minimumSizeHint().width() + Extra());
        return size;
    }

    QSize sizeHint() const override
    {
        QSize size = QScrollArea::sizeHint();
        if (const QWidget *content = widget()) {
            // Takes the larger of the content's minimum and preferred widths, because horizontal
            // scrolling is off and a narrower area would clip the fields.
            size.setWidth(qMax(content->minimumSizeHint().width(), content->sizeHint().width()) + Extra());
            // The preferred height is the whole content plus the top and bottom frame, so no
            // scroll bar is needed when the page has room.
            size.setHeight(content->sizeHint().height() + 2 * frameWidth());
        }
        return size;
    }

private:
    // Width for the vertical scroll bar is reserved even while it is hidden, so the width does not
    // change when the bar appears.
    int Extra() const { return verticalScrollBar()->sizeHint().width() + 2 * frameWidth(); }
};

} // namespace

QPlainTextEdit *CreateMemo(QWidget *parent, const QString &name)
{
    auto *memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    // QFontInfo reports the font that actually resolves; if Courier New does not give a
    // fixed-pitch font, the system fixed font is used.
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
    // Stretch 1 gives the memo all spare width, while the button column keeps its natural width.
    layout->addWidget(memo, 1);
    auto *buttons = new QVBoxLayout;
    layout->addLayout(buttons);
    return buttons;
}

QScrollArea *CreateFieldScroll(QWidget *page, QWidget *content)
{
    auto *scroll = new TFieldScrollArea(page);
    scroll->setObjectName(QStringLiteral("ScrollBox"));
    scroll->setProperty("layoutOnly", true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    content->setProperty("layoutOnly", true);
    scroll->setWidget(content);
    return scroll;
}

void FormWithButtons(QWidget *page, QWidget *fields, QBoxLayout *buttons, QWidget *memo)
{
    // The trailing stretch keeps the buttons packed at the top of their column.
    buttons->addStretch(1);
    auto *upper = new QHBoxLayout;
    upper->addWidget(CreateFieldScroll(page, fields), 1);
    upper->addLayout(buttons);
    auto *layout = new QVBoxLayout(page);
    // Without a memo the upper row takes all the height; with one, the memo takes the spare height
    // instead.
    layout->addLayout(upper, memo ? 0 : 1);
    if (memo) {
        // For example, a line spacing of 15 pixels gives 8 × 15 + 16 = 136 pixels.
        memo->setMinimumHeight(memo->fontMetrics().lineSpacing() * kMemoMinLines + 16);
        layout->addWidget(memo, 1);
    }
}
