// The test compositor (test_compositor.h). Everything of libwayland-server
// lives on the compositor's thread: the test's calls are queued as
// commands and an eventfd wakes the loop to run them; commits are copied
// out under a lock. Surfaces, outputs and the add-on objects point at one
// another through their resources' user data, which a destroyed object
// clears on the others.
#include "support/test_compositor.h"

#include <linux/input-event-codes.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-server.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

#include "fractional-scale-v1-server-protocol.h"
#include "viewporter-server-protocol.h"
#include "xdg-shell-server-protocol.h"

namespace tavrel::test {
namespace {

// Sent as the current mode, at 60000 mHz, to every output resource at bind; a scale change leaves
// the mode as it is.
constexpr int OutputWidth = 1920;  // each output's mode, in its pixels
constexpr int OutputHeight = 1080;

struct Surface;

// One per entry of the options' output scales, made in start and owned by State::outputs; its
// global carries a pointer to it, so BindOutput finds it again.
struct Output {
    TestCompositor::State* state = nullptr;
    int scale = 1;
    wl_global* global = nullptr;
    // An entry leaves this list in the destroy handler that BindOutput sets, so enter, leave and
    // scale events only reach live resources.
    std::vector<wl_resource*> resources;  // one for each bind
};

// Made in CreateSurface and deleted in DestroySurface when its wl_surface goes. Each add-on
// resource (xdg_surface, toplevel, viewport, fractional scale) holds this as its user data, and
// this holds them back; DestroySurface and DestroyAddOn cut whichever side outlives the other.
struct Surface {
    TestCompositor::State* state = nullptr;
    wl_resource* resource = nullptr;
    wl_resource* xdgSurface = nullptr;
    wl_resource* toplevel = nullptr;
    wl_resource* viewport = nullptr;
    wl_resource* fractional = nullptr;
    // Double-buffered state, applied at commit.
    wl_resource* pendingBuffer = nullptr;
    // Linked into the pending buffer's destroy signal only while pendingBuffer is non-null;
    // ForgetBuffer relies on that to unlink it exactly once.
    wl_listener bufferGone{};
    int pendingScale = 1;
    // -1 until the viewport gives a destination; the value is copied into each commit record as it
    // stands.
    int pendingDestinationWidth = -1;
    int pendingDestinationHeight = -1;
    // Pending values are copied here at every commit and never reset, so a surface keeps its last
    // scale and destination until the client sets new ones.
    int scale = 1;
    int destinationWidth = -1;
    int destinationHeight = -1;
    // Set at the first commit of a toplevel, so the configure is sent once per surface.
    bool configured = false;
    // Set at the first commit of a toplevel that carries a buffer; only mapped surfaces get enter,
    // leave and clicks.
    bool mapped = false;
};

}  // namespace

// Shared by the test's thread and the compositor's thread: commands and commits are only touched
// under lock, and subsurfaces is atomic. Outputs, surfaces and pointers are only touched on the
// compositor's thread once start has launched it.
struct TestCompositor::State {
    TestCompositorOptions options;
    std::string runtime;
    wl_display* display = nullptr;
    // A non-blocking eventfd: each write adds to its counter, and one read in RunCommands empties
    // it, so several queued commands can share a single wake-up.
    int wakeFd = -1;
    wl_event_source* wakeSource = nullptr;
    std::thread thread;
    // Cleared by the destructor; the loop checks it after each dispatch, which waits at most 100
    // ms unless the eventfd wakes it.
    std::atomic<bool> running{false};
    std::deque<std::function<void()>> commands;  // under lock
    std::vector<SurfaceCommit> commits;          // under lock
    mutable std::mutex lock;
    mutable std::condition_variable committed;
    std::vector<std::unique_ptr<Output>> outputs;
    std::vector<Surface*> surfaces;
    std::vector<wl_resource*> pointers;
    // In the fractional-scale protocol's 120ths; 0 or less means a new fractional-scale object
    // gets no preferred scale at creation.
    int preferredScale = 0;
    // Only ever incremented, by GetSubsurface; atomic because subsurfaces() reads it from the
    // test's thread without going through run.
    std::atomic<size_t> subsurfaces{0};

    // Runs the command on the compositor's thread and waits for it.
    void run(std::function<void()> command)
    {
        // The promise sits behind a shared pointer because std::function needs a copyable
        // callable, and a promise cannot be copied.
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        {
            std::lock_guard<std::mutex> guard(lock);
            commands.push_back([command = std::move(command), done] {
                command();
                done->set_value();
            });
        }
        // If this write fails, run returns at once without waiting; the command stays queued and
        // runs at the next wake-up.
        const uint64_t one = 1;
        if (write(wakeFd, &one, sizeof one) != sizeof one) return;
        // Blocks until the loop has run the command; run must therefore be called from the test's
        // thread and never from a command or handler, or it would wait on itself.
        finished.wait();
    }

    // The client's resources for an output, to name it in enter and leave.
    void sendToSurfaces(size_t output, bool enter)
    {
        // An index past the outputs sends nothing.
        if (output >= outputs.size()) return;
        for (Surface* surface : surfaces) {
            if (!surface->mapped) continue;
            for (wl_resource* resource : outputs[output]->resources) {
                // enter and leave must name an output resource of the surface's own client, so
                // other clients' binds are skipped; a client that never bound the output gets
                // nothing.
                if (wl_resource_get_client(resource) != wl_resource_get_client(surface->resource)) continue;
                if (enter) wl_surface_send_enter(surface->resource, resource);
                else wl_surface_send_leave(surface->resource, resource);
            }
        }
    }
};

namespace {

using State = TestCompositor::State;

// The shared handler for every destroy or release request.
void DestroyResource(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }

void NotSupported(wl_client* client)
{
    // The client gets a fatal protocol error on its display.
    wl_client_post_implementation_error(client, "the test compositor has no popups or positioners");
}

// wl_region: accepted and forgotten.
void RegionRect(wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) { }
// A region has neither user data nor a destroy handler.
const struct wl_region_interface RegionImplementation = {DestroyResource, RegionRect, RegionRect};

Surface* SurfaceOf(wl_resource* resource) { return static_cast<Surface*>(wl_resource_get_user_data(resource)); }

// Unlinks only when a buffer is pending, so calling it twice, or with nothing attached, is
// harmless.
void ForgetBuffer(Surface* surface)
{
    if (!surface->pendingBuffer) return;
    wl_list_remove(&surface->bufferGone.link);
    surface->pendingBuffer = nullptr;
}

// A new attach replaces any pending buffer; attaching null leaves nothing pending, so the next
// commit records no picture. The x and y offsets are ignored.
void Attach(wl_client*, wl_resource* resource, wl_resource* buffer, int32_t, int32_t)
{
    Surface* surface = SurfaceOf(resource);
    ForgetBuffer(surface);
    if (!buffer) return;
    surface->pendingBuffer = buffer;
    // When the client destroys the buffer before committing it, the surface drops it, so Commit
    // never reads a destroyed resource.
    surface->bufferGone.notify = [](wl_listener* listener, void*) {
        Surface* gone = wl_container_of(listener, gone, bufferGone);
        wl_list_remove(&gone->bufferGone.link);
        gone->pendingBuffer = nullptr;
    };
    wl_resource_add_destroy_listener(buffer, &surface->bufferGone);
}

void Damage(wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) { }

// Nothing is shown, so any time is a good time to draw: a frame callback
// is done at once.
void Frame(wl_client* client, wl_resource*, uint32_t id)
{
    // Made at version 1, answered with time 0 and destroyed at once, so each frame request is
    // finished before the next one can arrive.
    wl_resource* callback = wl_resource_create(client, &wl_callback_interface, 1, id);
    wl_callback_send_done(callback, 0);
    wl_resource_destroy(callback);
}

void SetRegion(wl_client*, wl_resource*, wl_resource*) { }

void SetTransform(wl_client*, wl_resource*, int32_t) { }

// Pending until the next commit, like the destination.
void SetBufferScale(wl_client*, wl_resource* resource, int32_t scale) { SurfaceOf(resource)->pendingScale = scale; }

// Copies the buffer's pixels into a commit record.
bool ReadBuffer(wl_resource* buffer, SurfaceCommit& commit)
{
    // Only wl_shm buffers are read; for any other buffer this returns false and no commit is
    // recorded, though the buffer is still released.
    wl_shm_buffer* shm = wl_shm_buffer_get(buffer);
    if (!shm) return false;
    commit.bufferWidth = wl_shm_buffer_get_width(shm);
    commit.bufferHeight = wl_shm_buffer_get_height(shm);
    const int stride = wl_shm_buffer_get_stride(shm);
    // Each pixel is taken as one 32-bit word; since the stride may be wider than width × 4 bytes,
    // rows are copied one at a time and the padding is skipped.
    commit.pixels.resize(static_cast<size_t>(commit.bufferWidth) * static_cast<size_t>(commit.bufferHeight));
    wl_shm_buffer_begin_access(shm);
    const auto* data = static_cast<const uint8_t*>(wl_shm_buffer_get_data(shm));
    for (int row = 0; row < commit.bufferHeight; ++row) {
        std::memcpy(commit.pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(commit.bufferWidth),
                    data + static_cast<size_t>(row) * static_cast<size_t>(stride), static_cast<size_t>(commit.bufferWidth) * 4);
    }
    wl_shm_buffer_end_access(shm);
    // Drops the top byte, so tests compare colours as 0xRRGGBB whatever the alpha or unused byte
    // holds.
    for (uint32_t& pixel : commit.pixels) pixel &= 0x00FFFFFFu;
    return true;
}

// Order matters: the pending state is applied first, then the first configure is sent, and only
// then is a buffer read. A commit without a buffer stops after the configure step.
void Commit(wl_client*, wl_resource* resource)
{
    Surface* surface = SurfaceOf(resource);
    State* state = surface->state;
    surface->scale = surface->pendingScale;
    surface->destinationWidth = surface->pendingDestinationWidth;
    surface->destinationHeight = surface->pendingDestinationHeight;
    // The first commit of a toplevel, without a buffer, asks for its
    // configure.
    if (surface->toplevel && !surface->configured) {
        surface->configured = true;
        wl_array states;
        wl_array_init(&states);
        // An empty states array; the size is the one the test asked for in its options.
        xdg_toplevel_send_configure(surface->toplevel, state->options.configureWidth, state->options.configureHeight, &states);
        wl_array_release(&states);
        // The xdg_surface configure with a fresh serial ends the configure sequence; the
        // toplevel's event alone does not.
        xdg_surface_send_configure(surface->xdgSurface, wl_display_next_serial(state->display));
    }
    if (!surface->pendingBuffer) return;
    // Only the window's commits count, not the cursor's.
    if (surface->toplevel) {
        SurfaceCommit commit;
        commit.bufferScale = surface->scale;
        commit.destinationWidth = surface->destinationWidth;
        commit.destinationHeight = surface->destinationHeight;
        // A buffer that cannot be read is not recorded, and no waiter is woken.
        if (ReadBuffer(surface->pendingBuffer, commit)) {
            std::lock_guard<std::mutex> guard(state->lock);
            state->commits.push_back(std::move(commit));
            // Wakes waitForCommit, whose predicate then scans the list again.
            state->committed.notify_all();
        }
    }
    // The pixels are copied: the client may have the buffer back.
    wl_buffer_send_release(surface->pendingBuffer);
    ForgetBuffer(surface);
    // A toplevel's first buffer commit maps it and enters output 0; with no outputs,
    // sendToSurfaces sends nothing.
    if (surface->toplevel && !surface->mapped) {
        // Shown: it is on the first output now.
        surface->mapped = true;
        state->sendToSurfaces(0, true);
    }
}

// In wl_surface's request order; offset may stay null because the wl_compositor global is offered
// at version 4, below the version that adds it.
const struct wl_surface_interface SurfaceImplementation = {
    DestroyResource, Attach, Damage, Frame, SetRegion, SetRegion, Commit, SetTransform, SetBufferScale,
    Damage,   // damage_buffer
    nullptr,  // offset: a version not offered
};

// Clears the add-ons' user data before deleting, so their later requests and destroy handlers see
// null, and removes the surface from the list that commands and clicks walk.
void DestroySurface(wl_resource* resource)
{
    Surface* surface = SurfaceOf(resource);
    ForgetBuffer(surface);
    for (wl_resource* addOn : {surface->xdgSurface, surface->toplevel, surface->viewport, surface->fractional})
        if (addOn) wl_resource_set_user_data(addOn, nullptr);
    std::erase(surface->state->surfaces, surface);
    delete surface;
}

// The surface takes the version of the client's wl_compositor resource, and the state comes from
// that resource's user data (set in BindGlobal).
void CreateSurface(wl_client* client, wl_resource* resource, uint32_t id)
{
    auto* surface = new Surface;
    surface->state = static_cast<State*>(wl_resource_get_user_data(resource));
    surface->resource = wl_resource_create(client, &wl_surface_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(surface->resource, &SurfaceImplementation, surface, DestroySurface);
    surface->state->surfaces.push_back(surface);
}

// Regions get no user data and are never consulted.
void CreateRegion(wl_client* client, wl_resource* resource, uint32_t id)
{
    wl_resource* region = wl_resource_create(client, &wl_region_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(region, &RegionImplementation, nullptr, nullptr);
}

const struct wl_compositor_interface CompositorImplementation = {CreateSurface, CreateRegion};

// An add-on object of a surface (xdg_surface, xdg_toplevel, viewport,
// fractional scale) lets go of its surface when it goes.
template <wl_resource* Surface::*Field> void DestroyAddOn(wl_resource* resource)
{
    // Null when the wl_surface has gone first and DestroySurface cleared the link.
    if (Surface* surface = SurfaceOf(resource)) surface->*Field = nullptr;
}

// xdg_toplevel: the window's requests change nothing here.
void ToplevelString(wl_client*, wl_resource*, const char*) { }
void ToplevelObject(wl_client*, wl_resource*, wl_resource*) { }
void ToplevelMenu(wl_client*, wl_resource*, wl_resource*, uint32_t, int32_t, int32_t) { }
void ToplevelMove(wl_client*, wl_resource*, wl_resource*, uint32_t) { }
void ToplevelResize(wl_client*, wl_resource*, wl_resource*, uint32_t, uint32_t) { }
void ToplevelSize(wl_client*, wl_resource*, int32_t, int32_t) { }
void ToplevelState(wl_client*, wl_resource*) { }
// In xdg_toplevel's request order; set_parent and set_fullscreen take an object, hence
// ToplevelObject in those places.
const struct xdg_toplevel_interface ToplevelImplementation = {
    DestroyResource, ToplevelObject, ToplevelString, ToplevelString, ToplevelMenu,   ToplevelMove,  ToplevelResize,
    ToplevelSize,    ToplevelSize,   ToplevelState,  ToplevelState,  ToplevelObject, ToplevelState, ToplevelState,
};

// The surface may already be gone, leaving it null; the toplevel is made all the same, and only a
// live surface records it.
void GetToplevel(wl_client* client, wl_resource* resource, uint32_t id)
{
    Surface* surface = SurfaceOf(resource);
    wl_resource* toplevel = wl_resource_create(client, &xdg_toplevel_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(toplevel, &ToplevelImplementation, surface, DestroyAddOn<&Surface::toplevel>);
    if (surface) surface->toplevel = toplevel;
}

// Any popup request ends the client with an error.
void GetPopup(wl_client* client, wl_resource*, uint32_t, wl_resource*, wl_resource*) { NotSupported(client); }
void SetWindowGeometry(wl_client*, wl_resource*, int32_t, int32_t, int32_t, int32_t) { }
// Any serial is accepted; nothing waits for the acknowledgement.
void AckConfigure(wl_client*, wl_resource*, uint32_t) { }
const struct xdg_surface_interface XdgSurfaceImplementation = {DestroyResource, GetToplevel, GetPopup, SetWindowGeometry,
                                                               AckConfigure};

void CreatePositioner(wl_client* client, wl_resource*, uint32_t) { NotSupported(client); }

// Unlike GetToplevel, this expects the wl_surface to be live.
void GetXdgSurface(wl_client* client, wl_resource* resource, uint32_t id, wl_resource* surfaceResource)
{
    Surface* surface = SurfaceOf(surfaceResource);
    wl_resource* xdgSurface = wl_resource_create(client, &xdg_surface_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(xdgSurface, &XdgSurfaceImplementation, surface, DestroyAddOn<&Surface::xdgSurface>);
    surface->xdgSurface = xdgSurface;
}

void Pong(wl_client*, wl_resource*, uint32_t) { }
const struct xdg_wm_base_interface WmBaseImplementation = {DestroyResource, CreatePositioner, GetXdgSurface, Pong};

// wp_viewport: the destination is recorded, the source ignored.
void SetSource(wl_client*, wl_resource*, wl_fixed_t, wl_fixed_t, wl_fixed_t, wl_fixed_t) { }
// Stored as pending; the next commit copies it into the surface and then into its record.
void SetDestination(wl_client*, wl_resource* resource, int32_t width, int32_t height)
{
    if (Surface* surface = SurfaceOf(resource)) {
        surface->pendingDestinationWidth = width;
        surface->pendingDestinationHeight = height;
    }
}
const struct wp_viewport_interface ViewportImplementation = {DestroyResource, SetSource, SetDestination};

void GetViewport(wl_client* client, wl_resource* resource, uint32_t id, wl_resource* surfaceResource)
{
    Surface* surface = SurfaceOf(surfaceResource);
    wl_resource* viewport = wl_resource_create(client, &wp_viewport_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(viewport, &ViewportImplementation, surface, DestroyAddOn<&Surface::viewport>);
    surface->viewport = viewport;
}
const struct wp_viewporter_interface ViewporterImplementation = {DestroyResource, GetViewport};

const struct wp_fractional_scale_v1_interface FractionalImplementation = {DestroyResource};

// A new fractional-scale object hears the current preferred scale at once, if one is set; later
// changes come from setPreferredScale.
void GetFractionalScale(wl_client* client, wl_resource* resource, uint32_t id, wl_resource* surfaceResource)
{
    Surface* surface = SurfaceOf(surfaceResource);
    wl_resource* fractional =
        wl_resource_create(client, &wp_fractional_scale_v1_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(fractional, &FractionalImplementation, surface, DestroyAddOn<&Surface::fractional>);
    surface->fractional = fractional;
    const int preferred = surface->state->preferredScale;
    if (preferred > 0) wp_fractional_scale_v1_send_preferred_scale(fractional, static_cast<uint32_t>(preferred));
}
const struct wp_fractional_scale_manager_v1_interface FractionalManagerImplementation = {DestroyResource, GetFractionalScale};

// wl_subsurface: a frame's parts; where they are changes nothing here.
void SubsurfacePosition(wl_client*, wl_resource*, int32_t, int32_t) { }
void SubsurfaceSibling(wl_client*, wl_resource*, wl_resource*) { }
void SubsurfaceMode(wl_client*, wl_resource*) { }
const struct wl_subsurface_interface SubsurfaceImplementation = {DestroyResource,   SubsurfacePosition, SubsurfaceSibling,
                                                                 SubsurfaceSibling, SubsurfaceMode,     SubsurfaceMode};

// Neither surface is tracked; the subsurface is only counted, for subsurfaces().
void GetSubsurface(wl_client* client, wl_resource* resource, uint32_t id, wl_resource*, wl_resource*)
{
    wl_resource* subsurface = wl_resource_create(client, &wl_subsurface_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(subsurface, &SubsurfaceImplementation, nullptr, nullptr);
    ++static_cast<State*>(wl_resource_get_user_data(resource))->subsurfaces;
}
const struct wl_subcompositor_interface SubcompositorImplementation = {DestroyResource, GetSubsurface};

// Binds a global whose requests go to implementation, with the state as
// the resource's data.
template <const wl_interface* Interface, auto Implementation>
void BindGlobal(wl_client* client, void* data, uint32_t version, uint32_t id)
{
    // The resource takes the version the client asked for, and the state as data; no destroy
    // handler, since nothing refers back to it.
    wl_resource* resource = wl_resource_create(client, Interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, Implementation, data, nullptr);
}

// wl_seat: a pointer alone, for the clicks a test sends.
void SetCursor(wl_client*, wl_resource*, uint32_t, wl_resource*, int32_t, int32_t) { }
// set_cursor, then release.
const struct wl_pointer_interface PointerImplementation = {SetCursor, DestroyResource};

// Each pointer is kept in State::pointers, which click walks, until its destroy handler removes
// it.
void GetPointer(wl_client* client, wl_resource* resource, uint32_t id)
{
    auto* state = static_cast<State*>(wl_resource_get_user_data(resource));
    wl_resource* pointer = wl_resource_create(client, &wl_pointer_interface, wl_resource_get_version(resource), id);
    wl_resource_set_implementation(pointer, &PointerImplementation, state, [](wl_resource* gone) {
        std::erase(static_cast<State*>(wl_resource_get_user_data(gone))->pointers, gone);
    });
    state->pointers.push_back(pointer);
}

// Only the pointer capability is advertised, so asking for a keyboard or touch ends the client
// with an error.
void GetOtherDevice(wl_client* client, wl_resource*, uint32_t) { NotSupported(client); }
const struct wl_seat_interface SeatImplementation = {GetPointer, GetOtherDevice, GetOtherDevice, DestroyResource};

void BindSeat(wl_client* client, void* data, uint32_t version, uint32_t id)
{
    wl_resource* resource = wl_resource_create(client, &wl_seat_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(resource, &SeatImplementation, data, nullptr);
    wl_seat_send_capabilities(resource, WL_SEAT_CAPABILITY_POINTER);
    // The seat name only exists from that version on.
    if (version >= WL_SEAT_NAME_SINCE_VERSION) wl_seat_send_name(resource, "seat0");
}

const struct wl_output_interface OutputImplementation = {DestroyResource};  // release

// Zero physical size and fixed make and model; scale and done are sent only to resources whose
// version has them.
void SendOutputState(const Output& output, wl_resource* resource)
{
    wl_output_send_geometry(resource, 0, 0, 0, 0, WL_OUTPUT_SUBPIXEL_UNKNOWN, "test", "output", WL_OUTPUT_TRANSFORM_NORMAL);
    wl_output_send_mode(resource, WL_OUTPUT_MODE_CURRENT, OutputWidth, OutputHeight, 60000);
    if (wl_resource_get_version(resource) >= WL_OUTPUT_SCALE_SINCE_VERSION) wl_output_send_scale(resource, output.scale);
    if (wl_resource_get_version(resource) >= WL_OUTPUT_DONE_SINCE_VERSION) wl_output_send_done(resource);
}

void BindOutput(wl_client* client, void* data, uint32_t version, uint32_t id)
{
    auto* output = static_cast<Output*>(data);
    wl_resource* resource = wl_resource_create(client, &wl_output_interface, static_cast<int>(version), id);
    // Removes the resource from its output's list, so later scale changes and enter or leave
    // events never name a destroyed resource.
    wl_resource_set_implementation(resource, &OutputImplementation, output, [](wl_resource* gone) {
        auto* owner = static_cast<Output*>(wl_resource_get_user_data(gone));
        std::erase(owner->resources, gone);
    });
    output->resources.push_back(resource);
    SendOutputState(*output, resource);
}

// The read empties the eventfd counter; its result is ignored, since a wake-up with nothing to
// read only means an empty queue.
int RunCommands(int fd, uint32_t, void* data)
{
    auto* state = static_cast<State*>(data);
    uint64_t count = 0;
    static_cast<void>(read(fd, &count, sizeof count));
    std::deque<std::function<void()>> commands;
    {
        std::lock_guard<std::mutex> guard(state->lock);
        // The queue is swapped out under the lock and run outside it, so commands may take the
        // lock themselves and the test's thread can queue more in the meantime.
        commands.swap(state->commands);
    }
    for (auto& command : commands) command();
    // 0 keeps the fd source registered.
    return 0;
}

// A listening socket at path; -1 when it cannot be made.
int ListenAt(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

TestCompositor::TestCompositor() : state_(std::make_unique<State>()) { }

// The thread stops first, woken so its dispatch returns before the 100 ms timeout; clients and
// display are then destroyed on this thread, once nothing else touches them.
TestCompositor::~TestCompositor()
{
    State& state = *state_;
    if (state.running) {
        state.running = false;
        const uint64_t one = 1;
        static_cast<void>(write(state.wakeFd, &one, sizeof one));
        state.thread.join();
    }
    if (state.wakeSource) wl_event_source_remove(state.wakeSource);
    if (state.display) {
        wl_display_destroy_clients(state.display);
        wl_display_destroy(state.display);
    }
    if (state.wakeFd >= 0) close(state.wakeFd);
    // Takes the listening socket with the folder.
    if (!state.runtime.empty()) std::filesystem::remove_all(state.runtime);
}

const std::string& TestCompositor::runtime() const { return state_->runtime; }

// Call once, before any other request. On failure, whatever was made stays in the state for the
// destructor to free.
bool TestCompositor::start(const TestCompositorOptions& options, std::string& error)
{
    State& state = *state_;
    state.options = options;
    state.preferredScale = options.preferredScale;
    char folder[] = "/tmp/tavrel-compositor-XXXXXX";
    if (!mkdtemp(folder)) {
        error = "mkdtemp failed";
        return false;
    }
    state.runtime = folder;
    state.display = wl_display_create();
    state.wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const int listening = ListenAt(state.runtime + "/" + socket());
    if (!state.display || state.wakeFd < 0 || listening < 0 || wl_display_add_socket_fd(state.display, listening) != 0) {
        if (listening >= 0) close(listening);
        error = "cannot make the compositor's display or socket";
        return false;
    }
    wl_display_init_shm(state.display);
    // Offered versions: compositor 4, xdg_wm_base 2, seat 5, outputs 3, and 1 for subcompositor,
    // viewporter and fractional scale.
    wl_global_create(state.display, &wl_compositor_interface, 4, &state,
                     BindGlobal<&wl_compositor_interface, &CompositorImplementation>);
    wl_global_create(state.display, &xdg_wm_base_interface, 2, &state, BindGlobal<&xdg_wm_base_interface, &WmBaseImplementation>);
    wl_global_create(state.display, &wl_seat_interface, 5, &state, BindSeat);
    if (options.subsurfaces)
        wl_global_create(state.display, &wl_subcompositor_interface, 1, &state,
                         BindGlobal<&wl_subcompositor_interface, &SubcompositorImplementation>);
    if (options.fractional) {
        wl_global_create(state.display, &wp_viewporter_interface, 1, &state,
                         BindGlobal<&wp_viewporter_interface, &ViewporterImplementation>);
        wl_global_create(state.display, &wp_fractional_scale_manager_v1_interface, 1, &state,
                         BindGlobal<&wp_fractional_scale_manager_v1_interface, &FractionalManagerImplementation>);
    }
    // One output per entry, in option order; that index is the one setOutputScale, enterOutput and
    // leaveOutput take.
    for (int scale : options.outputScales) {
        auto output = std::make_unique<Output>();
        output->state = &state;
        output->scale = scale;
        output->global = wl_global_create(state.display, &wl_output_interface, 3, output.get(), BindOutput);
        state.outputs.push_back(std::move(output));
    }
    wl_event_loop* loop = wl_display_get_event_loop(state.display);
    // Registered before the thread starts, so commands queued right after start already have a
    // wake-up.
    state.wakeSource = wl_event_loop_add_fd(loop, state.wakeFd, WL_EVENT_READABLE, RunCommands, &state);
    state.running = true;
    // Each pass dispatches for at most 100 ms, then flushes, so events sent by handlers and
    // commands reach the clients.
    state.thread = std::thread([&state, loop] {
        while (state.running) {
            wl_event_loop_dispatch(loop, 100);
            wl_display_flush_clients(state.display);
        }
    });
    return true;
}

size_t TestCompositor::subsurfaces() const { return state_->subsurfaces; }

// Stores the value for fractional-scale objects made later and sends it to every existing one.
void TestCompositor::setPreferredScale(int scale120)
{
    State& state = *state_;
    state.run([&state, scale120] {
        state.preferredScale = scale120;
        for (Surface* surface : state.surfaces) {
            if (surface->fractional)
                wp_fractional_scale_v1_send_preferred_scale(surface->fractional, static_cast<uint32_t>(scale120));
        }
    });
}

void TestCompositor::setOutputScale(size_t output, int scale)
{
    State& state = *state_;
    // An output index out of range changes nothing; otherwise each bound resource gets scale
    // followed by done.
    state.run([&state, output, scale] {
        if (output >= state.outputs.size()) return;
        Output& changed = *state.outputs[output];
        changed.scale = scale;
        for (wl_resource* resource : changed.resources) {
            wl_output_send_scale(resource, scale);
            wl_output_send_done(resource);
        }
    });
}

void TestCompositor::enterOutput(size_t output)
{
    State& state = *state_;
    state.run([&state, output] { state.sendToSurfaces(output, true); });
}

void TestCompositor::leaveOutput(size_t output)
{
    State& state = *state_;
    state.run([&state, output] { state.sendToSurfaces(output, false); });
}

// x and y are surface-local. Each mapped toplevel gets, from each pointer of its own client,
// enter, press, release and leave of the left button, each followed by frame where the pointer's
// version has it.
void TestCompositor::click(int x, int y)
{
    State& state = *state_;
    state.run([&state, x, y] {
        for (Surface* surface : state.surfaces) {
            if (!surface->toplevel || !surface->mapped) continue;
            for (wl_resource* pointer : state.pointers) {
                if (wl_resource_get_client(pointer) != wl_resource_get_client(surface->resource)) continue;
                auto frame = [pointer] {
                    if (wl_resource_get_version(pointer) >= WL_POINTER_FRAME_SINCE_VERSION) wl_pointer_send_frame(pointer);
                };
                wl_pointer_send_enter(pointer, wl_display_next_serial(state.display), surface->resource, wl_fixed_from_int(x),
                                      wl_fixed_from_int(y));
                frame();
                wl_pointer_send_button(pointer, wl_display_next_serial(state.display), 0, BTN_LEFT,
                                       WL_POINTER_BUTTON_STATE_PRESSED);
                frame();
                wl_pointer_send_button(pointer, wl_display_next_serial(state.display), 0, BTN_LEFT,
                                       WL_POINTER_BUTTON_STATE_RELEASED);
                frame();
                wl_pointer_send_leave(pointer, wl_display_next_serial(state.display), surface->resource);
                frame();
            }
        }
    });
}

// A copy taken under the lock, safe to keep while the compositor records more.
std::vector<SurfaceCommit> TestCompositor::commits() const
{
    std::lock_guard<std::mutex> guard(state_->lock);
    return state_->commits;
}

// Returns the newest accepted commit with index at least after, or false once limit passes. The
// predicate runs before any wait, so a commit already there returns at once; for example, with
// five commits and after 3, indices 4 and 3 are tried in that order.
bool TestCompositor::waitForCommit(const std::function<bool(const SurfaceCommit&)>& accept, SurfaceCommit& out, size_t after,
                                   std::chrono::milliseconds limit) const
{
    std::unique_lock<std::mutex> guard(state_->lock);
    return state_->committed.wait_for(guard, limit, [&] {
        const std::vector<SurfaceCommit>& commits = state_->commits;
        for (size_t i = commits.size(); i > after; --i) {
            if (!accept(commits[i - 1])) continue;
            out = commits[i - 1];
            return true;
        }
        return false;
    });
}

}  // namespace tavrel::test
