// The GS1 parser of marking codes: any bytes give a result, and the elements
// found lie inside the code.

#include "untGS1.h"

#include <cstdint>
#include <cstdlib>

namespace {

void CheckInside(const TGS1Element &element, qsizetype size)
{
    if (element.pos >= 0 && (element.length < 0 || element.pos + element.length > size))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray code(reinterpret_cast<const char *>(data), qsizetype(size));
    const TGS1Result r = parse_gs1(code);
    if (r.result == GS1Ok)
        for (const TGS1Element &element : {r.ai17, r.ai21, r.ai91, r.ai92, r.ai93, r.ai8005})
            CheckInside(element, code.size());
    GetGTIN(QString::fromLatin1(code));
    return 0;
}
