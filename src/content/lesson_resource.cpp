// Framing a lesson resource and reading its header.
#include "content/lesson_resource.h"

#include <stdexcept>

namespace {

constexpr size_t MaxField = 0xFFFF;

// Appends value as two big-endian bytes; it throws before appending anything when value exceeds
// 0xFFFF, so a failed call leaves out unchanged.
void PutBig16(std::vector<uint8_t>& out, size_t value)
{
    if (value > MaxField) throw std::length_error("a lesson resource field does not fit 16 bits");
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

uint16_t Big16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

}  // namespace

std::vector<uint8_t> FrameLessonResource(uint16_t first, uint16_t second, const std::vector<uint8_t>& compressed,
                                         size_t unpackedLength)
{
    std::vector<uint8_t> resource;
    resource.reserve(LessonResourceHeaderSize + LessonBlockHeaderSize + compressed.size() + LessonTrailerSize);
    // The payload length counts everything after this 6-byte header: the block header, the data
    // and the trailer. For example, 100 compressed bytes give 4 + 100 + 4 = 108.
    PutBig16(resource, LessonBlockHeaderSize + compressed.size() + LessonTrailerSize);
    PutBig16(resource, first);
    PutBig16(resource, second);
    PutBig16(resource, compressed.size());
    PutBig16(resource, unpackedLength);
    resource.insert(resource.end(), compressed.begin(), compressed.end());
    resource.insert(resource.end(), LessonTrailerSize, 0);
    return resource;
}

bool ReadLessonResourceHeader(const uint8_t* data, size_t size, LessonResourceHeader& header)
{
    // Ten bytes are needed: the 6-byte resource header plus the 4-byte block header. Shorter input
    // returns false before header is written.
    if (data == nullptr || size < LessonResourceHeaderSize + LessonBlockHeaderSize) return false;
    header.payloadLength = Big16(data);
    header.first = Big16(data + 2);
    header.second = Big16(data + 4);
    header.compressedLength = Big16(data + 6);
    header.unpackedLength = Big16(data + 8);
    return true;
}
