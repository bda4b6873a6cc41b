// The book pack: the file format that carries a book's raw-data resources.
//
// A pack is the program's 8 magic bytes (see platform/program.h), a u32 entry count, then per entry a u32
// resource id, a u32 length and that many bytes. All numbers are
// little-endian. Ids fit in 16 bits and appear once; the last entry ends
// exactly at the end of the pack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::resources {

// The largest pack accepted. A book has 36 lessons and an index, and each
// resource is at most 65 535 + 10 bytes with its headers, so a full pack is
// under 2.5 MB; anything larger is refused without being read to its end.
inline constexpr size_t MaxBookPackSize = 4 * 1024 * 1024;

struct BookPackEntry {
    uint16_t id;
    // Where the entry's bytes lie in the pack.
    size_t offset;
    size_t size;
};

// Checks the whole pack (at most MaxBookPackSize bytes) and lists its entries in file order. On a malformed
// pack returns false with a one-line description of the first problem found
// in error, and leaves entries empty. Never reads outside [data, data + size).
bool ParseBookPack(const uint8_t* data, size_t size, std::vector<BookPackEntry>& entries, std::string& error);

// Reads a pack file whole, as long as it is no larger than a pack can be. A
// larger file is refused at once by its size, and one that never ends (a
// device or a pipe) after MaxBookPackSize + 1 bytes, without reading on. On
// failure returns false with a one-line message that names the file.
bool ReadBookPackFile(const char* path, std::vector<uint8_t>& bytes, std::string& error);

}  // namespace platform::resources
