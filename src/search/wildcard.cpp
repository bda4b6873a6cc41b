// The wildcard matcher. It reads the lesson's bytes in place and allocates
// nothing but the record list, which is one block per searched text.
#include "search/wildcard.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "shell/safe_alloc.h"
#include "view/glyph_tables.h"

namespace {

std::array<uint16_t, 256> MakeFoldTable()
{
    std::array<uint16_t, 256> table{};
    for (int code = 1; code < 256; ++code) {
        if (code >= GlyphTableFirst && code < GlyphTableFirst + CodePage1255TableSize)
            table[code] = CodePage1255Table[code - GlyphTableFirst];
        else
            table[code] = static_cast<uint16_t>(256 + code);
    }
    return table;
}

const std::array<uint16_t, 256> FoldTable = MakeFoldTable();

inline uint16_t Fold(const uint8_t* p) { return FoldTable[*p]; }

// True when pattern[0] to pattern[k] are all "*": what is left of the
// pattern matches at once, even nothing at all.
bool OnlyRunsUpTo(const uint8_t* pattern, int k)
{
    for (int i = 0; i <= k; ++i)
        if (pattern[i] != WildcardRun) return false;
    return true;
}

}  // namespace

uint16_t FoldedCode(uint8_t code) { return FoldTable[code]; }

RecordSpan* BuildRecordSpans(const uint8_t* text)
{
    // Count first, so that the nodes are one block.
    size_t count = 0;
    for (const uint8_t* p = text; *p; ++count) {
        p += 2 + std::strlen(reinterpret_cast<const char*>(p + 2)) + 1;
    }
    if (count == 0) return nullptr;
    auto* nodes = static_cast<RecordSpan*>(SafeAlloc(count * sizeof(RecordSpan)));
    if (!nodes) return nullptr;
    const uint8_t* p = text;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* end = p + 2 + std::strlen(reinterpret_cast<const char*>(p + 2));
        nodes[i].record = p;
        nodes[i].end = end;
        nodes[i].next = i + 1 < count ? &nodes[i + 1] : nullptr;
        p = end + 1;
    }
    return nodes;
}

void FreeRecordSpans(RecordSpan* first) { std::free(first); }

const uint8_t* WildcardFind(const uint8_t* lowest, const uint8_t* pattern, int count, const uint8_t* from,
                            int* length)
{
    if (count < 1) return nullptr;
    const uint16_t top = FoldTable[pattern[count - 1]];
    for (const uint8_t* a = from; a >= lowest; --a) {
        if (Fold(a) != top) continue;
        int k = count - 2;
        const uint8_t* t = a - 1;
        bool failed = false;
        while (k >= 0) {
            if (OnlyRunsUpTo(pattern, k)) {
                k = -1;
                break;
            }
            if (t < lowest) {
                failed = true;
                break;
            }
            const uint16_t f = Fold(t);
            if (f == 0) {
                --t;
                continue;
            }
            const uint8_t q = pattern[k];
            const uint16_t g = FoldTable[q];
            if (g == WildcardRun || (g != WildcardOne && f != g && q == WildcardRun)) {
                // The part before the star, anchored at or below t. When it
                // is nowhere, no lower anchor can match either.
                int partLength = 0;
                const uint8_t* part = WildcardFind(lowest, pattern, k, t, &partLength);
                if (!part) return nullptr;
                if (length) *length = static_cast<int>(a - part) + partLength;
                return a;
            }
            if (g == WildcardOne || f == g || q == WildcardOne) {
                --k;
                --t;
                continue;
            }
            failed = true;
            break;
        }
        if (failed) continue;
        while (t >= lowest && Fold(t) == 0) --t;
        if (length) *length = static_cast<int>(a - t);
        return a;
    }
    return nullptr;
}
