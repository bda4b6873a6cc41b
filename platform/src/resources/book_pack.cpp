// Checking a book pack. Every length in the pack is compared with what is
// left before it is used, so a damaged or hostile file is refused with a
// message instead of being read past its end.
#include "resources/book_pack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "kernel/program.h"

namespace platform::resources {
namespace {

constexpr size_t MagicSize = 8;
constexpr size_t HeaderSize = MagicSize + 4;
constexpr size_t EntryHeaderSize = 8;

uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Closes a file descriptor when it goes out of scope.
struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
};

std::string TooLarge(const std::string& what, const std::string& size)
{
    return "cannot install " + what + ": " + size + " bytes, more than a book pack can hold (" + std::to_string(MaxBookPackSize) +
           ")";
}

bool Refuse(std::vector<BookPackEntry>& entries, std::string& error, std::string message)
{
    entries.clear();
    error = std::move(message);
    return false;
}

}  // namespace

bool ParseBookPack(const uint8_t* data, size_t size, std::vector<BookPackEntry>& entries, std::string& error)
{
    entries.clear();
    if (data == nullptr && size != 0) return Refuse(entries, error, "no data");
    if (size > MaxBookPackSize)
        return Refuse(entries, error,
                      std::to_string(size) + " bytes, more than a book pack can hold (" + std::to_string(MaxBookPackSize) + ")");
    const std::string& magic = kernel::Program().bookPackMagic;
    if (magic.size() != MagicSize) return Refuse(entries, error, "this program reads no book packs");
    if (size >= MagicSize && std::memcmp(data, magic.data(), MagicSize) != 0)
        return Refuse(entries, error, "wrong magic (not a " + magic + " book pack)");
    if (size < HeaderSize)
        return Refuse(entries, error,
                      "truncated header: " + std::to_string(size) + " bytes, the header needs " + std::to_string(HeaderSize));

    const uint32_t count = ReadU32(data + MagicSize);
    const size_t body = size - HeaderSize;
    // Every entry needs at least its own header, which bounds the count before
    // anything is reserved for it.
    if (count > body / EntryHeaderSize)
        return Refuse(entries, error,
                      "entry count " + std::to_string(count) + " cannot fit in " + std::to_string(size) + " bytes");

    entries.reserve(count);
    std::unordered_set<uint32_t> seen;
    seen.reserve(count);
    size_t at = HeaderSize;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string which = "entry " + std::to_string(i);
        if (size - at < EntryHeaderSize)
            return Refuse(entries, error, which + ": header runs past the end at offset " + std::to_string(at));
        const uint32_t id = ReadU32(data + at);
        const uint32_t length = ReadU32(data + at + 4);
        at += EntryHeaderSize;
        if (id > 0xFFFF) return Refuse(entries, error, which + ": resource id " + std::to_string(id) + " is above 65535");
        if (!seen.insert(id).second) return Refuse(entries, error, which + ": duplicate resource id " + std::to_string(id));
        if (length > size - at)
            return Refuse(entries, error,
                          which + " (id " + std::to_string(id) + "): length " + std::to_string(length) + " runs past the end (" +
                              std::to_string(size - at) + " bytes left)");
        entries.push_back(BookPackEntry{static_cast<uint16_t>(id), at, length});
        at += length;
    }
    if (at != size) return Refuse(entries, error, std::to_string(size - at) + " trailing bytes after the last entry");
    error.clear();
    return true;
}

bool ReadBookPackFile(const char* path, std::vector<uint8_t>& bytes, std::string& error)
{
    bytes.clear();
    const std::string what = std::string("book pack ") + path;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open " + what + ": " + std::strerror(errno);
        return false;
    }
    const FdCloser closer{fd};
    struct stat st { };
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uintmax_t>(st.st_size) > MaxBookPackSize) {
        error = TooLarge(what, std::to_string(st.st_size));
        return false;
    }
    // One byte more than the limit is enough to know the file is too large.
    uint8_t chunk[65536];
    while (bytes.size() <= MaxBookPackSize) {
        const size_t want = std::min(sizeof chunk, MaxBookPackSize + 1 - bytes.size());
        const ssize_t got = ::read(fd, chunk, want);
        if (got < 0) {
            if (errno == EINTR) continue;
            error = "cannot read " + what + ": " + std::strerror(errno);
            bytes.clear();
            return false;
        }
        if (got == 0) return true;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    error = TooLarge(what, "more than " + std::to_string(MaxBookPackSize));
    bytes.clear();
    return false;
}

}  // namespace platform::resources
