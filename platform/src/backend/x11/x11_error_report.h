// How the X11 screen reports X protocol errors. Most come from requests the
// screen makes for other programs (an answer written onto a window a
// requestor named, which may be gone), so any client can cause as many as it
// likes: the first error after a quiet spell is reported at once, the ones
// after it are counted and reported in one line at most once an interval.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace platform::backend::x11 {

class ErrorReport {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds Interval{60};

    // An error described by what; the line to report now, or empty when it
    // is only counted.
    std::string add(const std::string& what, Clock::time_point now);
    // The line that reports the errors counted, once the interval since the
    // last line is over; empty otherwise.
    std::string due(Clock::time_point now);
    // Milliseconds until due() has a line, or -1 when nothing is counted.
    int msUntilDue(Clock::time_point now) const;

private:
    bool reported_ = false;  // a line was reported at last
    Clock::time_point last_;
    uint64_t counted_ = 0;
    std::string newest_;
};

}  // namespace platform::backend::x11
