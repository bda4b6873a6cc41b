// Smooth scrolling on X11 through XInput 2.1: a touchpad's scrolling comes
// as motion of scroll valuators, finer than the notches the server makes of
// it for programs that know only buttons 4 and 5. The screen asks for the
// pointer's motion in XInput 2 form on its window (which replaces the core
// motion events there) and turns the scroll valuators into wheel deltas
// (x11_scroll_valuators.h); the core presses of buttons 4 and 5 the server
// emulates from those same valuators carry the motion's time and are
// dropped. A server without XInput 2.1 leaves the core events as they were.
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <cmath>
#include <vector>

#include "backend/x11/x11_screen_window.h"

namespace platform::backend::x11 {
namespace {

constexpr int NeededMajor = 2;
constexpr int NeededMinor = 1;  // scroll classes came with 2.1

std::vector<ScrollAxis> ScrollAxesOf(XIAnyClassInfo** classes, int count)
{
    std::vector<ScrollAxis> axes;
    for (int i = 0; i < count; ++i) {
        if (!classes[i] || classes[i]->type != XIScrollClass) continue;
        const auto* scroll = reinterpret_cast<const XIScrollClassInfo*>(classes[i]);
        axes.push_back(ScrollAxis{
            scroll->number, scroll->scroll_type == XIScrollTypeVertical ? ScrollDirection::Vertical : ScrollDirection::Horizontal,
            scroll->increment});
    }
    return axes;
}

}  // namespace

void X11Screen::openSmoothScroll()
{
    int event = 0, error = 0;
    if (!XQueryExtension(display_, "XInputExtension", &xiOpcode_, &event, &error)) {
        xiOpcode_ = -1;
        return;
    }
    int major = NeededMajor, minor = NeededMinor;
    if (XIQueryVersion(display_, &major, &minor) != Success || major * 100 + minor < NeededMajor * 100 + NeededMinor) {
        xiOpcode_ = -1;
        return;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_Motion);
    XISetMask(bits, XI_Enter);
    XISetMask(bits, XI_DeviceChanged);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(display_, window_, &mask, 1);

    int count = 0;
    if (XIDeviceInfo* devices = XIQueryDevice(display_, XIAllMasterDevices, &count)) {
        for (int i = 0; i < count; ++i)
            if (devices[i].use == XIMasterPointer)
                scrollDevices_[devices[i].deviceid].setAxes(ScrollAxesOf(devices[i].classes, devices[i].num_classes));
        XIFreeDeviceInfo(devices);
    }
}

bool X11Screen::isEmulatedScroll(const XButtonEvent& event) const
{
    return smoothScrolled_ && !event.send_event && event.button >= Button4 && event.button <= Button5 + 2 &&
           event.time == smoothScrollTime_;
}

bool X11Screen::handleXInput(XEvent& event)
{
    if (xiOpcode_ < 0 || event.type != GenericEvent || event.xcookie.extension != xiOpcode_) return false;
    if (!XGetEventData(display_, &event.xcookie)) return true;
    switch (event.xcookie.evtype) {
    case XI_Motion: handleXInputMotion(*static_cast<const XIDeviceEvent*>(event.xcookie.data)); break;
    case XI_Enter:
        // Whatever the totals did outside the window is no scrolling here.
        scrollDevices_[static_cast<const XIEnterEvent*>(event.xcookie.data)->deviceid].forget();
        break;
    case XI_DeviceChanged: {
        const auto* changed = static_cast<const XIDeviceChangedEvent*>(event.xcookie.data);
        scrollDevices_[changed->deviceid].setAxes(ScrollAxesOf(changed->classes, changed->num_classes));
        break;
    }
    default: break;
    }
    XFreeEventData(display_, &event.xcookie);
    return true;
}

void X11Screen::handleXInputMotion(const XIDeviceEvent& event)
{
    if (event.event != window_) return;
    const XIValuatorState& valuators = event.valuators;
    // The values an event carries are packed, one for each bit set.
    const auto valueOf = [&valuators](int number, double& value) {
        if (number < 0 || number >= valuators.mask_len * 8 || !XIMaskIsSet(valuators.mask, number)) return false;
        int at = 0;
        for (int i = 0; i < number; ++i)
            if (XIMaskIsSet(valuators.mask, i)) ++at;
        value = valuators.values[at];
        return true;
    };
    const int x = static_cast<int>(std::floor(event.event_x));
    const int y = static_cast<int>(std::floor(event.event_y));

    ScrollValuators& scroll = scrollDevices_[event.deviceid];
    bool scrolled = false;
    for (int number = 0; number < valuators.mask_len * 8 && !scrolled; ++number)
        scrolled = XIMaskIsSet(valuators.mask, number) && scroll.scrolls(number);
    if (scrolled && !(event.flags & XIPointerEmulated)) {
        // Buttons 4 to 7 the server makes of this motion come with its time.
        smoothScrolled_ = true;
        smoothScrollTime_ = event.time;
        const int delta = scroll.vertical(valueOf);
        if (delta && sink_) sink_->wheel(toScreenX(x), toScreenY(y), delta);
    } else if (scrolled) {
        // A wheel's notch that comes as a button too: the button counts, and
        // the totals move on without it.
        scroll.vertical(valueOf);
    }

    // The pointer moved: as core motion, which this replaces on the window,
    // and like it only at the newest place of a run.
    if (x == motionX_ && y == motionY_) return;
    if (XEventsQueued(display_, QueuedAlready) > 0) {
        XEvent next;
        XPeekEvent(display_, &next);
        if (next.type == GenericEvent && next.xcookie.extension == xiOpcode_ && next.xcookie.evtype == XI_Motion) return;
    }
    motionX_ = x;
    motionY_ = y;
    XMotionEvent motion{};
    motion.type = MotionNotify;
    motion.display = display_;
    motion.window = event.event;
    motion.root = event.root;
    motion.time = event.time;
    motion.x = x;
    motion.y = y;
    motion.x_root = static_cast<int>(std::floor(event.root_x));
    motion.y_root = static_cast<int>(std::floor(event.root_y));
    motion.state = static_cast<unsigned>(event.mods.effective);
    for (int button = 1; button <= 5 && button < event.buttons.mask_len * 8; ++button)
        if (XIMaskIsSet(event.buttons.mask, button)) motion.state |= Button1Mask << (button - 1);
    motion.same_screen = True;
    handleMotion(motion);
}

}  // namespace platform::backend::x11
