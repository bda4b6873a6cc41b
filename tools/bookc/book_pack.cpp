// Writing and reading lesson resources and book packs.
#include "book_pack.h"

#include "book_pack_format.h"
#include "content/lesson_resource.h"
#include "palmdoc.h"

namespace bookc {
namespace {

// The largest value a 16-bit length field in the resource header can hold; it bounds both the
// unpacked size and the payload length.
constexpr size_t MaxField = 0xFFFF;

}  // namespace

std::vector<uint8_t> MakeResource(uint16_t headerFirst, uint16_t headerSecond, const std::vector<uint8_t>& unpacked)
{
    // An empty lesson is refused before compression. This also keeps the unpacked length written
    // to the header from being 0, which ReadResource reports as an error.
    if (unpacked.empty()) throw std::length_error("a lesson resource cannot be empty");
    if (unpacked.size() > MaxField)
        throw std::length_error("unpacks to " + std::to_string(unpacked.size()) + " bytes; a lesson holds at most 65535");
    const std::vector<uint8_t> compressed = Compress(unpacked);
    // The payload length field counts the block header, the compressed bytes and the trailer
    // together, so the compressed data may only take what is left of 65535 after the other two.
    if (compressed.size() > MaxField - LessonBlockHeaderSize - LessonTrailerSize)
        throw std::length_error("compresses to " + std::to_string(compressed.size()) +
                                " bytes, too many for the resource header");
    return FrameLessonResource(headerFirst, headerSecond, compressed, unpacked.size());
}

ResourceInfo ReadResource(const std::vector<uint8_t>& resource)
{
    ResourceInfo info;
    LessonResourceHeader header;
    if (!ReadLessonResourceHeader(resource.data(), resource.size(), header)) {
        info.errors.push_back("only " + std::to_string(resource.size()) + " bytes, too short for the 10 header bytes");
        return info;
    }
    const size_t payloadLength = header.payloadLength;
    info.headerFirst = header.first;
    info.headerSecond = header.second;
    info.compressedLength = header.compressedLength;
    const size_t unpackedLength = header.unpackedLength;
    // This cannot wrap: the header read above succeeded, so the resource holds at least the header
    // bytes.
    const size_t payloadSize = resource.size() - LessonResourceHeaderSize;
    if (payloadLength < LessonMinimumPayloadLength)
        info.errors.push_back("payload length " + std::to_string(payloadLength) + " is below " +
                              std::to_string(LessonMinimumPayloadLength));
    else if (payloadLength != payloadSize)
        info.errors.push_back("payload length " + std::to_string(payloadLength) + " but " + std::to_string(payloadSize) +
                              " bytes follow the header");
    if (info.compressedLength == 0) info.errors.push_back("compressed length 0");
    if (unpackedLength == 0) info.errors.push_back("unpacked length 0");
    // The compressed data must fit after the block header inside the payload. After it, exactly
    // the trailer bytes may follow, and any other count is reported.
    if (LessonBlockHeaderSize + info.compressedLength > payloadSize) {
        info.errors.push_back("compressed length " + std::to_string(info.compressedLength) +
                              " runs past the end of the resource");
    } else if (LessonBlockHeaderSize + info.compressedLength + LessonTrailerSize != payloadSize) {
        info.errors.push_back(std::to_string(payloadSize - LessonBlockHeaderSize - info.compressedLength) +
                              " bytes follow the compressed data instead of 4");
    }
    // Problems are gathered rather than thrown, so a caller sees every header fault at once.
    // Unpacking runs only when none were found.
    if (!info.errors.empty()) return info;
    UnpackResult unpacked =
        Unpack(resource.data() + LessonResourceHeaderSize + LessonBlockHeaderSize, info.compressedLength, unpackedLength);
    if (!unpacked.ok) {
        info.errors.push_back(unpacked.error);
        return info;
    }
    // Bytes the unpacker did not need once the output reached the unpacked length are only a
    // warning; the result is still marked ok.
    if (unpacked.unusedSource != 0)
        info.warnings.push_back(std::to_string(unpacked.unusedSource) +
                                " compressed bytes are left over when the output is full");
    info.unpacked = std::move(unpacked.data);
    info.ok = true;
    return info;
}

std::vector<uint8_t> WritePack(const std::map<uint16_t, std::vector<uint8_t>>& resources)
{
    std::vector<book_pack::Piece> pieces;
    pieces.reserve(resources.size());
    // The map iterates in ascending key order, so the pieces reach the pack writer sorted by id.
    for (const auto& [id, bytes] : resources) pieces.push_back(book_pack::Piece{id, bytes});
    return book_pack::WritePack(BookPackMagic, pieces);
}

bool ReadPack(const std::vector<uint8_t>& pack, std::map<uint16_t, std::vector<uint8_t>>& resources, std::string& error)
{
    // The map is cleared first, so a failed read leaves no resources from an earlier call.
    resources.clear();
    std::vector<book_pack::Entry> entries;
    if (!book_pack::ParsePack(BookPackMagic, pack.data(), pack.size(), entries, error)) return false;
    for (const book_pack::Entry& entry : entries) {
        // Each entry's offset and size index into the pack itself, and its bytes are copied out
        // into a vector of their own.
        const auto from = pack.begin() + static_cast<long>(entry.offset);
        resources.emplace(entry.id, std::vector<uint8_t>(from, from + static_cast<long>(entry.size)));
    }
    return true;
}

}  // namespace bookc
