/*
 * Recognises a scanned code: lengths 8, 13, 14, 20 and 29 are typed by size alone, and any other
 * length is walked as a GS1 Data Matrix, element by element. ParseElements looks each identifier
 * up in kElements and records in the caller's TGS1Result where selected elements start and how
 * long their values are. GetGTIN builds on parse_gs1 and cuts the product code after the recorded
 * 00/01 position.
 */
#include "untGS1.h"

#include <array>

namespace {

struct TGS1AI {
    int ai;
    bool fixed;
    int length;  // exact length, or the maximum of a variable-length value
};

// An identifier missing here makes ParseElements fail with GS1BadIdentifier; the lookup is a
// linear scan in this order.
constexpr std::array<TGS1AI, 26> kElements{{
    {0, true, 18},     {1, true, 14},     {2, true, 14},     {10, false, 20},
    {11, true, 6},     {13, true, 6},     {15, true, 6},     {17, false, 6},
    {21, false, 20},   {240, false, 30},  {250, false, 30},  {253, false, 30},
    {30, false, 8},    {37, false, 8},    {402, true, 17},   {410, true, 13},
    {411, true, 13},   {412, true, 13},   {413, true, 13},   {414, true, 13},
    {7003, false, 10}, {8005, false, 6},  {91, false, 4},    {92, false, 88},
    {93, false, 4},    {94, true, 1},
}};

// The number of digits of an identifier, from its first two digits.
int gs1_check_ai_size(int firstTwo)
{
    // Example: after "40" the identifier takes a third digit and becomes 402; after "80" it takes
    // two more, as in 8005.
    switch (firstTwo) {
    case 24: case 25: case 40: case 41:
        return 3;
    case 70: case 80:
        return 4;
    default:
        return 2;
    }
}

const TGS1AI *gs1_process_ai(int ai)
{
    for (const TGS1AI &e : kElements)
        if (e.ai == ai)
            return &e;
    return nullptr;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

TGS1Element *Noted(TGS1Result &r, int ai)
{
    switch (ai) {
    case 17: return &r.ai17;
    case 21: return &r.ai21;
    case 91: return &r.ai91;
    case 92: return &r.ai92;
    case 93: return &r.ai93;
    case 8005: return &r.ai8005;
    default: return nullptr;
    }
}

// A sequence of GS1 elements.
int ParseElements(const QByteArray &data, TGS1Result &r)
{
    const int n = int(data.size());
    int i = 0;
    while (i < n) {
        const int start = i;
        // The identifier: two digits tell how many it has.
        int ai = 0;
        int size = 2;
        // The bound grows inside the loop: once two digits are read, size may rise to 3 or 4 and
        // the loop reads on.
        for (int k = 0; k < size; ++k, ++i) {
            if (i >= n)
                return GS1Truncated;
            if (!IsDigit(data[i]))
                return GS1BadIdentifier;
            ai = ai * 10 + (data[i] - '0');
            if (k == 1)
                size = gs1_check_ai_size(ai);
        }
        const TGS1AI *e = gs1_process_ai(ai);
        if (!e)
            return GS1BadIdentifier;
        if (ai == 0 || ai == 1)
            r.productPos = start;
        TGS1Element *noted = Noted(r, ai);
        if (noted)
            noted->pos = start;
        // Both identifiers are handled by Noted, so noted is non-null here; their value runs to
        // the end of the data, separators included, and parsing stops.
        if (ai == 92 || ai == 93) {
            // The rest of the code is their value.
            noted->length = n - i;
            return GS1Ok;
        }
        if (e->fixed) {
            if (n - i < e->length)
                return GS1Truncated;
            i += e->length;
            if (noted)
                noted->length = e->length;
            continue;
        }
        // A variable-length value runs to a group separator, to its maximum
        // or to the end of the data.
        int len = 0;
        // Example: for 21 (maximum 20) followed by "ABC" and a separator, len stops at 3, and the
        // step below then skips the separator.
        while (i + len < n && data[i + len] != GS1Separator && len < e->length)
            ++len;
        if (len == 0)
            return GS1EmptyValue;
        if (noted)
            noted->length = len;
        i += len;
        // A separator after a value of maximal length belongs to it as well.
        if (i < n && data[i] == GS1Separator)
            ++i;
    }
    return GS1Ok;
}

} // namespace

TGS1Result parse_gs1(const QByteArray &data)
{
    TGS1Result r;
    // Codes of these lengths skip element parsing even when they hold GS1 elements; only the fur
    // code gets a content check.
    switch (data.size()) {
    case 8:
        r.codeType = GS1TypeEAN8;
        return r;
    case 13:
        r.codeType = GS1TypeEAN13;
        return r;
    case 14:
        r.codeType = GS1TypeITF14;
        return r;
    case 20:
        if (data[2] != '-' || data[9] != '-')
            r.result = GS1BadFurCode;
        r.codeType = GS1TypeFur;
        return r;
    case 29:
        r.codeType = GS1TypeDataMatrix;
        r.shortCode = true;
        return r;
    default:
        break;
    }
    r.codeType = GS1TypeDataMatrix;
    r.result = ParseElements(data, r);
    return r;
}

QString GetGTIN(const QString &text)
{
    // Texts of up to seven characters return empty at once; eight-character ones fail later
    // because they are typed as EAN-8.
    if (text.size() <= 7)
        return {};
    QByteArray bytes(text.size(), '\0');
    for (int i = 0; i < text.size(); ++i)
        bytes[i] = char(text[i].unicode() & 0xFF);
    const TGS1Result r = parse_gs1(bytes);
    if (r.result != GS1Ok || r.codeType != GS1TypeDataMatrix)
        return {};
    if (r.shortCode)
        return text.left(14);
    // Example: for a code starting "01" at position 0, characters 2-15 are returned; with no 00 or
    // 01 met, the cut also starts at 2.
    const int pos = r.productPos < 0 ? 0 : r.productPos;
    return text.mid(pos + 2, 14);
}
