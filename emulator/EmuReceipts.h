#pragma once
// What the receipts take from the shift and report areas, and what the
// fiscal storage documents take from the receipts.

#include <QByteArray>
#include <QString>
#include <QStringList>

class TEmuCall;
struct TEmuFsDocument;
struct TEmuState;

namespace emu {

// Opens the shift with its document and report, as OpenSession does.
int OpenShift(TEmuCall &call);
// Prints lines with font 1 (cut after them where the model cuts), a name-value
// line of font 1, and the heading every document starts with.
void PrintLines(TEmuCall &call, const QStringList &lines);
// The same, ending with a QR code of the data before the cut.
void PrintLines(TEmuCall &call, const QStringList &lines, const QByteArray &qrCode);
QString PrintPair(TEmuCall &call, const QString &name, const QString &value);
QStringList PrintHeading(TEmuCall &call, const QString &title);
// Cancels the open receipt: its items, tags and document are dropped.
void CancelReceipt(TEmuCall &call);
// A raw amount (4 decimals) as printed: rubles, a point, two digits of kopecks.
QString AmountText(qint64 raw);
// The text of a fiscal document's QR code, as FNReadFiscalBarcode gives it.
QString FiscalBarcodeText(const TEmuState &state, const TEmuFsDocument &document);


// For the receipts of FFD 1.0: the checks before a fiscal operation (a
// closed shift opens), a receipt opened by its first item (type 1 sale,
// 2 sale return, 3 purchase, 4 purchase return), the total of the open
// receipt, lines of the open receipt, and its closing with the total and the
// lines of its end.
int PrepareReceipt(TEmuCall &call);
int OpenReceiptOfType(TEmuCall &call, int type);
qint64 OpenReceiptTotal(const TEmuState &state);
void PrintReceiptLines(TEmuCall &call, const QStringList &lines);
void CloseReceipt(TEmuCall &call, qint64 total, const QStringList &lines);

} // namespace emu
