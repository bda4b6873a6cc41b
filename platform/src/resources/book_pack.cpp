// Checking a pack against the program's magic, and reading a pack file
// without ever reading more than a pack can hold.
#include "resources/book_pack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "kernel/program.h"

namespace platform::resources {
namespace {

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

}  // namespace

bool ParseBookPack(const uint8_t* data, size_t size, std::vector<BookPackEntry>& entries, std::string& error)
{
    const std::string& magic = kernel::Program().bookPackMagic;
    if (magic.size() != book_pack::MagicSize) {
        entries.clear();
        error = "this program reads no book packs";
        return false;
    }
    return book_pack::ParsePack(magic, data, size, entries, error);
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
