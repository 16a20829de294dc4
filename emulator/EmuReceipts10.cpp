// Receipts of FFD 1.0 on both kinds of model: items (sale, purchase, their
// returns, storno), discounts and charges with their storno, the closings
// with four or sixteen payment kinds and a discount on the receipt, the
// closing with the control tape's code (model without fiscal storage), the
// cancel, the copy of the last document and the beep. The receipt itself is
// the one of EmuReceipts.cpp: opened by its first item, closed into the
// archive or the device's own documents.

#include "EmuDispatch.h"
#include "EmuReceipts.h"
#include "EmuRegisters.h"
#include "EmuResultCodes.h"

#include <QCoreApplication>
#include <cmath>

namespace {

using namespace emu;

QString T(const char *text) { return QCoreApplication::translate("Emulator", text); }

constexpr qint64 kRawKopeck = 100;      // raw currency units (4 decimals) of one kopeck
constexpr int kMaxItemText = 128;
constexpr int kTaxGroups = 6;           // tax groups 1 to 6, 0 none
constexpr int kMaxDepartment = 16;
constexpr double kMaxQuantity = 1e9;

// Receipt types of the items: 1 sale, 2 sale return, 3 purchase, 4 purchase return.
enum : int { kSale = 1, kReturnSale = 2, kBuy = 3, kReturnBuy = 4 };

qint64 Raw(TEmuCall &call, Prop prop) { return call.Get(prop).value<Currency>().raw; }
QString Amount(qint64 raw) { return AmountText(raw); }

bool TaxesValid(TEmuCall &call)
{
    for (Prop p : {Prop::Tax1, Prop::Tax2, Prop::Tax3, Prop::Tax4})
        if (call.Int(p) < 0 || call.Int(p) > kTaxGroups)
            return false;
    return true;
}

// The line of StringForPrinting, when there is one.
QStringList TextLine(TEmuCall &call)
{
    const QString text = call.Str(Prop::StringForPrinting);
    return text.isEmpty() ? QStringList() : QStringList{text};
}

// The item's amount from Price and Quantity: the quantity to three
// decimals, or as given for the exact sale; the amount rounded to kopecks.
int ItemAmount(TEmuCall &call, bool exact, double &quantity, qint64 &amount)
{
    const qint64 price = Raw(call, Prop::Price);
    quantity = call.Get(Prop::Quantity).toDouble();
    if (!exact)
        quantity = std::round(quantity * 1000) / 1000;
    const int department = call.Int(Prop::Department);
    if (price < 0 || !(quantity > 0) || quantity > kMaxQuantity || department < 1 || department > kMaxDepartment
        || !TaxesValid(call) || call.Str(Prop::StringForPrinting).size() > kMaxItemText
        || (call.Bool(Prop::UseWareCode) && call.Int(Prop::WareCode) < 0))
        return ResBadParameter;
    amount = std::llround(double(price) / kRawKopeck * quantity) * kRawKopeck;
    return ResOk;
}

QStringList ItemLines(TEmuCall &call, double quantity, qint64 amount, bool storno)
{
    QStringList lines;
    if (storno)
        lines << T("СТОРНО");
    lines << TextLine(call);
    if (call.Bool(Prop::UseWareCode))
        lines << PrintPair(call, T("КОД ТОВАРА"), QString::number(call.Int(Prop::WareCode)));
    lines << PrintPair(call, QString::number(quantity, 'g', 9) + QStringLiteral(" X ") + Amount(Raw(call, Prop::Price)),
                       QStringLiteral("=") + Amount(amount))
          << PrintPair(call, T("ОТД. %1").arg(call.Int(Prop::Department)), QString());
    return lines;
}

// An item of the receipt type: the first one opens the receipt, later ones
// must be of its type.
int Item(TEmuCall &call, int type, bool exact = false)
{
    double quantity = 0;
    qint64 amount = 0;
    if (const int code = ItemAmount(call, exact, quantity, amount))
        return code;
    TEmuState &s = call.State();
    if (s.mode != ModeDocumentOpen) {
        if (const int code = OpenReceiptOfType(call, type))
            return code;
    } else if (s.receiptType != type || s.receiptCorrection) {
        return ResWrongMode;
    }
    s.receiptItems.append(amount);
    s.cashRegisters[kCashReceiptTaxFirst + call.Int(Prop::Tax1)] += amount;
    PrintReceiptLines(call, ItemLines(call, quantity, amount, false));
    return ResOk;
}

int Sale(TEmuCall &call) { return Item(call, kSale); }
int Buy(TEmuCall &call) { return Item(call, kBuy); }
int ReturnSale(TEmuCall &call) { return Item(call, kReturnSale); }
int ReturnBuy(TEmuCall &call) { return Item(call, kReturnBuy); }
int SaleEx(TEmuCall &call) { return Item(call, kSale, true); }

// What changes the open receipt needs one: of FFD 1.0, with an item.
int NeedOpenReceipt(const TEmuState &s)
{
    return s.mode == ModeDocumentOpen && s.receiptType != 0 && !s.receiptCorrection && !s.receiptItems.isEmpty()
               ? ResOk : ResWrongMode;
}

// A negative item of the open receipt; its total stays at 0 or above.
int Storno(TEmuCall &call)
{
    double quantity = 0;
    qint64 amount = 0;
    if (const int code = ItemAmount(call, false, quantity, amount))
        return code;
    TEmuState &s = call.State();
    if (const int code = NeedOpenReceipt(s))
        return code;
    if (OpenReceiptTotal(s) - amount < 0)
        return ResBadParameter;
    s.receiptItems.append(-amount);
    s.cashRegisters[kCashReceiptTaxFirst + call.Int(Prop::Tax1)] -= amount;
    PrintReceiptLines(call, ItemLines(call, quantity, amount, true));
    return ResOk;
}

// Discounts and charges of Summ1 on the receipt so far, and their storno:
// Sign is what the amount does to the total; the storno of a discount or
// charge takes back at most what was given.
int Adjust(TEmuCall &call, int sign, qint64 TEmuState::*given, bool storno, const char *title)
{
    const qint64 amount = Raw(call, Prop::Summ1);
    if (amount <= 0 || !TaxesValid(call) || call.Str(Prop::StringForPrinting).size() > kMaxItemText)
        return ResBadParameter;
    TEmuState &s = call.State();
    if (const int code = NeedOpenReceipt(s))
        return code;
    if (OpenReceiptTotal(s) + sign * amount < 0 || (storno && s.*given < amount))
        return ResBadParameter;
    s.*given += storno ? -amount : amount;
    s.receiptItems.append(sign * amount);
    s.cashRegisters[kCashReceiptTaxFirst + call.Int(Prop::Tax1)] += sign * amount;
    PrintReceiptLines(call, TextLine(call) << PrintPair(call, T(title), QStringLiteral("=") + Amount(amount)));
    return ResOk;
}

int Discount(TEmuCall &call)
{
    return Adjust(call, -1, &TEmuState::receiptDiscounts, false, QT_TRANSLATE_NOOP("Emulator", "СКИДКА"));
}
int Charge(TEmuCall &call)
{
    return Adjust(call, 1, &TEmuState::receiptCharges, false, QT_TRANSLATE_NOOP("Emulator", "НАДБАВКА"));
}
int StornoDiscount(TEmuCall &call)
{
    return Adjust(call, 1, &TEmuState::receiptDiscounts, true, QT_TRANSLATE_NOOP("Emulator", "СТОРНО СКИДКИ"));
}
int StornoCharge(TEmuCall &call)
{
    return Adjust(call, -1, &TEmuState::receiptCharges, true, QT_TRANSLATE_NOOP("Emulator", "СТОРНО НАДБАВКИ"));
}

// The control tape's code of a receipt: its number and six digits of its
// check, as KPKStr gives them.
QString KpkText(TEmuCall &call, int number, qint64 total)
{
    quint32 hash = 2166136261u;
    const QByteArray data = QByteArray::number(number) + ':' + QByteArray::number(total) + ':'
                            + QByteArray::number(call.DeviceNow().toMSecsSinceEpoch());
    for (char c : data)
        hash = (hash ^ quint8(c)) * 16777619u;
    return QStringLiteral("%1 #%2").arg(number, 8, 10, QLatin1Char('0')).arg(hash % 1000000, 6, 10, QLatin1Char('0'));
}

// Closes the open receipt with Count payment kinds (Summ1 cash, change
// given from it only) and DiscountOnCheck percent off the total; with the
// control tape's code when kpk is set.
int Close(TEmuCall &call, int count, bool kpk)
{
    static const Prop payments[] = {Prop::Summ1, Prop::Summ2, Prop::Summ3, Prop::Summ4, Prop::Summ5, Prop::Summ6,
                                    Prop::Summ7, Prop::Summ8, Prop::Summ9, Prop::Summ10, Prop::Summ11, Prop::Summ12,
                                    Prop::Summ13, Prop::Summ14, Prop::Summ15, Prop::Summ16};
    if (kpk && call.Model().hasFiscalStorage)
        return ResNotSupported;
    TEmuState &s = call.State();
    if (const int code = NeedOpenReceipt(s))
        return code;
    const double percent = call.Get(Prop::DiscountOnCheck).toDouble();
    if (!(percent >= 0 && percent <= 99.99) || !TaxesValid(call)
        || call.Str(Prop::StringForPrinting).size() > kMaxItemText)
        return ResBadParameter;
    qint64 paid = 0;
    for (int i = 0; i < count; ++i) {
        const qint64 raw = Raw(call, payments[i]);
        if (raw < 0)
            return ResBadParameter;
        paid += raw;
    }
    const qint64 subtotal = OpenReceiptTotal(s);
    const qint64 discount = std::llround(double(subtotal) / kRawKopeck * percent / 100) * kRawKopeck;
    const qint64 total = subtotal - discount;
    const qint64 cash = Raw(call, Prop::Summ1);
    if (paid < total)
        return ResPaymentsShort;
    if (paid - cash > total)       // change is given in cash only
        return ResBadParameter;
    const qint64 change = paid - total;
    if (s.receiptType == kSale)
        s.cashRegisters[kCashInDrawer] += cash - change;
    else if (s.receiptType == kReturnSale)
        s.cashRegisters[kCashInDrawer] -= cash - change;
    QStringList lines = TextLine(call);
    if (discount)
        lines << PrintPair(call, T("ПОДЫТОГ"), QStringLiteral("=") + Amount(subtotal))
              << PrintPair(call, T("СКИДКА %1%").arg(percent, 0, 'f', 2), QStringLiteral("=") + Amount(discount));
    lines << PrintPair(call, T("ИТОГ"), QStringLiteral("=") + Amount(total));
    if (cash)
        lines << PrintPair(call, T("НАЛИЧНЫМИ"), QStringLiteral("=") + Amount(cash));
    if (paid - cash)
        lines << PrintPair(call, T("БЕЗНАЛИЧНЫМИ И ПРОЧИМИ"), QStringLiteral("=") + Amount(paid - cash));
    if (change)
        lines << PrintPair(call, T("СДАЧА"), QStringLiteral("=") + Amount(change));
    QString kpkText;
    if (kpk) {
        kpkText = KpkText(call, s.documentNumber + 1, total);
        lines << PrintPair(call, T("КПК"), kpkText);
    }
    call.Set(Prop::Change, QVariant::fromValue(Currency::FromRaw(change)));
    CloseReceipt(call, total, lines);
    if (kpk)
        call.Set(Prop::KPKStr, kpkText);
    return ResOk;
}

int CloseCheck(TEmuCall &call) { return Close(call, 4, false); }
int CloseCheckEx(TEmuCall &call) { return Close(call, 16, false); }
int CloseCheckWithKPK(TEmuCall &call) { return Close(call, 4, true); }

// Any operator cancels the open receipt.
int CancelCheck(TEmuCall &call)
{
    const TEmuState &s = call.State();
    if (s.mode != ModeDocumentOpen || s.receiptType == 0)
        return ResWrongMode;
    CancelReceipt(call);
    return ResOk;
}

// The last document printed once more under a copy heading.
int RepeatDocument(TEmuCall &call)
{
    const TEmuState &s = call.State();
    if (s.mode == ModeDocumentOpen || s.lastDocument.isEmpty())
        return ResWrongMode;
    if (!s.receiptPaper)
        return ResNoPaper;
    PrintLines(call, QStringList{T("КОПИЯ")} + s.lastDocument, s.lastDocumentQr.toLatin1());
    return ResOk;
}

int Beep(TEmuCall &call)
{
    ++call.State().beeps;
    return ResOk;
}

const TEmuMethodDef kMethods[] = {
    {Method::Sale, 0x80, TEmuAccess::Operator, Sale},
    {Method::Buy, 0x81, TEmuAccess::Operator, Buy},
    {Method::ReturnSale, 0x82, TEmuAccess::Operator, ReturnSale},
    {Method::ReturnBuy, 0x83, TEmuAccess::Operator, ReturnBuy},
    {Method::Storno, 0x84, TEmuAccess::Operator, Storno},
    {Method::CloseCheck, 0x85, TEmuAccess::Operator, CloseCheck},
    {Method::Discount, 0x86, TEmuAccess::Operator, Discount},
    {Method::Charge, 0x87, TEmuAccess::Operator, Charge},
    {Method::StornoDiscount, 0x8A, TEmuAccess::Operator, StornoDiscount},
    {Method::StornoCharge, 0x8B, TEmuAccess::Operator, StornoCharge},
    {Method::RepeatDocument, 0x8C, TEmuAccess::Operator, RepeatDocument},
    {Method::CloseCheckEx, 0x8E, TEmuAccess::Operator, CloseCheckEx},
    {Method::CancelCheck, 0x8F, TEmuAccess::Operator, CancelCheck},
    {Method::SaleEx, 0x90, TEmuAccess::Operator, SaleEx},
    {Method::CloseCheckWithKPK, 0x91, TEmuAccess::Operator, CloseCheckWithKPK},
    {Method::Beep, 0x13, TEmuAccess::Operator, Beep},
};

} // namespace

std::span<const TEmuMethodDef> EmuReceipt10Methods() { return kMethods; }
