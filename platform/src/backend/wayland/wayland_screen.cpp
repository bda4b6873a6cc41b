// The Wayland screen's connection: the compositor's globals, the outputs
// and their scale, and the event loop.
//
// Listeners never call the sink: they queue what they learnt, and pump()
// delivers it once libwayland has returned, since the sink may run a modal
// loop that pumps again. Buffer releases come on a queue of their own so
// that present() can take them without running any other listener; the
// screen's other objects have theirs on a second queue, and the default
// queue is left to libdecor, which starts on a thread of its own
// (wayland_decor.cpp).
//
// A wait for something else (another program's clipboard data, libdecor's
// start) reads the connection all the while and queues what it brings for
// the next pump, so that the compositor never finds the socket full.
//
// A lost connection (the compositor ended) does not end the process: pump()
// reports the end with false, and the program closes as it would on X11.
#include "backend/wayland/wayland_screen.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "backend/wayland/wayland_screen_window.h"

namespace platform::backend::wayland {
namespace {

// The newest version of each global the screen knows how to use.
constexpr uint32_t CompositorVersion = 4;  // damage_buffer
constexpr uint32_t ShmVersion = 1;
constexpr uint32_t WmBaseVersion = 2;
constexpr uint32_t SeatVersion = 8;    // axis_value120
constexpr uint32_t OutputVersion = 2;  // scale
constexpr uint32_t DecorationVersion = 1;
constexpr uint32_t DataDeviceManagerVersion = 3;
constexpr uint32_t PrimarySelectionVersion = 1;
constexpr uint32_t ActivationVersion = 1;
constexpr uint32_t ViewporterVersion = 1;
constexpr uint32_t FractionalScaleVersion = 1;
// How many reads of the connection one wake of a wait makes at most.
constexpr int ReadsPerWake = 64;

template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface* interface, uint32_t offered, uint32_t known)
{
    return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, known)));
}

}  // namespace

void Area::add(const Area& other)
{
    if (other.empty()) return;
    if (empty()) {
        *this = other;
        return;
    }
    left = std::min(left, other.left);
    top = std::min(top, other.top);
    right = std::max(right, other.right);
    bottom = std::max(bottom, other.bottom);
}

void WaylandScreen::bindGlobal(wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    const std::string_view which(interface);
    if (which == wl_compositor_interface.name && !compositor_) {
        if (version >= CompositorVersion)
            compositor_ = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, CompositorVersion);
    } else if (which == wl_shm_interface.name && !shm_) {
        shm_ = Bind<wl_shm>(registry, name, &wl_shm_interface, version, ShmVersion);
    } else if (which == xdg_wm_base_interface.name && !wmBase_) {
        wmBase_ = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, WmBaseVersion);
        xdg_wm_base_add_listener(wmBase_, &WmBaseListener, this);
    } else if (which == wl_seat_interface.name && !seat_) {
        seat_ = Bind<wl_seat>(registry, name, &wl_seat_interface, version, SeatVersion);
        seatVersion_ = std::min(version, SeatVersion);
        wl_seat_add_listener(seat_, &SeatListener, this);
    } else if (which == wl_output_interface.name && version >= OutputVersion) {
        auto output = std::make_unique<Output>();
        output->screen = this;
        output->name = name;
        output->output = Bind<wl_output>(registry, name, &wl_output_interface, version, OutputVersion);
        wl_output_add_listener(output->output, &OutputListener, output.get());
        outputs_.push_back(std::move(output));
    } else if (which == wl_subcompositor_interface.name) {
        subcompositorOffered_ = true;
    } else if (which == zxdg_decoration_manager_v1_interface.name && !decorationManager_) {
        decorationManager_ =
            Bind<zxdg_decoration_manager_v1>(registry, name, &zxdg_decoration_manager_v1_interface, version, DecorationVersion);
    } else if (which == wl_data_device_manager_interface.name && !dataManager_) {
        dataManager_ =
            Bind<wl_data_device_manager>(registry, name, &wl_data_device_manager_interface, version, DataDeviceManagerVersion);
    } else if (which == zwp_primary_selection_device_manager_v1_interface.name && !primaryManager_) {
        primaryManager_ = Bind<zwp_primary_selection_device_manager_v1>(
            registry, name, &zwp_primary_selection_device_manager_v1_interface, version, PrimarySelectionVersion);
    } else if (which == xdg_activation_v1_interface.name && !activation_) {
        activation_ = Bind<xdg_activation_v1>(registry, name, &xdg_activation_v1_interface, version, ActivationVersion);
    } else if (which == wp_viewporter_interface.name && !viewporter_) {
        viewporter_ = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, ViewporterVersion);
    } else if (which == wp_fractional_scale_manager_v1_interface.name && !fractionalManager_) {
        fractionalManager_ = Bind<wp_fractional_scale_manager_v1>(registry, name, &wp_fractional_scale_manager_v1_interface,
                                                                  version, FractionalScaleVersion);
    }
}

void WaylandScreen::removeGlobal(uint32_t name)
{
    // Only an output goes away in practice (a monitor unplugged).
    auto it = std::find_if(outputs_.begin(), outputs_.end(), [name](const auto& output) { return output->name == name; });
    if (it == outputs_.end()) return;
    std::erase(entered_, it->get());
    wl_output_destroy((*it)->output);
    outputs_.erase(it);
    later([this] { followScale(); });
}

const wl_registry_listener WaylandScreen::RegistryListener = {
    [](void* self, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
        static_cast<WaylandScreen*>(self)->bindGlobal(registry, name, interface, version);
    },
    [](void* self, wl_registry*, uint32_t name) { static_cast<WaylandScreen*>(self)->removeGlobal(name); },
};

const wl_output_listener WaylandScreen::OutputListener = {
    [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t) {},
    [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
        if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
        auto* output = static_cast<Output*>(data);
        output->modeWidth = width;
        output->modeHeight = height;
    },
    // done: what came before it (a new scale) holds from now on
    [](void* data, wl_output*) {
        WaylandScreen* screen = static_cast<Output*>(data)->screen;
        screen->later([screen] { screen->followScale(); });
    },
    [](void* data, wl_output*, int32_t factor) { static_cast<Output*>(data)->scale = std::max(1, factor); },
    // name and description: a version the screen does not bind
    nullptr,
    nullptr,
};

const xdg_wm_base_listener WaylandScreen::WmBaseListener = {
    [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

WaylandScreen::~WaylandScreen()
{
    if (repeatFd_ >= 0) {
        unwatch(repeatFd_);
        close(repeatFd_);
    }
    if (!display_) return;
    const bool keepConnection = endDecorStart();
    buffers_.clear();
    destroyClipboard();
    if (cursorSurface_) wl_surface_destroy(cursorSurface_);
    if (cursorTheme_) wl_cursor_theme_destroy(cursorTheme_);
    if (pointer_) wl_pointer_destroy(pointer_);
    if (keyboard_) wl_keyboard_destroy(keyboard_);
    destroyFrame();
    if (decoration_) zxdg_toplevel_decoration_v1_destroy(decoration_);
    if (fractionalScale_) wp_fractional_scale_v1_destroy(fractionalScale_);
    if (viewport_) wp_viewport_destroy(viewport_);
    if (toplevel_) xdg_toplevel_destroy(toplevel_);
    if (xdgSurface_) xdg_surface_destroy(xdgSurface_);
    if (surface_) wl_surface_destroy(surface_);
    for (auto& output : outputs_) wl_output_destroy(output->output);
    if (decorationManager_) zxdg_decoration_manager_v1_destroy(decorationManager_);
    if (activation_) xdg_activation_v1_destroy(activation_);
    if (fractionalManager_) wp_fractional_scale_manager_v1_destroy(fractionalManager_);
    if (viewporter_) wp_viewporter_destroy(viewporter_);
    if (seat_) wl_seat_destroy(seat_);
    if (wmBase_) xdg_wm_base_destroy(wmBase_);
    if (shm_) wl_shm_destroy(shm_);
    if (compositor_) wl_compositor_destroy(compositor_);
    if (registry_) wl_registry_destroy(registry_);
    if (!lost_) wl_display_flush(display_);
    if (releaseQueue_) wl_event_queue_destroy(releaseQueue_);
    if (queue_) wl_event_queue_destroy(queue_);
    // libdecor's start may still speak on it: it ends with the process.
    if (!keepConnection) wl_display_disconnect(display_);
}

bool WaylandScreen::open(const ScreenOptions& options, std::string& error)
{
    display_ = wl_display_connect(nullptr);
    if (!display_) {
        const char* name = std::getenv("WAYLAND_DISPLAY");
        error = std::string("cannot connect to the Wayland compositor \"") + (name ? name : "wayland-0") +
                "\": " + std::strerror(errno);
        return false;
    }
    releaseQueue_ = wl_display_create_queue(display_);
    queue_ = wl_display_create_queue(display_);
    // Every object made from the registry, and from those, is on the
    // screen's queue.
    auto* display = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(display), queue_);
    registry_ = wl_display_get_registry(display);
    wl_proxy_wrapper_destroy(display);
    wl_registry_add_listener(registry_, &RegistryListener, this);
    // The globals, then what the outputs and the seat say of themselves.
    if (!roundtrip() || !roundtrip()) {
        error = "the Wayland compositor closed the connection";
        return false;
    }
    if (!compositor_ || !shm_ || !wmBase_) {
        error = std::string("the Wayland compositor offers no ") + (!compositor_ ? "wl_compositor of version 4"
                                                                    : !shm_      ? "wl_shm"
                                                                                 : "xdg_wm_base (xdg-shell)");
        return false;
    }
    createSelectionDevices();
    // Buffers at the outputs' scale: the largest one, where the window
    // most likely opens, until the compositor says more (a preferred
    // scale, the outputs the window is on). The program's scale follows it
    // unless one was given.
    for (const auto& output : outputs_) bufferScale_ = std::max(bufferScale_, output->scale);
    unitScale120_ = bufferScale_ * ScaleDenominator;
    scaleFollowsOutput_ = options.scale <= 0;
    if (options.scale > 0) setScale(options.scale, options.scaleSource);
    else setScale(bufferScale_, "the Wayland output");
    return createWindow(options, error);
}

bool WaylandScreen::roundtrip()
{
    if (lost_) return false;
    if (wl_display_roundtrip_queue(display_, queue_) < 0) {
        markLost();
        return false;
    }
    dispatchPending();
    return !lost_;
}

void WaylandScreen::markLost()
{
    lost_ = true;
    stopRepeat();
}

void WaylandScreen::dispatchPending()
{
    if (lost_) return;
    if (wl_display_dispatch_queue_pending(display_, releaseQueue_) < 0 ||
        wl_display_dispatch_queue_pending(display_, queue_) < 0 ||
        (serveDefaultQueue() && wl_display_dispatch_pending(display_) < 0))
        markLost();
}

bool WaylandScreen::readEvents()
{
    if (lost_) return false;
    // Events read earlier (present() reads too) are dispatched first. The
    // other queues were dispatched before the loop waited.
    if (wl_display_prepare_read_queue(display_, queue_) != 0) {
        dispatchPending();
        return !lost_;
    }
    // The socket is non-blocking inside libwayland: nothing to read is no
    // error.
    if (wl_display_read_events(display_) < 0 && errno != EAGAIN) {
        markLost();
        return false;
    }
    dispatchPending();
    return !lost_;
}

bool WaylandScreen::waitServingCompositor(int fd, int timeoutMs, short& revents)
{
    revents = 0;
    if (lost_) return false;
    // What the listeners answered (a pong) goes out before the wait.
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
        markLost();
        return false;
    }
    // The connection is a watch for the wait's length: a nested pump in a
    // handler polls it as its own as well, which reads nothing twice.
    // libwayland reads at most its buffer (4 kB) at a time: what the socket
    // holds is read in a few turns at once, so that a flood of events does
    // not outpace the wait.
    const int connection = wl_display_get_fd(display_);
    watch(connection, [this, connection] {
        for (int turn = 0; turn < ReadsPerWake; ++turn) {
            if (!readEvents()) return;
            pollfd readable{connection, POLLIN, 0};
            if (poll(&readable, 1, 0) <= 0 || !(readable.revents & POLLIN)) break;
        }
        if (wl_display_flush(display_) < 0 && errno != EAGAIN) markLost();
    });
    bool handled = false;
    const bool waited = waitForInput(fd, timeoutMs, handled, revents);
    unwatch(connection);
    return waited && !lost_;
}

bool WaylandScreen::deliver()
{
    // Only what was queued now: a nested pump delivers the rest.
    size_t count = actions_.size();
    while (count-- > 0 && !actions_.empty()) {
        std::function<void()> action = std::move(actions_.front());
        actions_.pop_front();
        action();
    }
    return true;
}

bool WaylandScreen::pump(bool wait)
{
    if (lost_) return false;
    finishWindow();
    if (!shown_) show();
    for (;;) {
        if (!actions_.empty()) return deliver();
        // What present() could not show for want of a free buffer; before
        // the queued events, since waiting for a buffer may read more.
        if (!damage_.empty()) present(0, 0, 0, 0);
        dispatchPending();
        if (!actions_.empty()) continue;
        if (lost_) return false;
        if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
            markLost();
            return false;
        }
        const int fd = wl_display_get_fd(display_);
        if (!wait) {
            pollfd readable{fd, POLLIN, 0};
            if (poll(&readable, 1, 0) > 0) {
                if (readable.revents & (POLLHUP | POLLERR | POLLNVAL)) {
                    markLost();
                    return false;
                }
                if (!readEvents()) return false;
            }
            if (!actions_.empty()) return deliver();
            return true;
        }
        bool handled = false;
        short revents = 0;
        // A present waiting for a buffer wakes the loop soon to try again.
        if (!waitForInput(fd, damage_.empty() ? -1 : 16, handled, revents)) {
            markLost();
            return false;
        }
        if (revents & POLLIN) {
            if (!readEvents()) return false;
        } else if (revents & (POLLHUP | POLLERR | POLLNVAL)) {
            markLost();
            return false;
        }
        if (!actions_.empty()) continue;
        if (handled) return true;
    }
}

}  // namespace platform::backend::wayland

namespace platform::backend {

bool WaylandDisplayAnswers()
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return false;
    wl_display_disconnect(display);
    return true;
}

std::unique_ptr<Screen> CreateWaylandScreen(const ScreenOptions& options, std::string& error)
{
    auto screen = std::make_unique<wayland::WaylandScreen>();
    if (!screen->open(options, error)) return nullptr;
    return screen;
}

}  // namespace platform::backend
