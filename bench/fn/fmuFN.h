#pragma once
// "Состояние ФН": the queries and service operations of the fiscal storage,
// and the decoders of its values shared by the fiscal storage pages.

#include "untMemoLines.h"
#include "untPages.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Memo widths of the fiscal storage pages: names 24, flags 40, separators 40.
inline constexpr TMemoWidths FNMemoWidths{24, 40, 40};

// Accepts only digits, backspace, tab and the full stop as typed keys.
void InstallNumberKeyFilter(QLineEdit *edit);
// Digits and the full stop only, at most Limit characters typed or pasted;
// a longer text set by the program stays and can still be shortened.
void SetNumberTypingLimit(QLineEdit *edit, int limit);
// The number typed in an edit (the standard conversion error otherwise).
int EditInt(const QLineEdit *edit);
qint64 EditInt64(const QLineEdit *edit);

// "%.2Xh, " followed by the text or the decimal value.
QString HexForm(int value, const QString &text);
QString HexForm(int value);
// A date from Date and a time from Time, added, as report text.
QString DateTimeText(const TDateTime &date, const TDateTime &time);
// An unsigned 32-bit value held in an Integer property.
QString UnsignedText(int value);

// Decoding blocks: a name-value line with the whole value, then one flag
// line a bit (names begin with two blanks). BitCount limits the bits shown.
void AddTaxSystem(TMemoLines &lines, int value);
void AddWorkMode(TMemoLines &lines, int value, int bitCount);
void AddWorkModeEx(TMemoLines &lines, int value, int bitCount);
// The reason bit set, unsigned, then a line for each set bit that has a text.
void AddRegistrationReasonCodeEx(TMemoLines &lines, quint32 value);
// The names of the work-mode and extended work-mode bits, bit 0 first.
QList<QString> WorkModeBitNames();
QList<QString> WorkModeExBitNames();
// The access bytes of the check-key update command: a setting
// ("OKPKeysAccess", hexadecimal text) of TravonTst, 5C 7E 39 A6 when not set.
QByteArray OKPKeysAccessBytes();

class TfmFN : public TPage {
    Q_OBJECT
public:
    explicit TfmFN(QWidget *parent = nullptr);

    QLineEdit *edtRequestType;
    QLineEdit *edtDocumentNumber;
    QPlainTextEdit *Memo;

private:
    QPushButton *AddButton(const char *name, const char *caption, const QString &hint, void (TfmFN::*handler)());

    void btnGetStatusClick();
    void btnGetSerialClick();
    void btnGetExpirationTimeClick();
    void btnGetVersionClick();
    void btnGetImplementationClick();
    void btnGetDocumentSizeClick();
    void btnGetOSUSupportStatusClick();
    void btnGetFreeMemoryResourceClick();
    void btnCountersSyncClick();
    void btnOpenSessionClick();
    void btnBeginOpenSessionClick();
    void btnBeginCloseSessionClick();
    void btnCloseSessionClick();
    void btnBeginCalculationStateReportClick();
    void btnBuildCalculationStateReportClick();
    void btnGetCurrentSessionParamsClick();
    void btnCancelDocumentClick();
    void btnBeginCloseFiscalModeClick();
    void btnCloseFiscalModeClick();
    void btnFindDocumentClick();
    void btnReadFiscalBarcodeClick();
    void btnResetStateClick();
    void btnUpdateOKPKeysClick();
    void btnSaveClick();

    void AddDocumentData(int documentType);

    TMemoLines FLines;
};
