// Lesson resources and book packs.
//
// A lesson resource (lessons and the index alike) is, big-endian:
//
//   u16 payload length: the bytes after this 6-byte header
//   u16 lesson number   (the index holds 1 here)
//   u16 lesson number   (the index holds 255 here)
//   u16 compressed length
//   u16 unpacked length
//   the compressed data
//   4 bytes that nothing reads (zeros here)
//
// A book pack holds the resources by id (see book_pack_format.h, whose
// writer and reader the reader's platform shares); lesson n is resource
// 1000 + n and the index resource 32767.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/book_facts.h"

namespace bookc {

using ::LessonCount;
constexpr uint16_t FirstLessonId = LessonResourceBase + 1;
constexpr uint16_t IndexId = IndexResource;
constexpr uint16_t IndexHeaderFirst = 1;
constexpr uint16_t IndexHeaderSecond = 255;

// A resource of unpacked bytes, compressed. Throws std::length_error when the
// data or its compressed form does not fit the 16-bit lengths.
std::vector<uint8_t> MakeResource(uint16_t headerFirst, uint16_t headerSecond, const std::vector<uint8_t>& unpacked);

struct ResourceInfo {
    bool ok = false;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<uint8_t> unpacked;
    uint16_t headerFirst = 0;
    uint16_t headerSecond = 0;
    size_t compressedLength = 0;
};

// Checks a resource's headers and unpacks it, strictly.
ResourceInfo ReadResource(const std::vector<uint8_t>& resource);

// A pack of the reader's holding resources in id order.
std::vector<uint8_t> WritePack(const std::map<uint16_t, std::vector<uint8_t>>& resources);

// Reads a pack of the reader's into resources by id. Returns false with a
// message when the pack is malformed (wrong magic, lengths past the end, an id
// above 65535 or twice, bytes after the last entry, more bytes than a pack
// can hold).
bool ReadPack(const std::vector<uint8_t>& pack, std::map<uint16_t, std::vector<uint8_t>>& resources, std::string& error);

}  // namespace bookc
