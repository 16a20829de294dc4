// The TLV decoder of the emulated fiscal storage: any bytes decode or are
// refused, and what decodes encodes back to a list that decodes the same.

#include "EmuTlv.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QList<TEmuTag>> tags = emu::DecodeTags(bytes);
    if (!tags)
        return 0;
    for (const TEmuTag &tag : *tags)
        emu::CheckTag(tag);
    const QByteArray encoded = emu::EncodeTags(*tags);
    const std::optional<QList<TEmuTag>> again = emu::DecodeTags(encoded);
    if (!again || emu::EncodeTags(*again) != encoded)
        std::abort();
    return 0;
}
