// The notification archive file: what writing costs per notification, for
// 1 000 and for 10 000 notifications (it should stay about the same).

#include "untFNNotificationArchive.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QByteArray Notification(int number)
{
    // Builds a 300-byte notification filled with the number's low byte (257 and 1 give the same
    // fill), then stores TNotification's CRC of that data in bytes 2 and 3, low byte first.
    QByteArray data(300, char(number & 0xFF));
    TNotification n;
    n.SetData(data);
    const quint16 crc = n.GetCRC();
    data[2] = char(crc & 0xFF);
    data[3] = char(crc >> 8);
    return data;
}

void BM_SaveToFile(benchmark::State &state)
{
    const int count = int(state.range(0));
    TFNNotificationArchive archive(QStringLiteral("NORVEX: Travon 1.0.0.1"), QStringLiteral("0000000001012345"),
                                   QStringLiteral("9999078900001234"), 4);
    // The archive is filled before timing, so only SaveToFile is measured.
    for (int i = 1; i <= count; ++i)
        archive.Add(i, Notification(i));
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("n.crpt2"));
    for (auto _ : state)
        archive.SaveToFile(name);
    // Counting each notification as an item gives a per-notification cost that can be compared
    // between the 1 000 and 10 000 runs.
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(BM_SaveToFile)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
