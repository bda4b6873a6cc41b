// The optimal compressor and the strict unpacker.
//
// Every token has a fixed cost in bytes: a byte that stands for itself 1, a
// space with a following 0x40-0x7F byte 1, a literal run of k bytes 1 + k, a
// back-reference of 3 to 10 bytes 2. So the smallest stream is a shortest
// path through the positions of the data, found from the end backwards:
// cost[i] is the fewest bytes that unpack data[i..], the minimum over the
// tokens that can start at i. For back-references only the longest match at
// i matters, since any shorter length at the same distance matches too; it is
// found through a hash chain of the positions of every 3-byte prefix, walked
// back through the whole 2047-byte window. A plain greedy compressor takes one
// of the paths this search weighs, so the result is never larger than its.
#include "palmdoc.h"

#include <algorithm>
#include <limits>

#include "content/lesson_decoder.h"

namespace bookc {
namespace {

constexpr size_t MinMatch = 3;
constexpr size_t MaxMatch = 10;
constexpr size_t MaxDistance = 2047;
constexpr size_t MaxRun = 8;
constexpr unsigned HashBits = 16;

bool StandsForItself(uint8_t byte) { return byte == 0x00 || (byte >= 0x09 && byte <= 0x7F); }

bool PairsWithSpace(uint8_t byte) { return byte >= 0x40 && byte <= 0x7F; }

unsigned Hash(const uint8_t* p)
{
    const uint32_t v = static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    return (v * 2654435761u) >> (32 - HashBits);
}

// The longest match (up to MaxMatch bytes) at every position, and its
// distance. Matches may overlap the bytes they produce.
void FindMatches(const std::vector<uint8_t>& data, std::vector<uint8_t>& length, std::vector<uint16_t>& distance)
{
    const size_t n = data.size();
    length.assign(n, 0);
    distance.assign(n, 0);
    std::vector<long> head(size_t{1} << HashBits, -1);
    std::vector<long> previous(n, -1);
    for (size_t i = 0; i + MinMatch <= n; ++i) {
        const unsigned h = Hash(&data[i]);
        const size_t limit = std::min(MaxMatch, n - i);
        size_t best = 0;
        for (long candidate = head[h]; candidate >= 0 && i - static_cast<size_t>(candidate) <= MaxDistance;
             candidate = previous[static_cast<size_t>(candidate)]) {
            const auto from = static_cast<size_t>(candidate);
            size_t k = 0;
            while (k < limit && data[from + k] == data[i + k]) ++k;
            if (k > best) {
                best = k;
                distance[i] = static_cast<uint16_t>(i - from);
                if (best == limit) break;
            }
        }
        if (best >= MinMatch) length[i] = static_cast<uint8_t>(best);
        previous[i] = head[h];
        head[h] = static_cast<long>(i);
    }
}

enum class Step : uint8_t { Byte, SpacePair, Run, Match };

struct Choice {
    Step step = Step::Byte;
    uint8_t length = 1;
};

}  // namespace

std::vector<uint8_t> Compress(const std::vector<uint8_t>& data)
{
    const size_t n = data.size();
    std::vector<uint8_t> matchLength;
    std::vector<uint16_t> matchDistance;
    FindMatches(data, matchLength, matchDistance);

    std::vector<size_t> cost(n + 1, 0);
    std::vector<Choice> choice(n);
    for (size_t i = n; i-- > 0;) {
        size_t best = std::numeric_limits<size_t>::max();
        auto consider = [&](size_t bytes, Step step, size_t length) {
            const size_t total = bytes + cost[i + length];
            if (total < best) {
                best = total;
                choice[i] = Choice{step, static_cast<uint8_t>(length)};
            }
        };
        for (size_t length = matchLength[i]; length >= MinMatch; --length) consider(2, Step::Match, length);
        if (StandsForItself(data[i])) consider(1, Step::Byte, 1);
        if (data[i] == ' ' && i + 1 < n && PairsWithSpace(data[i + 1])) consider(1, Step::SpacePair, 2);
        for (size_t k = 1; k <= MaxRun && i + k <= n; ++k) consider(1 + k, Step::Run, k);
        cost[i] = best;
    }

    std::vector<uint8_t> out;
    out.reserve(cost[0]);
    for (size_t i = 0; i < n;) {
        const Choice c = choice[i];
        switch (c.step) {
        case Step::Byte: out.push_back(data[i]); break;
        case Step::SpacePair: out.push_back(static_cast<uint8_t>(data[i + 1] ^ 0x80)); break;
        case Step::Run:
            out.push_back(c.length);
            out.insert(out.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + c.length));
            break;
        case Step::Match: {
            const unsigned x = 0x8000u | static_cast<unsigned>(matchDistance[i]) << 3 | (c.length - MinMatch);
            out.push_back(static_cast<uint8_t>(x >> 8));
            out.push_back(static_cast<uint8_t>(x));
            break;
        }
        }
        i += c.length;
    }
    return out;
}

UnpackResult Unpack(const uint8_t* source, size_t sourceLength, size_t unpackedLength)
{
    UnpackResult result;
    result.data.resize(unpackedLength);
    const LessonDecodeResult decoded = DecodeLessonTokens(source, sourceLength, result.data.data(), unpackedLength);
    auto fail = [&](const std::string& message) {
        result.error = message + " (compressed byte " + std::to_string(decoded.sourceAt) + ", output byte " +
                       std::to_string(decoded.outputAt) + ")";
        result.data.clear();
        return result;
    };
    switch (decoded.end) {
    case LessonDecodeEnd::Full: break;
    case LessonDecodeEnd::SourceEnded:
        return fail("the compressed data ends after " + std::to_string(decoded.outputAt) + " of " +
                    std::to_string(unpackedLength) + " bytes");
    case LessonDecodeEnd::RunCut: return fail("a literal run runs past the end of the compressed data");
    case LessonDecodeEnd::ReferenceCut: return fail("a back-reference is cut off by the end of the compressed data");
    case LessonDecodeEnd::ReferenceOutside: {
        const unsigned x = static_cast<unsigned>(source[decoded.sourceAt]) << 8 | source[decoded.sourceAt + 1];
        const size_t distance = (x >> 3) & 0x7FF;
        return fail("a back-reference reaches " + std::to_string(distance) + " bytes back, before the start of the output");
    }
    }
    result.unusedSource = sourceLength - decoded.sourceAt;
    result.ok = true;
    return result;
}

}  // namespace bookc
