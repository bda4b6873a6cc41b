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
// FIXME: a plugin with an event loop of its own (a later libdecor's GTK
// one) would need libdecor_dispatch() from pump(); the cairo plugin, the
// only one here, needs nothing beyond the connection's events. It asks
// the desktop's settings portal for the cursor theme over D-Bus once, when
// libdecor starts in open(), and waits for the answer there.
#include <libdecor.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "backend/wayland/wayland_screen_window.h"

namespace platform::backend::wayland {
namespace {

struct StateDeleter {
    void operator()(libdecor_state* state) const { libdecor_state_free(state); }
};
using State = std::unique_ptr<libdecor_state, StateDeleter>;

}  // namespace

bool WaylandScreen::createFrame()
{
    // libdecor keeps the callbacks (as mutable) for as long as it runs.
    static libdecor_interface decorCallbacks = [] {
        libdecor_interface callbacks{};
        // Limits the screen sets are valid and xdg_wm_base is there: this
        // is a fault of libdecor or its plugin, worth a line on stderr.
        callbacks.error = [](libdecor*, libdecor_error, const char* message) {
            std::fprintf(stderr, "libdecor: %s\n", message ? message : "error");
        };
        return callbacks;
    }();
    static libdecor_frame_interface frameCallbacks = [] {
        libdecor_frame_interface callbacks{};
        callbacks.configure = [](libdecor_frame*, libdecor_configuration* configuration, void* self) {
            static_cast<WaylandScreen*>(self)->frameConfigure(configuration);
        };
        // The program decides whether to close, as with the toplevel's own
        // close.
        callbacks.close = [](libdecor_frame*, void* self) {
            auto* screen = static_cast<WaylandScreen*>(self);
            screen->later([screen] {
                if (screen->sink_) screen->sink_->closeRequested();
            });
        };
        // The plugin redrew the decorations, which show with the surface's
        // next commit.
        callbacks.commit = [](libdecor_frame*, void* self) {
            auto* screen = static_cast<WaylandScreen*>(self);
            if (!screen->lost_ && screen->surface_) wl_surface_commit(screen->surface_);
        };
        // The screen makes no popups.
        callbacks.dismiss_popup = [](libdecor_frame*, const char*, void*) {};
        return callbacks;
    }();
    decor_ = libdecor_new(display_, &decorCallbacks);
    if (!decor_) return false;
    frame_ = libdecor_decorate(decor_, surface_, &frameCallbacks, this);
    if (!frame_) {
        libdecor_unref(decor_);
        decor_ = nullptr;
        return false;
    }
    libdecor_frame_set_app_id(frame_, appId_.c_str());
    libdecor_frame_set_min_content_size(frame_, 1, 1);
    // Mapped once libdecor has its globals, in open()'s round trips.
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
    if (!configured_) {
        // The first one is applied by open(), before the program runs.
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
    if (frame_) libdecor_frame_unref(frame_);
    frame_ = nullptr;
    if (decor_) libdecor_unref(decor_);
    decor_ = nullptr;
}

}  // namespace platform::backend::wayland
