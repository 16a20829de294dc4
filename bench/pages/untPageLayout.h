#pragma once
// The layout the device pages share: a memo at the left, a column of buttons
// at the right.

#include <QString>

class QBoxLayout;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// A read-only memo named Name in a fixed-pitch font, without word wrap,
// with both scroll bars as needed.
QPlainTextEdit *CreateMemo(QWidget *parent, const QString &name);
// A push button with its object name, caption and tooltip (the driver
// method it calls; none when empty).
QPushButton *CreateButton(QWidget *parent, const QString &name, const QString &caption,
                          const QString &tooltip = QString());
// Places the memo at the left and returns the button column at the right.
QVBoxLayout *MemoWithButtons(QWidget *page, QPlainTextEdit *memo);

// A scroll area for a page's fields: as wide as its content needs, so that it
// never scrolls sideways, and as tall as the content when there is room; it
// scrolls vertically when the page is lower. It adds nothing to the names of
// the stored values.
QScrollArea *CreateFieldScroll(QWidget *page, QWidget *content);
// The layout of the form pages: the fields at the left (in a field scroll
// area), the buttons in a column at the right, always in view, and, when
// given, a memo below both that takes the height left.
void FormWithButtons(QWidget *page, QWidget *fields, QBoxLayout *buttons, QWidget *memo = nullptr);
