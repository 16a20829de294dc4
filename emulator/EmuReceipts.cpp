// Receipts on the fiscal storage: opening (sale, return, purchase, their
// returns, correction receipts), items with their checked inputs, subtotal,
// the extended closing with sixteen payment kinds, correction receipts of
// FFD 1.05 in one call, cash in and out, the non-resettable totals, the
// receipt attributes sent as tags and the administrative cancel. A closed
// receipt is a document of the archive, waits in the operator's queue and
// is printed.

#include "EmuDispatch.h"
#include "EmuFiscalStorage.h"
#include "EmuNotifications.h"
#include "EmuPrinter.h"
#include "EmuReceipts.h"
#include "EmuRegisters.h"
#include "EmuResultCodes.h"
#include "EmuSchema.h"
#include "EmuTlv.h"

#include <QCoreApplication>
#include <cmath>

namespace {

using namespace emu;

// Looks the text up in the "Emulator" translation context, so the Russian titles below are printed
// as they stand unless a translation is loaded.
QString T(const char *text) { return QCoreApplication::translate("Emulator", text); }

// Returned by PrepareFiscal when the current mode is ModeShiftExpired.
enum : int { FsShiftOver24Hours = 0x16 };
// The longest StringForPrinting that FNOperation accepts, counted as QString::size counts it, in
// UTF-16 units.
constexpr int kMaxItemName = 128;
// Amounts are rounded to whole kopecks by dividing by it, rounding and multiplying back: raw
// 1234567 becomes 1234600, printed as 123.46.
constexpr qint64 kRawKopeck = 100;    // raw currency units (4 decimals) of one kopeck

QString Amount(qint64 raw) { return AmountText(raw); }

// The lines of the document being printed, without a cut: they are kept
// until it ends, for the copy of the last document.
void PrintDocumentLines(TEmuCall &call, const QStringList &lines)
{
    for (const QString &line : lines)
        PrintTextLine(call, 1, line);
    // Kept after printing, so that EndDocument can put these lines in front of the closing lines
    // when it records the last document.
    call.State().documentLines << lines;
}

// The end of a document, cut where the model cuts; the whole document
// becomes the last one.
void EndDocument(TEmuCall &call, const QStringList &lines, const QByteArray &qrCode = {})
{
    TEmuState &s = call.State();
    PrintLines(call, lines, qrCode);
    // The copy RepeatDocument prints is everything kept since the heading plus these closing
    // lines. The QR code is stored beside it as Latin-1 text.
    s.lastDocument = s.documentLines + lines;
    s.lastDocumentQr = QString::fromLatin1(qrCode);
    // Emptied so the next document's copy starts with its own heading.
    s.documentLines.clear();
}

QString TypeTitle(int type, bool correction)
{
    // Indexed by type - 1. QT_TRANSLATE_NOOP only marks the text for translation, and T translates
    // it when the title is built.
    static const char *const titles[] = {QT_TRANSLATE_NOOP("Emulator", "ПРИХОД"),
                                         QT_TRANSLATE_NOOP("Emulator", "ВОЗВРАТ ПРИХОДА"),
                                         QT_TRANSLATE_NOOP("Emulator", "РАСХОД"),
                                         QT_TRANSLATE_NOOP("Emulator", "ВОЗВРАТ РАСХОДА")};
    // A type outside 1 to 4 gives an empty title, so the heading ends in a bare space. Type 3 with
    // correction gives "КАССОВЫЙ ЧЕК КОРРЕКЦИИ РАСХОД".
    const QString title = type >= 1 && type <= 4 ? T(titles[type - 1]) : QString();
    return correction ? T("КАССОВЫЙ ЧЕК КОРРЕКЦИИ") + QLatin1Char(' ') + title : T("КАССОВЫЙ ЧЕК") + QLatin1Char(' ') + title;
}

// A fiscal operation needs a registered storage (on a model that has one),
// an unexpired shift (a closed one opens by itself, with its document) and
// paper.
int PrepareFiscal(TEmuCall &call)
{
    // Storage models take the state through FsCallState, other models take it straight from the
    // call. Either way the checks below read the same fields.
    TEmuState &s = call.Model().hasFiscalStorage ? FsCallState(call) : call.State();
    if (call.Model().hasFiscalStorage && s.fs.phase != TEmuFsPhase::Registered)
        return FsWrongState;
    // Tested before paper, so an expired shift reports 0x16 even when the paper is out.
    if (EmuCurrentMode(call) == ModeShiftExpired)
        return FsShiftOver24Hours;
    if (!s.receiptPaper)
        return ResNoPaper;
    // A closed shift is opened only after every other check has passed. OpenShift's result is
    // returned, so if it fails the operation does not go on.
    if (s.mode == ModeShiftClosed)
        return OpenShift(call);
    return ResOk;
}

int OpenReceipt(TEmuCall &call, int type, bool correction)
{
    TEmuState &s = call.State();
    // Two checks block a new receipt: the device mode here, and the storage's own open document
    // just below.
    if (s.mode == ModeDocumentOpen)
        return ResWrongMode;
    if (FsDocumentOpen(s))
        return FsWrongState;
    if (const int code = PrepareFiscal(call))
        return code;
    // Only the storage model records which document is in progress.
    if (call.Model().hasFiscalStorage)
        s.fs.currentDocument = correction ? CurCorrection : CurReceipt;
    s.receiptType = type;
    s.receiptCorrection = correction;
    s.receiptItems.clear();
    // Items, discounts and charges left over from an earlier receipt are cleared before this one
    // is filled.
    s.receiptDiscounts = s.receiptCharges = 0;
    s.documentLines.clear();
    s.mode = ModeDocumentOpen;
    // The heading is printed at once and kept in documentLines for the copy of the last document.
    PrintDocumentLines(call, PrintHeading(call, TypeTitle(type, correction)));
    return ResOk;
}

// OpenCheck numbers the types 0 sale, 1 purchase, 2 sale return, 3
// purchase return; the receipt keeps them as the items do (1 to 4).
int OpenByCheckType(TEmuCall &call, bool correction)
{
    // Example: CheckType 1 (a purchase) opens type 3, which TypeTitle calls РАСХОД.
    static const int types[] = {1, 3, 2, 4};
    const int checkType = call.Int(Prop::CheckType);
    if (checkType < 0 || checkType > 3)
        return ResBadParameter;
    return OpenReceipt(call, types[checkType], correction);
}

int OpenCheck(TEmuCall &call) { return OpenByCheckType(call, false); }
int FNOpenCheckCorrection(TEmuCall &call)
{
    // Without fiscal storage the call is refused before CheckType is read.
    return call.Model().hasFiscalStorage ? OpenByCheckType(call, true) : ResNotSupported;
}

// A linear search of the literal list. An empty list matches nothing.
bool OneOf(int value, std::initializer_list<int> values) { return std::find(values.begin(), values.end(), value) != values.end(); }

// The item's quantity: a fraction Numerator/Denominator, or Quantity.
bool ItemQuantity(TEmuCall &call, double &quantity)
{
    // The fraction is parsed from strings, so text that is not a number fails. It must lie in (0,
    // 1]: 1/3 gives 0.333…, and 3/2 is refused.
    if (call.Bool(Prop::DivisionalQuantity)) {
        bool okN = false, okD = false;
        const int numerator = call.Str(Prop::Numerator).toInt(&okN);
        const int denominator = call.Str(Prop::Denominator).toInt(&okD);
        if (!okN || !okD || numerator < 1 || denominator < 1 || numerator > denominator)
            return false;
        quantity = double(numerator) / denominator;
        return true;
    }
    // Quantity must be above 0 and at most 1e9. A NaN fails the first comparison, so it is
    // refused.
    quantity = call.Get(Prop::Quantity).toDouble();
    return quantity > 0 && quantity <= 1e9;
}

int FNOperation(TEmuCall &call)
{
    if (!call.Model().hasFiscalStorage)
        return ResNotSupported;
    TEmuState &s = call.State();
    const int type = call.Int(Prop::CheckType);
    // Here CheckType uses the item numbering 1 to 4, not OpenCheck's 0 to 3.
    if (type < 1 || type > 4)
        return ResBadParameter;
    double quantity = 0;
    const qint64 price = call.Get(Prop::Price).value<Currency>().raw;
    const int itemSign = call.Int(Prop::PaymentItemSign);
    // Every input is checked before the receipt is touched, so a bad parameter never leaves a
    // receipt opened. Item signs 28 and 29 are refused inside 1 to 33.
    if (!ItemQuantity(call, quantity) || price < 0 || call.Int(Prop::Tax1) < 0 || call.Int(Prop::Tax1) > 10
        || call.Int(Prop::PaymentTypeSign) < 1 || call.Int(Prop::PaymentTypeSign) > 7
        || itemSign < 1 || itemSign > 33 || itemSign == 28 || itemSign == 29
        || call.Int(Prop::Department) < 0 || call.Int(Prop::Department) > 16
        || !OneOf(call.Int(Prop::MeasureUnit), {0, 10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42, 50, 51, 70,
                                                 71, 72, 73, 80, 81, 82, 83, 255})
        || !OneOf(call.Int(Prop::ProductAssignedStatus), {0, 1, 2, 3, 4, 5, 6, 255})
        || call.Str(Prop::StringForPrinting).size() > kMaxItemName)
        return ResBadParameter;
    qint64 amount = 0;
    // With Summ1Enabled the given amount is taken as is. It is not compared with price times
    // quantity.
    if (call.Bool(Prop::Summ1Enabled)) {
        amount = call.Get(Prop::Summ1).value<Currency>().raw;
        if (amount < 0)
            return ResBadParameter;
    } else {
        // Price 10.00 (raw 100000) times quantity 0.333 gives 1000 × 0.333 = 333 kopecks, stored
        // as raw 33300.
        amount = std::llround(double(price) / kRawKopeck * quantity) * kRawKopeck;
    }
    // The first item opens a receipt of its own type. A later item of another type is refused, and
    // the receipt stays as it was.
    if (s.mode != ModeDocumentOpen) {
        if (const int code = OpenReceipt(call, type, false))
            return code;
    } else if (s.receiptType != type) {
        return ResWrongMode;
    }
    s.receiptItems.append(amount);
    // Tax1 (0 to 10) picks the per-receipt tax register. FinishReceipt copies these registers into
    // the shift registers and then drops them.
    s.cashRegisters[kCashReceiptTaxFirst + call.Int(Prop::Tax1)] += amount;
    BindAcceptedCode(call);
    // Prints the name, then "quantity X price" paired with "=amount", for example "0.333 X 10.00"
    // and "=3.33". The quantity is printed with up to nine significant digits.
    PrintDocumentLines(call, {call.Str(Prop::StringForPrinting),
                      PrintPair(call, QString::number(quantity, 'g', 9) + QStringLiteral(" X ") + Amount(price),
                                QStringLiteral("=") + Amount(amount))});
    return ResOk;
}

qint64 ReceiptTotal(const TEmuState &s)
{
    // The signed item amounts added up. An empty receipt totals 0.
    qint64 total = 0;
    for (qint64 amount : s.receiptItems)
        total += amount;
    return total;
}

int CheckSubTotal(TEmuCall &call)
{
    const TEmuState &s = call.State();
    if (s.mode != ModeDocumentOpen)
        return ResWrongMode;
    // Summ1 reports the running total. The receipt itself is not changed.
    call.Set(Prop::Summ1, QVariant::fromValue(Currency::FromRaw(ReceiptTotal(s))));
    return ResOk;
}

// The tax system given is one bit of those registered.
int CheckTaxSystem(TEmuCall &call)
{
    const int tax = call.Int(Prop::TaxType);
    const qlonglong registered = LogicalCell(call.State(), kFsTable, 1, kFsTaxSystemField).toLongLong();
    // tax & (tax - 1) is zero only when exactly one bit is set. With registered systems 0b101, tax
    // 4 passes, while tax 2 (not registered) and tax 5 (two bits) fail.
    if (tax <= 0 || (tax & (tax - 1)) != 0 || (registered & tax) == 0)
        return FsBadParameter;
    return ResOk;
}

void ClearReceiptTaxes(TEmuState &s)
{
    // The entries are removed rather than set to zero, so the next receipt starts with none.
    for (int tax = 0; tax < kTaxCount; ++tax)
        s.cashRegisters.remove(kCashReceiptTaxFirst + tax);
}

// Closes the receipt: on a model with fiscal storage it becomes a document
// of the archive (and hands its numbers to the properties), on the model
// without one a numbered document of the device; it adds to the totals of
// its type, prints its end and becomes the last document.
// The tax system archived is TaxType's unless given (not -1).
void FinishReceipt(TEmuCall &call, int type, bool correction, qint64 total, const QStringList &lines,
                   int taxType = -1)
{
    TEmuState &s = call.State();
    QStringList end = lines;
    QByteArray qrCode;
    // The device clock by default. On the storage model it is replaced by the archived document's
    // time, which then chooses the hour register.
    qint64 time = call.DeviceNow().toMSecsSinceEpoch();
    if (call.Model().hasFiscalStorage) {
        int receiptNumber = 1;
        // The shift being worked is taken as sessionNumber + 1. The receipt number is one more
        // than the receipts and corrections already archived in it: two earlier ones give 3.
        const int session = s.sessionNumber + 1;
        // The shift's documents are the newest ones: the count does not walk
        // the whole archive.
        for (auto doc = s.fs.archive.crbegin(); doc != s.fs.archive.crend() && doc->session >= session; ++doc)
            if (doc->session == session && (doc->type == FsDocReceipt || doc->type == FsDocCorrection))
                ++receiptNumber;
        // Summ1 is archived in kopecks: raw 1234600 is stored as 12346.
        const TEmuFsDocument &doc = FsAddDocument(
            s, correction ? FsDocCorrection : FsDocReceipt, call.DeviceNow(),
            {{QStringLiteral("OperationType"), type},
             {QStringLiteral("Summ1"), qlonglong(total / kRawKopeck)},
             {QStringLiteral("TaxType"), taxType < 0 ? call.Int(Prop::TaxType) : taxType},
             {QStringLiteral("ReceiptNumber"), receiptNumber}});
        FormNotification(call, doc);
        time = doc.time;
        // The receipt ends with the QR code of its document.
        end << PrintPair(call, T("ЧЕК"), QString::number(receiptNumber))
            << PrintPair(call, T("ФД"), QString::number(doc.number))
            << PrintPair(call, T("ФП"), QString::number(doc.fiscalSign));
        qrCode = FiscalBarcodeText(s, doc).toLatin1();
        call.Set(Prop::DocumentNumber, doc.number);
        call.Set(Prop::FiscalSign, int(doc.fiscalSign));
        call.Set(Prop::ReceiptNumber, receiptNumber);
    } else {
        // Without storage the device's own counter numbers the document. CashMove uses the same
        // counter.
        ++s.documentNumber;
        end << PrintPair(call, T("ДОК."), QString::number(s.documentNumber));
    }
    CountClosedReceipt(call, type, correction, total);
    // Only type 1 feeds the shift's sale registers. Since only the type is tested, a type 1
    // correction counts here too.
    if (type == 1) {
        // The sales of the shift: in total, by tax, by cashier and by hour.
        s.cashRegisters[kCashGrandTotal] += total;
        // Only the tax registers that are nonzero for this receipt are added to the shift's tax
        // registers.
        for (int tax = 0; tax < kTaxCount; ++tax)
            if (const qint64 amount = s.cashRegisters.value(kCashReceiptTaxFirst + tax))
                s.cashRegisters[kCashShiftTaxFirst + tax] += amount;
        // An operator number outside 1 to kCashierCount adds to no cashier register.
        if (call.operatorNumber >= 1 && call.operatorNumber <= kCashierCount)
            s.cashRegisters[kCashCashierFirst + call.operatorNumber - 1] += total;
        // The hour (0 to 23) comes from the document time in local time.
        s.cashRegisters[kCashHourFirst + QDateTime::fromMSecsSinceEpoch(time).time().hour()] += total;
    }
    // Dropped for every receipt type, after sales have copied them.
    ClearReceiptTaxes(s);
    s.operationRegisters[kOpReceiptCount] += type == 1 ? 1 : 0;
    // Printed after the registers are updated. The receipt fields are reset afterwards, and the
    // mode goes back to an open shift.
    EndDocument(call, end, qrCode);
    s.receiptType = 0;
    s.receiptCorrection = false;
    s.receiptItems.clear();
    s.receiptDiscounts = s.receiptCharges = 0;
    s.mode = ModeShiftOpen;
}

int FNCloseCheckEx(TEmuCall &call)
{
    if (!call.Model().hasFiscalStorage)
        return ResNotSupported;
    TEmuState &s = call.State();
    // An open receipt with no items cannot be closed.
    if (s.mode != ModeDocumentOpen || s.receiptItems.isEmpty())
        return ResWrongMode;
    static const Prop payments[] = {Prop::Summ1, Prop::Summ2, Prop::Summ3, Prop::Summ4, Prop::Summ5, Prop::Summ6,
                                    Prop::Summ7, Prop::Summ8, Prop::Summ9, Prop::Summ10, Prop::Summ11, Prop::Summ12,
                                    Prop::Summ13, Prop::Summ14, Prop::Summ15, Prop::Summ16};
    qint64 paid = 0;
    // All sixteen payment kinds are summed, and any negative one is refused. Summ1 is the cash
    // payment.
    for (Prop p : payments) {
        const qint64 raw = call.Get(p).value<Currency>().raw;
        if (raw < 0)
            return ResBadParameter;
        paid += raw;
    }
    const qint64 cash = call.Get(Prop::Summ1).value<Currency>().raw;
    const qint64 total = ReceiptTotal(s);
    const int rounding = call.Int(Prop::RoundingSumm);
    if (rounding < 0 || rounding > 99)
        return ResBadParameter;
    // Example: total 100.00 paid with 150.00 in cash gives 50.00 change. Paid with 120.00 by card
    // and no cash, the non-cash part is over the total, so the close is refused.
    if (paid < total)
        return ResPaymentsShort;
    if (paid - cash > total)       // change is given in cash only
        return ResBadParameter;
    // Checked after the payments, so payment errors are reported first.
    if (const int code = CheckTaxSystem(call))
        return code;
    const qint64 change = paid - total;
    // The drawer gains cash minus change on a type 1 receipt and loses it on type 2. The other
    // types leave the drawer alone.
    if (s.receiptType == 1)
        s.cashRegisters[kCashInDrawer] += cash - change;
    else if (s.receiptType == 2)
        s.cashRegisters[kCashInDrawer] -= cash - change;
    QStringList lines = {PrintPair(call, T("ИТОГ"), QStringLiteral("=") + Amount(total))};
    if (cash)
        lines << PrintPair(call, T("НАЛИЧНЫМИ"), QStringLiteral("=") + Amount(cash));
    if (paid - cash)
        lines << PrintPair(call, T("БЕЗНАЛИЧНЫМИ И ПРОЧИМИ"), QStringLiteral("=") + Amount(paid - cash));
    if (change)
        lines << PrintPair(call, T("СДАЧА"), QStringLiteral("=") + Amount(change));
    // Set before FinishReceipt, which adds the document's numbers to the properties.
    call.Set(Prop::Change, QVariant::fromValue(Currency::FromRaw(change)));
    FinishReceipt(call, s.receiptType, s.receiptCorrection, total, lines);
    return ResOk;
}

int FNGetNonClearableSumm(TEmuCall &call)
{
    if (!call.Model().hasFiscalStorage)
        return ResNotSupported;
    const TEmuState &s = call.State();
    const Prop sums[] = {Prop::Summ1, Prop::Summ2, Prop::Summ3, Prop::Summ4};
    // Summ1 to Summ4 receive nonClearable[0] to [3] in order.
    for (std::size_t i = 0; i < 4; ++i)
        call.Set(sums[i], QVariant::fromValue(Currency::FromRaw(s.nonClearable[i])));
    return ResOk;
}

int SysAdminCancelCheck(TEmuCall &call)
{
    TEmuState &s = call.State();
    // Document mode without a receipt type is refused, so only a receipt is cancelled here.
    if (s.mode != ModeDocumentOpen || s.receiptType == 0)
        return ResWrongMode;
    CancelReceipt(call);
    return ResOk;
}

int CashMove(TEmuCall &call, bool income)
{
    const qint64 amount = call.Get(Prop::Summ1).value<Currency>().raw;
    // Zero and negative amounts are refused.
    if (amount <= 0)
        return ResBadParameter;
    TEmuState &s = call.State();
    if (s.mode == ModeDocumentOpen)
        return ResWrongMode;
    // A payout larger than the cash in the drawer is refused before PrepareFiscal could open a
    // shift for it.
    if (!income && s.cashRegisters.value(kCashInDrawer) < amount)
        return ResNoCash;
    if (const int code = PrepareFiscal(call))
        return code;
    s.cashRegisters[kCashInDrawer] += income ? amount : -amount;
    s.cashRegisters[income ? kCashIncomeShift : kCashOutcomeShift] += amount;
    s.operationRegisters[income ? kOpIncomeCount : kOpOutcomeCount] += 1;
    // Numbered by the device counter on every model, including those with storage. No archive
    // document is made here.
    ++s.documentNumber;
    // Emptied so that nothing left over is prepended when EndDocument records this document as the
    // last one.
    s.documentLines.clear();
    EndDocument(call, PrintHeading(call, income ? T("ВНЕСЕНИЕ") : T("ВЫПЛАТА"))
                          << PrintPair(call, T("СУММА"), QStringLiteral("=") + Amount(amount)));
    return ResOk;
}

int CashIncome(TEmuCall &call) { return CashMove(call, true); }
int CashOutcome(TEmuCall &call) { return CashMove(call, false); }

// Attributes of the open receipt kept as its tags.
int AddReceiptTag(TEmuCall &call, const TEmuTag &tag)
{
    TEmuState &s = call.State();
    // Tags are only accepted while a receipt is open. They stay in documentTags until
    // CancelReceipt clears them.
    if (s.mode != ModeDocumentOpen || s.receiptType == 0)
        return ResWrongMode;
    if (const int code = CheckTag(tag))
        return code;
    s.documentTags.append(tag);
    return ResOk;
}

// A plain string tag: the given number, TagString, the value, false and no nested tags.
TEmuTag StringTag(int number, const QString &value) { return TEmuTag{number, TagString, value, false, {}}; }

int FNSendCustomerEmail(TEmuCall &call) { return AddReceiptTag(call, StringTag(1008, call.Str(Prop::CustomerEmail))); }
int FNSendSenderEmail(TEmuCall &call) { return AddReceiptTag(call, StringTag(1117, call.Str(Prop::EmailAddress))); }
int FNSendUserAttribute(TEmuCall &call)
{
    // The user attribute is a structured tag that holds two string tags, the name and the value.
    return AddReceiptTag(call, TEmuTag{1084, TagSTLV, QVariant(), false,
                                       {StringTag(1085, call.Str(Prop::UserAttributeName)),
                                        StringTag(1086, call.Str(Prop::UserAttributeValue))}});
}

// FFD 1.05 correction receipts: begun (so that the tags of the basis can
// be sent), then built in one call.
int FNBeginCorrectionReceipt(TEmuCall &call)
{
    if (!call.Model().hasFiscalStorage)
        return ResNotSupported;
    TEmuState &s = call.State();
    if (s.mode == ModeDocumentOpen)
        return ResWrongMode;
    // A correction already begun may be begun again. Any other storage document in progress is
    // refused.
    if (FsDocumentOpen(s) && s.fs.currentDocument != CurCorrection)
        return FsWrongState;
    if (const int code = PrepareFiscal(call))
        return code;
    // Only the storage's current document changes here. The device mode stays as it was.
    s.fs.currentDocument = CurCorrection;
    return ResOk;
}

int BuildCorrection(TEmuCall &call, int type, qint64 total, const QStringList &lines)
{
    if (!call.Model().hasFiscalStorage)
        return ResNotSupported;
    TEmuState &s = call.State();
    if (s.mode == ModeDocumentOpen)
        return ResWrongMode;
    // The same checks as FNBeginCorrectionReceipt, so a correction can be built with or without a
    // begin before it.
    if (FsDocumentOpen(s) && s.fs.currentDocument != CurCorrection)
        return FsWrongState;
    if (const int code = PrepareFiscal(call))
        return code;
    if (const int code = CheckTaxSystem(call))
        return code;
    // Cleared so the copy of this correction starts with its heading.
    s.documentLines.clear();
    PrintDocumentLines(call, PrintHeading(call, TypeTitle(type, true)));
    // With correction set, FinishReceipt archives an FsDocCorrection and takes the tax system from
    // TaxType.
    FinishReceipt(call, type, true, total, lines);
    return ResOk;
}

int FNBuildCorrectionReceipt2(TEmuCall &call)
{
    // CalculationSign 1 to 4 becomes the receipt type of the correction.
    const int sign = call.Int(Prop::CalculationSign);
    const int correctionType = call.Int(Prop::CorrectionType);
    if (sign < 1 || sign > 4 || correctionType < 0 || correctionType > 1)
        return ResBadParameter;
    const qint64 total = call.Get(Prop::Summ1).value<Currency>().raw;
    qint64 paid = 0;
    for (Prop p : {Prop::Summ2, Prop::Summ3, Prop::Summ4, Prop::Summ5, Prop::Summ6})
        paid += call.Get(p).value<Currency>().raw;
    // The payments in Summ2 to Summ6 must add up exactly to Summ1. Summ1 100.00 split as 60.00 and
    // 40.00 passes; any other sum fails.
    if (total < 0 || paid != total)
        return ResBadParameter;
    return BuildCorrection(call, sign, total, {PrintPair(call, T("ИТОГ"), QStringLiteral("=") + Amount(total))});
}

int FNBuildCorrectionReceipt(TEmuCall &call)
{
    const int type = call.Int(Prop::CheckType);
    const qint64 total = call.Get(Prop::Summ1).value<Currency>().raw;
    // Only types 1 and 3 are accepted, each with a total of zero or more.
    if ((type != 1 && type != 3) || total < 0)
        return ResBadParameter;
    return BuildCorrection(call, type, total, {PrintPair(call, T("ИТОГ"), QStringLiteral("=") + Amount(total))});
}

// Each entry pairs a method with its command number, the access it needs and its handler.
// FNGetNonClearableSumm and SysAdminCancelCheck need SysAdmin access.
const TEmuMethodDef kMethods[] = {
    {Method::OpenCheck, 0x8D, TEmuAccess::Operator, OpenCheck},
    {Method::FNOpenCheckCorrection, 0, TEmuAccess::Operator, FNOpenCheckCorrection},
    {Method::FNOperation, 0xFF46, TEmuAccess::Operator, FNOperation},
    {Method::CheckSubTotal, 0x89, TEmuAccess::Operator, CheckSubTotal},
    {Method::FNCloseCheckEx, 0xFF45, TEmuAccess::Operator, FNCloseCheckEx},
    {Method::FNGetNonClearableSumm, 0, TEmuAccess::SysAdmin, FNGetNonClearableSumm},
    {Method::SysAdminCancelCheck, 0x88, TEmuAccess::SysAdmin, SysAdminCancelCheck},
    {Method::CashIncome, 0x50, TEmuAccess::Operator, CashIncome},
    {Method::CashOutcome, 0x51, TEmuAccess::Operator, CashOutcome},
    {Method::FNSendCustomerEmail, 0, TEmuAccess::Operator, FNSendCustomerEmail},
    {Method::FNSendSenderEmail, 0, TEmuAccess::Operator, FNSendSenderEmail},
    {Method::FNSendUserAttribute, 0, TEmuAccess::Operator, FNSendUserAttribute},
    {Method::FNBeginCorrectionReceipt, 0xFF35, TEmuAccess::Operator, FNBeginCorrectionReceipt},
    {Method::FNBuildCorrectionReceipt, 0xFF36, TEmuAccess::Operator, FNBuildCorrectionReceipt},
    {Method::FNBuildCorrectionReceipt2, 0xFF4A, TEmuAccess::Operator, FNBuildCorrectionReceipt2},
};

} // namespace

// The span views a static array, so it stays valid for the whole run.
std::span<const TEmuMethodDef> EmuReceiptMethods() { return kMethods; }

void emu::CancelReceipt(TEmuCall &call)
{
    TEmuState &s = call.State();
    s.receiptType = 0;
    s.receiptCorrection = false;
    s.receiptItems.clear();
    s.receiptDiscounts = s.receiptCharges = 0;
    s.documentLines.clear();
    ClearReceiptTaxes(s);
    ReceiptCancelled(s);
    s.documentTags.clear();
    s.stlvOpen = false;
    s.stlv = TEmuTag();
    // The storage's document state is reset too, so a begun correction is dropped along with the
    // receipt.
    s.fs.currentDocument = CurNone;
    s.fs.documentData = false;
    s.mode = ModeShiftOpen;
    // Printed through PrintLines, not EndDocument, so the cancel line does not replace the last
    // document kept for RepeatDocument.
    PrintLines(call, {T("ЧЕК АННУЛИРОВАН")});
}

// Exports for the FFD 1.0 receipts, which reuse this receipt state rather than keeping their own.
int emu::PrepareReceipt(TEmuCall &call) { return PrepareFiscal(call); }
int emu::OpenReceiptOfType(TEmuCall &call, int type) { return OpenReceipt(call, type, false); }
qint64 emu::OpenReceiptTotal(const TEmuState &state) { return ReceiptTotal(state); }
void emu::PrintReceiptLines(TEmuCall &call, const QStringList &lines) { PrintDocumentLines(call, lines); }
void emu::CloseReceipt(TEmuCall &call, qint64 total, const QStringList &lines)
{
    // The first tax system registered.
    const qlonglong registered = LogicalCell(call.State(), kFsTable, 1, kFsTaxSystemField).toLongLong();
    // registered & -registered keeps the lowest set bit: systems 0b0110 give 2. When no system is
    // registered the result is 0, and 0 is archived as the tax system.
    FinishReceipt(call, call.State().receiptType, false, total, lines, int(registered & -registered));
}
