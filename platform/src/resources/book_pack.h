// The book pack: the file format that carries a book's raw-data resources.
//
// A pack is the 8 bytes "TVRLBOOK", a u32 entry count, then per entry a u32
// resource id, a u32 length and that many bytes. All numbers are
// little-endian. Ids fit in 16 bits and appear once; the last entry ends
// exactly at the end of the pack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::resources {

struct BookPackEntry {
    uint16_t id;
    // Where the entry's bytes lie in the pack.
    size_t offset;
    size_t size;
};

// Checks the whole pack and lists its entries in file order. On a malformed
// pack returns false with a one-line description of the first problem found
// in error, and leaves entries empty. Never reads outside [data, data + size).
bool ParseBookPack(const uint8_t* data, size_t size, std::vector<BookPackEntry>& entries,
                   std::string& error);

}  // namespace platform::resources
