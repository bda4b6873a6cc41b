// The wildcard matcher. It reads the lesson's bytes in place and allocates
// nothing but the record list, which is one block per searched text.
#include "search/wildcard.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "state/safe_alloc.h"
#include "view/glyph_tables.h"

namespace {

std::array<uint16_t, 256> MakeFoldTable()
{
    std::array<uint16_t, 256> table{};
    for (int code = 1; code < 256; ++code) {
        if (code >= GlyphTableFirst && code < GlyphTableFirst + CodePage1255TableSize)
            table[code] = CodePage1255Table[code - GlyphTableFirst];
        else table[code] = static_cast<uint16_t>(256 + code);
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

namespace {

// The nodes come in blocks of SpansPerBlock, each from SafeAlloc; a lesson
// of a few dozen records takes one block.
constexpr size_t SpansPerBlock = 128;

struct SpanBlock {
    SpanBlock* next;
    RecordSpan spans[SpansPerBlock];
};

SpanBlock* BlockOf(RecordSpan* first)
{
    return reinterpret_cast<SpanBlock*>(reinterpret_cast<char*>(first) - offsetof(SpanBlock, spans));
}

}  // namespace

RecordSpan* BuildRecordSpans(const uint8_t* text)
{
    SpanBlock* firstBlock = nullptr;
    SpanBlock* block = nullptr;
    size_t used = SpansPerBlock;
    RecordSpan* last = nullptr;
    for (const uint8_t* p = text; *p;) {
        if (used == SpansPerBlock) {
            auto* fresh = static_cast<SpanBlock*>(SafeAlloc(sizeof(SpanBlock)));
            if (!fresh) {
                if (last) last->next = nullptr;
                FreeRecordSpans(firstBlock ? firstBlock->spans : nullptr);
                return nullptr;
            }
            fresh->next = nullptr;
            if (block) block->next = fresh;
            else firstBlock = fresh;
            block = fresh;
            used = 0;
        }
        RecordSpan* span = &block->spans[used++];
        span->record = p;
        span->end = p + 2 + std::strlen(reinterpret_cast<const char*>(p + 2));
        if (last) last->next = span;
        last = span;
        p = span->end + 1;
    }
    if (!last) return nullptr;
    last->next = nullptr;
    return firstBlock->spans;
}

void FreeRecordSpans(RecordSpan* first)
{
    if (!first) return;
    for (SpanBlock* block = BlockOf(first); block;) {
        SpanBlock* next = block->next;
        std::free(block);
        block = next;
    }
}

namespace {

// The codes that fold to one value, for the quick look for candidate
// anchors; a value more than MaxQuickCodes codes fold to is looked for
// code by code.
constexpr int MaxQuickCodes = 4;

typedef uint8_t Bytes16 __attribute__((vector_size(16)));

struct Candidates {
    int count = 0;
    uint8_t codes[MaxQuickCodes] = {};
    Bytes16 splats[MaxQuickCodes] = {};  // each code in all 16 bytes
};

Candidates CodesFoldingTo(uint16_t value)
{
    Candidates c;
    for (int code = 0; code < 256; ++code) {
        if (FoldTable[code] != value) continue;
        if (c.count == MaxQuickCodes) return {};
        c.codes[c.count] = static_cast<uint8_t>(code);
        ++c.count;
    }
    // Unused places repeat the first code, so that every look compares all four.
    for (int i = 0; i < MaxQuickCodes; ++i) c.splats[i] = Bytes16{} + c.codes[i < c.count ? i : 0];
    return c;
}

// Every folded value's codes, made once.
std::array<Candidates, 512> MakeCandidateTable()
{
    std::array<Candidates, 512> table;
    for (int value = 0; value < 512; ++value) table[value] = CodesFoldingTo(static_cast<uint16_t>(value));
    return table;
}

const std::array<Candidates, 512> CandidateTable = MakeCandidateTable();

// Marks the bytes of the 16 at p that are candidate codes: 0xFF in the
// byte of each half (p[0] to p[7], p[8] to p[15]) that is one, read as
// little-endian words.
static_assert(std::endian::native == std::endian::little, "the candidate masks are read as little-endian words");

inline Bytes16 Load16(const uint8_t* p)
{
    Bytes16 block;
    std::memcpy(&block, p, sizeof block);
    return block;
}

inline Bytes16 AnyOf(Bytes16 block, const Candidates& c)
{
    return (Bytes16)(block == c.splats[0]) | (Bytes16)(block == c.splats[1]) | (Bytes16)(block == c.splats[2]) |
           (Bytes16)(block == c.splats[3]);
}

// The codes that fold to 0 (and are passed over): 0, 21 to 31, 124 to 127.
inline Bytes16 PassedOver(Bytes16 block)
{
    const Bytes16 points = (Bytes16)((Bytes16)(block - 21) <= 10);
    const Bytes16 high = (Bytes16)((Bytes16)(block - 124) <= 3);
    return points | high | (Bytes16)(block == 0);
}

// The candidate anchors among the 16 codes at p: each is one of the top
// codes and, when next is given, has one of next's codes below it, or
// below a code that is passed over, or two such codes below it. p[-2] and
// p[-1] must be readable (a record's two leading bytes are).
inline void CandidateMasks(const uint8_t* p, const Candidates& top, const Candidates* next, uint64_t* low, uint64_t* high)
{
    Bytes16 hits = AnyOf(Load16(p), top);
    if (next) {
        const Bytes16 below = Load16(p - 1), further = Load16(p - 2);
        const Bytes16 skipped = PassedOver(below);
        hits &= AnyOf(below, *next) | (skipped & (AnyOf(further, *next) | PassedOver(further)));
    }
    uint64_t halves[2];
    std::memcpy(halves, &hits, sizeof halves);
    *low = halves[0];
    *high = halves[1];
}

// The offset in its half of the highest marked byte, and the mask without it.
inline int TakeHighest(uint64_t* mask)
{
    const int index = (63 - __builtin_clzll(*mask)) / 8;
    *mask &= ~(0xFFull << (index * 8));
    return index;
}

// Matches the pattern below anchor a, whose code has matched the last
// byte. Returns a when the pattern matches (its length in length), null
// when this anchor fails; sets stop when no lower anchor can match either.
const uint8_t* MatchBelow(const uint8_t* lowest, const uint8_t* pattern, int count, const uint8_t* a, int* length, bool* stop)
{
    int k = count - 2;
    const uint8_t* t = a - 1;
    while (k >= 0) {
        if (OnlyRunsUpTo(pattern, k)) break;
        if (t < lowest) return nullptr;
        const uint16_t f = Fold(t);
        if (f == 0) {
            --t;
            continue;
        }
        const uint8_t q = pattern[k];
        const uint16_t g = FoldTable[q];
        if (g == WildcardRun || (g != WildcardOne && f != g && q == WildcardRun)) {
            // The part before the star, anchored at or below t. When it is
            // nowhere, no lower anchor can match either. Stars that stand
            // together are one star: the part ends before the first of
            // them (OnlyRunsUpTo above has taken a run that starts the
            // pattern), so none of them becomes a literal last byte.
            int end = k;
            while (end > 0 && pattern[end - 1] == WildcardRun) --end;
            int partLength = 0;
            const uint8_t* part = WildcardFind(lowest, pattern, end, t, &partLength);
            if (!part) {
                *stop = true;
                return nullptr;
            }
            if (length) *length = static_cast<int>(a - part) + partLength;
            return a;
        }
        if (g == WildcardOne || f == g || q == WildcardOne) {
            --k;
            --t;
            continue;
        }
        return nullptr;
    }
    while (t >= lowest && Fold(t) == 0) --t;
    if (length) *length = static_cast<int>(a - t);
    return a;
}

}  // namespace

const uint8_t* WildcardFind(const uint8_t* lowest, const uint8_t* pattern, int count, const uint8_t* from, int* length)
{
    if (count < 1) return nullptr;
    const uint16_t top = FoldTable[pattern[count - 1]];
    const Candidates& quick = CandidateTable[top];
    const uint8_t* a = from;
    bool stop = false;
    // When the byte before the last is an ordinary code, most candidates
    // fail on it: that test is made here before the whole match.
    uint16_t second = 0;
    if (count >= 2 && pattern[count - 2] != WildcardRun && pattern[count - 2] != WildcardOne && !OnlyRunsUpTo(pattern, count - 2))
        second = FoldTable[pattern[count - 2]];
    const Candidates* nextQuick = second && CandidateTable[second].count ? &CandidateTable[second] : nullptr;
    // Sixteen codes at a time: only the candidate codes among them are tried.
    while (quick.count && a - 15 >= lowest) {
        uint64_t low, high;
        CandidateMasks(a - 15, quick, nextQuick, &low, &high);
        if (!(low | high)) {
            a -= 16;
            continue;
        }
        for (int half = 1; half >= 0; --half) {
            uint64_t mask = half ? high : low;
            const uint8_t* base = a - 15 + 8 * half;
            while (mask) {
                const uint8_t* candidate = base + TakeHighest(&mask);
                if (second) {
                    const uint8_t* t = candidate - 1;
                    while (t >= lowest && Fold(t) == 0) --t;
                    if (t < lowest || Fold(t) != second) continue;
                }
                if (const uint8_t* hit = MatchBelow(lowest, pattern, count, candidate, length, &stop)) return hit;
                if (stop) return nullptr;
            }
        }
        a -= 16;
    }
    for (; a >= lowest; --a) {
        if (Fold(a) != top) continue;
        if (const uint8_t* hit = MatchBelow(lowest, pattern, count, a, length, &stop)) return hit;
        if (stop) return nullptr;
    }
    return nullptr;
}
