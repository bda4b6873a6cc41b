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
// The plugin asks the desktop's settings portal for the cursor theme over
// D-Bus as it starts, and a portal that does not answer holds it for as
// long as D-Bus waits (25 s, twice). The window waits for libdecor at most
// DecorStartDeadline, serving the compositor's connection, the socket and
// the signals meanwhile (a signal ends the wait at once), and else opens as
// a plain toplevel without a title bar; the thread is left to end by
// itself, and the screen dispatches the events of what it made from then
// on, or, should the program end first, it ends with the process, its
// connection left open for it. Where there is
// no session bus at all, the D-Bus library would launch one from that
// thread, a process that outlives the reader (and that, forked from a
// process with threads, may never reach its exec): the bus address names
// none while libdecor starts, so the portal is not asked.
//
// FIXME: a plugin with an event loop of its own (a later libdecor's GTK
// one) would need libdecor_dispatch() from pump(); the cairo plugin, the
// only one here, needs nothing beyond the connection's events.
#include <libdecor.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backend/wayland/wayland_screen_window.h"

namespace platform::backend::wayland {

struct DecorStart {
    std::mutex mutex;
    // Readable once the thread is done.
    int doneFd = -1;
    // libdecor_new() and the frame's making returned (set under the lock,
    // read without it).
    std::atomic<bool> finished = false;
    // The screen stopped waiting; it has ended too when screenGone.
    bool abandoned = false;
    bool screenGone = false;
    libdecor* decor = nullptr;
    libdecor_frame* frame = nullptr;
    DecorStart() = default;
    DecorStart(const DecorStart&) = delete;
    DecorStart& operator=(const DecorStart&) = delete;
    ~DecorStart()
    {
        if (doneFd >= 0) close(doneFd);
    }
};

namespace {

constexpr char BusAddressVariable[] = "DBUS_SESSION_BUS_ADDRESS";
// An address the D-Bus library refuses at once, without launching a bus.
constexpr char NoBusAddress[] = "disabled:";

// A libdecor context made after the screen stopped waiting for it, kept
// (reachable) for the rest of the process.
void KeepForever(libdecor* decor)
{
    static std::mutex mutex;
    static std::vector<libdecor*> kept;
    const std::lock_guard lock(mutex);
    kept.push_back(decor);
}

// Whether a session bus is there to ask: an address given, or the user's
// bus socket in the runtime folder, which the D-Bus library looks for.
bool SessionBusKnown()
{
    const char* address = std::getenv(BusAddressVariable);
    if (address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    struct stat status { };
    return stat((std::string(runtime) + "/bus").c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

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
    if (!SessionBusKnown()) {
        setenv(BusAddressVariable, NoBusAddress, 1);
        busAddressSet_ = true;
    }
    auto start = std::make_shared<DecorStart>();
    start->doneFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    decorStart_ = start;
    int minWidth = 1, minHeight = 1;
    minimumUnits(minWidth, minHeight);
    // The thread reads the connection and runs the default queue's
    // listeners, libdecor's only. It also makes the frame, since the plugin
    // draws the frame's shadow as it makes it; the frame's callbacks run
    // only as events are dispatched, and the first configure can come only
    // once the frame is mapped, on the main thread. It touches nothing of
    // the screen's but through start, under its lock, and makes the frame
    // only while the screen still waits for it.
    decorThread_ = std::thread([this, start, display = display_, surface = surface_, appId = appId_, minWidth, minHeight] {
        libdecor* decor = libdecor_new(display, &DecorCallbacks());
        const std::lock_guard lock(start->mutex);
        start->finished = true;
        // The screen went on without it: what it made is kept, its events
        // dispatched by the screen from now on (libdecor 0.1's cairo plugin
        // crashes when a context that never framed a window is destroyed).
        if (start->abandoned) {
            if (decor) KeepForever(decor);
            return;
        }
        start->decor = decor;
        if (decor) start->frame = libdecor_decorate(decor, surface, &FrameCallbacks(), this);
        if (start->frame) {
            libdecor_frame_set_app_id(start->frame, appId.c_str());
            libdecor_frame_set_min_content_size(start->frame, minWidth, minHeight);
        }
        const uint64_t done = 1;
        [[maybe_unused]] const ssize_t written = write(start->doneFd, &done, sizeof done);
    });
}

bool WaylandScreen::serveDefaultQueue() const
{
    if (decorThread_.joinable()) return false;
    return !decorAbandoned_ || (decorStart_ && decorStart_->finished);
}

bool WaylandScreen::waitForDecor()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(DecorStartDeadline);
    for (;;) {
        {
            const std::lock_guard lock(decorStart_->mutex);
            if (decorStart_->finished) return true;
        }
        if (lost_ || waitsEnded()) return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        short revents = 0;
        if (!waitServingCompositor(decorStart_->doneFd, static_cast<int>(left), revents)) return false;
    }
}

void WaylandScreen::restoreBusAddress()
{
    if (!busAddressSet_) return;
    unsetenv(BusAddressVariable);
    busAddressSet_ = false;
}

bool WaylandScreen::createFrame()
{
    if (!decorStart_) return false;
    bool late = false;
    if (!waitForDecor()) {
        // A start that finished since it was last looked at is taken all
        // the same: its frame may have given the surface its role.
        const std::lock_guard lock(decorStart_->mutex);
        late = !decorStart_->finished;
        if (late) decorStart_->abandoned = true;
    }
    if (late) {
        decorThread_.detach();
        decorAbandoned_ = true;
        // The thread may still read the bus address: it stays as set.
        if (!waitsEnded() && !lost_) {
            std::fprintf(stderr,
                         "libdecor did not start within %d ms (a desktop service does not answer): "
                         "the window has no title bar\n",
                         DecorStartDeadline);
        }
        return false;
    }
    decorThread_.join();
    restoreBusAddress();
    frame_ = decorStart_->frame;
    decor_ = decorStart_->decor;
    decorStart_.reset();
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

bool WaylandScreen::endDecorStart()
{
    if (!decorStart_) return false;
    {
        const std::lock_guard lock(decorStart_->mutex);
        if (!decorStart_->finished) {
            decorStart_->abandoned = true;
            decorStart_->screenGone = true;
        }
    }
    if (decorStart_->screenGone) {
        if (decorThread_.joinable()) decorThread_.detach();
        return true;
    }
    if (decorThread_.joinable()) decorThread_.join();
    restoreBusAddress();
    startedFrame_ = decorStart_->frame;
    decor_ = decorStart_->decor;
    decorStart_.reset();
    return false;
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
