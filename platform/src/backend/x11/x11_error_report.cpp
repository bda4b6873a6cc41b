// The X11 screen's report of X protocol errors: the first of a spell at
// once, the rest counted and reported together once an interval.
#include "backend/x11/x11_error_report.h"

#include <algorithm>
#include <limits>

namespace platform::backend::x11 {

std::string ErrorReport::add(const std::string& what, Clock::time_point now)
{
    if (!reported_ || (counted_ == 0 && now - last_ >= Interval)) {
        reported_ = true;
        last_ = now;
        return what;
    }
    ++counted_;
    newest_ = what;
    return due(now);
}

std::string ErrorReport::due(Clock::time_point now)
{
    if (counted_ == 0 || now - last_ < Interval) return {};
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - last_).count();
    std::string line = std::to_string(counted_) + (counted_ == 1 ? " more X error" : " more X errors") + " in the last " +
                       std::to_string(seconds) + " s, the newest: " + newest_;
    counted_ = 0;
    newest_.clear();
    last_ = now;
    return line;
}

int ErrorReport::msUntilDue(Clock::time_point now) const
{
    if (counted_ == 0) return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(last_ + Interval - now).count();
    return static_cast<int>(std::clamp<long long>(left, 0, std::numeric_limits<int>::max()));
}

}  // namespace platform::backend::x11
