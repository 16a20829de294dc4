/*
 * Builds form pages as a two-column grid of labelled controls with a button column at the right,
 * and holds small helpers for coded combo lists, driver date-times and comma lists. Controls are
 * created in FContent, rows are appended with FRow counting up, and buttons go into FButtons;
 * Finish must come last, because only then are the grid and the buttons put into a layout on the
 * page. Date and time conversion counts days from 1899-12-30.
 */
#include "untFNForm.h"

#include "LangUtils.h"
#include "ValueTypes.h"
#include "fmuFN.h"
#include "untControls.h"
#include "untPageLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Names the widget and sets the hint as its tooltip only when one is given; it returns the widget
// so creation and naming fit in one expression.
template <typename W> W *Named(W *w, const char *name, const char *hint)
{
    w->setObjectName(QString::fromLatin1(name));
    if (hint)
        w->setToolTip(QString::fromUtf8(hint));
    return w;
}

} // namespace

TFieldForm::TFieldForm(QWidget *page)
    : FPage(page), FContent(new QWidget(page)), FGrid(new QGridLayout), FButtons(new QVBoxLayout)
{
    // FContent is marked with kLayoutOnlyProperty as soon as it is created.
    FContent->setProperty(kLayoutOnlyProperty, true);
}

QLineEdit *TFieldForm::Edit(const char *name, const char *label, const QString &text, const char *hint,
                            int maxLength, bool digits)
{
    auto *edit = Named(new QLineEdit(text, FContent), name, hint);
    // A maxLength of 0 or less leaves QLineEdit's own limit.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    if (digits)
        InstallNumberKeyFilter(edit);
    Row(GetRes(label), edit);
    return edit;
}

QComboBox *TFieldForm::Combo(const char *name, const char *label, const QStringList &items, const char *hint)
{
    auto *combo = Named(new QComboBox(FContent), name, hint);
    for (const QString &item : items)
        combo->addItem(GetRes(item.toUtf8().constData()));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The combo keeps a width of at least four characters while fitting its contents.
    combo->setMinimumContentsLength(4);
    Row(GetRes(label), combo);
    return combo;
}

QComboBox *TFieldForm::CodedCombo(const char *name, const char *label, const TCodedItems &items, const char *hint)
{
    // Built as an empty Combo, then filled here so each item carries its code as item data.
    QComboBox *combo = Combo(name, label, {}, hint);
    for (const auto &item : items)
        combo->addItem(GetRes(item.first), item.second);
    // Selects the first item; an empty list leaves index -1.
    combo->setCurrentIndex(0);
    return combo;
}

// No row is added: the caller places the check box, for example as the left widget of Row.
QCheckBox *TFieldForm::Check(const char *name, const char *caption, bool checked, const char *hint)
{
    auto *box = Named(new QCheckBox(GetRes(caption), FContent), name, hint);
    box->setChecked(checked);
    return box;
}

QDateEdit *TFieldForm::Date(const char *name, const char *label)
{
    // Starts at today's date; a null label leaves the edit without a row, for the caller to place.
    auto *edit = Named(new QDateEdit(QDate::currentDate(), FContent), name, nullptr);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setCalendarPopup(true);
    if (label)
        Row(GetRes(label), edit);
    return edit;
}

QTimeEdit *TFieldForm::Time(const char *name, const char *label)
{
    // Starts at the current time; seconds are shown, milliseconds are not.
    auto *edit = Named(new QTimeEdit(QTime::currentTime(), FContent), name, nullptr);
    edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    if (label)
        Row(GetRes(label), edit);
    return edit;
}

void TFieldForm::Row(const QString &label, QWidget *control)
{
    Row(new QLabel(label, FContent), control);
}

void TFieldForm::Row(QWidget *label, QWidget *control)
{
    FGrid->addWidget(label, FRow, 0);
    // FRow advances only after the control is placed, so label and control share one row.
    FGrid->addWidget(control, FRow++, 1);
}

void TFieldForm::Wide(QWidget *control)
{
    // Spans both columns and takes a row of its own.
    FGrid->addWidget(control, FRow++, 0, 1, 2);
}

QPushButton *TFieldForm::Button(const char *name, const char *caption, const char *hint, std::function<void()> click)
{
    QPushButton *button = CreateButton(FPage, QString::fromLatin1(name), GetRes(caption),
                                       hint ? QString::fromUtf8(hint) : QString());
    // FPage is the connection context, so the handler is disconnected when the page is destroyed.
    QObject::connect(button, &QPushButton::clicked, FPage, std::move(click));
    FButtons->addWidget(button);
    return button;
}

void TFieldForm::Finish(QPlainTextEdit *memo)
{
    // The layout is installed on FContent here, so Finish is meant to run once, after every row.
    auto *contentLayout = new QVBoxLayout(FContent);
    contentLayout->addLayout(FGrid);
    // The stretch below the grid keeps rows at the top when the page is taller than them.
    contentLayout->addStretch(1);
    FGrid->setColumnStretch(1, 1);
    if (!FScrollingButtons) {
        FormWithButtons(FPage, FContent, FButtons, memo);
        return;
    }
    // With scrolling buttons, the button layout is moved onto a widget that sits inside a scroll
    // area.
    auto *buttons = new QWidget(FPage);
    FButtons->setContentsMargins(0, 0, 0, 0);
    FButtons->addStretch(1);
    buttons->setLayout(FButtons);
    auto *column = new QVBoxLayout;
    column->addWidget(CreateFieldScroll(FPage, buttons), 1);
    FormWithButtons(FPage, FContent, column, memo);
    column->setStretch(1, 0);       // the column, not the stretch below it, takes the height
}

const TCodedItems kMeasureUnits = {
    {"0. шт. или ед.", 0}, {"10. Грамм", 10}, {"11. Килограмм", 11}, {"12. Тонна", 12},
    {"20. Сантиметр", 20}, {"21. Дециметр", 21}, {"22. Метр", 22}, {"30. Квадратный сантиметр", 30},
    {"31. Квадратный дециметр", 31}, {"32. Квадратный метр", 32}, {"40. Миллилитр", 40}, {"41. Литр", 41},
    {"42. Кубический метр", 42}, {"50. Киловатт час", 50}, {"51. Гигакалория", 51}, {"70. Сутки", 70},
    {"71. Час", 71}, {"72. Минута", 72}, {"73. Секунда", 73}, {"80. Килобайт", 80}, {"81. Мегабайт", 81},
    {"82. Гигабайт", 82}, {"83. Терабайт", 83}, {"255. Иное", 255}};

int ItemCode(const QComboBox *combo)
{
    // Returns -1 when nothing is selected; an item without data gives 0, since an empty QVariant
    // converts to 0.
    return combo->currentIndex() < 0 ? -1 : combo->currentData().toInt();
}

void SelectCode(QComboBox *combo, int code)
{
    // findData gives -1 for an unknown code, and index -1 clears the selection.
    combo->setCurrentIndex(combo->findData(code));
}

TDateTime DriverDateTime(const QDate &date, const QTime &time)
{
    static const QDate epoch(1899, 12, 30);
    // A copy with only hours, minutes and seconds, so milliseconds are dropped.
    const QTime t(time.hour(), time.minute(), time.second());
    // Days since the epoch plus the fraction of the day: 1899-12-31 at 12:00:00 gives 1 + 43200000
    // / 86400000 = 1.5.
    return TDateTime{double(epoch.daysTo(date)) + t.msecsSinceStartOfDay() / 86400000.0};
}

// Example: a, "b c",d gives a, b c and d; the quotes are dropped, and the blank inside them is
// kept because quoted is on.
QStringList CommaTextParts(const QString &text)
{
    QStringList parts;
    QString part;
    bool quoted = false;
    const auto flush = [&] {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            parts.append(trimmed);
        part.clear();
    };
    for (const QChar c : text) {
        // A quote only toggles quoting and is not kept, so x"y z" becomes the single part xy z.
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char(',') || c.unicode() <= 0x20))
            flush();
        else
            part.append(c);
    }
    // Flushes the last part, which has no separator after it.
    flush();
    return parts;
}
