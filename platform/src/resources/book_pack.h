// The book pack as the program's resources come from it: a pack of the
// registered program (its magic from platform/program.h), checked by the
// shared pack reader (book_pack_format.h, which describes the format), and
// read from a file no larger than a pack can be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "book_pack_format.h"

namespace platform::resources {

inline constexpr size_t MaxBookPackSize = book_pack::MaxPackSize;

using BookPackEntry = book_pack::Entry;

// Checks the whole pack (at most MaxBookPackSize bytes) against the
// program's magic and lists its entries in file order. On a malformed pack,
// or when the program reads no packs, returns false with a one-line
// description of the first problem found in error, and leaves entries
// empty. Never reads outside [data, data + size).
bool ParseBookPack(const uint8_t* data, size_t size, std::vector<BookPackEntry>& entries, std::string& error);

// Reads a pack file whole, as long as it is no larger than a pack can be. A
// larger file is refused at once by its size, and one that never ends (a
// device or a pipe) after MaxBookPackSize + 1 bytes, without reading on. On
// failure returns false with a one-line message that names the file.
bool ReadBookPackFile(const char* path, std::vector<uint8_t>& bytes, std::string& error);

}  // namespace platform::resources
