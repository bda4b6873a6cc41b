// A private Xvfb server for tests: started on a display number it picks
// itself (-displayfd) and stopped when the object goes away, or with the
// test process however that ends.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/child_process.h"

namespace tavrel::test {

using namespace std::chrono_literals;

inline std::string FindXvfb()
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    dirs += ":/usr/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/Xvfb";
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// An Xvfb server on a display number it picks itself (-displayfd).
class XvfbServer {
public:
    ~XvfbServer() { stop(); }

    // screen is Xvfb's WxHxDEPTH.
    bool start(const std::string& path, std::string& error, const std::string& screen = "1024x768x24")
    {
        int fds[2];
        if (pipe(fds) != 0) {
            error = "pipe failed";
            return false;
        }
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        // In a process group of its own that ends with the test, however
        // the test ends (support/child_process.h).
        pid_ = SpawnChild([&] {
            close(fds[0]);
            int null = open("/dev/null", O_RDWR);
            if (null >= 0) {
                dup2(null, 0);
                dup2(null, 1);
                dup2(null, 2);
            }
            char fd[16];
            std::snprintf(fd, sizeof fd, "%d", fds[1]);
            execl(path.c_str(), "Xvfb", "-displayfd", fd, "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                  static_cast<char*>(nullptr));
            _exit(127);
        });
        if (pid_ < 0) {
            close(fds[0]);
            close(fds[1]);
            error = "fork failed";
            return false;
        }
        close(fds[1]);
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd readable{fds[0], POLLIN, 0};
            if (poll(&readable, 1, 100) <= 0) continue;
            char buffer[32];
            ssize_t got = read(fds[0], buffer, sizeof buffer);
            if (got <= 0) break;
            number.append(buffer, static_cast<size_t>(got));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) {
            error = "Xvfb did not report a display";
            stop();
            return false;
        }
        name_ = ":" + number.substr(0, number.find('\n'));
        return true;
    }

    // Asks the server to end; safe to call from another thread.
    void terminate() const
    {
        if (pid_ > 0) kill(pid_, SIGTERM);
    }

    void stop()
    {
        if (pid_ <= 0) return;
        EndChild(pid_, 5s);
        pid_ = -1;
    }

    const std::string& name() const { return name_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace tavrel::test
