// The lesson token decoder.
//
// It runs once per lesson shown, so it is written for speed with every bound
// still checked. Book text is mostly bytes that stand for themselves, with
// back-references between them, in no order a branch predictor could learn.
// So while there is plenty of room in the output and the source, the fast
// loop reads 8 source bytes at once, finds how many of them are plain bytes
// with a little bit arithmetic, stores all 8 as they are (the plain ones are
// the output; the rest is overwritten), and then decodes the one token after
// them. Copies are fixed 8- or 16-byte moves that may write scratch bytes
// ahead, which later tokens overwrite. Near the ends of the buffers every
// token goes through the exact, slower path.
#include "content/lesson_decoder.h"

#include <bit>
#include <cstring>

namespace {

// The fast loop needs room for the 8 bytes it stores at once, followed by up
// to 7 plain bytes and a token's 16-byte move, and 9 source bytes: the 8 it
// reads at once and a back-reference's second byte.
constexpr ptrdiff_t FastRoom = 24;
constexpr ptrdiff_t FastSource = 9;

constexpr uint64_t HighBits = 0x8080808080808080u;
constexpr uint64_t Ones = 0x0101010101010101u;

constexpr unsigned MaxRunToken = 8;
constexpr unsigned FirstReferenceToken = 0x80;
constexpr unsigned FirstSpacePairToken = 0xC0;
constexpr unsigned SpacePairBit = 0x80;
constexpr size_t MinMatch = 3;

inline void Copy8(uint8_t* to, const uint8_t* from)
{
    uint64_t v;
    std::memcpy(&v, from, sizeof v);
    std::memcpy(to, &v, sizeof v);
}

inline void Copy16(uint8_t* to, const uint8_t* from)
{
    uint8_t v[16];
    std::memcpy(v, from, sizeof v);
    std::memcpy(to, v, sizeof v);
}

// What one exactly decoded token did.
enum class Step { Going, Full, RunCut, ReferenceCut, ReferenceOutside };

// Decodes one token with every bound checked exactly: a run or a copy is cut
// where the output ends, and a run that would read past the source, or a
// back-reference that is cut off or reaches outside the output, is at fault
// (and then src and out are left where the token began).
inline Step ExactToken(uint8_t* const start, uint8_t*& out, uint8_t* const outEnd, const uint8_t*& src,
                       const uint8_t* const srcEnd)
{
    const unsigned token = src[0];
    if (token < FirstReferenceToken) {
        if (token - 1 >= MaxRunToken) {
            // 0x00 and 0x09-0x7F stand for themselves.
            *out++ = static_cast<uint8_t>(token);
            ++src;
            return Step::Going;
        }
        // A literal run of 1 to 8 bytes.
        const size_t room = static_cast<size_t>(outEnd - out);
        const size_t left = static_cast<size_t>(srcEnd - src) - 1;
        const size_t n = token < room ? token : room;
        if (n > left) return Step::RunCut;
        std::memcpy(out, src + 1, n);
        out += n;
        src += 1 + n;
        return Step::Going;
    }
    if (token >= FirstSpacePairToken) {
        // A space and a character in one byte.
        ++src;
        *out++ = ' ';
        if (out == outEnd) return Step::Full;
        *out++ = static_cast<uint8_t>(token ^ SpacePairBit);
        return Step::Going;
    }
    // A back-reference.
    if (srcEnd - src < 2) return Step::ReferenceCut;
    const unsigned x = token << 8 | src[1];
    const size_t distance = (x >> 3) & 0x7FF;
    const size_t length = (x & 7) + MinMatch;
    if (distance == 0 || distance > static_cast<size_t>(out - start)) return Step::ReferenceOutside;
    src += 2;
    const uint8_t* from = out - distance;
    const size_t room = static_cast<size_t>(outEnd - out);
    const size_t n = length < room ? length : room;
    if (distance >= n) {
        std::memcpy(out, from, n);
    } else {
        // Overlapping: each byte may be one this copy has just written.
        for (size_t i = 0; i < n; ++i) out[i] = from[i];
    }
    out += n;
    return Step::Going;
}

}  // namespace

LessonDecodeResult DecodeLessonTokens(const uint8_t* const source, size_t sourceLength, uint8_t* const start,
                                      size_t unpackedLength)
{
    uint8_t* out = start;
    uint8_t* const outEnd = start + unpackedLength;
    const uint8_t* src = source;
    const uint8_t* const srcEnd = source + sourceLength;
    auto result = [&](LessonDecodeEnd end) {
        return LessonDecodeResult{end, static_cast<size_t>(src - source), static_cast<size_t>(out - start)};
    };
    // The fast loop reads the source as little-endian words; elsewhere only
    // the exact path runs.
    if constexpr (std::endian::native == std::endian::little) {
        while (outEnd - out >= FastRoom && srcEnd - src >= FastSource) {
            uint64_t window;
            std::memcpy(&window, src, sizeof window);
            // Bit 7 of each byte of special is set when that byte is not a
            // plain byte: 0x80 and above, or a run length 0x01-0x08. With
            // bit 7 set in every byte first, taking 1 away clears it only in
            // a 0x00 byte and taking 9 away only in 0x00-0x08, and no byte
            // borrows from the next.
            const uint64_t high = window & HighBits;
            const uint64_t aboveZero = (window | HighBits) - Ones;
            const uint64_t aboveEight = (window | HighBits) - 9 * Ones;
            const uint64_t special = high | (aboveZero & ~aboveEight & HighBits);
            std::memcpy(out, &window, sizeof window);
            if (special == 0) {
                out += 8;
                src += 8;
                continue;
            }
            const unsigned plain = static_cast<unsigned>(std::countr_zero(special)) >> 3;
            out += plain;
            src += plain;
            const unsigned token = (window >> (8 * plain)) & 0xFF;
            if (token >= FirstSpacePairToken) {
                out[0] = ' ';
                out[1] = static_cast<uint8_t>(token ^ SpacePairBit);
                out += 2;
                src += 1;
                continue;
            }
            if (token >= FirstReferenceToken) {
                const unsigned x = token << 8 | src[1];
                const size_t distance = (x >> 3) & 0x7FF;
                const size_t length = (x & 7) + MinMatch;
                // Also catches distance 0, which wraps around.
                if (distance - 1 >= static_cast<size_t>(out - start)) return result(LessonDecodeEnd::ReferenceOutside);
                const uint8_t* from = out - distance;
                if (distance >= 16) {
                    Copy16(out, from);
                } else if (distance >= 8) {
                    // The second move reads bytes the first has just
                    // written, which repeats the output as a byte loop would.
                    Copy8(out, from);
                    Copy8(out + 8, from + 8);
                } else {
                    for (size_t i = 0; i < length; ++i) out[i] = from[i];
                }
                out += length;
                src += 2;
                continue;
            }
            // A literal run.
            if (srcEnd - src < FastSource) break;
            Copy8(out, src + 1);
            out += token;
            src += 1 + token;
        }
    }
    while (out < outEnd && src < srcEnd) {
        switch (ExactToken(start, out, outEnd, src, srcEnd)) {
        case Step::Going: break;
        case Step::Full: return result(LessonDecodeEnd::Full);
        case Step::RunCut: return result(LessonDecodeEnd::RunCut);
        case Step::ReferenceCut: return result(LessonDecodeEnd::ReferenceCut);
        case Step::ReferenceOutside: return result(LessonDecodeEnd::ReferenceOutside);
        }
    }
    return result(out == outEnd ? LessonDecodeEnd::Full : LessonDecodeEnd::SourceEnded);
}
