#pragma once
// What the text printing pages share: their controls, the text memos with
// their line counter and files, and the loop that prints a memo line by line.

#include "untPageWait.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

// The characters a memo or a string field of these pages takes.
constexpr int kTextLimit = 4096;

QSpinBox *CreateSpinEdit(QWidget *parent, const char *name, int min, int max, int value, const char *tooltip = nullptr);
QCheckBox *CreateCheckBox(QWidget *parent, const char *name, const char *caption, bool checked,
                          const char *tooltip = nullptr);
QLineEdit *CreateLineEdit(QWidget *parent, const char *name, const QString &text, const char *tooltip = nullptr,
                          int maxLength = 0);
// An editable memo that takes at most kTextLimit characters: typing or
// pasting stops there.
QPlainTextEdit *CreateTextMemo(QWidget *parent, const char *name, bool wordWrap);

// A grid of labelled fields for FormWithButtons.
class TTextForm {
public:
    explicit TTextForm(QWidget *page);
    QWidget *Content() const { return FContent; }
    QLabel *Row(const QString &label, QWidget *control);
    void Wide(QWidget *control);
    // A label above a control over the whole width.
    void Above(const QString &label, QWidget *control);

private:
    QWidget *FContent;
    QGridLayout *FGrid;
    int FRow = 0;
};

// The lines of a memo (an empty memo has none).
QStringList MemoLines(const QPlainTextEdit *memo);
// Reads a text file chosen in the open dialog into the memo: UTF-8, or code
// page 1251 when the bytes are not valid UTF-8. A file that cannot be read
// raises the file error and leaves the memo as it was.
void LoadMemoFromFile(QPlainTextEdit *memo, QWidget *parent);
// Writes the memo's lines, UTF-8, to the file chosen in the save dialog.
void SaveMemoToFile(const QPlainTextEdit *memo, QWidget *parent);

// A page with a text memo that "Печать" prints line by line in a font, with
// "Прервать", the line counter and the memo's file buttons.
class TMemoPrintPage : public TLoopPage {
    Q_OBJECT
public:
    explicit TMemoPrintPage(QWidget *parent = nullptr);

    QPlainTextEdit *Memo = nullptr;
    QLabel *lblStrCount = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnStop = nullptr;
    QPushButton *btnLoad = nullptr;
    QPushButton *btnSave = nullptr;

protected:
    // Makes the memo, counter and buttons (the page lays them out).
    void CreateMemoControls(bool wordWrap);
    // The memo under its label "Текст:" with the line counter below.
    QWidget *MemoPanel();
    // Sets the properties of the run, then prints every memo line with
    // PrintStringWithFont until stopped; a failure ends the run.
    void PrintMemo(const std::function<void()> &setProperties);
    void UpdateLineCount();
    void showEvent(QShowEvent *event) override;
};
