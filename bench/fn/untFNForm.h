#pragma once
// The layout shared by the receipt, tag and agent pages: labelled fields in
// a grid that scrolls, the buttons in a column at the right, an optional memo
// below. Every control gets its name, and the driver name it edits or calls
// as its tooltip.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;
class QVBoxLayout;
class QWidget;

using TCodedItems = QList<QPair<const char *, int>>;

class TFieldForm {
public:
    explicit TFieldForm(QWidget *page);

    // Text fields: MaxLength 0 is no limit; Digits admits digits only.
    QLineEdit *Edit(const char *name, const char *label, const QString &text, const char *hint = nullptr,
                    int maxLength = 0, bool digits = false);
    QComboBox *Combo(const char *name, const char *label, const QStringList &items, const char *hint = nullptr);
    // Items carrying a code (kept as the item's data).
    QComboBox *CodedCombo(const char *name, const char *label, const TCodedItems &items, const char *hint = nullptr);
    QCheckBox *Check(const char *name, const char *caption, bool checked = false, const char *hint = nullptr);
    QDateEdit *Date(const char *name, const char *label);
    QTimeEdit *Time(const char *name, const char *label);
    // A row: a label text or a widget (a check box) at the left, the control at the right.
    void Row(const QString &label, QWidget *control);
    void Row(QWidget *label, QWidget *control);
    // A control over the whole width.
    void Wide(QWidget *control);
    QPushButton *Button(const char *name, const char *caption, const char *hint, std::function<void()> click);
    // The button column scrolls vertically when the page is lower than it
    // (a page with many buttons).
    void ScrollingButtons() { FScrollingButtons = true; }
    // Builds the page's layout; the memo, when given, goes below.
    void Finish(QPlainTextEdit *memo = nullptr);

    QWidget *Content() const { return FContent; }

private:
    QWidget *FPage;
    QWidget *FContent;
    QGridLayout *FGrid;
    QVBoxLayout *FButtons;
    bool FScrollingButtons = false;
    int FRow = 0;
};

// The measure units of an item quantity (tag 2108), with their codes.
extern const TCodedItems kMeasureUnits;

// The code of the selected item of a coded list (-1: none selected).
int ItemCode(const QComboBox *combo);
// Selects the item with the code; none when no item has it.
void SelectCode(QComboBox *combo, int code);

struct TDateTime;
class QDate;
class QTime;
// A date and a time (milliseconds dropped) as the driver's date-time value.
TDateTime DriverDateTime(const QDate &date, const QTime &time);
// The parts of a comma-delimited list: a comma, a blank or a control
// character separates parts, a part in double quotes is kept whole; each
// part trimmed, empty parts dropped.
QStringList CommaTextParts(const QString &text);
