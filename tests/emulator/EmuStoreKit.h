#pragma once
// A two-item sale receipt through the control, shared by the store's tests,
// their helper program and the store's benchmark.

#include "Zentor.h"

// Sells two items and closes the receipt; the result of the last failing
// call, or 0 (the receipt's document number is then in DocumentNumber).
inline int SellTwoItems(TZentor &ecr)
{
    ecr.setCheckType(1);
    ecr.setQuantity(1.0);
    for (qint64 price : {150000LL, 25000LL}) {
        ecr.setPrice(Currency::FromRaw(price));
        if (const int code = ecr.FNOperation())
            return code;
    }
    ecr.setSumm1(Currency::FromRaw(175000));
    ecr.setTaxType(1);
    return ecr.FNCloseCheckEx();
}
