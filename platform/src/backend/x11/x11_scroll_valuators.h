// Smooth scrolling as XInput 2.1 reports it, without Xlib: a pointing
// device has scroll valuators whose values are running totals, one
// increment of which is one notch of a wheel. The wheel steps of an event
// are the change since the device's previous event, in the platform's
// wheel units (120 a notch, positive away from the user), with what is
// left below one unit carried to the next event. After the pointer comes
// back into the window, or the device changes, the totals are unknown:
// the next event only sets the starting point.
#pragma once

#include <functional>
#include <vector>

namespace platform::backend::x11 {

enum class ScrollDirection { Vertical, Horizontal };

struct ScrollAxis {
    int number = 0;  // the valuator's number
    ScrollDirection direction = ScrollDirection::Vertical;
    double increment = 1;  // one notch; negative for inverted scrolling
};

class ScrollValuators {
public:
    // The device's scroll axes; forgets where they stood.
    void setAxes(const std::vector<ScrollAxis>& axes);
    bool empty() const { return axes_.empty(); }
    // The totals are unknown from now on.
    void forget();
    // Whether the valuator is one of the scroll axes.
    bool scrolls(int number) const;
    // The vertical wheel delta of an event whose valuators are read through
    // valueOf (false for a valuator the event does not carry); 0 when the
    // event moved no vertical axis by a whole unit yet.
    int vertical(const std::function<bool(int number, double& value)>& valueOf);

private:
    struct Axis {
        ScrollAxis axis;
        bool known = false;
        double last = 0;
    };
    std::vector<Axis> axes_;
    double carried_ = 0;  // wheel units below one, left from earlier events
};

}  // namespace platform::backend::x11
