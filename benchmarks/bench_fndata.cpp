// The document list of "Данные": reading N documents through the driver, one
// operation a document as the worker does, and filling the list view with
// them. Compare the time per document of 500 and 5000 documents: the
// listing must not grow worse than linearly.

#include "EmuWorld.h"
#include "fmuFNData.h"
#include "untDriver.h"

#include <QApplication>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

void AddDocuments(TEmuDevice &device, int count)
{
    device.Modify([count](TEmuState &s) {
        const int first = int(s.fs.archive.size()) + 1;
        for (int i = 0; i < count; ++i) {
            TEmuFsDocument doc;
            doc.number = first + i;
            doc.type = 3;
            doc.time = 1767225600000LL + qint64(i) * 60000;
            doc.session = 1 + i / 100;
            doc.fiscalSign = quint32(0x10000 + i);
            doc.data.insert(QStringLiteral("OperationType"), 1);
            doc.data.insert(QStringLiteral("Summ1"), 10000 + i);
            doc.ticket = true;
            s.fs.archive.append(doc);
        }
    });
}

void BM_ListDocuments(benchmark::State &state)
{
    const int count = int(state.range(0));
    auto world = TEmuWorld::CreateInMemory();
    world->Device()->ApplyPreset(TEmuPreset::Registered);
    AddDocuments(*world->Device(), count - 1);
    TDriver driver(CreateEmuBackend(world));
    QTreeWidget view;
    view.setColumnCount(5);
    for (auto _ : state) {
        QList<TDocumentRec> documents;
        for (int n = 1; n <= count; ++n) {
            TDriverOperation step(driver);
            if (auto rec = ReadFNDocument(driver, quint32(n)))
                documents.append(*rec);
        }
        if (documents.size() != count) {
            state.SkipWithError("a document was not found");
            return;
        }
        FillDocumentsView(&view, documents);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["us_per_document"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ListDocuments)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
