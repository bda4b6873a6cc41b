// The lesson compression: an LZ77 variant with byte tokens.
//
//   0x01-0x08        that many bytes follow, copied as they are
//   0x00, 0x09-0x7F  the byte itself
//   0x80-0xBF        with the next byte u, x = token * 256 + u: copy
//                    (x & 7) + 3 bytes from ((x >> 3) & 0x7FF) bytes back
//   0xC0-0xFF        a space followed by token ^ 0x80 (0x40-0x7F)
//
// The compressor finds the smallest token stream for the data, not just a
// good one: see palmdoc.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bookc {

// The shortest token stream that unpacks to data.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& data);

struct UnpackResult {
    bool ok = false;
    std::string error;          // why ok is false
    std::vector<uint8_t> data;  // unpackedLength bytes when ok
    size_t unusedSource = 0;    // source bytes left when the output was full
};

// Unpacks source into exactly unpackedLength bytes with the reader's own
// decoder (content/lesson_decoder.h), and reports every fault it finds with
// where it lies, instead of stopping quietly: a back-reference with
// distance 0 or reaching before the output, a literal run or two-byte token
// cut off by the end of the source, and a source that ends before the output
// is full. Source bytes left over once the output is full are counted in
// unusedSource (the reader ignores them).
UnpackResult Unpack(const uint8_t* source, size_t sourceLength, size_t unpackedLength);

}  // namespace bookc
