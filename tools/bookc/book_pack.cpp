// Writing and reading lesson resources and book packs.
#include "book_pack.h"

#include <cstring>

#include "palmdoc.h"

namespace bookc {
namespace {

constexpr size_t ResourceHeaderSize = 6;
constexpr size_t BlockHeaderSize = 4;
constexpr size_t TrailerSize = 4;
constexpr char Magic[8] = {'T', 'V', 'R', 'L', 'B', 'O', 'O', 'K'};

void PutBig16(std::vector<uint8_t>& out, size_t value)
{
    if (value > 0xFFFF) throw std::length_error("a lesson resource length does not fit 16 bits");
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

uint16_t Big16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

void PutLittle32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

uint32_t Little32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

std::vector<uint8_t> MakeResource(uint16_t headerFirst, uint16_t headerSecond, const std::vector<uint8_t>& unpacked)
{
    if (unpacked.empty()) throw std::length_error("a lesson resource cannot be empty");
    if (unpacked.size() > 0xFFFF)
        throw std::length_error("unpacks to " + std::to_string(unpacked.size()) + " bytes; a lesson holds at most 65535");
    const std::vector<uint8_t> compressed = Compress(unpacked);
    if (compressed.size() > 0xFFFF - BlockHeaderSize - TrailerSize)
        throw std::length_error("compresses to " + std::to_string(compressed.size()) +
                                " bytes, too many for the resource header");
    std::vector<uint8_t> resource;
    resource.reserve(ResourceHeaderSize + BlockHeaderSize + compressed.size() + TrailerSize);
    PutBig16(resource, BlockHeaderSize + compressed.size() + TrailerSize);
    PutBig16(resource, headerFirst);
    PutBig16(resource, headerSecond);
    PutBig16(resource, compressed.size());
    PutBig16(resource, unpacked.size());
    resource.insert(resource.end(), compressed.begin(), compressed.end());
    resource.insert(resource.end(), TrailerSize, 0);
    return resource;
}

ResourceInfo ReadResource(const std::vector<uint8_t>& resource)
{
    ResourceInfo info;
    if (resource.size() < ResourceHeaderSize + BlockHeaderSize) {
        info.errors.push_back("only " + std::to_string(resource.size()) + " bytes, too short for the 10 header bytes");
        return info;
    }
    const uint8_t* bytes = resource.data();
    const size_t payloadLength = Big16(bytes);
    info.headerFirst = Big16(bytes + 2);
    info.headerSecond = Big16(bytes + 4);
    info.compressedLength = Big16(bytes + 6);
    const size_t unpackedLength = Big16(bytes + 8);
    const size_t payloadSize = resource.size() - ResourceHeaderSize;
    if (payloadLength < 5) info.errors.push_back("payload length " + std::to_string(payloadLength) + " is below 5");
    else if (payloadLength != payloadSize)
        info.errors.push_back("payload length " + std::to_string(payloadLength) + " but " + std::to_string(payloadSize) +
                              " bytes follow the header");
    if (info.compressedLength == 0) info.errors.push_back("compressed length 0");
    if (unpackedLength == 0) info.errors.push_back("unpacked length 0");
    if (BlockHeaderSize + info.compressedLength > payloadSize) {
        info.errors.push_back("compressed length " + std::to_string(info.compressedLength) +
                              " runs past the end of the resource");
    } else if (BlockHeaderSize + info.compressedLength + TrailerSize != payloadSize) {
        info.errors.push_back(std::to_string(payloadSize - BlockHeaderSize - info.compressedLength) +
                              " bytes follow the compressed data instead of 4");
    }
    if (!info.errors.empty()) return info;
    UnpackResult unpacked = Unpack(bytes + ResourceHeaderSize + BlockHeaderSize, info.compressedLength, unpackedLength);
    if (!unpacked.ok) {
        info.errors.push_back(unpacked.error);
        return info;
    }
    if (unpacked.unusedSource != 0)
        info.warnings.push_back(std::to_string(unpacked.unusedSource) +
                                " compressed bytes are left over when the output is full");
    info.unpacked = std::move(unpacked.data);
    info.ok = true;
    return info;
}

std::vector<uint8_t> WritePack(const std::map<uint16_t, std::vector<uint8_t>>& resources)
{
    std::vector<uint8_t> pack(Magic, Magic + sizeof Magic);
    PutLittle32(pack, static_cast<uint32_t>(resources.size()));
    for (const auto& [id, bytes] : resources) {
        PutLittle32(pack, id);
        PutLittle32(pack, static_cast<uint32_t>(bytes.size()));
        pack.insert(pack.end(), bytes.begin(), bytes.end());
    }
    return pack;
}

bool ReadPack(const std::vector<uint8_t>& pack, std::map<uint16_t, std::vector<uint8_t>>& resources, std::string& error)
{
    resources.clear();
    if (pack.size() < sizeof Magic || std::memcmp(pack.data(), Magic, sizeof Magic) != 0) {
        error = "not a book pack (it does not start with TVRLBOOK)";
        return false;
    }
    if (pack.size() < 12) {
        error = "the pack ends inside its header";
        return false;
    }
    const uint32_t count = Little32(pack.data() + 8);
    size_t at = 12;
    for (uint32_t i = 0; i < count; ++i) {
        if (pack.size() - at < 8) {
            error = "entry " + std::to_string(i) + " of " + std::to_string(count) + ": the pack ends inside its header";
            return false;
        }
        const uint32_t id = Little32(pack.data() + at);
        const uint32_t length = Little32(pack.data() + at + 4);
        at += 8;
        if (id > 0xFFFF) {
            error = "entry " + std::to_string(i) + ": resource id " + std::to_string(id) + " is above 65535";
            return false;
        }
        if (length > pack.size() - at) {
            error = "resource " + std::to_string(id) + ": length " + std::to_string(length) + " runs past the end of the pack";
            return false;
        }
        if (!resources
                 .emplace(static_cast<uint16_t>(id), std::vector<uint8_t>(pack.begin() + static_cast<long>(at),
                                                                          pack.begin() + static_cast<long>(at + length)))
                 .second) {
            error = "resource " + std::to_string(id) + " appears twice";
            return false;
        }
        at += length;
    }
    if (at != pack.size()) {
        error = std::to_string(pack.size() - at) + " bytes follow the last entry";
        return false;
    }
    return true;
}

}  // namespace bookc
