// The goods base: entries by goods code (department, price, name, four tax
// groups) and the money registers each code keeps for the open receipt and
// the shift.

#include "EmuBytes.h"
#include "EmuDispatch.h"
#include "EmuRegisters.h"
#include "EmuRegistersState.h"
#include "EmuResultCodes.h"

namespace {

// A raw Currency value must be a multiple of this: a raw 12300 stands for 123 kopecks.
constexpr qint64 kRawKopeck = 100;
// The price in kopecks must fit in 40 bits.
constexpr qint64 kMaxPriceKopecks = (qint64(1) << 40) - 1;

// The order maps tax index i to its property, and both UpdateWare and ReadWare rely on it.
const Prop kTaxes[] = {Prop::Tax1, Prop::Tax2, Prop::Tax3, Prop::Tax4};

// Code 0 and codes above kWareCodeMax are refused.
bool ValidCode(int code) { return code >= 1 && code <= emu::kWareCodeMax; }

// Every method in kMethods builds its request from this: the goods code as four little-endian
// bytes.
QByteArray CodeRequest(TEmuCall &call) { return emu::LittleEndian(quint64(call.Int(Prop::WareCode)), 4); }

// Every value is checked before the entry is stored: a refused entry
// leaves the base as it was.
int UpdateWare(TEmuCall &call)
{
    const int code = call.Int(Prop::WareCode);
    TEmuWare ware;
    ware.department = call.Int(Prop::Department);
    ware.price = call.Get(Prop::Price).value<Currency>().raw;
    ware.name = call.Str(Prop::StringForPrinting);
    for (std::size_t i = 0; i < 4; ++i)
        ware.taxes[i] = call.Int(kTaxes[i]);
    // The department is counted from 1, and the price must be non-negative, whole kopecks and
    // within 40 bits.
    if (!ValidCode(code) || ware.department < 1 || ware.department > emu::kDepartmentCount || ware.price < 0
        || ware.price % kRawKopeck != 0 || ware.price / kRawKopeck > kMaxPriceKopecks
        || ware.name.size() > emu::kWareNameLength)
        return emu::ResBadParameter;
    // Tax group 0 is allowed alongside 1 to kWareTaxGroups.
    for (int tax : ware.taxes)
        if (tax < 0 || tax > emu::kWareTaxGroups)
            return emu::ResBadParameter;
    TEmuWareState &base = call.State().wares;
    // A full base refuses only new codes; rewriting an existing code always succeeds.
    if (!base.wares.contains(code) && base.wares.size() >= emu::kWareBaseSize)
        return emu::ResBadParameter;
    base.wares[code] = ware;
    return emu::ResOk;
}

int ReadWare(TEmuCall &call)
{
    const int code = call.Int(Prop::WareCode);
    // A code out of range gives ResBadParameter, while a valid code that is not stored gives
    // ResWareNotFound.
    if (!ValidCode(code))
        return emu::ResBadParameter;
    const auto it = call.State().wares.wares.constFind(code);
    if (it == call.State().wares.wares.cend())
        return emu::ResWareNotFound;
    call.Set(Prop::Department, it->department);
    // FromRaw reverses the .raw that UpdateWare stored.
    call.Set(Prop::Price, QVariant::fromValue(Currency::FromRaw(it->price)));
    call.Set(Prop::StringForPrinting, it->name);
    for (std::size_t i = 0; i < 4; ++i)
        call.Set(kTaxes[i], it->taxes[i]);
    return emu::ResOk;
}

int RemoveWare(TEmuCall &call)
{
    const int code = call.Int(Prop::WareCode);
    if (!ValidCode(code))
        return emu::ResBadParameter;
    // Only the entry is removed. The code's registers stay, and GetWareBaseCashRegs still answers
    // for them.
    if (!call.State().wares.wares.remove(code))
        return emu::ResWareNotFound;
    return emu::ResOk;
}

int GetWareBaseCashRegs(TEmuCall &call)
{
    const int code = call.Int(Prop::WareCode);
    if (!ValidCode(code))
        return emu::ResBadParameter;
    const TEmuWareState &base = call.State().wares;
    // The code is found when it has an entry or registers, in either map.
    if (!base.wares.contains(code) && !base.registers.contains(code))
        return emu::ResWareNotFound;
    // A code with an entry but no registers gets a default-constructed value.
    const TEmuWareRegisters r = base.registers.value(code);
    // Receipt registers come first, then shift registers, each in sale, buy, sale return, buy
    // return order. The loop assumes r has no more than these eight.
    const Prop props[] = {Prop::RegSaleRec, Prop::RegBuyRec, Prop::RegSaleReturnRec, Prop::RegBuyReturnRec,
                          Prop::RegSaleSession, Prop::RegBuySession, Prop::RegSaleReturnSession,
                          Prop::RegBuyReturnSession};
    for (std::size_t i = 0; i < r.size(); ++i)
        call.Set(props[i], QVariant::fromValue(Currency::FromRaw(r[i])));
    return emu::ResOk;
}

// UpdateWare and RemoveWare need SysAdmin, while the two reading methods need Operator.
const TEmuMethodDef kMethods[] = {
    {Method::UpdateWare, 0xFE90, TEmuAccess::SysAdmin, UpdateWare, CodeRequest},
    {Method::ReadWare, 0xFE91, TEmuAccess::Operator, ReadWare, CodeRequest},
    {Method::RemoveWare, 0xFE92, TEmuAccess::SysAdmin, RemoveWare, CodeRequest},
    {Method::GetWareBaseCashRegs, 0xFE93, TEmuAccess::Operator, GetWareBaseCashRegs, CodeRequest},
};

} // namespace

std::span<const TEmuMethodDef> EmuWareMethods() { return kMethods; }
