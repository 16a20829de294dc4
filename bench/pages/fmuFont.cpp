/*
 * Shows the metrics of one font or of every font the device reports, prints a character chart in a
 * chosen font, and loads, hashes or resets the user font. All output goes through FLines into the
 * memo, and most handlers clear it first. Driver work runs as operations bound with BindOperation.
 * The load button is the exception: it asks for the file outside any operation and then starts
 * one.
 */
#include "fmuFont.h"

#include "LangUtils.h"
#include "Prompter.h"
#include "VersionInfo.h"
#include "untDriver.h"
#include "untPageLayout.h"
#include "untRegisterLines.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfmFont::TfmFont(QWidget *parent) : TPage(parent), Memo(CreateMemo(this, QStringLiteral("Memo"))), FLines(Memo, {})
{
    setObjectName(QStringLiteral("fmFont"));
    setWindowTitle(GetRes("Шрифты"));
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *fields = new QWidget(this);
    // The spin starts at 1. Its value becomes FontType for the single-font metrics and the test
    // print.
    seFontType = CreateFreeSpin(fields, QStringLiteral("seFontType"), 1, QStringLiteral("FontType"));
    auto *form = new QFormLayout(fields);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(new QLabel(GetRes("Номер шрифта:"), fields), seFontType);

    btnGetFontMetrics = CreateButton(this, QStringLiteral("btnGetFontMetrics"), GetRes("Параметры шрифта"),
                                     QStringLiteral("GetFontMetrics"));
    btnGetFontsMetrics = CreateButton(this, QStringLiteral("btnGetFontsMetrics"), GetRes("Параметры шрифтов"),
                                      QStringLiteral("GetFontMetrics"));
    btnTestPrint = CreateButton(this, QStringLiteral("btnTestPrint"), GetRes("Пробная печать"),
                                QStringLiteral("PrintStringWithFont"));
    btnLoadFont = CreateButton(this, QStringLiteral("btnLoadFont"), GetRes("Загрузить шрифт...*"),
                               QStringLiteral("LoadFont"));
    btnLoadSmallFont = CreateButton(this, QStringLiteral("btnLoadSmallFont"), GetRes("Загрузить мелкий шрифт"),
                                    QStringLiteral("LoadFont"));
    btnReadFontHash = CreateButton(this, QStringLiteral("btnReadFontHash"), GetRes("Прочитать хэш шрифта"),
                                   QStringLiteral("ReadFontHash"));
    btnResetFont = CreateButton(this, QStringLiteral("btnResetFont"), GetRes("Сбросить шрифт"),
                                QStringLiteral("ResetFont"));
    auto *note = new QLabel(GetRes("* Пользовательский шрифт имеет номер 9"), this);
    note->setObjectName(QStringLiteral("lblUserFont"));
    note->setWordWrap(true);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {btnGetFontMetrics, btnGetFontsMetrics, btnTestPrint, btnLoadFont})
        buttons->addWidget(b);
    buttons->addWidget(note);
    for (QPushButton *b : {btnLoadSmallFont, btnReadFontHash, btnResetFont})
        buttons->addWidget(b);
    buttons->addStretch(1);
    FormWithButtons(this, fields, buttons, Memo);

    BindOperation(btnGetFontMetrics, &TfmFont::btnGetFontMetricsClick);
    BindOperation(btnGetFontsMetrics, &TfmFont::btnGetFontsMetricsClick);
    BindOperation(btnTestPrint, &TfmFont::btnTestPrintClick);
    // Not bound as an operation, so the file dialog runs before any operation starts.
    connect(btnLoadFont, &QPushButton::clicked, this, [this] { btnLoadFontClick(); });
    BindOperation(btnLoadSmallFont, &TfmFont::btnLoadSmallFontClick);
    BindOperation(btnReadFontHash, &TfmFont::btnReadFontHashClick);
    BindOperation(btnResetFont, &TfmFont::btnResetFontClick);
}

QString TfmFont::SmallFontPath(const QString &executable)
{
    // Example: C:/bench/app.exe gives C:/bench/../Fonts/font_9.spf. The ".." is left unresolved.
    return QFileInfo(executable).path() + QStringLiteral("/../Fonts/font_9.spf");
}

void TfmFont::AddLine(const QString &caption, int value)
{
    // The caption is padded to 24 characters so the values line up in one column.
    FLines.Add(QStringLiteral(" %1: %2").arg(caption.leftJustified(24, QLatin1Char(' '))).arg(value));
}

void TfmFont::AddFontLines()
{
    TDriver &d = Driver();
    AddLine(GetRes("Ширина печати в точках"), d.PrintWidth());
    AddLine(GetRes("Ширина символа в точках"), d.CharWidth());
    AddLine(GetRes("Высота символа в точках"), d.CharHeight());
}

void TfmFont::btnGetFontMetricsClick()
{
    TDriver &d = Driver();
    FLines.Clear();
    d.setFontType(seFontType->value());
    // A non-zero code leaves the memo empty with no message, unlike the handlers that call Check.
    if (d.GetFontMetrics() != 0)
        return;
    FLines.Add(QString());
    AddFontLines();
    AddLine(GetRes("Количество шрифтов"), d.FontCount());
    // This guards the division, so a font with zero character width gets no characters-per-line
    // line. Example: 576 dots / 12 = 48 characters.
    if (d.CharWidth() > 0)
        AddLine(GetRes("Символов в строке"), d.PrintWidth() / d.CharWidth());
}

void TfmFont::btnGetFontsMetricsClick()
{
    TDriver &d = Driver();
    FLines.Clear();
    // Repaints are suspended during the listing. The TResume destructor turns them back on at
    // every exit: early return, break or exception.
    Memo->setUpdatesEnabled(false);
    struct TResume {
        QPlainTextEdit *memo;
        ~TResume() { memo->setUpdatesEnabled(true); }
    } resume{Memo};
    // Font 1 is read here only to get FontCount. The loop reads it again with the others.
    d.setFontType(1);
    if (d.GetFontMetrics() != 0)
        return;
    FLines.Add(QString());
    const int count = d.FontCount();
    AddLine(GetRes("Количество шрифтов"), count);
    for (int font = 1; font <= count; ++font) {
        d.setFontType(font);
        // A failing font ends the listing but keeps the lines already written.
        if (d.GetFontMetrics() != 0)
            break;
        FLines.Add(QLatin1Char(' ') + QString(33, QLatin1Char('-')));
        AddLine(GetRes("Номер шрифта"), font);
        AddFontLines();
        if (d.CharWidth() > 0)
            AddLine(GetRes("Символов в строке"), d.PrintWidth() / d.CharWidth());
    }
    // Moves the caret back so the listing is shown from its top.
    FLines.CaretToStart();
}

void TfmFont::btnTestPrintClick()
{
    TDriver &d = Driver();
    d.setFontType(seFontType->value());
    d.setStringForPrinting(QStringLiteral("%1 %2").arg(GetRes("Шрифт")).arg(d.FontType()));
    d.Check(d.PrintStringWithFont());
    // Sixteen rows of sixteen code points, 0 to 255, each row prefixed by its first code in hex.
    // Example: row 10 gives "0xa0" followed by U+00A0 to U+00AF.
    for (int row = 0; row < 16; ++row) {
        QString chars;
        for (int i = 0; i < 16; ++i)
            chars.append(QChar(char16_t(16 * row + i)));
        d.setStringForPrinting(QStringLiteral("0x%1 %2").arg(16 * row, 2, 16, QLatin1Char('0')).arg(chars));
        d.Check(d.PrintStringWithFont());
    }
    d.setStringQuantity(15);
    d.Check(d.FeedDocument());
}

void TfmFont::LoadFontFile(const QString &fileName)
{
    TDriver &d = Driver();
    FLines.Clear();
    FLines.Add(GetRes("Загрузка шрифта..."));
    // Lets the memo repaint the loading message before the LoadFont call.
    QCoreApplication::processEvents();
    d.setFileName(fileName);
    const int code = d.LoadFont();
    FLines.Clear();
    // The outcome line is written before Check, so it stays in the memo even when Check reports
    // the error.
    FLines.Add(code == 0 ? GetRes("Шрифт загружен") : GetRes("Ошибка загрузки шрифта"));
    d.Check(code);
}

// The file is chosen before the operation starts: a cancelled dialog does nothing.
void TfmFont::btnLoadFontClick()
{
    QString fileName;
    // Only the dialog runs here. An empty name ends the click with no operation started.
    Guarded([&] { fileName = Prompter().OpenFileName(this, GetRes("Загрузить шрифт"), QString(), QString()); }, this);
    if (fileName.isEmpty())
        return;
    // The default extension, for a name typed without one.
    if (QFileInfo(fileName).suffix().isEmpty() && !QFileInfo::exists(fileName))
        fileName += QStringLiteral(".spf");
    // fileName is captured by copy, so the lambda does not refer to this local.
    RunOperation([this, fileName] { LoadFontFile(fileName); });
}

// The path is built from the executable's location, not from the current folder.
void TfmFont::btnLoadSmallFontClick() { LoadFontFile(SmallFontPath(GetModFileName())); }

void TfmFont::btnReadFontHashClick()
{
    TDriver &d = Driver();
    FLines.Clear();
    d.Check(d.ReadFontHash());
    FLines.Add(d.FontHashHex());
}

void TfmFont::btnResetFontClick()
{
    TDriver &d = Driver();
    d.Check(d.ResetFont());
}
