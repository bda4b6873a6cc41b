// Lesson loading and the unpacker.
//
// The unpacker runs once per lesson shown, so it is written for speed with
// every bound still checked. Book text is mostly bytes that stand for
// themselves, with back-references between them, in no order a branch
// predictor could learn. So while there is plenty of room in the output and
// the source, the fast loop reads 8 source bytes at once, finds how many of
// them are plain bytes with a little bit arithmetic, stores all 8 as they are
// (the plain ones are the output; the rest is overwritten), and then decodes
// the one token after them. Copies are fixed 8- or 16-byte moves that may
// write scratch bytes ahead, which later tokens overwrite. Near the ends of
// the buffers every token goes through the exact, slower path.
#include "content/lesson_loader.h"

#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "content/lesson_resource.h"
#include "platform/resources.h"
#include "platform/user.h"
#include "state/app_state.h"

namespace {

constexpr size_t TrailingZeros = 5;

// The fast loop needs room for the 8 bytes it stores at once, followed by up
// to 7 plain bytes and a token's 16-byte move, and 9 source bytes: the 8 it
// reads at once and a back-reference's second byte.
constexpr ptrdiff_t FastRoom = 24;
constexpr ptrdiff_t FastSource = 9;

constexpr uint64_t HighBits = 0x8080808080808080u;
constexpr uint64_t Ones = 0x0101010101010101u;

void SetError(int32_t* errorSlot, int32_t code)
{
    if (errorSlot != nullptr) *errorSlot = code;
}

uint16_t ReadBigU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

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

enum class DecodeResult { Going, Full, SourceEnded, Malformed };

// Decodes one token with every bound checked exactly: a run or a copy is cut
// where the output ends, and a run that would read past the source, or a
// back-reference that is cut off or reaches outside the output, is malformed.
inline DecodeResult ExactToken(uint8_t* const start, uint8_t*& out, uint8_t* const outEnd, const uint8_t*& src,
                               const uint8_t* const srcEnd)
{
    const unsigned token = *src++;
    if (token < 0x80) {
        if (token - 1 >= 8) {
            // 0x00 and 0x09-0x7F stand for themselves.
            *out++ = static_cast<uint8_t>(token);
            return DecodeResult::Going;
        }
        // A literal run of 1 to 8 bytes.
        const size_t room = static_cast<size_t>(outEnd - out);
        const size_t left = static_cast<size_t>(srcEnd - src);
        const size_t n = token < room ? token : room;
        if (n > left) return DecodeResult::Malformed;
        std::memcpy(out, src, n);
        out += n;
        src += n;
        return DecodeResult::Going;
    }
    if (token >= 0xC0) {
        // A space and a character in one byte.
        *out++ = ' ';
        if (out == outEnd) return DecodeResult::Full;
        *out++ = static_cast<uint8_t>(token ^ 0x80);
        return DecodeResult::Going;
    }
    // A back-reference.
    if (src == srcEnd) return DecodeResult::Malformed;
    const unsigned x = token << 8 | *src++;
    const size_t distance = (x >> 3) & 0x7FF;
    const size_t length = (x & 7) + 3;
    if (distance == 0 || distance > static_cast<size_t>(out - start)) return DecodeResult::Malformed;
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
    return DecodeResult::Going;
}

// Decodes tokens from [src, srcEnd) into [start, outEnd) until the output is
// full or the source runs out.
DecodeResult DecodeTokens(uint8_t* const start, uint8_t* const outEnd, const uint8_t* src, const uint8_t* const srcEnd)
{
    uint8_t* out = start;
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
            if (token >= 0xC0) {
                out[0] = ' ';
                out[1] = static_cast<uint8_t>(token ^ 0x80);
                out += 2;
                src += 1;
                continue;
            }
            if (token >= 0x80) {
                const unsigned x = token << 8 | src[1];
                const size_t distance = (x >> 3) & 0x7FF;
                const size_t length = (x & 7) + 3;
                // Also catches distance 0, which wraps around.
                if (distance - 1 >= static_cast<size_t>(out - start)) return DecodeResult::Malformed;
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
        const DecodeResult result = ExactToken(start, out, outEnd, src, srcEnd);
        if (result == DecodeResult::Malformed) return result;
        if (result == DecodeResult::Full) break;
    }
    return out == outEnd ? DecodeResult::Full : DecodeResult::SourceEnded;
}

}  // namespace

uint8_t* LoadLesson(int lesson, int32_t* errorSlot)
{
    if (lesson < 1) return nullptr;
    const auto id = static_cast<WORD>((static_cast<unsigned>(LessonResourceBase) + static_cast<unsigned>(lesson)) & 0xFFFF);
    HRSRC resource = FindResourceW(appState.instance, MAKEINTRESOURCEW(id), RT_RCDATA);
    if (resource == nullptr) {
        SetError(errorSlot, LoadErrorNoResource);
        return nullptr;
    }
    const DWORD size = SizeofResource(appState.instance, resource);
    HGLOBAL handle = size != 0 ? LoadResource(appState.instance, resource) : nullptr;
    const auto* bytes = static_cast<const uint8_t*>(LockResource(handle));
    if (size == 0 || bytes == nullptr) {
        SetError(errorSlot, LoadErrorNoData);
        return nullptr;
    }
    // The declared payload length is only compared with 5, as the book's
    // own resources expect; the real size of the resource is what keeps the
    // reads inside it.
    LessonResourceHeader header;
    if (!ReadLessonResourceHeader(bytes, size, header)) {
        SetError(errorSlot, LoadErrorBadPayload);
        return nullptr;
    }
    if (header.payloadLength >= LessonMinimumPayloadLength && header.compressedLength != 0 && header.unpackedLength != 0 &&
        size - (LessonResourceHeaderSize + LessonBlockHeaderSize) < header.compressedLength) {
        SetError(errorSlot, LoadErrorMalformed);
        return nullptr;
    }
    return UnpackBlock(bytes + LessonResourceHeaderSize, header.payloadLength, errorSlot);
}

uint8_t* UnpackBlock(const uint8_t* payload, uint32_t payloadLength, int32_t* errorSlot)
{
    if (payloadLength < LessonMinimumPayloadLength) {
        SetError(errorSlot, LoadErrorBadPayload);
        return nullptr;
    }
    if (payload == nullptr) {
        SetError(errorSlot, LoadErrorNoSource);
        return nullptr;
    }
    const uint16_t compressedLength = ReadBigU16(payload);
    if (compressedLength == 0) {
        SetError(errorSlot, LoadErrorBadPayload);
        return nullptr;
    }
    const CompressedBlock block{payload + LessonBlockHeaderSize, compressedLength, ReadBigU16(payload + 2)};
    return UnCompress(&block, errorSlot);
}

uint8_t* UnCompress(const CompressedBlock* block, int32_t* errorSlot)
{
    if (block == nullptr || block->source == nullptr || block->unpackedLength == 0) {
        SetError(errorSlot, LoadErrorNoSource);
        return nullptr;
    }
    const size_t unpacked = block->unpackedLength;
    // Five 0 bytes follow the data, so a damaged lesson or index that ends
    // inside a record still ends its string, the record and the stream
    // within the block for anyone walking its records (an index record
    // cut after its title needs a key and an attribute byte more).
    auto* buffer = static_cast<uint8_t*>(std::malloc(unpacked + TrailingZeros));
    if (buffer == nullptr) {
        SetError(errorSlot, LoadErrorNoData);
        return nullptr;
    }
    switch (DecodeTokens(buffer, buffer + unpacked, block->source, block->source + block->sourceLength)) {
    case DecodeResult::Full: std::memset(buffer + unpacked, 0, TrailingZeros); return buffer;
    case DecodeResult::Malformed:
        std::free(buffer);
        SetError(errorSlot, LoadErrorMalformed);
        return nullptr;
    case DecodeResult::Going:
    case DecodeResult::SourceEnded: break;
    }
    std::free(buffer);
    MessageBoxW(nullptr, u"UnCompress() buffer error!", nullptr, MB_OK);
    SetError(errorSlot, LoadErrorSourceEnded);
    return nullptr;
}
