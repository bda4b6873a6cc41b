// The Wayland screen's window where the compositor draws no decorations
// (no zxdg_decoration_manager_v1, as on GNOME): libdecor makes the
// xdg-shell toplevel, and its plugin draws a title bar with buttons, a
// border to resize by and a shadow on subsurfaces around the program's
// surface. The compositor's sizes are then the whole window's; libdecor
// gives the content's, which is what the framebuffer takes.
//
// libdecor and its plugin speak on the default queue of the screen's
// connection, through registries of their own: the screen's event loop
// reads and dispatches them with its own events, and the plugin serves the
// title bar's pointer from those too, so libdecor_dispatch() is never
// called and nothing in pump() blocks. Their callbacks follow the screen's
// rule: a configure is recorded (and committed to the frame at once, since
// a configuration is valid only inside its callback) and applied from
// pump(), a close is queued for the sink. Without a plugin libdecor falls
// back to a frame without decorations, and the window works as before.
//
// libdecor starts on a thread of its own while the program starts: loading
// the plugin (cairo, pango, glib: some thirty libraries) and what it sets
// up (a blurred shadow, the cursor theme asked of the desktop's settings
// portal over D-Bus) take longer than everything else before the first
// frame. Its objects are on the default queue, which that thread alone
// dispatches until the frame is made; the screen's own are on a queue of
// their own. The frame itself is made on the main thread once the program
// first shows or asks something of the window (finishWindow()).
//
// FIXME: a plugin with an event loop of its own (a later libdecor's GTK
// one) would need libdecor_dispatch() from pump(); the cairo plugin, the
// only one here, needs nothing beyond the connection's events.
#include <libdecor.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>

#include "backend/wayland/wayland_screen_window.h"

namespace platform::backend::wayland {
namespace {

struct StateDeleter {
    void operator()(libdecor_state* state) const { libdecor_state_free(state); }
};
using State = std::unique_ptr<libdecor_state, StateDeleter>;

// libdecor keeps the callbacks (as mutable) for as long as it runs.
libdecor_interface& DecorCallbacks()
{
    static libdecor_interface callbacks = [] {
        libdecor_interface made{};
        // Limits the screen sets are valid and xdg_wm_base is there: this
        // is a fault of libdecor or its plugin, worth a line on stderr.
        made.error = [](libdecor*, libdecor_error, const char* message) {
            std::fprintf(stderr, "libdecor: %s\n", message ? message : "error");
        };
        return made;
    }();
    return callbacks;
}

}  // namespace

libdecor_frame_interface& WaylandScreen::FrameCallbacks()
{
    static libdecor_frame_interface callbacks = [] {
        libdecor_frame_interface made{};
        made.configure = [](libdecor_frame*, libdecor_configuration* configuration, void* self) {
            static_cast<WaylandScreen*>(self)->frameConfigure(configuration);
        };
        // The program decides whether to close, as with the toplevel's own
        // close.
        made.close = [](libdecor_frame*, void* self) {
            auto* screen = static_cast<WaylandScreen*>(self);
            screen->later([screen] {
                if (screen->sink_) screen->sink_->closeRequested();
            });
        };
        // The plugin redrew the decorations, which show with the surface's
        // next commit.
        made.commit = [](libdecor_frame*, void* self) {
            auto* screen = static_cast<WaylandScreen*>(self);
            if (!screen->lost_ && screen->surface_) wl_surface_commit(screen->surface_);
        };
        // The screen makes no popups.
        made.dismiss_popup = [](libdecor_frame*, const char*, void*) {};
        return made;
    }();
    return callbacks;
}

void WaylandScreen::startDecor()
{
    // The thread reads the connection and runs the default queue's
    // listeners, libdecor's only. It also makes the frame, since the plugin
    // draws the frame's shadow as it makes it; the frame's callbacks run
    // only as events are dispatched, and the first configure can come only
    // once the frame is mapped, on the main thread. It touches nothing of
    // the screen's but decor_ and startedFrame_, which the main thread reads
    // after joining it, and reads appId_ and surface_, made before.
    int minWidth = 1, minHeight = 1;
    minimumUnits(minWidth, minHeight);
    decorStart_ = std::thread([this, minWidth, minHeight] {
        decor_ = libdecor_new(display_, &DecorCallbacks());
        if (!decor_) return;
        startedFrame_ = libdecor_decorate(decor_, surface_, &FrameCallbacks(), this);
        if (!startedFrame_) return;
        libdecor_frame_set_app_id(startedFrame_, appId_.c_str());
        libdecor_frame_set_min_content_size(startedFrame_, minWidth, minHeight);
    });
}

bool WaylandScreen::createFrame()
{
    if (decorStart_.joinable()) decorStart_.join();
    frame_ = startedFrame_;
    startedFrame_ = nullptr;
    if (!frame_) {
        if (decor_) libdecor_unref(decor_);
        decor_ = nullptr;
        return false;
    }
    libdecor_frame_set_title(frame_, title_.c_str());
    // The toplevel is made once libdecor has its globals, in the round
    // trips that follow: the states wait for its first configure.
    libdecor_frame_map(frame_);
    return true;
}

void WaylandScreen::frameConfigure(libdecor_configuration* configuration)
{
    int width = 0, height = 0;
    if (!libdecor_configuration_get_content_size(configuration, frame_, &width, &height)) width = height = 0;
    libdecor_window_state state = LIBDECOR_WINDOW_STATE_NONE;
    if (!libdecor_configuration_get_window_state(configuration, &state)) state = LIBDECOR_WINDOW_STATE_NONE;
    recordConfigure(width, height, state & LIBDECOR_WINDOW_STATE_MAXIMIZED, state & LIBDECOR_WINDOW_STATE_FULLSCREEN,
                    state & LIBDECOR_WINDOW_STATE_ACTIVE);
    // The frame draws for the size the framebuffer will take, and acks.
    configuredUnits(frameWidth_, frameHeight_);
    const State committed(libdecor_state_new(frameWidth_, frameHeight_));
    libdecor_frame_commit(frame_, committed.get(), configuration);
    ++configures_;
    if (!configured_) {
        // The first one is applied where the window is made.
        configured_ = true;
        return;
    }
    later([this] {
        applyConfigure();
        // The decorations redrawn for the new state show with a commit,
        // which a configure that keeps the size brings no other way.
        if (!lost_ && shown_) wl_surface_commit(surface_);
    });
}

void WaylandScreen::commitFrameSize(int deviceWidth, int deviceHeight)
{
    const int width = toUnits(deviceWidth);
    const int height = toUnits(deviceHeight);
    if (lost_ || (width == frameWidth_ && height == frameHeight_)) return;
    frameWidth_ = width;
    frameHeight_ = height;
    const State committed(libdecor_state_new(width, height));
    libdecor_frame_commit(frame_, committed.get(), nullptr);
}

void WaylandScreen::destroyFrame()
{
    // A frame made but never mapped (the program ended before showing).
    if (startedFrame_) libdecor_frame_unref(startedFrame_);
    startedFrame_ = nullptr;
    if (frame_) libdecor_frame_unref(frame_);
    frame_ = nullptr;
    if (decor_) libdecor_unref(decor_);
    decor_ = nullptr;
}

}  // namespace platform::backend::wayland
