#pragma once
// The layout the device pages share: a memo at the left, a column of buttons
// at the right.

#include <QString>

class QPlainTextEdit;
class QPushButton;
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
