// The registry file on disk: reading it when it changed, keeping a damaged
// file aside, and the locked, atomic writing of every change.

#include "registry/registry_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::registry {

namespace {

// Owns a file descriptor.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) { }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes now and reports whether close succeeded (it can report a late
    // write error).
    bool reset()
    {
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_ = -1;
};

// Holds an exclusive advisory lock on `<file>.lock` for its lifetime. Every
// write holds it for as long as its temporary files exist. Without wait, a
// lock another process holds is not waited for: error() is EWOULDBLOCK.
class FileLock {
public:
    explicit FileLock(const std::string& path, bool wait = true) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (!fd_) {
            error_ = errno;
            return;
        }
        while (::flock(fd_.get(), wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
            if (errno != EINTR) {
                error_ = errno;
                return;
            }
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock()
    {
        if (fd_ && error_ == 0) ::flock(fd_.get(), LOCK_UN);
    }

    int error() const { return error_; }

private:
    UniqueFd fd_;
    int error_ = 0;
};

LONG ErrorFromErrno(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ErrorDiskFull;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    default: return ERROR_ACCESS_DENIED;
    }
}

FileStamp StampOf(const struct stat& st)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim;
    stamp.changed = st.st_ctim;
    return stamp;
}

FileStamp StampOfPath(const std::string& path)
{
    struct stat st { };
    if (::stat(path.c_str(), &st) != 0) return FileStamp{};
    return StampOf(st);
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string ParentFolder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Writes bytes to a temporary file beside path, syncs it and renames it over
// path. Returns 0 or the errno of the step that failed; the temporary file
// never stays behind.
int ReplaceFileAtomically(const std::string& path, std::string_view bytes, mode_t mode)
{
    std::string temp = path + ".tmp-XXXXXX";
    UniqueFd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd) return errno;
    int error = 0;
    if (::fchmod(fd.get(), mode) != 0 || !WriteAll(fd.get(), bytes) || ::fsync(fd.get()) != 0) error = errno;
    if (!fd.reset() && error == 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return error;
    }
    // Make the rename itself durable; a failure here loses nothing already
    // written, so it is not reported.
    UniqueFd folder(::open(ParentFolder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder) ::fsync(folder.get());
    return 0;
}

}  // namespace

enum class ReadStatus { Ok, Missing, Failed };

struct Snapshot {
    ReadStatus status = ReadStatus::Missing;
    int error = 0;
    FileStamp stamp;
    mode_t mode = 0600;
    Hive hive;
    // The file's bytes when the parser found damage in them, to keep aside.
    bool damaged = false;
    std::string damagedBytes;
};

namespace {

// Reads and parses the file.
Snapshot ReadRegistryFile(const std::string& path)
{
    Snapshot snapshot;
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        snapshot.error = errno;
        snapshot.status = (snapshot.error == ENOENT || snapshot.error == ENOTDIR) ? ReadStatus::Missing : ReadStatus::Failed;
        return snapshot;
    }
    struct stat st { };
    const bool statFailed = ::fstat(fd.get(), &st) != 0;
    if (statFailed || !S_ISREG(st.st_mode)) {
        snapshot.error = statFailed ? errno : EISDIR;
        snapshot.status = ReadStatus::Failed;
        snapshot.stamp = StampOfPath(path);
        return snapshot;
    }
    snapshot.stamp = StampOf(st);
    snapshot.mode = st.st_mode & 07777;

    std::string bytes;
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            snapshot.error = errno;
            snapshot.status = ReadStatus::Failed;
            return snapshot;
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }

    ParseResult parsed = ParseRegistryText(bytes);
    if (parsed.damaged) {
        snapshot.damaged = true;
        snapshot.damagedBytes = std::move(bytes);
    }
    snapshot.status = ReadStatus::Ok;
    snapshot.hive = std::move(parsed.hive);
    return snapshot;
}

// The name of a temporary file that a write of file makes beside it:
// `<name>.tmp-XXXXXX`, or `<name>.bad.tmp-XXXXXX` for the copy of a damaged
// file, with the six letters or digits mkstemp picks.
bool IsTemporaryOf(std::string_view entry, std::string_view name)
{
    if (!entry.starts_with(name)) return false;
    entry.remove_prefix(name.size());
    if (entry.starts_with(".bad")) entry.remove_prefix(4);
    if (!entry.starts_with(".tmp-")) return false;
    entry.remove_prefix(5);
    return entry.size() == 6 &&
           std::all_of(entry.begin(), entry.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// The temporary files of file's writes that lie in its folder now.
std::vector<std::string> TemporaryFilesOf(const std::string& file)
{
    std::vector<std::string> found;
    const std::string folder = ParentFolder(file);
    const std::size_t slash = file.rfind('/');
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (IsTemporaryOf(entry, name)) found.push_back(folder + "/" + entry);
    }
    return found;
}

}  // namespace

bool FileStamp::operator==(const FileStamp& other) const
{
    if (exists != other.exists) return false;
    if (!exists) return true;
    return device == other.device && inode == other.inode && size == other.size && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec &&
           changed.tv_nsec == other.changed.tv_nsec;
}

RegistryFile& RegistryFile::instance()
{
    static RegistryFile file;
    return file;
}

void RegistryFile::setPathOverride(std::string path)
{
    override_ = std::move(path);
    preparedPath_.clear();
    loaded_ = false;
    hive_ = Hive();
}

std::string RegistryFile::path() const { return override_.empty() ? DefaultPath() : override_; }

void RegistryFile::prepare(const std::string& file)
{
    if (file == preparedPath_) return;
    preparedPath_ = file;
    writeFailureReported_ = false;
    removeLeftovers(file);
}

void RegistryFile::removeLeftovers(const std::string& file)
{
    if (TemporaryFilesOf(file).empty()) return;
    // A live run's write holds the lock for as long as its temporary files
    // exist, so while this run holds it, every one left is an orphan. When
    // another run holds it now, its files are left alone, and so is the rest:
    // a later start removes them.
    const FileLock lock(file + ".lock", false);
    if (lock.error() != 0) return;
    for (const std::string& orphan : TemporaryFilesOf(file)) ::unlink(orphan.c_str());
}

void RegistryFile::keepDamagedCopy(const std::string& file, const Snapshot& snapshot)
{
    if (!snapshot.damaged) return;
    // One notice and one copy for each damaged version of the file, however
    // often it is read before a write replaces it.
    if (damageReported_ && file == damagedPath_ && snapshot.stamp == damagedStamp_) return;
    damageReported_ = true;
    damagedPath_ = file;
    damagedStamp_ = snapshot.stamp;
    const std::string badPath = file + ".bad";
    const int error = ReplaceFileAtomically(badPath, snapshot.damagedBytes, snapshot.mode);
    if (error == 0) {
        std::fprintf(stderr, "registry: %s is damaged; what could be read is kept, the file is copied to %s\n", file.c_str(),
                     badPath.c_str());
    } else {
        std::fprintf(stderr, "registry: %s is damaged; what could be read is kept (no copy: %s)\n", file.c_str(),
                     std::strerror(error));
    }
}

LONG RegistryFile::writeFailed(const std::string& file, int error, const std::string& where)
{
    // The user of the program is not told; whoever started it sees one line.
    if (!writeFailureReported_) {
        writeFailureReported_ = true;
        const std::string place = where.empty() ? std::string() : " (" + where + ")";
        std::fprintf(stderr, "registry: cannot write %s: %s%s; settings are not saved\n", file.c_str(), std::strerror(error),
                     place.c_str());
    }
    return ErrorFromErrno(error);
}

const Hive& RegistryFile::current()
{
    const std::string file = path();
    prepare(file);
    if (loaded_ && file == loadedPath_ && StampOfPath(file) == stamp_) return hive_;
    Snapshot snapshot = ReadRegistryFile(file);
    if (snapshot.damaged) {
        // The copy is a write like any other: it takes the lock.
        const FileLock lock(file + ".lock");
        keepDamagedCopy(file, snapshot);
    }
    hive_ = snapshot.status == ReadStatus::Ok ? std::move(snapshot.hive) : Hive();
    stamp_ = snapshot.stamp;
    loadedPath_ = file;
    loaded_ = true;
    return hive_;
}

LONG RegistryFile::update(const Change& change)
{
    const std::string file = path();
    prepare(file);
    std::error_code ec;
    std::filesystem::create_directories(ParentFolder(file), ec);
    if (ec) return writeFailed(file, ec.value(), ParentFolder(file));

    const FileLock lock(file + ".lock");
    if (lock.error() != 0) return writeFailed(file, lock.error(), file + ".lock");

    // Another process may have written since our last read: start from the
    // file as it is now, so its values are not lost.
    Snapshot snapshot = ReadRegistryFile(file);
    // Never replace a file that exists but could not be read.
    if (snapshot.status == ReadStatus::Failed) return writeFailed(file, snapshot.error);
    keepDamagedCopy(file, snapshot);

    bool changed = false;
    if (const LONG result = change(snapshot.hive, changed); result != ERROR_SUCCESS) return result;
    FileStamp stamp = snapshot.stamp;
    if (changed) {
        const int error = ReplaceFileAtomically(file, FormatRegistryText(snapshot.hive), snapshot.mode);
        if (error != 0) return writeFailed(file, error);
        stamp = StampOfPath(file);  // still under the lock, so this is our file
    }
    hive_ = std::move(snapshot.hive);
    stamp_ = stamp;
    loadedPath_ = file;
    loaded_ = true;
    return ERROR_SUCCESS;
}

}  // namespace platform::registry
