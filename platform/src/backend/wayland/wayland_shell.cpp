// The Wayland screen's window: one xdg-shell toplevel with the program's
// title and the desktop's name for it as the application id, server-side
// decorations where the compositor offers them (else the toplevel is
// libdecor's, wayland_decor.cpp), and the compositor's configure events
// turned into the framebuffer's size.
//
// The compositor gives a size (maximised, full screen, a user's resize) or
// leaves it to the window (0 x 0), which then keeps its normal size. Where
// libdecor frames the window, open() returns before the window is made and
// the program draws its first picture for the size chosen while libdecor
// starts; the window is made, and a size its first configure asks for
// applied, before that picture would show (finishWindow()). The
// window comes forward through xdg-activation: at start with the token the
// desktop launched the program with (then taken from the environment, so
// that programs the reader starts do not reuse it; used once the window is
// first shown, as a compositor may pass over the activation of a window
// that is not on the screen yet), later with the token a second start
// hands over. The window's place on the desktop is the compositor's alone:
// placement() gives back the place the program last set, so that a stored
// place survives a run on Wayland for the next run on X11. Its size is
// the program's: a stored one (from another desktop, another scale, or a
// hand) is brought within the output the window is on, title bar included,
// and to the least size the compositor is told, so that no stored value
// makes buffers larger than the output.
#include <algorithm>
#include <cstdlib>
#include <string>

#include <libdecor.h>

#include "backend/scale_factor.h"
#include "backend/wayland/wayland_screen_window.h"
#include "kernel/log.h"
#include "kernel/program.h"
#include "kernel/unicode.h"

namespace platform::backend::wayland {
namespace {

// Surface sizes stay within what a 16-bit protocol field of other programs
// (and an X11 screen later) could hold.
constexpr int MaxExtent = 32767;
constexpr int DefaultWidth = 480;
constexpr int DefaultHeight = 640;
// The least size of a window in surface units: as wide as the handheld's
// screen, which the command bar fills, and tall enough for the bar and a
// few rows in each pane. A stored sliver opens readable, and the user
// cannot make the window smaller.
// FIXME: the same least size reaches the screen from the main window's
// WM_GETMINMAXINFO (setMinimumSize), which X11 uses; take it from there
// once a stored size is fitted after the window announces it, and libdecor's
// start-up thread no longer reads it.
constexpr int MinWidth = 240;
constexpr int MinHeight = 200;
// The height of the title bar libdecor's plugin draws, in surface units.
// FIXME: libdecor 0.1 has no safe way to ask (its translate_coordinate
// crashes when no plugin loaded); a plugin with a taller bar leaves the
// window's frame a little beyond the output.
constexpr int FrameTitleBar = 24;
// A first start without a size opens portrait, two thirds of the output's
// height, as on X11.
constexpr int ReadingHeightNumerator = 2;
constexpr int ReadingHeightDenominator = 3;
constexpr int PageWidthNumerator = 3;
constexpr int PageWidthDenominator = 4;
// How many round trips the first configure may take.
constexpr int ConfigureRoundTrips = 5;

// Text for the protocol, which ends a string at its first NUL.
std::string ProtocolText(const std::u16string& text)
{
    std::string utf8 = unicode::Utf16ToUtf8(text);
    utf8.erase(std::find(utf8.begin(), utf8.end(), '\0'), utf8.end());
    return utf8;
}

}  // namespace

const wl_surface_listener WaylandScreen::SurfaceListener = {
    [](void* self, wl_surface*, wl_output* output) {
        auto* screen = static_cast<WaylandScreen*>(self);
        for (const auto& known : screen->outputs_) {
            if (known->output == output) screen->entered_.push_back(known.get());
        }
        screen->later([screen] { screen->followScale(); });
    },
    [](void* self, wl_surface*, wl_output* output) {
        auto* screen = static_cast<WaylandScreen*>(self);
        std::erase_if(screen->entered_, [output](const Output* known) { return known->output == output; });
        screen->later([screen] { screen->followScale(); });
    },
};

const xdg_surface_listener WaylandScreen::XdgSurfaceListener = {
    [](void* self, xdg_surface* surface, uint32_t serial) {
        auto* screen = static_cast<WaylandScreen*>(self);
        xdg_surface_ack_configure(surface, serial);
        ++screen->configures_;
        if (!screen->configured_) {
            // The first one is applied by open(), before the program runs.
            screen->configured_ = true;
            return;
        }
        screen->later([screen] { screen->applyConfigure(); });
    },
};

const xdg_toplevel_listener WaylandScreen::ToplevelListener = {
    [](void* self, xdg_toplevel*, int32_t width, int32_t height, wl_array* states) {
        bool maximized = false, fullScreen = false, activated = false;
        const auto* state = static_cast<const uint32_t*>(states->data);
        for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i) {
            switch (state[i]) {
            case XDG_TOPLEVEL_STATE_MAXIMIZED: maximized = true; break;
            case XDG_TOPLEVEL_STATE_FULLSCREEN: fullScreen = true; break;
            case XDG_TOPLEVEL_STATE_ACTIVATED: activated = true; break;
            default: break;
            }
        }
        static_cast<WaylandScreen*>(self)->recordConfigure(width, height, maximized, fullScreen, activated);
    },
    [](void* self, xdg_toplevel*) {
        // The program decides whether to close; the window stays until then.
        auto* screen = static_cast<WaylandScreen*>(self);
        screen->later([screen] {
            if (screen->sink_) screen->sink_->closeRequested();
        });
    },
    // configure_bounds and wm_capabilities: versions the screen does not bind
    nullptr,
    nullptr,
};

void WaylandScreen::chooseNormalSize()
{
    int units[2] = {DefaultWidth, DefaultHeight};
    if (explicitSize_) {
        units[0] = toUnits(DeviceEdge(requestedWidth_, scale()));
        units[1] = toUnits(DeviceEdge(requestedHeight_, scale()));
    } else {
        for (const auto& output : outputs_) {
            if (output->modeHeight <= 0) continue;
            const int height = outputUnits(*output, output->modeHeight) * ReadingHeightNumerator / ReadingHeightDenominator;
            units[1] = std::max(1, height);
            units[0] = std::min(std::max(1, height * PageWidthNumerator / PageWidthDenominator),
                                outputUnits(*output, output->modeWidth));
            break;
        }
    }
    // The most units whose device size fits.
    const int largest = toUnits(MaxExtent + 1) - 1;
    normal_.width = toDevice(std::clamp(units[0], 1, largest));
    normal_.height = toDevice(std::clamp(units[1], 1, largest));
    fitNormalSize();
}

// FIXME: xdg-shell's configure_bounds (version 4) gives the room less the
// desktop's panels where a compositor knows it; the compositors here offer
// version 3 at most, so the room is the whole output.
bool WaylandScreen::outputRoom(int& width, int& height) const
{
    width = height = 0;
    auto consider = [&](const Output& output) {
        if (output.modeWidth <= 0 || output.modeHeight <= 0) return;
        const int w = outputUnits(output, output.modeWidth), h = outputUnits(output, output.modeHeight);
        if (int64_t{w} * h <= int64_t{width} * height) return;
        width = w;
        height = h;
    };
    for (const Output* output : entered_) consider(*output);
    if (width <= 0) {
        for (const auto& output : outputs_) consider(*output);
    }
    if (width <= 0 || height <= 0) return false;
    // Room for the title bar libdecor's frame draws above the content
    // (before the frame is made none, and the size is fitted again then).
    if (frame_) height -= std::min(FrameTitleBar, height / 2);
    width = std::max(1, width);
    height = std::max(1, height);
    return true;
}

void WaylandScreen::minimumUnits(int& width, int& height) const
{
    width = MinWidth;
    height = MinHeight;
    if (explicitSize_) {
        width = std::min(width, toUnits(DeviceEdge(requestedWidth_, scale())));
        height = std::min(height, toUnits(DeviceEdge(requestedHeight_, scale())));
    }
    int roomWidth = 0, roomHeight = 0;
    if (outputRoom(roomWidth, roomHeight)) {
        width = std::min(width, roomWidth);
        height = std::min(height, roomHeight);
    }
    width = std::max(1, width);
    height = std::max(1, height);
}

void WaylandScreen::fitNormalSize()
{
    if (explicitSize_) return;
    int width = toUnits(normal_.width), height = toUnits(normal_.height);
    // Without an output to go by, no larger than a first start opens.
    int roomWidth = DefaultWidth, roomHeight = DefaultHeight;
    outputRoom(roomWidth, roomHeight);
    int minWidth = 1, minHeight = 1;
    minimumUnits(minWidth, minHeight);
    const int largest = toUnits(MaxExtent + 1) - 1;
    width = std::clamp(std::clamp(width, minWidth, std::max(minWidth, roomWidth)), 1, largest);
    height = std::clamp(std::clamp(height, minHeight, std::max(minHeight, roomHeight)), 1, largest);
    normal_.width = toDevice(width);
    normal_.height = toDevice(height);
}

bool WaylandScreen::createWindow(const ScreenOptions& options, std::string& error)
{
    // A size on the command line is kept as given; without one the window
    // opens sized for reading on the largest output.
    explicitSize_ = options.width > 0 && options.height > 0;
    requestedWidth_ = options.width;
    requestedHeight_ = options.height;
    // At the outputs' scale first: a frame's first configure may need the
    // size before a preferred scale has come.
    chooseNormalSize();

    surface_ = wl_compositor_create_surface(compositor_);
    wl_surface_add_listener(surface_, &SurfaceListener, this);
    createScaleObjects();
    wl_surface_set_buffer_scale(surface_, bufferScale_);
    // The desktop file's name ties the window to the program's name and
    // icon; without one the title stands for it, as the class does on X11.
    const std::string& desktopId = kernel::Program().desktopId;
    appId_ = desktopId.empty() ? unicode::Utf16ToUtf8(options.title) : desktopId;
    title_ = ProtocolText(options.title);
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const char* token = std::getenv(name);
        if (token && *token && activationToken_.empty()) activationToken_ = token;
        unsetenv(name);
    }
    // A compositor that draws no decorations (GNOME's) gets a window
    // framed by libdecor, which starts meanwhile.
    if (!decorationManager_ && subcompositorOffered_) {
        // The program starts while libdecor does; the window is made when
        // it first shows. The size and scale are the ones chosen: where
        // the first configure asks for others, the program draws for them
        // before anything shows.
        startDecor();
        windowPending_ = true;
        allocate(std::max(1, LogicalPixel(normal_.width, scale())), std::max(1, LogicalPixel(normal_.height, scale())),
                 normal_.width, normal_.height);
        return true;
    }
    createToplevel();
    if (!waitForConfigure()) {
        error = "the Wayland compositor did not configure the window";
        return false;
    }
    // A preferred scale that came with the configure sizes the window.
    const int outputsScale120 = unitScale120_;
    takeStartScale();
    if (unitScale120_ != outputsScale120) {
        chooseNormalSize();
        // A frame the compositor left the size to has the new one.
        if (frame_ && (configureWidth_ <= 0 || configureHeight_ <= 0)) commitFrameSize(normal_.width, normal_.height);
    }
    int width = 0, height = 0;
    takeConfigure(width, height);
    allocate(std::max(1, LogicalPixel(width, scale())), std::max(1, LogicalPixel(height, scale())), width, height);
    return true;
}

void WaylandScreen::createToplevel()
{
    xdgSurface_ = xdg_wm_base_get_xdg_surface(wmBase_, surface_);
    xdg_surface_add_listener(xdgSurface_, &XdgSurfaceListener, this);
    toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    xdg_toplevel_add_listener(toplevel_, &ToplevelListener, this);
    xdg_toplevel_set_app_id(toplevel_, appId_.c_str());
    xdg_toplevel_set_title(toplevel_, title_.c_str());
    int minWidth = 1, minHeight = 1;
    minimumUnits(minWidth, minHeight);
    xdg_toplevel_set_min_size(toplevel_, minWidth, minHeight);
    if (pendingFullScreen_) xdg_toplevel_set_fullscreen(toplevel_, nullptr);
    if (pendingMaximized_) xdg_toplevel_set_maximized(toplevel_);
    if (decorationManager_) {
        decoration_ = zxdg_decoration_manager_v1_get_toplevel_decoration(decorationManager_, toplevel_);
        zxdg_toplevel_decoration_v1_set_mode(decoration_, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }
    wl_surface_commit(surface_);
}

bool WaylandScreen::waitForConfigure()
{
    // libdecor needs two round trips of its own (its globals, then what
    // they say of themselves) before it maps the window.
    for (int tries = 0; !configured_ && tries < ConfigureRoundTrips; ++tries) {
        if (!roundtrip()) break;
    }
    return configured_;
}

void WaylandScreen::finishWindow()
{
    if (!windowPending_) return;
    windowPending_ = false;
    if (lost_) return;
    if (!createFrame()) createToplevel();
    if (!waitForConfigure()) {
        if (!lost_) Log("the Wayland compositor did not configure the window");
        markLost();
        return;
    }
    // libdecor makes its toplevel only in those round trips: the states
    // the program asked for go now, and their configure is waited for.
    if (frame_ && (pendingFullScreen_ || pendingMaximized_)) {
        if (pendingMaximized_) libdecor_frame_set_maximized(frame_);
        if (pendingFullScreen_) libdecor_frame_set_fullscreen(frame_, nullptr);
        const int seen = configures_;
        for (int tries = 0; configures_ == seen && tries < ConfigureRoundTrips; ++tries) {
            if (!roundtrip()) return;
        }
    }
    // The frame's title bar is known now: the normal size fits with it.
    fitNormalSize();
    if (frame_) {
        int minWidth = 1, minHeight = 1;
        minimumUnits(minWidth, minHeight);
        libdecor_frame_set_min_content_size(frame_, minWidth, minHeight);
    }
    // A preferred scale or a size the compositor asks for reaches the
    // program from pump(), as later ones do; nothing shows until it has
    // drawn for them.
    const int wanted = fractionalScale_ ? wantedScale120() : 0;
    int width = 0, height = 0;
    takeConfigure(width, height);
    if ((wanted <= 0 || wanted == unitScale120_) && width == deviceWidth() && height == deviceHeight()) return;
    startResizePending_ = true;
    later([this] {
        startResizePending_ = false;
        applyStartConfigure();
    });
}

void WaylandScreen::applyStartConfigure()
{
    const int wanted = fractionalScale_ ? wantedScale120() : 0;
    const bool rescale = wanted > 0 && wanted != unitScale120_;
    if (rescale) {
        // As at a start that waited for the scale: the program's scale
        // follows it, a first start is sized for reading again, and a
        // stored size keeps its units.
        const int unitsWidth = toUnits(normal_.width);
        const int unitsHeight = toUnits(normal_.height);
        unitScale120_ = wanted;
        if (scaleFollowsOutput_) setScale(static_cast<double>(wanted) / ScaleDenominator, "the Wayland output");
        if (placed_) {
            normal_.width = toDevice(unitsWidth);
            normal_.height = toDevice(unitsHeight);
            fitNormalSize();
        } else {
            chooseNormalSize();
        }
        if (frame_ && (configureWidth_ <= 0 || configureHeight_ <= 0)) commitFrameSize(normal_.width, normal_.height);
    }
    int width = 0, height = 0;
    takeConfigure(width, height);
    resizeToDevice(width, height);
    if (rescale && scaleFollowsOutput_) logScale();
}

void WaylandScreen::recordConfigure(int32_t width, int32_t height, bool maximized, bool fullScreen, bool activated)
{
    configureWidth_ = std::clamp(width, 0, MaxExtent);
    configureHeight_ = std::clamp(height, 0, MaxExtent);
    configureMaximized_ = maximized;
    configureFullScreen_ = fullScreen;
    configureActivated_ = activated;
}

void WaylandScreen::configuredUnits(int& width, int& height) const
{
    width = toUnits(normal_.width);
    height = toUnits(normal_.height);
    if (configureWidth_ <= 0 || configureHeight_ <= 0) return;
    width = configureWidth_;
    height = configureHeight_;
}

bool WaylandScreen::takeConfigure(int& width, int& height)
{
    maximized_ = configureMaximized_;
    fullScreen_ = configureFullScreen_;
    activated_ = configureActivated_;
    width = normal_.width;
    height = normal_.height;
    if (configureWidth_ <= 0 || configureHeight_ <= 0) return false;
    width = toDevice(configureWidth_);
    height = toDevice(configureHeight_);
    return true;
}

void WaylandScreen::applyConfigure()
{
    // The first configure's size is applied by applyStartConfigure(), with
    // whatever came after it.
    if (startResizePending_) return;
    int width = 0, height = 0;
    if (takeConfigure(width, height) && !maximized_ && !fullScreen_) {
        normal_.width = width;
        normal_.height = height;
    }
    if (width != deviceWidth() || height != deviceHeight()) resizeToDevice(width, height);
}

void WaylandScreen::resizeToDevice(int deviceWidth, int deviceHeight)
{
    resizeDevice(std::max(1, LogicalPixel(deviceWidth, scale())), std::max(1, LogicalPixel(deviceHeight, scale())), deviceWidth,
                 deviceHeight);
    // A window still to be made takes the size when it is.
    if (windowPending_) return;
    if (frame_) commitFrameSize(this->deviceWidth(), this->deviceHeight());
    // The buffers of the old size go; the next commit carries the new one.
    present(0, 0, this->deviceWidth(), this->deviceHeight());
}

void WaylandScreen::resize(int width, int height)
{
    const int deviceWidth = toDevice(toUnits(DeviceEdge(std::clamp(width, 1, MaxExtent), scale())));
    const int deviceHeight = toDevice(toUnits(DeviceEdge(std::clamp(height, 1, MaxExtent), scale())));
    if (!maximized_ && !fullScreen_) {
        normal_.width = deviceWidth;
        normal_.height = deviceHeight;
    }
    resizeToDevice(deviceWidth, deviceHeight);
}

void WaylandScreen::setTitle(const std::u16string& title)
{
    if (lost_) return;
    title_ = ProtocolText(title);
    if (frame_) libdecor_frame_set_title(frame_, title_.c_str());
    else if (toplevel_) xdg_toplevel_set_title(toplevel_, title_.c_str());
    wl_display_flush(display_);
}

void WaylandScreen::setFullScreen(bool on)
{
    if (windowPending_) pendingFullScreen_ = on;
    if (lost_ || (!toplevel_ && !frame_)) return;
    if (frame_ && on) libdecor_frame_set_fullscreen(frame_, nullptr);
    else if (frame_) libdecor_frame_unset_fullscreen(frame_);
    else if (on) xdg_toplevel_set_fullscreen(toplevel_, nullptr);
    else xdg_toplevel_unset_fullscreen(toplevel_);
    wl_display_flush(display_);
}

const xdg_activation_token_v1_listener WaylandScreen::ActivationTokenListener = {
    [](void* self, xdg_activation_token_v1* request, const char* token) {
        auto* screen = static_cast<WaylandScreen*>(self);
        xdg_activation_token_v1_destroy(request);
        if (screen->activation_ && screen->surface_) xdg_activation_v1_activate(screen->activation_, token, screen->surface_);
    },
};

void WaylandScreen::bringToFront()
{
    if (lost_ || !activation_ || !surface_) return;
    if (!activationToken_.empty()) {
        xdg_activation_v1_activate(activation_, activationToken_.c_str(), surface_);
        activationToken_.clear();
    } else {
        xdg_activation_token_v1* request = xdg_activation_v1_get_activation_token(activation_);
        xdg_activation_token_v1_add_listener(request, &ActivationTokenListener, this);
        if (seat_ && inputSerial_) xdg_activation_token_v1_set_serial(request, inputSerial_, seat_);
        // The surface names where the request comes from, which a
        // compositor may hold to having the keyboard (wlroots refuses the
        // token otherwise): a window behind another, as after a second
        // start, asks without it.
        if (keyboardFocus_) xdg_activation_token_v1_set_surface(request, surface_);
        xdg_activation_token_v1_set_app_id(request, appId_.c_str());
        xdg_activation_token_v1_commit(request);
    }
    wl_display_flush(display_);
}

bool WaylandScreen::placement(ScreenPlacement& placement)
{
    placement = normal_;
    placement.maximized = maximized_;
    return true;
}

bool WaylandScreen::place(const ScreenPlacement& placement)
{
    if (lost_) return false;
    normal_.x = placement.x;
    normal_.y = placement.y;
    if (!explicitSize_ && placement.width > 0 && placement.height > 0) {
        placed_ = true;
        normal_.width = toDevice(toUnits(std::clamp(placement.width, 1, MaxExtent)));
        normal_.height = toDevice(toUnits(std::clamp(placement.height, 1, MaxExtent)));
        // A size stored on another desktop, at another scale, or written
        // by hand: within the output, and never less than readable.
        fitNormalSize();
        // A floating window takes the size itself; a maximised or full
        // screen one gets it back when it leaves that state.
        const bool floating = configureWidth_ == 0 || configureHeight_ == 0 || (!maximized_ && !fullScreen_);
        if (floating && (normal_.width != deviceWidth() || normal_.height != deviceHeight()))
            resizeToDevice(normal_.width, normal_.height);
    }
    if (placement.maximized && windowPending_) pendingMaximized_ = true;
    if (placement.maximized && frame_) libdecor_frame_set_maximized(frame_);
    else if (placement.maximized && toplevel_) xdg_toplevel_set_maximized(toplevel_);
    wl_display_flush(display_);
    return true;
}

}  // namespace platform::backend::wayland
