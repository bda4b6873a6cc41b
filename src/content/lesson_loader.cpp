// Lesson loading and the unpacker.
//
// The unpacker runs once per lesson shown, so it is written for speed with
// every bound still checked: each token is checked once against the room
// left in the output and the bytes left in the source, and while there is
// plenty of room the copies are done as fixed 8-byte moves (which may write
// a few scratch bytes ahead that later tokens overwrite) instead of byte by
// byte. Only the last 16 output bytes go through the exact, slower path.
#include "content/lesson_loader.h"

#include <cstdlib>
#include <cstring>

#include "platform/resources.h"
#include "platform/user.h"
#include "shell/app_state.h"

namespace {

constexpr int32_t ErrorNoResource = 1;
constexpr int32_t ErrorNoData = 2;
constexpr int32_t ErrorBadPayload = 3;
constexpr int32_t ErrorNoSource = 4;
constexpr int32_t ErrorSourceEnded = 5;
constexpr int32_t ErrorMalformed = 6;

// A lesson resource's header before the payload, and the payload's own header.
constexpr uint32_t ResourceHeaderSize = 6;
constexpr uint32_t PayloadHeaderSize = 4;
constexpr uint32_t MinimumPayloadLength = 5;

// Below this much room the copies are exact; above it the fixed-size moves of
// up to 16 bytes cannot pass the end of the output.
constexpr size_t FastRoom = 16;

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

enum class DecodeResult { Full, SourceEnded, Malformed };

// Decodes tokens from [src, srcEnd) into [start, outEnd) until the output is
// full or the source runs out.
DecodeResult DecodeTokens(uint8_t* const start, uint8_t* const outEnd, const uint8_t* src,
                          const uint8_t* const srcEnd)
{
    uint8_t* out = start;
    while (out < outEnd && src < srcEnd) {
        const unsigned token = *src++;
        if (token < 0x80) {
            if (token - 1 >= 8) {
                // 0x00 and 0x09-0x7F stand for themselves.
                *out++ = static_cast<uint8_t>(token);
                continue;
            }
            // A literal run of 1 to 8 bytes.
            const size_t room = static_cast<size_t>(outEnd - out);
            const size_t left = static_cast<size_t>(srcEnd - src);
            if (room >= 8 && left >= 8) {
                Copy8(out, src);
                out += token;
                src += token;
                continue;
            }
            const size_t n = token < room ? token : room;
            if (n > left) return DecodeResult::Malformed;
            std::memcpy(out, src, n);
            out += n;
            src += n;
            continue;
        }
        if (token >= 0xC0) {
            // A space and a character in one byte.
            *out++ = ' ';
            if (out == outEnd) break;
            *out++ = static_cast<uint8_t>(token ^ 0x80);
            continue;
        }
        // A back-reference.
        if (src == srcEnd) return DecodeResult::Malformed;
        const unsigned x = token << 8 | *src++;
        const size_t distance = (x >> 3) & 0x7FF;
        const size_t length = (x & 7) + 3;
        if (distance == 0 || distance > static_cast<size_t>(out - start))
            return DecodeResult::Malformed;
        const uint8_t* from = out - distance;
        const size_t room = static_cast<size_t>(outEnd - out);
        if (room >= FastRoom) {
            if (distance >= 8) {
                // Each 8-byte move reads only bytes that are final already,
                // so this repeats the output exactly as a byte loop would.
                Copy8(out, from);
                Copy8(out + 8, from + 8);
            } else if (distance == 1) {
                std::memset(out, *from, FastRoom);
            } else {
                for (size_t i = 0; i < length; ++i) out[i] = from[i];
            }
            out += length;
            continue;
        }
        const size_t n = length < room ? length : room;
        if (distance >= n) {
            std::memcpy(out, from, n);
        } else {
            for (size_t i = 0; i < n; ++i) out[i] = from[i];
        }
        out += n;
    }
    return out == outEnd ? DecodeResult::Full : DecodeResult::SourceEnded;
}

}  // namespace

uint8_t* LoadLesson(int lesson, int32_t* errorSlot)
{
    if (lesson < 1) return nullptr;
    const auto id = static_cast<WORD>((1000u + static_cast<unsigned>(lesson)) & 0xFFFF);
    HRSRC resource = FindResourceW(appState.instance, MAKEINTRESOURCEW(id), RT_RCDATA);
    if (resource == nullptr) {
        SetError(errorSlot, ErrorNoResource);
        return nullptr;
    }
    const DWORD size = SizeofResource(appState.instance, resource);
    HGLOBAL handle = size != 0 ? LoadResource(appState.instance, resource) : nullptr;
    const auto* bytes = static_cast<const uint8_t*>(LockResource(handle));
    if (size == 0 || bytes == nullptr) {
        SetError(errorSlot, ErrorNoData);
        return nullptr;
    }
    // The declared payload length is only compared with 5, as the book's
    // own resources expect; the real size of the resource is what keeps the
    // reads inside it.
    if (size < ResourceHeaderSize + PayloadHeaderSize) {
        SetError(errorSlot, ErrorBadPayload);
        return nullptr;
    }
    const uint16_t payloadLength = ReadBigU16(bytes);
    const uint16_t compressedLength = ReadBigU16(bytes + ResourceHeaderSize);
    const uint16_t unpackedLength = ReadBigU16(bytes + ResourceHeaderSize + 2);
    if (payloadLength >= MinimumPayloadLength && compressedLength != 0 && unpackedLength != 0 &&
        size - (ResourceHeaderSize + PayloadHeaderSize) < compressedLength) {
        SetError(errorSlot, ErrorMalformed);
        return nullptr;
    }
    return UnpackBlock(bytes + ResourceHeaderSize, payloadLength, errorSlot);
}

uint8_t* UnpackBlock(const uint8_t* payload, uint32_t payloadLength, int32_t* errorSlot)
{
    if (payloadLength < MinimumPayloadLength) {
        SetError(errorSlot, ErrorBadPayload);
        return nullptr;
    }
    if (payload == nullptr) {
        SetError(errorSlot, ErrorNoSource);
        return nullptr;
    }
    const uint16_t compressedLength = ReadBigU16(payload);
    if (compressedLength == 0) {
        SetError(errorSlot, ErrorBadPayload);
        return nullptr;
    }
    const CompressedBlock block{payload + PayloadHeaderSize, compressedLength,
                                ReadBigU16(payload + 2)};
    return UnCompress(&block, errorSlot);
}

uint8_t* UnCompress(const CompressedBlock* block, int32_t* errorSlot)
{
    if (block == nullptr || block->source == nullptr || block->unpackedLength == 0) {
        SetError(errorSlot, ErrorNoSource);
        return nullptr;
    }
    const size_t unpacked = block->unpackedLength;
    auto* buffer = static_cast<uint8_t*>(std::malloc(unpacked + 2));
    if (buffer == nullptr) {
        SetError(errorSlot, ErrorNoData);
        return nullptr;
    }
    switch (DecodeTokens(buffer, buffer + unpacked, block->source,
                         block->source + block->sourceLength)) {
    case DecodeResult::Full:
        buffer[unpacked] = 0;
        return buffer;
    case DecodeResult::Malformed:
        std::free(buffer);
        SetError(errorSlot, ErrorMalformed);
        return nullptr;
    case DecodeResult::SourceEnded:
        break;
    }
    std::free(buffer);
    MessageBoxW(nullptr, u"UnCompress() buffer error!", nullptr, MB_OK);
    SetError(errorSlot, ErrorSourceEnded);
    return nullptr;
}
