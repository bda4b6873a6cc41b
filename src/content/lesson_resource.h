// A lesson resource's framing, written and read here for the reader, the
// book compiler and the tests. A lesson resource (lessons and the index
// alike) is, with every field big-endian:
//
//   offset 0   u16 payload length: the bytes after this 6-byte header
//   offset 2   u16 first number (the lesson's; the index holds 1)
//   offset 4   u16 second number (the lesson's again; the index holds 255)
//   offset 6   u16 compressed length
//   offset 8   u16 unpacked length
//   offset 10  the compressed data
//   then       4 bytes that nothing reads (written as zeros)
//
// The payload starts at offset 6; the reader reads neither number. This
// header needs nothing but the language and the standard library, so that
// the tools can use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The resource's own header, the block header at the start of the payload,
// and the bytes after the compressed data.
constexpr size_t LessonResourceHeaderSize = 6;
constexpr size_t LessonBlockHeaderSize = 4;
constexpr size_t LessonTrailerSize = 4;
// The least payload length the reader takes: a block header and one byte.
constexpr size_t LessonMinimumPayloadLength = LessonBlockHeaderSize + 1;

struct LessonResourceHeader {
    uint16_t payloadLength = 0;
    uint16_t first = 0;
    uint16_t second = 0;
    uint16_t compressedLength = 0;
    uint16_t unpackedLength = 0;
};

// A resource holding compressed data that unpacks to unpackedLength bytes,
// framed as above. Nothing is checked but what the fields can hold, so that
// tests can frame data a reader must refuse. Throws std::length_error when
// a length does not fit 16 bits.
std::vector<uint8_t> FrameLessonResource(uint16_t first, uint16_t second, const std::vector<uint8_t>& compressed,
                                         size_t unpackedLength);

// Reads the 10 header bytes of the resource [data, data + size) into header,
// as they are. False, with header untouched, when the resource is too short
// to hold them.
bool ReadLessonResourceHeader(const uint8_t* data, size_t size, LessonResourceHeader& header);
