// The arithmetic of smooth scrolling: running totals of scroll valuators
// to wheel deltas (x11_scroll_valuators.h).
#include "backend/x11/x11_scroll_valuators.h"

#include <algorithm>
#include <cmath>

namespace platform::backend::x11 {
namespace {

constexpr double WheelDelta = 120;
// A wheel delta travels as a 16-bit number; one event never says more
// than this many notches.
constexpr double MostDelta = 272 * WheelDelta;

}  // namespace

void ScrollValuators::setAxes(const std::vector<ScrollAxis>& axes)
{
    axes_.clear();
    for (const ScrollAxis& a : axes)
        if (a.increment != 0 && std::isfinite(a.increment)) axes_.push_back(Axis{a});
    carried_ = 0;
}

void ScrollValuators::forget()
{
    for (Axis& a : axes_) a.known = false;
    carried_ = 0;
}

bool ScrollValuators::scrolls(int number) const
{
    return std::any_of(axes_.begin(), axes_.end(), [number](const Axis& a) { return a.axis.number == number; });
}

int ScrollValuators::vertical(const std::function<bool(int number, double& value)>& valueOf)
{
    double units = carried_;
    for (Axis& a : axes_) {
        double value = 0;
        if (!valueOf(a.axis.number, value) || !std::isfinite(value)) continue;
        const double change = a.known ? value - a.last : 0;
        a.known = true;
        a.last = value;
        // A total grows as the content scrolls down, towards the user.
        if (a.axis.direction == ScrollDirection::Vertical) units -= change / a.axis.increment * WheelDelta;
    }
    units = std::clamp(units, -MostDelta, MostDelta);
    const double whole = std::trunc(units);
    carried_ = units - whole;
    return static_cast<int>(whole);
}

}  // namespace platform::backend::x11
