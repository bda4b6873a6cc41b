// The scale the desktop asks for through the X resources, at start and
// whenever the desktop changes it. Desktops on X11 have one scale for the
// whole display (Xft.dpi, set by their settings daemon in the root window's
// RESOURCE_MANAGER property) and no scale of their own for each monitor, so
// a window moved between monitors stays at its scale; a new Xft.dpi, as when
// the user picks another scale in the desktop's display settings, makes
// the screen draw everything again at the new scale. A scale given on the
// command line or in the environment, or a zoom, is kept whatever the
// resources say. A desktop that rewrites its resources faster than the
// screen draws has its newest scale taken a few times a second.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "backend/scale_factor.h"
#include "backend/x11/x11_screen_window.h"
#include "kernel/log.h"

namespace platform::backend::x11 {
namespace {

// The resource database is a text of a few kilobytes; a longer one is read
// up to this many bytes.
constexpr long MaxResourceWords = 1 << 16;

// A user picking another scale sees it at once; a desktop that rewrites its
// resources without pause gets its newest scale taken this often.
constexpr auto ResourceScaleInterval = std::chrono::milliseconds(250);

}  // namespace

std::string X11Screen::resourceText() const
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, root_, XA_RESOURCE_MANAGER, 0, MaxResourceWords, False, XA_STRING, &type, &format, &count,
                           &after, &data) != Success ||
        !data) {
        return {};
    }
    std::string resources(reinterpret_cast<const char*>(data), format == 8 ? count : 0);
    XFree(data);
    return resources;
}

double X11Screen::resourceScale() const { return ScaleFromResources(resourceText()); }

int X11Screen::msUntilResourceScale() const
{
    if (!resourcesChanged_) return -1;
    const auto left = resourcesReadAt_ + ResourceScaleInterval - std::chrono::steady_clock::now();
    return static_cast<int>(std::max<long long>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
}

bool X11Screen::followResourceChanges()
{
    if (msUntilResourceScale() != 0) return false;
    resourcesChanged_ = false;
    resourcesReadAt_ = std::chrono::steady_clock::now();
    followResourceScale();
    return true;
}

void X11Screen::followResourceScale()
{
    if (!followsResources_ || lost_) return;
    const double wanted = resourceScale();
    const double scale = wanted > 0 ? wanted : 1.0;
    if (scale == this->scale()) return;
    changeScale(scale, "Xft.dpi", deviceWidth(), deviceHeight());
    Log("scale " + FormatScale(this->scale()) + " from Xft.dpi: screen " + std::to_string(width()) + "x" +
        std::to_string(height()) + " device " + std::to_string(deviceWidth()) + "x" + std::to_string(deviceHeight()));
}

}  // namespace platform::backend::x11
