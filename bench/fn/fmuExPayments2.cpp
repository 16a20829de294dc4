/*
 * Uses the same single-instance scheme as TfmExPayments, over sums 5 to 16, kept in its own
 * gInstance.
 */
#include "fmuExPayments2.h"

namespace {

TfmExPayments2 *gInstance = nullptr;

} // namespace

TfmExPayments2::TfmExPayments2(QWidget *parent)
    : TSummsDialog(parent, QStringLiteral("fmExPayments2"), 5, 12, QStringLiteral("edtSumm17"))
{
    // Only the first dialog constructed becomes the program's one.
    if (!gInstance)
        gInstance = this;
}

TfmExPayments2::~TfmExPayments2()
{
    if (gInstance == this)
        gInstance = nullptr;
}

TfmExPayments2 &TfmExPayments2::Instance()
{
    if (!gInstance)
        gInstance = new TfmExPayments2;
    return *gInstance;
}

void TfmExPayments2::FreeInstance()
{
    delete gInstance;
}
