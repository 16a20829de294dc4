/*
 * Helpers shared by the test receipt runs: a retry loop for busy driver results, small value
 * mappings, and one process-wide generator seeded from a fixed test seed or else from the driver
 * clock and ticks.
 */
#include "untTestReceipts.h"

#include "DriverClock.h"
#include "Errors.h"
#include "untDriver.h"
#include "untPageWait.h"
#include "untPages.h"

namespace {

std::optional<quint64> &FixedSeed()
{
    // Empty until a test fixes a seed; it is read at each reseed.
    static std::optional<quint64> seed;
    return seed;
}

} // namespace

void CallRetried(const std::function<int()> &method, int busy, const std::function<bool()> &stopped)
{
    const QDateTime start = DriverNow();
    int code = method();
    // The waits are counted too, so that a clock that stands still still
    // ends the retries.
    for (int waited = 0; code == busy && waited < kBusyRetryLimit && PageElapsed(start) < kBusyRetryLimit;
         waited += kBusyRetryWait) {
        PageWait(kBusyRetryWait, stopped);
        if (stopped && stopped())
            throw EAbort();
        code = method();
    }
    TPage::Check(code);
}

void UnlockPortAfterRun(bool lockAsked)
{
    if (!lockAsked)
        return;
    TDriverOperation operation;
    operation->UnlockPort();
}

int GetCycleValue(int n, int m)
{
    // Example: n = 5, m = 3 gives (4 % 3) + 1 = 2; m below 1 always gives 1.
    return m < 1 ? 1 : ((n - 1) % m) + 1;
}

int CheckTypeToOldType(int type)
{
    switch (type) {
    case 1: return 0;
    case 2: return 2;
    case 3: return 1;
    case 4: return 3;
    default: return -1;
    }
}

int TaxSystemMask(int bit)
{
    return bit < 0 ? 0 : 1 << bit;
}

QRandomGenerator &TestReceiptRandom()
{
    static QRandomGenerator generator;
    return generator;
}

void SeedTestReceiptRandom()
{
    const quint64 seed = FixedSeed() ? *FixedSeed() : quint64(DriverNow().toMSecsSinceEpoch()) ^ quint64(DriverTicks());
    // The 64-bit seed is folded to 32 bits by xoring its two halves.
    TestReceiptRandom().seed(quint32(seed ^ (seed >> 32)));
}

void SetTestReceiptSeed(std::optional<quint64> seed)
{
    FixedSeed() = seed;
}

int RandomBetween(int low, int high)
{
    // bounded(high - low + 1) yields 0 to high - low, so low 3 and high 5 give 3, 4 or 5.
    return low + int(TestReceiptRandom().bounded(quint32(high - low + 1)));
}
