// A read buffer over a file descriptor (the script on standard input) that
// shows how much it holds: a pump about to read from it can tell whether a
// read would wait, and wait on the fd with its other sources instead.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <streambuf>

namespace platform::startup {

class FdInput : public std::streambuf {
public:
    explicit FdInput(int fd) : fd_(fd) { setg(buffer_, buffer_, buffer_); }

    // The fd to wait on before the next read, or -1 when data is at hand or
    // the input has ended.
    int waitFd() const { return ended_ || gptr() < egptr() ? -1 : fd_; }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        for (;;) {
            const ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
            if (got > 0) {
                setg(buffer_, buffer_, buffer_ + got);
                return traits_type::to_int_type(*gptr());
            }
            if (got < 0 && errno == EINTR) continue;
            ended_ = true;
            return traits_type::eof();
        }
    }

private:
    int fd_;
    bool ended_ = false;
    char buffer_[4096];
};

}  // namespace platform::startup
