/*
 * Keeps one owner per display for the current user. ClaimFolder settles on a private folder (mode
 * 0700, owned by the effective user), prepare derives the lock and socket paths from the display's
 * key, lock takes an exclusive non-blocking flock on the lock file, and listen binds the socket
 * only once that lock is held. release undoes both, removing the socket it bound; ConnectToSocket
 * opens a non-blocking stream connection to a socket path.
 */
#include "instance/claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/program.h"

namespace platform::instance {
namespace {

// A base counts only if it is an absolute path to an existing directory the process can write in
// and enter; a null or relative XDG_RUNTIME_DIR fails here.
bool IsUsableBase(const char* base)
{
    if (!base || base[0] != '/') return false;
    struct stat st { };
    return ::stat(base, &st) == 0 && S_ISDIR(st.st_mode) && ::access(base, W_OK | X_OK) == 0;
}

// Fails when the path and its terminating NUL would not fit in sun_path; the zeroing leaves the
// rest of the address NUL-padded.
bool FillAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

// Example: ":0159.1" loses its screen to give ":0159", the number reads as 159, so the key is
// ":159"; "unix:0" becomes ":0". Every byte other than letters, digits, '.', '_', ':' and '-'
// becomes '%' and two upper-case hex digits, so a '/' cannot reach outside the folder.
std::string DisplayKey(std::string_view display)
{
    std::string d(display);
    const size_t colon = d.rfind(':');
    if (colon != std::string::npos) {
        // The screen number does not matter: one program serves the display.
        const size_t dot = d.find('.', colon);
        if (dot != std::string::npos) d.erase(dot);
        // The display number as Xlib reads it (strtoul, kept as an int):
        // ":0159", ":159" and ": +159" name one display, so one claim.
        const std::string number = d.substr(colon + 1);
        char* end = nullptr;
        const unsigned long value = std::strtoul(number.c_str(), &end, 10);
        // Only a number that strtoul consumes to the end replaces the text; strtoul skips leading
        // spaces and takes a sign, hence ": +159".
        if (end != number.c_str() && *end == 0) d = d.substr(0, colon + 1) + std::to_string(static_cast<int>(value));
        if (d.compare(0, colon, "unix") == 0) d.erase(0, colon);
    }
    static const char hexDigits[] = "0123456789ABCDEF";
    std::string key;
    for (unsigned char c : d) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
                           c == ':' || c == '-';
        if (plain) {
            key += static_cast<char>(c);
        } else {
            key += '%';
            key += hexDigits[c >> 4];
            key += hexDigits[c & 15];
        }
    }
    // "." and ".." are not file names of our own.
    if (key.empty() || key == "." || key == "..") key = "%" + key;
    return key;
}

bool ClaimFolder(bool create, std::string& folder, std::string& why)
{
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    const std::string& name = kernel::Program().name;
    // With no usable runtime folder the folder is per user under /tmp, named with the effective
    // uid, as in "/tmp/name-1000" for uid 1000.
    folder = IsUsableBase(base) ? std::string(base) + "/" + name : "/tmp/" + name + "-" + std::to_string(::geteuid());
    // An existing path is accepted here because the checks below test whatever is already there.
    if (create && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        why = "cannot make " + folder + ": " + std::strerror(errno);
        return false;
    }
    struct stat st { };
    // lstat, so a symbolic link at the path is reported as not a folder instead of being followed.
    if (::lstat(folder.c_str(), &st) != 0) {
        why = folder + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = folder + " is not a folder";
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        why = folder + " belongs to another user";
        return false;
    }
    // Only exactly 0700 passes; a folder left at 0755 is refused with "has mode 0755, not 0700".
    if ((st.st_mode & 07777) != 0700) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        why = folder + " has mode " + mode + ", not 0700";
        return false;
    }
    return true;
}

bool Claim::prepare(const std::string& folder, std::string_view display, std::string& why)
{
    const std::string key = DisplayKey(display);
    lockPath_ = folder + "/" + key + ".lock";
    socketPath_ = folder + "/" + key + ".socket";
    sockaddr_un address;
    // A socket path too long for sun_path is reported here, before any lock is taken.
    if (!FillAddress(socketPath_, address)) {
        why = "the socket's path is too long: " + socketPath_;
        return false;
    }
    return true;
}

ClaimState Claim::lock(std::string& why)
{
    // Calling again while owning returns Owner without opening the file twice.
    if (lockFd_ >= 0) return ClaimState::Owner;
    // Close-on-exec: programs it starts (the browser) must not keep
    // the claim alive after it ends.
    const int fd = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        why = "cannot open " + lockPath_ + ": " + std::strerror(errno);
        return ClaimState::None;
    }
    // The lock lasts as long as fd stays open; EWOULDBLOCK means another process holds it,
    // reported as Taken without setting why.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return ClaimState::Taken;
        why = "cannot lock " + lockPath_ + ": " + std::strerror(error);
        return ClaimState::None;
    }
    lockFd_ = fd;
    return ClaimState::Owner;
}

bool Claim::listen(std::string& why)
{
    sockaddr_un address;
    if (lockFd_ < 0 || !FillAddress(socketPath_, address)) {
        why = "no claim to listen for";
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        why = std::string("cannot make a socket: ") + std::strerror(errno);
        return false;
    }
    // Whatever lies there was left by an owner that did not end cleanly:
    // the lock says no other program listens on it.
    ::unlink(socketPath_.c_str());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
        why = "cannot listen on " + socketPath_ + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    listenFd_ = fd;
    return true;
}

void Claim::release()
{
    // The socket file is removed while the lock is still held, so it can never remove a socket
    // bound by the next owner.
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        ::unlink(socketPath_.c_str());
    }
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

int ConnectToSocket(const std::string& path)
{
    sockaddr_un address;
    if (!FillAddress(path, address)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // errno is saved across close so the caller sees connect's own error.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace platform::instance
