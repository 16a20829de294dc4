#pragma once
// What the test receipt pages share: the busy retry, the cycled values and
// the receipt types, and the random numbers of the runs.

#include <QRandomGenerator>
#include <functional>
#include <optional>

// The result codes a step is repeated on while the device answers them.
constexpr int kBusyCode = 80;          // the printer or the device is busy
constexpr int kFsBusyCode = 50;        // the fiscal storage still works on the previous command

// How long a step is repeated on its busy code, and the wait between calls,
// in milliseconds of the driver clock.
constexpr int kBusyRetryLimit = 30000;
constexpr int kBusyRetryWait = 50;

// Calls Method again while it answers Busy: after a wait of kBusyRetryWait
// (the window processes events meanwhile), for at most kBusyRetryLimit. The
// first other code, or Busy at the bound, goes to TPage::Check. Stopped, when
// given, ends the retries with the silent abort.
void CallRetried(const std::function<int()> &method, int busy, const std::function<bool()> &stopped = {});

// Releases the port after a run that asked for it. The run's own last
// result stays in the main window: the port is released once the operation
// has ended and shown it.
void UnlockPortAfterRun(bool lockAsked);

// ((N - 1) mod M) + 1: N = 1, 2, 3, ... gives 1, 2, ..., M, 1, 2, ...
int GetCycleValue(int n, int m);
// The receipt type of the new numbering (1 приход, 2 возврат прихода,
// 3 расход, 4 возврат расхода) as the older CheckType (0 sale, 2 sale
// return, 1 purchase, 3 purchase return); -1 for any other.
int CheckTypeToOldType(int type);
// The tax system bit mask of a bit index (0 ОСН ... 5 Патент).
int TaxSystemMask(int bit);

// The random numbers of the runs: one generator, seeded at the start of each
// run from the driver's clock, or from the seed a test fixed.
QRandomGenerator &TestReceiptRandom();
void SeedTestReceiptRandom();
void SetTestReceiptSeed(std::optional<quint64> seed);
// A number from Low to High, both included.
int RandomBetween(int low, int high);
