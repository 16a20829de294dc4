#pragma once
// What the marking-code pages share: the product code types, the code field
// (the group separator shown as "<0x1D>"), the ASCII/HEX choice, and the
// texts of the status values the driver returns.

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

class QRadioButton;

// Product code types (MarkingType).
enum : int {
    KtEAN8 = 0x4508, KtEAN13 = 0x450D, KtITF14 = 0x490E, KtDataMatrix = 0x444D, KtFur = 0x5246,
    KtEGAIS20 = 0xC514, KtEGAIS30 = 0xC51E, KtOsuEAN8 = 0x4F08, KtOsuEAN13 = 0x4F0D, KtOsuITF14 = 0x4F0E,
};

// The group separator as it is shown and typed in the code field.
inline constexpr char kGSMark[] = "<0x1D>";

// A code field. With the separator mark on, a typed group separator
// (Ctrl+]) becomes "<0x1D>", and so does every separator of pasted or
// dropped text; the clipboard is left as it is.
class TCodeMemo : public QPlainTextEdit {
public:
    TCodeMemo(QWidget *parent, bool markSeparators);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    bool FMarkSeparators;
};

// The code field "memBarcode".
TCodeMemo *CreateCodeMemo(QWidget *parent, bool markSeparators);
// The radio buttons "Интерпретировать как ASCII" (checked) and "... как HEX"
// one above the other; returns their panel.
QWidget *CreateModeButtons(QWidget *parent, QRadioButton *&ascii, QRadioButton *&hex);
// The field's text without line breaks.
QString CodeText(const QPlainTextEdit *memo);
// Every "<0x1D>", in any letter case, as the group separator.
QString UnmarkSeparators(QString text);

// Status texts of the marking-code checks.
QString MarkingTypeName(int type, int typeEx);
QString MarkingTypeexToStr(int typeEx);
QString CheckItemLocalResultToStr(int value);
QString CheckItemLocalErrorToStr(int value);
QString MarkingType2ToStr(int value);
QString KMServerErrorCodeToStr(int value);
QStringList KMServerCheckingStatusToStr(int value);
QString ReasonErrorToStr(int value);
QString MCCheckStatusToStr(int value);
QString MCNotificationStatusToStr(int value);
QString MCStorageSizeToStr(int value);
QString MessageStateToStr(int value);

class TDriver;
class TMemoLines;
// The lines of the state of the notification exchange with the marking
// server, after FNGetKMServerExchangeStatus, each added as it stands.
void AddKMServerExchangeLines(TMemoLines &lines, TDriver &driver);
