// Registers: money and operation registers with their names, the extended
// money registers that mirror the fiscal storage's counters, the
// non-resettable totals by payment type, and what a closed receipt adds.

#include "EmuRegisters.h"

#include "EmuBytes.h"
#include "EmuDispatch.h"
#include "EmuFonts.h"
#include "EmuResultCodes.h"

#include <QCoreApplication>
#include <QJsonArray>

namespace emu {

namespace {

// Wraps QCoreApplication::translate with the "Emulator" context, the same context the
// QT_TRANSLATE_NOOP tables below are marked with, so their texts are found when translated here.
QString T(const char *text) { return QCoreApplication::translate("Emulator", text); }

// Department registers are numbered from 0 to kDepartmentCount - 1, and the names below show them
// counted from 1.
bool IsDepartment(int number) { return number >= 0 && number < kDepartmentCount; }
// Half-open range: a number matches from first up to but not including first + count, so
// InRange(5, 3, 2) is false because only 3 and 4 match.
bool InRange(int number, int first, int count) { return number >= first && number < first + count; }
// The shift-level breakdowns are the shift tax, cashier and hour registers. The per-receipt tax
// registers are left out, so IsShiftCashRegister does not count them as shift registers.
bool IsShiftBreakdown(int number)
{
    return InRange(number, kCashShiftTaxFirst, kTaxCount) || InRange(number, kCashCashierFirst, kCashierCount)
           || InRange(number, kCashHourFirst, 24);
}

} // namespace

// Range checks run before the switch because numbered groups are named by their offset inside the
// group. Taxes are numbered from 0, cashiers from 1, and hours as two zero-padded digits. A number
// in no group and no case gets a generic name with the raw number.
QString CashRegisterName(int number)
{
    if (IsDepartment(number))
        return T("Приход в отдел %1 за смену").arg(number + 1);
    if (InRange(number, kCashShiftTaxFirst, kTaxCount))
        return T("Приход по налогу %1 за смену").arg(number - kCashShiftTaxFirst);
    if (InRange(number, kCashReceiptTaxFirst, kTaxCount))
        return T("Приход по налогу %1 в чеке").arg(number - kCashReceiptTaxFirst);
    if (InRange(number, kCashCashierFirst, kCashierCount))
        return T("Приход кассира %1 за смену").arg(number - kCashCashierFirst + 1);
    if (InRange(number, kCashHourFirst, 24))
        return T("Приход за час %1 за смену").arg(number - kCashHourFirst, 2, 10, QLatin1Char('0'));
    switch (number) {
    case kCashInDrawer: return T("Накопление наличности в кассе");
    case kCashIncomeShift: return T("Внесения за смену");
    case kCashOutcomeShift: return T("Выплаты за смену");
    case kCashGrandTotal: return T("Необнуляемая сумма прихода");
    default: return T("Денежный регистр %1").arg(number);
    }
}

// Only departments form a numbered group here; every other number falls to the switch, and unnamed
// ones get the generic name with the raw number.
QString OperationRegisterName(int number)
{
    if (IsDepartment(number))
        return T("Количество приходов в отдел %1 за смену").arg(number + 1);
    switch (number) {
    case kOpReceiptCount: return T("Количество чеков прихода за смену");
    case kOpIncomeCount: return T("Количество внесений за смену");
    case kOpOutcomeCount: return T("Количество выплат за смену");
    case kOpXReportCount: return T("Количество отчетов без гашения");
    case kOpDepartmentReportCount: return T("Количество отчетов по отделам");
    default: return T("Операционный регистр %1").arg(number);
    }
}

// True for the registers that belong to the current shift: departments, the shift breakdowns, and
// shift income and outcome. The drawer cash, the grand total and the per-receipt tax registers
// return false.
bool IsShiftCashRegister(int number)
{
    return IsDepartment(number) || IsShiftBreakdown(number) || number == kCashIncomeShift
           || number == kCashOutcomeShift;
}

bool IsShiftOperationRegister(int number)
{
    return IsDepartment(number) || number == kOpReceiptCount || number == kOpIncomeCount
           || number == kOpOutcomeCount;
}


// Operation registers by model; the pairs of the three 32-bit counters:
// receipts of every kind, sale receipts, correction receipts.
int OperationRegisterCount(TEmuModel model)
{
    // Each listed model has its own register count.
    switch (model) {
    case TEmuModel::Classic: return 256;
    case TEmuModel::CashCore: return 200;
    case TEmuModel::FiscalMemory: return 224;
    }
    // Reached only for a model value that none of the cases names.
    return kRegisterCount;
}

// Each entry is the low register of a 32-bit counter split over two 16-bit operation registers,
// low and low + 1, as AddToCounter treats them. FiscalMemory differs from the others only in the
// second and third pair.
std::array<int, 3> OperationRegisterPairs(TEmuModel model)
{
    if (model == TEmuModel::FiscalMemory)
        return {185, 195, 197};
    return {185, 196, 198};
}

namespace {

// The layout of the extended money registers. A block of a receipt type
// holds: count, total, cash, electronic (payment types 2..13), prepayment
// (14), credit (15), other consideration (16), turnover by tax 1..6.
constexpr int kExtShiftPayments = 4096;         // + 16 (type - 1) + payment - 1
// Same 16-per-type layout as the shift payments: 4160 = 4096 + 4 types * 16.
constexpr int kExtTotalPayments = 4160;
constexpr int kExtTotalCorrections = 4224;      // + type - 1
constexpr int kExtShiftCount = 4228;
constexpr int kExtShiftCorrectionCount = 4229;
constexpr int kExtShiftBlocks = 4230;           // + 13 (type - 1)
// Follows the four shift blocks: 4230 + 4 * 13 = 4282.
constexpr int kExtShiftDocuments = 4282;
// Four pairs occupy 4283..4290, which ends just before kExtTotalCount at 4291.
constexpr int kExtShiftCorrectionPairs = 4283;  // + 2 (type - 1): count, total
constexpr int kExtTotalCount = 4291;
constexpr int kExtTotalCorrectionCount = 4292;
// The total section repeats the shift section's order, starting at 4291; here 4293 + 4 * 13 =
// 4345.
constexpr int kExtTotalBlocks = 4293;
constexpr int kExtTotalDocuments = 4345;
constexpr int kExtTotalCorrectionPairs = 4346;
constexpr int kExtMirroredLast = 4353;
// Count, total, five payment groups and six tax turnovers: 1 + 1 + 5 + 6 = 13 fields per block.
constexpr int kBlockSize = 13;

// Must stay in ascending order because IsCountExtRegister searches it with std::binary_search.
// Within the mirrored layout it lists every count field: the first field of each block (4230,
// 4243, ...), the count half of each correction pair, and the overall counts.
constexpr int kCountRegisters[] = {4228, 4229, 4230, 4243, 4256, 4269, 4282, 4283, 4285, 4287, 4289, 4291, 4292, 4293,
                                   4306, 4319, 4332, 4345, 4346, 4348, 4350, 4352, 4354, 4355, 4357, 4359, 4361};

// Indexed by receipt type - 1, in the order of receipt types 1..4.
const char *const kTypeNames[] = {QT_TRANSLATE_NOOP("Emulator", "Приход"),
                                  QT_TRANSLATE_NOOP("Emulator", "Возврат прихода"),
                                  QT_TRANSLATE_NOOP("Emulator", "Расход"),
                                  QT_TRANSLATE_NOOP("Emulator", "Возврат расхода")};
// Names of the first seven block fields. Fields 7..12, the tax turnovers, are named with their tax
// number in ExtRegisterName instead.
const char *const kBlockNames[] = {
    QT_TRANSLATE_NOOP("Emulator", "количество чеков"), QT_TRANSLATE_NOOP("Emulator", "итог"),
    QT_TRANSLATE_NOOP("Emulator", "наличными"), QT_TRANSLATE_NOOP("Emulator", "электронными"),
    QT_TRANSLATE_NOOP("Emulator", "предоплатой"), QT_TRANSLATE_NOOP("Emulator", "постоплатой"),
    QT_TRANSLATE_NOOP("Emulator", "встречным предоставлением")};

// The index is receipt type - 1 and must be 0..3, the size of kTypeNames.
QString TypeName(int index) { return T(kTypeNames[index]); }

// Payment types are 1-based and both ends are inclusive, so Sum(p, 2, 13) adds p[1] through p[12].
qint64 Sum(const std::array<qint64, 16> &p, int first, int last)
{
    qint64 sum = 0;
    for (int i = first; i <= last; ++i)
        sum += p[std::size_t(i - 1)];
    return sum;
}

// The first field counts receipts and corrections together. The total needs no extra term, because
// CountClosedReceipt adds every receipt's total, corrections included, to c.total. Cash is payment
// type 1 and electronic is types 2..13.
void PutBlock(QMap<int, qint64> &r, int base, const TEmuTypeCounters &c)
{
    const qint64 values[kBlockSize] = {c.count + c.corrections, c.total, Sum(c.payments, 1, 1),
                                       Sum(c.payments, 2, 13), Sum(c.payments, 14, 14), Sum(c.payments, 15, 15),
                                       Sum(c.payments, 16, 16), c.taxes[0], c.taxes[1], c.taxes[2],
                                       c.taxes[3], c.taxes[4], c.taxes[5]};
    for (int i = 0; i < kBlockSize; ++i)
        r[base + i] = values[i];
}

// The extended registers that mirror the storage's counters, by number.
QMap<int, qint64> MirroredRegisters(const TEmuCounterState &c)
{
    // Every key written here is rebuilt from the counters alone, so calling this twice on equal
    // counters gives equal maps. CountClosedReceipt relies on that to take differences.
    QMap<int, qint64> r;
    // The overall counts are summed over the four receipt types while the loop fills the per-type
    // registers.
    qint64 shiftCount = 0, shiftCorrections = 0, totalCount = 0, totalCorrections = 0;
    for (int t = 0; t < 4; ++t) {
        const TEmuTypeCounters &shift = c.shift[std::size_t(t)];
        const TEmuTypeCounters &total = c.total[std::size_t(t)];
        for (int p = 0; p < kPaymentTypes; ++p) {
            // For example, receipt type 3 (t = 2) and payment type 5 (p = 4) land at 4096 + 32 + 4
            // = 4132.
            r[kExtShiftPayments + 16 * t + p] = shift.payments[std::size_t(p)];
            r[kExtTotalPayments + 16 * t + p] = total.payments[std::size_t(p)];
        }
        r[kExtTotalCorrections + t] = total.correctionTotal;
        PutBlock(r, kExtShiftBlocks + kBlockSize * t, shift);
        PutBlock(r, kExtTotalBlocks + kBlockSize * t, total);
        // Each correction pair holds the count at the even offset and the sum at the odd one;
        // ExtRegisterName reads the parity the same way.
        r[kExtShiftCorrectionPairs + 2 * t] = shift.corrections;
        r[kExtShiftCorrectionPairs + 2 * t + 1] = shift.correctionTotal;
        r[kExtTotalCorrectionPairs + 2 * t] = total.corrections;
        r[kExtTotalCorrectionPairs + 2 * t + 1] = total.correctionTotal;
        shiftCount += shift.count;
        shiftCorrections += shift.corrections;
        totalCount += total.count;
        totalCorrections += total.corrections;
    }
    r[kExtShiftCount] = shiftCount;
    r[kExtShiftCorrectionCount] = shiftCorrections;
    // Documents counts receipts plus correction receipts, so it equals the two registers just
    // above it added together.
    r[kExtShiftDocuments] = shiftCount + shiftCorrections;
    r[kExtTotalCount] = totalCount;
    r[kExtTotalCorrectionCount] = totalCorrections;
    r[kExtTotalDocuments] = totalCount + totalCorrections;
    return r;
}

bool IsShiftExtRegister(int number)
{
    return InRange(number, kExtShiftPayments, 64) || InRange(number, kExtShiftCount, kExtTotalCount - kExtShiftCount);
}

// The payments of the closing call by payment type 1..16, cash net of
// change; they add up to the total. A correction built in one call names
// cash, electronic, prepayment, credit and other consideration in Summ2 to
// Summ6 (v2) or is paid in cash (v1).
std::array<qint64, 16> ClosingPayments(TEmuCall &call, qint64 total)
{
    // Indexed so that summs[i] is the property for payment type i + 1.
    static const Prop summs[] = {Prop::Summ1, Prop::Summ2, Prop::Summ3, Prop::Summ4, Prop::Summ5, Prop::Summ6,
                                 Prop::Summ7, Prop::Summ8, Prop::Summ9, Prop::Summ10, Prop::Summ11, Prop::Summ12,
                                 Prop::Summ13, Prop::Summ14, Prop::Summ15, Prop::Summ16};
    // Negative or unset amounts count as zero.
    const auto raw = [&call](Prop p) { return qMax<qint64>(0, call.Get(p).value<Currency>().raw); };
    std::array<qint64, 16> paid{};
    if (call.method == Method::FNBuildCorrectionReceipt2) {
        const int types[] = {1, 2, 14, 15, 16};
        for (int i = 0; i < 5; ++i)
            paid[std::size_t(types[i] - 1)] += raw(summs[i + 1]);
    } else if (call.method != Method::FNBuildCorrectionReceipt) {
        for (int p = 1; p < kPaymentTypes; ++p)
            paid[std::size_t(p)] = raw(summs[p]);
    }
    qint64 other = 0;
    for (int p = 1; p < kPaymentTypes; ++p)
        other += paid[std::size_t(p)];
    if (other > total) {       // payments of another kind of closing: all in cash
        paid = {};
        other = 0;
    }
    // Example: total 1000 with 300 electronic gives cash 700. Because the other payments were
    // capped at the total, cash is never negative.
    paid[0] = total - other;
    return paid;
}

// Increments the 16-bit low register and carries into the high one. At low 65535 the increment
// gives 65536, so low becomes 0 and high goes up by one, wrapping from 65535 back to 0. The masks
// keep both parts within 16 bits even if larger values were stored.
void AddToCounter(TEmuState &s, int low)
{
    qint64 &lo = s.operationRegisters[low];
    qint64 &hi = s.operationRegisters[low + 1];
    lo = (lo & 0xFFFF) + 1;
    if (lo > 0xFFFF) {
        lo = 0;
        hi = ((hi & 0xFFFF) + 1) & 0xFFFF;
    }
}

// Maps receipt type 1..4 to a slot in the ware registers: type 2 goes to slot 2 and type 3 to slot
// 1. Callers must pass a type from 1 to 4.
int WareIndex(int type)
{
    static const int index[] = {0, 2, 1, 3};    // sale, sale return, purchase, purchase return
    return index[type - 1];
}

} // namespace

QString ExtRegisterName(int number)
{
    const int offset = number - kExtRegisterFirst;
    if (InRange(number, kExtShiftPayments, 64))
        return T("%1, тип оплаты %2, за смену").arg(TypeName(offset / 16)).arg(offset % 16 + 1);
    // Example: 4160 + 17 gives type index 1 and payment type 17 % 16 + 1 = 2.
    if (InRange(number, kExtTotalPayments, 64))
        return T("%1, тип оплаты %2, необнуляемая").arg(TypeName((number - kExtTotalPayments) / 16))
            .arg((number - kExtTotalPayments) % 16 + 1);
    if (InRange(number, kExtTotalCorrections, 4))
        return T("Коррекция: %1, необнуляемая сумма").arg(TypeName(number - kExtTotalCorrections));
    // Example: 4250 is offset 20 from kExtShiftBlocks, so t = 1 and field = 7, which is named as
    // turnover for tax 1.
    const auto block = [](int base, int number, const QString &period) {
        const int t = (number - base) / kBlockSize, field = (number - base) % kBlockSize;
        const QString what = field < 7 ? T(kBlockNames[field]) : T("оборот по налогу %1").arg(field - 6);
        return QStringLiteral("%1 %2: %3").arg(TypeName(t), period, what);
    };
    if (InRange(number, kExtShiftBlocks, 4 * kBlockSize))
        return block(kExtShiftBlocks, number, T("за смену"));
    if (InRange(number, kExtTotalBlocks, 4 * kBlockSize))
        return block(kExtTotalBlocks, number, T("всего"));
    // An even offset names the count and an odd one the sum, matching MirroredRegisters.
    const auto pair = [](int base, int number, const QString &period) {
        const int t = (number - base) / 2;
        return T("Коррекция: %1 %2, %3").arg(TypeName(t), period,
                                             (number - base) % 2 ? T("сумма") : T("количество"));
    };
    if (InRange(number, kExtShiftCorrectionPairs, 8))
        return pair(kExtShiftCorrectionPairs, number, T("за смену"));
    if (InRange(number, kExtTotalCorrectionPairs, 8))
        return pair(kExtTotalCorrectionPairs, number, T("всего"));
    // Anything left in the extended range that no group or case names, such as numbers past the
    // correction pairs, gets the generic name with its number.
    switch (number) {
    case kExtShiftCount: return T("Количество чеков за смену");
    case kExtShiftCorrectionCount: return T("Количество чеков коррекции за смену");
    case kExtShiftDocuments: return T("Количество чеков и чеков коррекции за смену");
    case kExtTotalCount: return T("Количество чеков всего");
    case kExtTotalCorrectionCount: return T("Количество чеков коррекции всего");
    case kExtTotalDocuments: return T("Количество чеков и чеков коррекции всего");
    default: return T("Денежный регистр (К) %1").arg(number);
    }
}

// Exposes the file-local MirroredRegisters to code outside the anonymous namespace, such as
// FNCountersSync.
QMap<int, qint64> MirroredRegistersOf(const TEmuCounterState &counters) { return MirroredRegisters(counters); }

// Reports whether a register holds a whole count rather than an amount. GetCashRegEx scales such
// values before answering.
bool IsCountExtRegister(int number)
{
    return std::binary_search(std::begin(kCountRegisters), std::end(kCountRegisters), number);
}

// The order matters: the non-resettable total first, then the payment split, a snapshot of the
// mirrored registers, the counter updates, and the deltas. Ware register roll-over and the
// operation counters come last. A type outside 1..4 changes nothing at all.
void CountClosedReceipt(TEmuCall &call, int type, bool correction, qint64 total)
{
    TEmuState &s = call.State();
    if (type < 1 || type > 4)
        return;
    s.nonClearable[std::size_t(type - 1)] += total;
    const std::array<qint64, 16> paid = ClosingPayments(call, total);
    const QMap<int, qint64> before = MirroredRegisters(s.counters);
    // The shift and total copies of the type's counters get the same update.
    for (TEmuTypeCounters *c : {&s.counters.shift[std::size_t(type - 1)], &s.counters.total[std::size_t(type - 1)]}) {
        if (correction) {
            ++c->corrections;
            c->correctionTotal += total;
        } else {
            ++c->count;
        }
        c->total += total;
        for (int p = 0; p < kPaymentTypes; ++p)
            c->payments[std::size_t(p)] += paid[std::size_t(p)];
        for (int tax = 1; tax <= 6; ++tax)
            c->taxes[std::size_t(tax - 1)] += s.cashRegisters.value(kCashReceiptTaxFirst + tax);
    }
    // The device's registers grow by what the storage counted, so that one
    // out of step stays so until it is synchronised.
    const QMap<int, qint64> after = MirroredRegisters(s.counters);
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (const qint64 delta = it.value() - before.value(it.key()))
            s.counters.extRegisters[it.key()] += delta;
    // Slots 0..3 hold the open receipt's amounts. std::exchange moves each one into slots 4..7 and
    // zeroes it, ready for the next receipt.
    for (TEmuWareRegisters &r : s.wares.registers)
        for (int i = 0; i < 4; ++i)
            r[std::size_t(4 + i)] += std::exchange(r[std::size_t(i)], 0);
    // The receipt counter of every kind always advances. The sale counter advances only for a type
    // 1 receipt that is not a correction, and the correction counter only for corrections.
    const std::array<int, 3> pairs = OperationRegisterPairs(s.model);
    AddToCounter(s, pairs[0]);
    if (type == 1 && !correction)
        AddToCounter(s, pairs[1]);
    if (correction)
        AddToCounter(s, pairs[2]);
}

// Drops only the open receipt's slots 0..3 of each ware and leaves the amounts already added in
// slots 4..7.
void ReceiptCancelled(TEmuState &s)
{
    for (TEmuWareRegisters &r : s.wares.registers)
        for (int i = 0; i < 4; ++i)
            r[std::size_t(i)] = 0;
}

// Resets the shift counters and erases only the shift extended registers, so the totals survive.
// The erase loop continues from the iterator that erase returns. All ware registers go,
// accumulated slots included.
void ShiftClosedRegisters(TEmuState &s)
{
    s.counters.shift = {};
    for (auto it = s.counters.extRegisters.begin(); it != s.counters.extRegisters.end();)
        it = IsShiftExtRegister(it.key()) ? s.counters.extRegisters.erase(it) : std::next(it);
    s.wares.registers.clear();
}

// operator[] creates a zeroed entry the first time a ware code is used. Types outside 1..4 are
// ignored, as in CountClosedReceipt.
void AddWareSale(TEmuState &s, int wareCode, int type, qint64 amount)
{
    if (type < 1 || type > 4)
        return;
    s.wares.registers[wareCode][std::size_t(WareIndex(type))] += amount;
}

// Saving.

namespace {

// 2^53 = 9007199254740992, the inclusive bound TReader uses by default for amounts.
constexpr qint64 kMaxStoredAmount = qint64(1) << 53;

// Values are written as decimal strings, which keep every qint64 digit.
QJsonArray AmountsToJson(const qint64 *values, int count)
{
    QJsonArray a;
    for (int i = 0; i < count; ++i)
        a.append(QString::number(values[i]));
    return a;
}

// Writes the same keys that TReader::Counters reads back.
QJsonObject CountersToJson(const TEmuTypeCounters &c)
{
    QJsonObject o;
    o.insert(QStringLiteral("count"), QString::number(c.count));
    o.insert(QStringLiteral("corrections"), QString::number(c.corrections));
    o.insert(QStringLiteral("total"), QString::number(c.total));
    o.insert(QStringLiteral("correctionTotal"), QString::number(c.correctionTotal));
    o.insert(QStringLiteral("payments"), AmountsToJson(c.payments.data(), kPaymentTypes));
    o.insert(QStringLiteral("taxes"), AmountsToJson(c.taxes.data(), 6));
    return o;
}

// Reads checked values: amounts within ±2^53, counts from 0 to 2^31 - 1.
struct TReader {
    // Fail writes its message here, into the string the caller passed in.
    QString &error;
    // Returns false so a failing check can end with return Fail(...).
    bool Fail(const QString &why)
    {
        error = why;
        return false;
    }
    // The value must be a JSON string holding an integer. A JSON number gives an empty toString(),
    // so toLongLong fails. Bounds are inclusive, and out is left unchanged on failure.
    bool Amount(const QJsonValue &v, qint64 &out, qint64 min = -kMaxStoredAmount, qint64 max = kMaxStoredAmount)
    {
        bool ok = false;
        const qint64 value = v.toString().toLongLong(&ok);
        if (!ok || value < min || value > max)
            return Fail(QStringLiteral("a register value out of range"));
        out = value;
        return true;
    }
    // The array must have exactly count entries. Reading stops at the first bad value, and the
    // entries before it stay written.
    bool Amounts(const QJsonValue &v, qint64 *out, int count)
    {
        const QJsonArray a = v.toArray();
        if (a.size() != count)
            return Fail(QStringLiteral("a list of register values of the wrong size"));
        for (int i = 0; i < count; ++i)
            if (!Amount(a[i], out[i]))
                return false;
        return true;
    }
    // A missing or non-object value gives an empty object whose fields are undefined, so the first
    // Amount fails. The && chain stops at the first failure.
    bool Counters(const QJsonValue &v, TEmuTypeCounters &c)
    {
        const QJsonObject o = v.toObject();
        return Amount(o.value(QStringLiteral("count")), c.count, 0, INT_MAX)
               && Amount(o.value(QStringLiteral("corrections")), c.corrections, 0, INT_MAX)
               && Amount(o.value(QStringLiteral("total")), c.total)
               && Amount(o.value(QStringLiteral("correctionTotal")), c.correctionTotal)
               && Amounts(o.value(QStringLiteral("payments")), c.payments.data(), kPaymentTypes)
               && Amounts(o.value(QStringLiteral("taxes")), c.taxes.data(), 6);
    }
};

} // namespace

// Writes three sections, "counters", "wares" and "userFont", which RegisterStateFromJson reads
// back by the same keys. Extended register numbers become decimal object keys.
void RegisterStateToJson(const TEmuState &s, QJsonObject &o)
{
    QJsonObject counters;
    QJsonArray shift, total;
    for (int t = 0; t < 4; ++t) {
        shift.append(CountersToJson(s.counters.shift[std::size_t(t)]));
        total.append(CountersToJson(s.counters.total[std::size_t(t)]));
    }
    counters.insert(QStringLiteral("shift"), shift);
    counters.insert(QStringLiteral("total"), total);
    QJsonObject ext;
    for (auto it = s.counters.extRegisters.cbegin(); it != s.counters.extRegisters.cend(); ++it)
        ext.insert(QString::number(it.key()), QString::number(it.value()));
    counters.insert(QStringLiteral("ext"), ext);
    o.insert(QStringLiteral("counters"), counters);

    QJsonObject wares, base, registers;
    for (auto it = s.wares.wares.cbegin(); it != s.wares.wares.cend(); ++it) {
        QJsonObject w;
        w.insert(QStringLiteral("department"), it->department);
        w.insert(QStringLiteral("price"), QString::number(it->price));
        w.insert(QStringLiteral("name"), it->name);
        w.insert(QStringLiteral("taxes"), QJsonArray{it->taxes[0], it->taxes[1], it->taxes[2], it->taxes[3]});
        base.insert(QString::number(it.key()), w);
    }
    for (auto it = s.wares.registers.cbegin(); it != s.wares.registers.cend(); ++it)
        registers.insert(QString::number(it.key()), AmountsToJson(it->data(), 8));
    wares.insert(QStringLiteral("base"), base);
    wares.insert(QStringLiteral("registers"), registers);
    o.insert(QStringLiteral("wares"), wares);

    QJsonObject font;
    // The "userFont" object is always written, but without "data" when no font is loaded, and that
    // reads back as the default font.
    if (s.userFont.Loaded())
        font.insert(QStringLiteral("data"), QString::fromLatin1(s.userFont.data.toBase64()));
    o.insert(QStringLiteral("userFont"), font);
}

// Each part is reset before it is read, and the first error returns false with error set. On
// failure the state keeps whatever was read up to that point.
bool RegisterStateFromJson(const QJsonObject &o, TEmuState &s, QString &error)
{
    TReader read{error};
    s.counters = TEmuCounterState();
    // A state from before the counters were kept loads with zeros.
    if (o.contains(QStringLiteral("counters"))) {
        const QJsonObject counters = o.value(QStringLiteral("counters")).toObject();
        const QJsonArray shift = counters.value(QStringLiteral("shift")).toArray();
        const QJsonArray total = counters.value(QStringLiteral("total")).toArray();
        // Each period must hold exactly four per-type objects, one per receipt type.
        if (shift.size() != 4 || total.size() != 4)
            return read.Fail(QStringLiteral("counters of the wrong size"));
        for (int t = 0; t < 4; ++t)
            if (!read.Counters(shift[t], s.counters.shift[std::size_t(t)])
                || !read.Counters(total[t], s.counters.total[std::size_t(t)]))
                return false;
        const QJsonObject ext = counters.value(QStringLiteral("ext")).toObject();
        // Keys must be integers from kExtRegisterFirst to kExtRegisterLast inclusive. Values may
        // be any stored amount, zero included.
        for (auto it = ext.begin(); it != ext.end(); ++it) {
            bool ok = false;
            const int number = it.key().toInt(&ok);
            qint64 value = 0;
            if (!ok || number < kExtRegisterFirst || number > kExtRegisterLast)
                return read.Fail(QStringLiteral("extended register %1 does not exist").arg(it.key()));
            if (!read.Amount(it.value(), value))
                return false;
            s.counters.extRegisters.insert(number, value);
        }
    }

    // A missing "wares" section reads as empty objects, which leaves the goods base empty.
    s.wares = TEmuWareState();
    const QJsonObject wares = o.value(QStringLiteral("wares")).toObject();
    const QJsonObject base = wares.value(QStringLiteral("base")).toObject();
    // The size limit is checked before any entry is read.
    if (base.size() > kWareBaseSize)
        return read.Fail(QStringLiteral("a goods base over its size"));
    // A ware code must be an integer from 1 to kWareCodeMax. The same check serves the base and
    // the registers.
    const auto code = [&read](const QString &key, int &out) {
        bool ok = false;
        out = key.toInt(&ok);
        return ok && out >= 1 && out <= kWareCodeMax ? true : read.Fail(QStringLiteral("goods code %1").arg(key));
    };
    for (auto it = base.begin(); it != base.end(); ++it) {
        int number = 0;
        if (!code(it.key(), number))
            return false;
        const QJsonObject w = it.value().toObject();
        TEmuWare ware;
        // A missing department reads as -1, which the range check below rejects.
        ware.department = w.value(QStringLiteral("department")).toInt(-1);
        ware.name = w.value(QStringLiteral("name")).toString();
        const QJsonArray taxes = w.value(QStringLiteral("taxes")).toArray();
        // The price must be a string amount from 0 to 2^53 and a multiple of 100, so 12350 fails
        // with remainder 50. Departments here run from 1 to kDepartmentCount, and a ware needs
        // exactly four tax entries.
        if (!read.Amount(w.value(QStringLiteral("price")), ware.price, 0, kMaxStoredAmount) || ware.price % 100 != 0
            || ware.department < 1 || ware.department > kDepartmentCount || ware.name.size() > kWareNameLength
            || taxes.size() != 4)
            return read.Fail(QStringLiteral("goods entry %1 out of range").arg(number));
        for (int i = 0; i < 4; ++i) {
            // Tax groups run from 0 to kWareTaxGroups, and a missing or non-integer entry reads as
            // -1 and fails.
            ware.taxes[std::size_t(i)] = taxes[i].toInt(-1);
            if (ware.taxes[std::size_t(i)] < 0 || ware.taxes[std::size_t(i)] > kWareTaxGroups)
                return read.Fail(QStringLiteral("goods entry %1 out of range").arg(number));
        }
        s.wares.wares.insert(number, ware);
    }
    const QJsonObject registers = wares.value(QStringLiteral("registers")).toObject();
    for (auto it = registers.begin(); it != registers.end(); ++it) {
        int number = 0;
        TEmuWareRegisters r{};
        // Register entries are read on their own and need no matching entry in the base.
        if (!code(it.key(), number) || !read.Amounts(it.value(), r.data(), 8))
            return false;
        s.wares.registers.insert(number, r);
    }

    // The font is reset first, so a missing or empty "data" leaves the default.
    s.userFont = TEmuUserFont();
    const QString font = o.value(QStringLiteral("userFont")).toObject().value(QStringLiteral("data")).toString();
    if (!font.isEmpty()) {
        // The bytes must decode as a font file. The original bytes are stored together with the
        // decoded character size.
        const QByteArray data = QByteArray::fromBase64(font.toLatin1());
        const std::optional<TEmuFontFile> file = DecodeFontFile(data);
        if (!file)
            return read.Fail(QStringLiteral("a user font that does not read"));
        s.userFont = {file->charWidth, file->charHeight, data};
    }
    return true;
}

} // namespace emu

namespace {

// Sends only the low byte of the register number, so 256 goes out as 0.
QByteArray RegisterRequest(TEmuCall &call) { return QByteArray(1, char(call.Int(Prop::RegisterNumber) & 0xFF)); }
// Sends the register number as two little-endian bytes, which has room for the extended numbers.
QByteArray WideRegisterRequest(TEmuCall &call) { return emu::LittleEndian(quint64(call.Int(Prop::RegisterNumber)), 2); }

// Basic money registers run from 0 to kRegisterCount - 1.
bool ValidRegister(int number) { return number >= 0 && number < emu::kRegisterCount; }

void AnswerAmount(TEmuCall &call, qint64 raw)
{
    // The device keeps kopecks in six bytes.
    call.Set(Prop::ContentsOfCashRegister, QVariant::fromValue(Currency::FromRaw(raw)));
    // The property keeps the full raw value, while the reply divides by 100, truncating. For
    // example, raw 150000 goes out as 1500 in six bytes after the operator number byte.
    call.Answer(QByteArray(1, char(call.operatorNumber)) + emu::LittleEndian(quint64(raw / 100), 6));
}

// A register never written reads as 0, because QMap::value returns a default value.
int GetCashReg(TEmuCall &call)
{
    const int number = call.Int(Prop::RegisterNumber);
    if (!ValidRegister(number))
        return emu::ResBadParameter;
    AnswerAmount(call, call.State().cashRegisters.value(number));
    call.Set(Prop::NameCashReg, emu::CashRegisterName(number));
    return emu::ResOk;
}

// The basic registers and the extended ones; a count register holds a
// whole count, read as that many units.
int GetCashRegEx(TEmuCall &call)
{
    const int number = call.Int(Prop::RegisterNumber);
    const TEmuState &s = call.State();
    // The basic range is checked first, so numbers below kRegisterCount never reach the extended
    // lookup.
    if (ValidRegister(number)) {
        AnswerAmount(call, s.cashRegisters.value(number));
        call.Set(Prop::NameCashRegEx, emu::CashRegisterName(number));
        return emu::ResOk;
    }
    if (number < emu::kExtRegisterFirst || number > emu::kExtRegisterLast)
        return emu::ResBadParameter;
    const qint64 value = s.counters.extRegisters.value(number);
    // A count is scaled so the device shows whole units: count 3 becomes raw 30000 and goes out as
    // 300.
    AnswerAmount(call, emu::IsCountExtRegister(number) ? value * 10000 : value);
    call.Set(Prop::NameCashRegEx, emu::ExtRegisterName(number));
    return emu::ResOk;
}

// The valid range depends on the model. The answer is the low 16 bits as two bytes, and a register
// that is part of a pair gets the pair's name instead of its ordinary one.
int GetOperationReg(TEmuCall &call)
{
    const int number = call.Int(Prop::RegisterNumber);
    const TEmuModel model = call.State().model;
    if (number < 0 || number >= emu::OperationRegisterCount(model))
        return emu::ResBadParameter;
    const int count = int(call.State().operationRegisters.value(number) & 0xFFFF);
    QString name = emu::OperationRegisterName(number);
    static const char *const counters[] = {QT_TRANSLATE_NOOP("Emulator", "Количество чеков всего"),
                                           QT_TRANSLATE_NOOP("Emulator", "Количество чеков прихода всего"),
                                           QT_TRANSLATE_NOOP("Emulator", "Количество чеков коррекции всего")};
    const std::array<int, 3> pairs = emu::OperationRegisterPairs(model);
    for (std::size_t i = 0; i < pairs.size(); ++i)
        if (number == pairs[i] || number == pairs[i] + 1)
            name = QCoreApplication::translate("Emulator", number == pairs[i] ? "%1 (младшая часть)" : "%1 (старшая часть)")
                       .arg(QCoreApplication::translate("Emulator", counters[i]));
    call.Set(Prop::ContentsOfOperationRegister, count);
    call.Set(Prop::NameOperationReg, name);
    call.Answer(QByteArray(1, char(call.operatorNumber)) + emu::LittleEndian(quint64(count), 2));
    return emu::ResOk;
}

// The storage's totals and counts copied into the extended registers; the
// shift must be closed.
int FNCountersSync(TEmuCall &call)
{
    // Only models with a fiscal storage support this; the others get ResNotSupported.
    if (!call.Model().hasFiscalStorage)
        return emu::ResNotSupported;
    TEmuState &s = call.State();
    if (s.mode != ModeShiftClosed)
        return emu::ResWrongMode;
    const QMap<int, qint64> mirrored = emu::MirroredRegistersOf(s.counters);
    // Each mirrored register takes the counters' value outright, which undoes any drift left by
    // CountClosedReceipt. A zero value removes the key, which still reads as 0. Extended registers
    // outside the mirrored set stay as they are.
    for (auto it = mirrored.cbegin(); it != mirrored.cend(); ++it) {
        if (it.value())
            s.counters.extRegisters[it.key()] = it.value();
        else
            s.counters.extRegisters.remove(it.key());
    }
    return emu::ResOk;
}

// The non-resettable totals of a receipt type (1..4) by payment type, or
// (5) of the corrections by receipt type. Cash is what the type's total
// leaves beside the other payment types, so the sixteen add up to it.
int FNGetNonClearableSummEx(TEmuCall &call)
{
    if (!call.Model().hasFiscalStorage)
        return emu::ResNotSupported;
    // Types 1..4 are receipt types and 5 selects the correction totals; anything else is rejected.
    const int type = call.Int(Prop::CheckType);
    if (type < 1 || type > 5)
        return emu::ResBadParameter;
    static const Prop summs[] = {Prop::Summ1, Prop::Summ2, Prop::Summ3, Prop::Summ4, Prop::Summ5, Prop::Summ6,
                                 Prop::Summ7, Prop::Summ8, Prop::Summ9, Prop::Summ10, Prop::Summ11, Prop::Summ12,
                                 Prop::Summ13, Prop::Summ14, Prop::Summ15, Prop::Summ16};
    const TEmuState &s = call.State();
    std::array<qint64, 16> values{};
    // Summ1..Summ4 get the correction totals of receipt types 1..4, and Summ5..Summ16 stay zero.
    if (type == 5) {
        for (std::size_t t = 0; t < 4; ++t)
            values[t] = s.counters.total[t].correctionTotal;
    } else {
        values = s.counters.total[std::size_t(type - 1)].payments;
        qint64 other = 0;
        for (std::size_t p = 1; p < values.size(); ++p)
            other += values[p];
        // The stored cash counter is not used. For example, a non-resettable total of 5000 with
        // 1200 in types 2..16 gives cash 3800.
        values[0] = s.nonClearable[std::size_t(type - 1)] - other;
    }
    for (std::size_t i = 0; i < values.size(); ++i)
        call.Set(summs[i], QVariant::fromValue(Currency::FromRaw(values[i])));
    // The requested type is set back on the call together with the sums.
    call.Set(Prop::CheckType, type);
    return emu::ResOk;
}

// The receipt type is sent as a single byte.
QByteArray TypeRequest(TEmuCall &call) { return QByteArray(1, char(call.Int(Prop::CheckType) & 0xFF)); }

// Each entry gives the method, its command code, the access level, the handler and, where one is
// listed, the function that builds the request bytes. FNCountersSync lists no request function.
const TEmuMethodDef kMethods[] = {
    {Method::GetCashReg, 0x1A, TEmuAccess::Operator, GetCashReg, RegisterRequest},
    {Method::GetOperationReg, 0x1B, TEmuAccess::Operator, GetOperationReg, RegisterRequest},
    {Method::GetCashRegEx, 0x1C, TEmuAccess::Operator, GetCashRegEx, WideRegisterRequest},
    {Method::FNCountersSync, 0xFF1D, TEmuAccess::SysAdmin, FNCountersSync},
    {Method::FNGetNonClearableSummEx, 0xFF1B, TEmuAccess::SysAdmin, FNGetNonClearableSummEx, TypeRequest},
};

} // namespace

// Returns a view of the static table, which lives as long as the program.
std::span<const TEmuMethodDef> EmuRegisterMethods() { return kMethods; }
