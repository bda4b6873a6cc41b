// A hostile client of a wlroots compositor, for the tests: it maps a small
// window of its own to be given the keyboard (and with it a serial the
// compositor takes selections with), takes the clipboard with an offer of
// text it never writes, and prints "owner". The test then gives the focus
// back to the reader and asks it to append: as soon as the reader asks for
// the clipboard's data, this client changes the primary selection COUNT
// times (the first argument), each change an offer the compositor passes
// on to the reader, in batches of a hundred with a round trip and a pause
// of PAUSE milliseconds (the second argument, 0 by default) after each,
// prints "flooded", and keeps the pipes it was given open until it is
// killed.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "primary-selection-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

constexpr int Side = 64;
// The types each offer names: what the reader would take as text or RTF.
constexpr const char* OfferedTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "text/rtf", "application/rtf"};
// Changes between two round trips, so that the client reads what the
// compositor says to it (each replaced source is cancelled) and is not cut
// off itself.
constexpr int Batch = 100;

struct State {
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    xdg_wm_base* wmBase = nullptr;
    wl_seat* seat = nullptr;
    wl_data_device_manager* dataManager = nullptr;
    zwp_primary_selection_device_manager_v1* primaryManager = nullptr;
    wl_keyboard* keyboard = nullptr;
    uint32_t serial = 0;
    bool focused = false;
    bool configured = false;
    bool asked = false;
    std::vector<int> heldPipes;
};

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    auto* s = static_cast<State*>(data);
    auto bind = [&](const wl_interface* which, uint32_t version) { return wl_registry_bind(registry, name, which, version); };
    if (!std::strcmp(interface, wl_compositor_interface.name))
        s->compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    else if (!std::strcmp(interface, wl_shm_interface.name)) s->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    else if (!std::strcmp(interface, xdg_wm_base_interface.name))
        s->wmBase = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
    else if (!std::strcmp(interface, wl_seat_interface.name) && !s->seat)
        s->seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 1));
    else if (!std::strcmp(interface, wl_data_device_manager_interface.name))
        s->dataManager = static_cast<wl_data_device_manager*>(bind(&wl_data_device_manager_interface, 1));
    else if (!std::strcmp(interface, zwp_primary_selection_device_manager_v1_interface.name))
        s->primaryManager =
            static_cast<zwp_primary_selection_device_manager_v1*>(bind(&zwp_primary_selection_device_manager_v1_interface, 1));
}

void GlobalRemove(void*, wl_registry*, uint32_t) { }
const wl_registry_listener RegistryListener = {Global, GlobalRemove};

void Ping(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener WmBaseListener = {Ping};

void SurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial)
{
    xdg_surface_ack_configure(surface, serial);
    static_cast<State*>(data)->configured = true;
}
const xdg_surface_listener XdgSurfaceListener = {SurfaceConfigure};

void ToplevelConfigure(void*, xdg_toplevel*, int32_t, int32_t, wl_array*) { }
void ToplevelClose(void*, xdg_toplevel*) { }
const xdg_toplevel_listener ToplevelListener = {ToplevelConfigure, ToplevelClose, nullptr, nullptr};

void KeymapIgnored(void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); }
void Enter(void* data, wl_keyboard*, uint32_t serial, wl_surface*, wl_array*)
{
    auto* s = static_cast<State*>(data);
    s->serial = serial;
    s->focused = true;
}
void Leave(void*, wl_keyboard*, uint32_t, wl_surface*) { }
void Key(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t) { }
void Modifiers(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { }
const wl_keyboard_listener KeyboardListener = {KeymapIgnored, Enter, Leave, Key, Modifiers, nullptr};

void Capabilities(void* data, wl_seat* seat, uint32_t capabilities)
{
    auto* s = static_cast<State*>(data);
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !s->keyboard) {
        s->keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(s->keyboard, &KeyboardListener, s);
    }
}
void SeatName(void*, wl_seat*, const char*) { }
const wl_seat_listener SeatListener = {Capabilities, SeatName};

// The clipboard's data is asked for: the pipe is kept open and never
// written, as by an owner that hangs.
void Target(void*, wl_data_source*, const char*) { }
void Send(void* data, wl_data_source*, const char*, int32_t fd)
{
    auto* s = static_cast<State*>(data);
    s->heldPipes.push_back(fd);
    s->asked = true;
}
void Cancelled(void*, wl_data_source*) { }
const wl_data_source_listener DataSourceListener = {Target, Send, Cancelled, nullptr, nullptr, nullptr};

void PrimarySend(void*, zwp_primary_selection_source_v1*, const char*, int32_t fd) { close(fd); }
void PrimaryCancelled(void*, zwp_primary_selection_source_v1* source) { zwp_primary_selection_source_v1_destroy(source); }
const zwp_primary_selection_source_v1_listener PrimarySourceListener = {PrimarySend, PrimaryCancelled};

// A white buffer for the window, which the compositor maps only with one.
wl_buffer* WhiteBuffer(wl_shm* shm)
{
    const int stride = Side * 4, size = stride * Side;
    const int fd = memfd_create("selection-flood", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, size) != 0) return nullptr;
    void* pixels = mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (pixels == MAP_FAILED) return nullptr;
    std::memset(pixels, 0xFF, static_cast<size_t>(size));
    munmap(pixels, static_cast<size_t>(size));
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, Side, Side, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

}  // namespace

int main(int argc, char** argv)
{
    const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 5000;
    const long pauseMs = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 0;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "selection_flood: no Wayland display\n");
        return 1;
    }
    State s;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &RegistryListener, &s);
    wl_display_roundtrip(display);
    if (!s.compositor || !s.shm || !s.wmBase || !s.seat || !s.dataManager || !s.primaryManager) {
        std::fprintf(stderr, "selection_flood: the compositor lacks a global this client needs\n");
        return 1;
    }
    xdg_wm_base_add_listener(s.wmBase, &WmBaseListener, &s);
    wl_seat_add_listener(s.seat, &SeatListener, &s);

    wl_surface* surface = wl_compositor_create_surface(s.compositor);
    xdg_surface* xdgSurface = xdg_wm_base_get_xdg_surface(s.wmBase, surface);
    xdg_surface_add_listener(xdgSurface, &XdgSurfaceListener, &s);
    xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdgSurface);
    xdg_toplevel_add_listener(toplevel, &ToplevelListener, &s);
    xdg_toplevel_set_app_id(toplevel, "org.example.tavrel.SelectionFlood");
    wl_surface_commit(surface);
    while (!s.configured && wl_display_dispatch(display) >= 0) { }
    wl_surface_attach(surface, WhiteBuffer(s.shm), 0, 0);
    wl_surface_commit(surface);
    while (!s.focused && wl_display_dispatch(display) >= 0) { }
    if (!s.focused) return 1;

    wl_data_device* dataDevice = wl_data_device_manager_get_data_device(s.dataManager, s.seat);
    wl_data_source* source = wl_data_device_manager_create_data_source(s.dataManager);
    wl_data_source_add_listener(source, &DataSourceListener, &s);
    for (const char* type : OfferedTypes) wl_data_source_offer(source, type);
    wl_data_device_set_selection(dataDevice, source, s.serial);
    wl_display_roundtrip(display);
    std::printf("owner\n");
    std::fflush(stdout);

    while (!s.asked && wl_display_dispatch(display) >= 0) { }
    if (!s.asked) return 1;
    zwp_primary_selection_device_v1* primary = zwp_primary_selection_device_manager_v1_get_device(s.primaryManager, s.seat);
    for (long i = 0; i < count; ++i) {
        zwp_primary_selection_source_v1* change = zwp_primary_selection_device_manager_v1_create_source(s.primaryManager);
        zwp_primary_selection_source_v1_add_listener(change, &PrimarySourceListener, &s);
        for (const char* type : OfferedTypes) zwp_primary_selection_source_v1_offer(change, type);
        zwp_primary_selection_device_v1_set_selection(primary, change, s.serial);
        if ((i + 1) % Batch != 0) continue;
        if (wl_display_roundtrip(display) < 0) return 1;
        if (pauseMs > 0) usleep(static_cast<useconds_t>(pauseMs) * 1000);
    }
    wl_display_roundtrip(display);
    std::printf("flooded\n");
    std::fflush(stdout);
    while (wl_display_dispatch(display) >= 0) { }
    return 0;
}
