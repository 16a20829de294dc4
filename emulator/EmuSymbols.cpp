#include "EmuSymbols.h"

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The library keeps a symbol's modules packed eight to a byte.
bool ModuleSet(const zint_symbol &symbol, int row, int column)
{
    return (symbol.encoded_data[row][column >> 3] >> (column & 7)) & 1;
}

constexpr int kMaxModuleSize = 32;
constexpr int kMaxHeight = 4096;

} // namespace

TEmuSymbolResult EmuDrawSymbol(const TEmuSymbolRequest &request)
{
    TEmuSymbolResult result;
    if (request.moduleSize < 1 || request.moduleSize > kMaxModuleSize || request.height < 0
        || request.height > kMaxHeight || request.quietModules < 0 || request.quietModules > 16
        || request.rowHeight < 0 || request.rowHeight > kMaxHeight) {
        result.error = QStringLiteral("bad module size, height or quiet zone");
        return result;
    }
    if (request.data.isEmpty()) {
        result.error = QStringLiteral("no data");
        return result;
    }
    const std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) {
        result.error = QStringLiteral("out of memory");
        return result;
    }
    symbol->symbology = request.symbology;
    symbol->input_mode = request.gs1 ? GS1_MODE : DATA_MODE;
    symbol->option_1 = request.option1;
    symbol->option_2 = request.option2;
    symbol->option_3 = request.option3;
    symbol->show_hrt = 0;
    const int code = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(request.data.constData()),
                                     int(request.data.size()));
    // An option the library overrides (an unknown symbology among them) is refused too.
    if (code >= ZINT_ERROR || code == ZINT_WARN_INVALID_OPTION || symbol->rows < 1 || symbol->width < 1) {
        result.error = QString::fromLatin1(symbol->errtxt);
        if (result.error.isEmpty())
            result.error = QStringLiteral("symbology refused");
        return result;
    }

    const int m = request.moduleSize;
    const int rows = symbol->rows;
    // Row heights in dots: a linear symbol takes the height asked for (or
    // the library's), a matrix one its modules; stacked rows share it.
    // Row heights in modules as the library gives them: a row of height 0
    // shares what the symbol's height leaves to such rows. A matrix symbol
    // has square modules; a height asked for is shared by the rows of a
    // linear or stacked symbol as the library shares its own (separator
    // rows stay thin).
    QList<float> modules;
    float fixed = 0;
    int shared = 0;
    for (int r = 0; r < rows; ++r) {
        if (symbol->row_height[r] > 0)
            fixed += symbol->row_height[r];
        else
            ++shared;
    }
    const float share = shared > 0 ? std::max(1.0f, (symbol->height - fixed) / float(shared)) : 0.0f;
    float libraryTotal = 0;
    for (int r = 0; r < rows; ++r) {
        modules.append(symbol->row_height[r] > 0 ? symbol->row_height[r] : share);
        libraryTotal += modules.back();
    }
    const bool matrix = std::all_of(symbol->row_height, symbol->row_height + rows,
                                    [](float h) { return h == 1.0f; });
    QList<int> heights;
    for (int r = 0; r < rows; ++r) {
        int h = m;
        if (!matrix && request.rowHeight > 0 && rows > 1 && symbol->row_height[r] <= 0)
            h = request.rowHeight;
        else if (!matrix && request.height > 0 && libraryTotal > 0)
            h = qMax(1, int(std::lround(request.height * modules[r] / libraryTotal)));
        else if (!matrix)
            h = qMax(1, int(std::lround(modules[r] * m)));
        heights.append(h);
    }
    const int quiet = request.quietModules * m;
    int total = 2 * quiet;
    for (int h : heights)
        total += h;
    if (symbol->width * m + 2 * quiet > 16 * 1024 || total > 16 * 1024) {
        result.error = QStringLiteral("symbol too large");
        return result;
    }
    result.picture = TEmuBitmap::Blank(symbol->width * m + 2 * quiet, total);
    int y = quiet;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < symbol->width; ++c) {
            if (!ModuleSet(*symbol, r, c))
                continue;
            for (int dy = 0; dy < heights[r]; ++dy)
                for (int dx = 0; dx < m; ++dx)
                    result.picture.SetDot(quiet + c * m + dx, y + dy, true);
        }
        y += heights[r];
    }
    result.text = QString::fromUtf8(reinterpret_cast<const char *>(symbol->text));
    result.ok = true;
    return result;
}
