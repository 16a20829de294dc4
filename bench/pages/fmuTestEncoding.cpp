/*
 * Fills a memo with character tables and prints it in the chosen FontType. Three generators build
 * the text: code page 1251 decoded byte by byte, the device's code page as numeric references, and
 * the Armenian Unicode block. Each generator button replaces the memo text. Print gives PrintMemo
 * a setup step that sets the font and the ribbon flags.
 */
#include "fmuTestEncoding.h"

#include "CodePages.h"
#include "LangUtils.h"
#include "Prompter.h"
#include "untDriver.h"
#include "untPageLayout.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Stands for a code without a character in code page 1251 (and for the
// control codes, which would break the memo's lines).
const QChar kNoCharacter(0x25A1);

// Two lowercase hex digits after "0x", padded with zeros: 10 gives "0x0a" and 255 gives "0xff".
QString Hex2(int value) { return QStringLiteral("0x%1").arg(value, 2, 16, QLatin1Char('0')); }

} // namespace

QStringList CodePageLines()
{
    QStringList lines;
    for (int row = 0; row < 16; ++row) {
        QString chars;
        for (int code = row * 16; code < row * 16 + 16; ++code)
            chars += code < 0x20 || code == 0x98 ? QString(kNoCharacter) : Cp1251ToString(QByteArray(1, char(code)));
        lines << Hex2(row * 16) + QLatin1Char(' ') + chars;
    }
    return lines;
}

QStringList DeviceCodePageLines()
{
    QStringList lines;
    for (int row = 0; row < 32; ++row) {
        QString refs;
        for (int code = row * 8; code < row * 8 + 8; ++code)
            refs += QStringLiteral("&#%1;").arg(code);
        lines << Hex2(row * 8) + QLatin1Char(' ') + refs;
    }
    return lines;
}

QStringList ArmenianLines()
{
    QStringList lines;
    // Runs from 0x530 up to 0x588 in steps of 8, giving 12 lines. Each line is labelled with four
    // uppercase hex digits, e.g. "0x0530: ".
    for (int first = 0x530; first < 0x590; first += 8) {
        QString line = QStringLiteral("0x%1: ").arg(QString::number(first, 16).toUpper().rightJustified(4, QLatin1Char('0')));
        for (int code = first; code < first + 8; ++code)
            line += QChar(code);
        lines << line;
    }
    return lines;
}

TfmTestEncoding::TfmTestEncoding(QWidget *parent) : TMemoPrintPage(parent)
{
    setObjectName(QStringLiteral("fmTestEncoding"));
    setWindowTitle(GetRes("Кодировки"));
    TTextForm form(this);
    QWidget *c = form.Content();
    // FontType ranges over 1..10 and starts at 1.
    seFontType = CreateSpinEdit(c, "seFontType", 1, 10, 1, "FontType");
    form.Row(GetRes("Шрифт:"), seFontType);
    CreateMemoControls(false);
    Memo->setToolTip(QStringLiteral("StringForPrinting"));

    auto *buttons = new QVBoxLayout;
    btnCodePage = CreateButton(this, QStringLiteral("btnCodePage"), GetRes("Кодовая страница"));
    btnDeviceCodePage = CreateButton(this, QStringLiteral("btnDeviceCodePage"), GetRes("Кодовая страница ФР"));
    btnArmenian = CreateButton(this, QStringLiteral("btnArmenian"), GetRes("Армянский текст"));
    btnFont = CreateButton(this, QStringLiteral("btnFont"), GetRes("Шрифт (Font)"));
    for (QPushButton *b : {btnPrint, btnStop, btnCodePage, btnDeviceCodePage, btnArmenian, btnFont, btnLoad, btnSave})
        buttons->addWidget(b);
    FormWithButtons(this, c, buttons, MemoPanel());

    connect(btnPrint, &QPushButton::clicked, this, [this] {
        PrintMemo([this] {
            TDriver &d = Driver();
            d.setFontType(seFontType->value());
            // For this print the receipt, journal and slip document ribbons are on and the slip
            // check is off.
            d.setUseReceiptRibbon(true);
            d.setUseJournalRibbon(true);
            d.setUseSlipDocument(true);
            d.setUseSlipCheck(false);
        });
    });
    // Replaces the whole memo with a generator's lines joined by newlines.
    const auto fill = [this](QStringList (*lines)()) { Memo->setPlainText(lines().join(QLatin1Char('\n'))); };
    connect(btnCodePage, &QPushButton::clicked, this, [fill] { fill(CodePageLines); });
    connect(btnDeviceCodePage, &QPushButton::clicked, this, [fill] { fill(DeviceCodePageLines); });
    connect(btnArmenian, &QPushButton::clicked, this, [fill] { fill(ArmenianLines); });
    connect(btnFont, &QPushButton::clicked, this, [this] {
        // The memo font changes only when the prompt returns a font.
        if (const std::optional<QFont> font = Prompter().ChooseFont(this, GetRes("Шрифт"), Memo->font()))
            Memo->setFont(*font);
    });
}
