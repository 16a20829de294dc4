// The registration parameter files of the wizard: any bytes decode to text,
// and reading the parameters from it either succeeds or raises our error.

#include "Errors.h"
#include "untX5Files.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TRegParams params;
    try {
        ReadX5RegParams(DecodeX5Text(bytes), params);
    } catch (const Exception &) {
    }
    return 0;
}
