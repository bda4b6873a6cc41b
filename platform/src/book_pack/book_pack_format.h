// The book pack container: the file that carries a book's raw-data
// resources, written and read here for every program that handles packs.
//
// A pack is the program's 8 magic bytes, a u32 entry count, then per entry a
// u32 resource id, a u32 length and that many bytes. All numbers are
// little-endian. Ids fit in 16 bits and appear once; the last entry ends
// exactly at the end of the pack. The magic is the caller's: this code knows
// nothing of the program whose packs it handles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace book_pack {

inline constexpr size_t MagicSize = 8;

// The largest pack accepted. A book has 36 lessons and an index, and each
// resource is at most 65 535 + 10 bytes with its headers, so a full pack is
// under 2.5 MB; anything larger is refused without being read to its end.
inline constexpr size_t MaxPackSize = 4 * 1024 * 1024;

// One resource to write: its id and its bytes.
struct Piece {
    uint32_t id;
    std::span<const uint8_t> bytes;
};

// A pack holding pieces in the order given. Nothing is checked but what the
// fields can hold, so that tests can write packs a reader must refuse (ids
// above 65535, the same id twice). Throws std::invalid_argument when magic is
// not MagicSize bytes and std::length_error when the count or a length does
// not fit 32 bits.
std::vector<uint8_t> WritePack(std::string_view magic, const std::vector<Piece>& pieces);

// One entry of a pack that was read: its id and where its bytes lie.
struct Entry {
    uint16_t id;
    size_t offset;
    size_t size;
};

// Checks the whole pack (at most MaxPackSize bytes) against magic and lists
// its entries in file order. On a malformed pack returns false with a
// one-line description of the first problem found in error, and leaves
// entries empty. Never reads outside [data, data + size).
bool ParsePack(std::string_view magic, const uint8_t* data, size_t size, std::vector<Entry>& entries, std::string& error);

}  // namespace book_pack
