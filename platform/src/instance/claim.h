// The claim on a display: a private folder of the user's, and in it, per
// display, a lock file that the running program holds and the socket it
// listens on. The kernel drops the lock when the holder ends however it
// ends, so a crash leaves no stale claim; a stale socket file is replaced by
// the next owner.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace platform::instance {

// $DISPLAY as a file name: "host:N.S" becomes "host:N", "unix:N" becomes
// ":N", the number N is written as the integer Xlib reads (":0159" is
// ":159"), and any byte outside [A-Za-z0-9._:-] is written as %XX.
std::string DisplayKey(std::string_view display);

// The folder of the claims: $XDG_RUNTIME_DIR/NAME, or /tmp/NAME-UID when
// XDG_RUNTIME_DIR is unset or not a folder, NAME being the program's name
// (platform/program.h). With create, the folder is made
// (mode 0700) when missing. False with a reason when it is missing, or is
// not a real folder owned by this user with mode 0700.
bool ClaimFolder(bool create, std::string& folder, std::string& why);

enum class ClaimState { None, Owner, Taken };

class Claim {
public:
    Claim() = default;
    Claim(const Claim&) = delete;
    Claim& operator=(const Claim&) = delete;
    ~Claim() { release(); }

    // Prepares the names for display in folder; false when the socket's
    // path is too long for an address.
    bool prepare(const std::string& folder, std::string_view display, std::string& why);
    // Tries the lock: Owner when this process holds it now, Taken when
    // another one does, None (with why) when the lock file cannot be used.
    ClaimState lock(std::string& why);
    // The owner replaces any old socket file and listens; false with why.
    bool listen(std::string& why);
    int listenFd() const { return listenFd_; }
    const std::string& socketPath() const { return socketPath_; }
    // Closes the socket, removes its file (when this process made it) and
    // gives up the lock.
    void release();

private:
    std::string lockPath_;
    std::string socketPath_;
    int lockFd_ = -1;
    int listenFd_ = -1;
};

// Connects to the socket without waiting: the connected (non-blocking,
// close-on-exec) socket, or -1 with errno set.
int ConnectToSocket(const std::string& path);

}  // namespace platform::instance
