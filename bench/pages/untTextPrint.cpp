/*
 * Holds what the text printing pages share: control factories, editable memos capped at kTextLimit
 * characters, the TTextForm grid, and loading and saving memo text. TMemoPrintPage ties these
 * together. CreateMemoControls makes the memo, counter and buttons and connects them, and
 * MemoPanel then lays out the memo and counter. PrintMemo runs the print loop with btnStop as its
 * stop button: it sets the run's properties once, then sends each memo line to PrintStringWithFont
 * and checks for a stop before each line.
 */
#include "untTextPrint.h"

#include "CodePages.h"
#include "Errors.h"
#include "LangUtils.h"
#include "Prompter.h"
#include "untDriver.h"
#include "untPageLayout.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

QString FileFilter()
{
    // Two filter entries separated by ";;": the translated label with its pattern, then all files.
    return GetRes("Текстовые файлы (*.txt)") + QStringLiteral(" (*.txt);;") + GetRes("Все файлы (*.*)")
           + QStringLiteral(" (*)");
}

// Keeps the memo within the limit: what was just typed or pasted (before the
// cursor) goes; text set as a whole loses its tail.
void LimitText(QPlainTextEdit *memo)
{
    QTextDocument *doc = memo->document();
    // characterCount counts the closing paragraph separator, hence the -1; e.g. 4100 characters of
    // text gives 4101 - 1 - 4096 = 4 too many.
    const int excess = doc->characterCount() - 1 - kTextLimit;
    if (excess <= 0)
        return;
    QTextCursor cursor = memo->textCursor();
    const int end = cursor.position();
    // When the cursor has at least that many characters before it, as after typing or pasting,
    // those just before it go; e.g. cursor 10, excess 4 removes positions 6 to 10.
    if (end > 0 && end >= excess) {
        cursor.setPosition(end - excess);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
    } else {
        // Otherwise, as after setPlainText with the cursor at 0, everything from the limit to the
        // end goes.
        cursor.setPosition(kTextLimit);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    // The removal fires textChanged again, but the excess is then zero, so the second call returns
    // at once.
    cursor.removeSelectedText();
}

} // namespace

QSpinBox *CreateSpinEdit(QWidget *parent, const char *name, int min, int max, int value, const char *tooltip)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(min, max);
    spin->setValue(value);
    // A null tooltip leaves the control with none.
    if (tooltip)
        spin->setToolTip(QLatin1String(tooltip));
    return spin;
}

QCheckBox *CreateCheckBox(QWidget *parent, const char *name, const char *caption, bool checked, const char *tooltip)
{
    auto *check = new QCheckBox(GetRes(caption), parent);
    check->setObjectName(QLatin1String(name));
    check->setChecked(checked);
    if (tooltip)
        check->setToolTip(QLatin1String(tooltip));
    return check;
}

QLineEdit *CreateLineEdit(QWidget *parent, const char *name, const QString &text, const char *tooltip, int maxLength)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    // Zero keeps QLineEdit's default maximum length.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    if (tooltip)
        edit->setToolTip(QLatin1String(tooltip));
    return edit;
}

QPlainTextEdit *CreateTextMemo(QWidget *parent, const char *name, bool wordWrap)
{
    QPlainTextEdit *memo = CreateMemo(parent, QLatin1String(name));
    memo->setReadOnly(false);
    memo->setLineWrapMode(wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    // The cap also applies to text that LoadMemoFromFile sets as a whole.
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo] { LimitText(memo); });
    return memo;
}

TTextForm::TTextForm(QWidget *page) : FContent(new QWidget(page)), FGrid(new QGridLayout)
{
    // The fields keep their height; what is left stays below them.
    auto *column = new QVBoxLayout(FContent);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(FGrid);
    column->addStretch(1);
    // Column 1 stretches, so the controls take the width the labels leave.
    FGrid->setColumnStretch(1, 1);
}

QLabel *TTextForm::Row(const QString &label, QWidget *control)
{
    auto *caption = new QLabel(label, FContent);
    caption->setBuddy(control);
    FGrid->addWidget(caption, FRow, 0);
    // FRow advances after each use: Row and Wide take one grid row, Above takes two.
    FGrid->addWidget(control, FRow++, 1);
    return caption;
}

void TTextForm::Wide(QWidget *control)
{
    FGrid->addWidget(control, FRow++, 0, 1, 2);
}

void TTextForm::Above(const QString &label, QWidget *control)
{
    auto *caption = new QLabel(label, FContent);
    caption->setBuddy(control);
    FGrid->addWidget(caption, FRow++, 0, 1, 2);
    FGrid->addWidget(control, FRow++, 0, 1, 2);
}

QStringList MemoLines(const QPlainTextEdit *memo)
{
    const QString text = memo->toPlainText();
    if (text.isEmpty())
        return {};
    // A trailing newline yields a final empty line: "a\nb\n" gives three lines, while empty text
    // gives none.
    return text.split(QLatin1Char('\n'));
}

void LoadMemoFromFile(QPlainTextEdit *memo, QWidget *parent)
{
    const QString fileName = Prompter().OpenFileName(parent, GetRes("Открыть"), QString(), FileFilter());
    if (fileName.isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(GetRes("Не удалось открыть файл \"%1\"").arg(fileName));
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFileError(GetRes("Не удалось прочитать файл \"%1\"").arg(fileName));
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(data);
    // When the bytes are not valid UTF-8, all of them are decoded again as code page 1251.
    if (utf8.hasError())
        text = Cp1251ToString(data);
    // CRLF pairs become LF, so a Windows file does not leave a CR at the end of each memo line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    memo->setPlainText(text);
}

void SaveMemoToFile(const QPlainTextEdit *memo, QWidget *parent)
{
    const QString fileName = Prompter().SaveFileName(parent, GetRes("Сохранить"), QString(), FileFilter());
    if (fileName.isEmpty())
        return;
    QSaveFile file(fileName);
    QByteArray data;
    for (const QString &line : MemoLines(memo))
        data += line.toUtf8() + '\n';
    // QSaveFile writes to a temporary file and commit replaces the target, so a failed write
    // leaves the old file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw EFileError(GetRes("Не удалось записать файл \"%1\"").arg(fileName));
}

// TMemoPrintPage

TMemoPrintPage::TMemoPrintPage(QWidget *parent) : TLoopPage(parent) {}

void TMemoPrintPage::CreateMemoControls(bool wordWrap)
{
    Memo = CreateTextMemo(this, "Memo", wordWrap);
    lblStrCount = new QLabel(QStringLiteral("0"), this);
    lblStrCount->setObjectName(QStringLiteral("lblStrCount"));
    btnPrint = CreateButton(this, QStringLiteral("btnPrint"), GetRes("Печать"), QStringLiteral("PrintStringWithFont"));
    btnStop = CreateButton(this, QStringLiteral("btnStop"), GetRes("Прервать"));
    btnLoad = CreateButton(this, QStringLiteral("btnLoad"), GetRes("Загрузить..."));
    btnSave = CreateButton(this, QStringLiteral("btnSave"), GetRes("Сохранить..."));
    AddStopButton(btnStop);
    connect(Memo, &QPlainTextEdit::textChanged, this, [this] { UpdateLineCount(); });
    // Guarded shows the EFileError that the load or the save throws.
    connect(btnLoad, &QPushButton::clicked, this, [this] { Guarded([this] { LoadMemoFromFile(Memo, this); }, this); });
    connect(btnSave, &QPushButton::clicked, this, [this] { Guarded([this] { SaveMemoToFile(Memo, this); }, this); });
}

QWidget *TMemoPrintPage::MemoPanel()
{
    auto *panel = new QWidget(this);
    panel->setProperty("layoutOnly", true);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(GetRes("Текст:"), panel);
    caption->setBuddy(Memo);
    column->addWidget(caption);
    // MemoPanel uses Memo and lblStrCount, so it must follow CreateMemoControls; it moves both
    // into the new panel.
    Memo->setParent(panel);
    column->addWidget(Memo, 1);
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel(GetRes("Количество строк:"), panel));
    lblStrCount->setParent(panel);
    countRow->addWidget(lblStrCount);
    countRow->addStretch(1);
    column->addLayout(countRow);
    return panel;
}

void TMemoPrintPage::UpdateLineCount()
{
    // The count follows MemoLines, so a trailing newline counts as one more line.
    lblStrCount->setText(QString::number(MemoLines(Memo).size()));
}

void TMemoPrintPage::showEvent(QShowEvent *event)
{
    TLoopPage::showEvent(event);
    // Recounts so the counter is current when the page appears.
    UpdateLineCount();
}

void TMemoPrintPage::PrintMemo(const std::function<void()> &setProperties)
{
    RunLoop(btnStop, [this, &setProperties] {
        TDriver &d = Driver();
        // The properties are set once, before the first line.
        setProperties();
        for (const QString &line : MemoLines(Memo)) {
            // The stop is checked before each line; break leaves the loop with the remaining lines
            // unprinted.
            if (Stopped())
                break;
            d.setStringForPrinting(line);
            // Check handles the driver's result; per the header, a failure ends the run.
            Check(d.PrintStringWithFont());
            Step();
        }
    });
}
