// Lesson loading: finding a lesson's resource, checking its framing and
// unpacking it with the shared token decoder (content/lesson_decoder.h).
#include "content/lesson_loader.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "content/lesson_decoder.h"
#include "content/lesson_resource.h"
#include "platform/resources.h"
#include "platform/user.h"
#include "state/app_state.h"

namespace {

constexpr size_t TrailingZeros = 5;

void SetError(int32_t* errorSlot, int32_t code)
{
    if (errorSlot != nullptr) *errorSlot = code;
}

uint16_t ReadBigU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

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
    switch (DecodeLessonTokens(block->source, block->sourceLength, buffer, unpacked).end) {
    case LessonDecodeEnd::Full: std::memset(buffer + unpacked, 0, TrailingZeros); return buffer;
    case LessonDecodeEnd::RunCut:
    case LessonDecodeEnd::ReferenceCut:
    case LessonDecodeEnd::ReferenceOutside:
        std::free(buffer);
        SetError(errorSlot, LoadErrorMalformed);
        return nullptr;
    case LessonDecodeEnd::SourceEnded: break;
    }
    std::free(buffer);
    MessageBoxW(nullptr, u"UnCompress() buffer error!", nullptr, MB_OK);
    SetError(errorSlot, LoadErrorSourceEnded);
    return nullptr;
}
