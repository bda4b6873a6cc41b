// Writing and checking a book pack. Every length in the pack is compared with
// what is left before it is used, so a damaged or hostile file is refused
// with a message instead of being read past its end.
#include "book_pack_format.h"

#include <cstring>
#include <stdexcept>
#include <unordered_set>

namespace book_pack {
namespace {

// The header is the magic followed by the u32 entry count, so 8 + 4 = 12 bytes.
constexpr size_t HeaderSize = MagicSize + 4;
// Each entry header is a u32 resource id followed by a u32 length.
constexpr size_t EntryHeaderSize = 8;
// ParsePack refuses ids above this, so every accepted id fits Entry's uint16_t field.
constexpr uint32_t MaxId = 0xFFFF;

// Assembles four bytes with the lowest first, so bytes 01 02 00 00 give 0x0201 = 513; the caller
// must make sure four bytes are readable at p.
uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Stores value at out, little-endian.
void StoreU32(uint8_t* out, size_t value)
{
    // size_t may be wider than 32 bits, so a count or length above 0xFFFFFFFF throws rather than
    // being written short.
    if (value > 0xFFFFFFFFu) throw std::length_error("a book pack field does not fit 32 bits");
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Every failure in ParsePack returns through here, so on false entries is empty and error holds
// the message.
bool Refuse(std::vector<Entry>& entries, std::string& error, std::string message)
{
    entries.clear();
    error = std::move(message);
    return false;
}

}  // namespace

std::vector<uint8_t> WritePack(std::string_view magic, const std::vector<Piece>& pieces)
{
    if (magic.size() != MagicSize) throw std::invalid_argument("a book pack's magic is 8 bytes");
    // Example: two pieces of 3 and 0 bytes give 12 + (8 + 3) + (8 + 0) = 31 bytes.
    size_t total = HeaderSize;
    for (const Piece& piece : pieces) total += EntryHeaderSize + piece.bytes.size();
    // The pack is sized once and filled in place.
    std::vector<uint8_t> pack(total);
    uint8_t* at = pack.data();
    std::memcpy(at, magic.data(), MagicSize);
    StoreU32(at + MagicSize, pieces.size());
    at += HeaderSize;
    for (const Piece& piece : pieces) {
        StoreU32(at, piece.id);
        StoreU32(at + 4, piece.bytes.size());
        at += EntryHeaderSize;
        // An empty piece skips the copy, since its span's data() may be null.
        if (!piece.bytes.empty()) std::memcpy(at, piece.bytes.data(), piece.bytes.size());
        at += piece.bytes.size();
    }
    return pack;
}

bool ParsePack(std::string_view magic, const uint8_t* data, size_t size, std::vector<Entry>& entries, std::string& error)
{
    entries.clear();
    // A null pointer is let through only with size 0, which then fails the header-size check.
    if (data == nullptr && size != 0) return Refuse(entries, error, "no data");
    if (size > MaxPackSize)
        return Refuse(entries, error,
                      std::to_string(size) + " bytes, more than a book pack can hold (" + std::to_string(MaxPackSize) + ")");
    if (magic.size() != MagicSize) return Refuse(entries, error, "no 8-byte magic to recognise a book pack by");
    // The magic is compared as soon as 8 bytes exist, so a short file of another kind is reported
    // as wrong magic rather than as truncated.
    if (size >= MagicSize && std::memcmp(data, magic.data(), MagicSize) != 0)
        return Refuse(entries, error, "wrong magic (not a " + std::string(magic) + " book pack)");
    if (size < HeaderSize)
        return Refuse(entries, error,
                      "truncated header: " + std::to_string(size) + " bytes, the header needs " + std::to_string(HeaderSize));

    const uint32_t count = ReadU32(data + MagicSize);
    // size is at least HeaderSize here, so the subtraction cannot wrap.
    const size_t body = size - HeaderSize;
    // Every entry needs at least its own header, which bounds the count before
    // anything is reserved for it.
    if (count > body / EntryHeaderSize)
        return Refuse(entries, error,
                      "entry count " + std::to_string(count) + " cannot fit in " + std::to_string(size) + " bytes");

    // The count was already bounded by body / 8, so a forged count cannot make these reserves
    // huge.
    entries.reserve(count);
    std::unordered_set<uint32_t> seen;
    seen.reserve(count);
    size_t at = HeaderSize;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string which = "entry " + std::to_string(i);
        // at never passes size, because each advance is checked first, so size - at cannot wrap.
        if (size - at < EntryHeaderSize)
            return Refuse(entries, error, which + ": header runs past the end at offset " + std::to_string(at));
        const uint32_t id = ReadU32(data + at);
        const uint32_t length = ReadU32(data + at + 4);
        at += EntryHeaderSize;
        if (id > MaxId) return Refuse(entries, error, which + ": resource id " + std::to_string(id) + " is above 65535");
        if (!seen.insert(id).second) return Refuse(entries, error, which + ": duplicate resource id " + std::to_string(id));
        // Comparing against size - at, rather than adding length to at, cannot overflow.
        if (length > size - at)
            return Refuse(entries, error,
                          which + " (id " + std::to_string(id) + "): length " + std::to_string(length) +
                              " runs past the end of the pack (" + std::to_string(size - at) + " bytes left)");
        // The offset is the position just past this entry's header, and the cast keeps the whole
        // id because it is at most 65535.
        entries.push_back(Entry{static_cast<uint16_t>(id), at, length});
        at += length;
    }
    // Example: a 14-byte pack whose count is 0 leaves 2 trailing bytes and is refused.
    if (at != size) return Refuse(entries, error, std::to_string(size - at) + " trailing bytes after the last entry");
    error.clear();
    return true;
}

}  // namespace book_pack
