// The desktop's settings on X11: the double-click time, the drag threshold
// and the dots per inch for text that its settings manager publishes
// (x11_settings.h). The screen
// watches the manager's window for new values and its end, and the root
// window for a new manager (the MANAGER message); without a manager the
// platform's own values apply. Changes are read once a turn of the pump,
// however many come.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>

#include "backend/scale_factor.h"
#include "backend/x11/x11_screen_window.h"
#include "backend/x11/x11_settings.h"

namespace platform::backend::x11 {
namespace {

// A settings property is a few kilobytes; a longer one is read up to this
// many 32-bit words.
constexpr long MaxSettingsWords = 1 << 16;

}  // namespace

void X11Screen::watchDesktopSettings()
{
    const std::string selection = "_XSETTINGS_S" + std::to_string(DefaultScreen(display_));
    settingsSelection_ = XInternAtom(display_, selection.c_str(), False);
    settingsProperty_ = XInternAtom(display_, "_XSETTINGS_SETTINGS", False);
    managerMessage_ = XInternAtom(display_, "MANAGER", False);
    findSettingsManager();
}

void X11Screen::findSettingsManager()
{
    // The owner could go between finding it and watching it: the server is
    // held meanwhile, and its end then comes as DestroyNotify.
    XGrabServer(display_);
    settingsOwner_ = XGetSelectionOwner(display_, settingsSelection_);
    if (settingsOwner_ != None) XSelectInput(display_, settingsOwner_, StructureNotifyMask | PropertyChangeMask);
    XUngrabServer(display_);
    XFlush(display_);
    readDesktopSettings();
}

void X11Screen::readDesktopSettings()
{
    pointerSettings_ = {};
    xsettingsDpi_ = 0;
    if (settingsOwner_ == None || lost_) return;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, settingsOwner_, settingsProperty_, 0, MaxSettingsWords, False, settingsProperty_, &type,
                           &format, &count, &after, &data) != Success ||
        !data) {
        return;
    }
    if (type == settingsProperty_ && format == 8) {
        const std::string_view property(reinterpret_cast<const char*>(data), count);
        pointerSettings_ = PointerSettingsFromXSettings(property);
        xsettingsDpi_ = DpiFromXSettings(property);
    }
    XFree(data);
}

double X11Screen::desktopDpi()
{
    if (xsettingsDpi_ > 0) return xsettingsDpi_;
    return lost_ ? 0 : DpiFromResources(resourceText());
}

bool X11Screen::handleSettingsEvent(const XEvent& event)
{
    switch (event.type) {
    case ClientMessage:
        // A new manager announces itself on the root window.
        if (event.xclient.window != root_ || event.xclient.message_type != managerMessage_ || event.xclient.format != 32 ||
            static_cast<Atom>(event.xclient.data.l[1]) != settingsSelection_)
            return false;
        findSettingsManager();
        return true;
    case PropertyNotify:
        if (settingsOwner_ == None || event.xproperty.window != settingsOwner_ || event.xproperty.atom != settingsProperty_)
            return false;
        settingsChanged_ = true;
        return true;
    case DestroyNotify:
        if (settingsOwner_ == None || event.xdestroywindow.window != settingsOwner_) return false;
        settingsOwner_ = None;
        findSettingsManager();
        return true;
    default: return false;
    }
}

}  // namespace platform::backend::x11
