// The pixels the Wayland screen shows: two shared-memory buffers in the
// framebuffer's format (0x00RRGGBB is the protocol's XRGB8888), used in
// turn. present() fills a buffer the compositor does not hold, copying what
// changed in the framebuffer since that buffer was last filled, attaches it
// and tells the compositor the presented parts through damage_buffer. When
// both buffers are held, present() takes the releases already sent without
// waiting for more, and else leaves the parts for the event loop, which
// shows them as soon as a release comes (a compositor gives the older
// buffer back once it has shown the newer, up to a frame later); the
// framebuffer is the only copy of the picture, so nothing is lost, and the
// program never waits for the compositor's repaint.
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "backend/wayland/wayland_screen_window.h"

namespace platform::backend::wayland {
namespace {

constexpr size_t BufferCount = 2;

}  // namespace

ShmBuffer::~ShmBuffer()
{
    if (buffer) wl_buffer_destroy(buffer);
    if (data) munmap(data, bytes);
}

const wl_buffer_listener WaylandScreen::BufferListener = {
    [](void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy = false; },
};

std::unique_ptr<ShmBuffer> WaylandScreen::makeBuffer(int width, int height)
{
    const size_t stride = static_cast<size_t>(width) * 4;
    const size_t bytes = stride * static_cast<size_t>(height);
    const int fd = memfd_create("screen-buffer", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
        close(fd);
        return nullptr;
    }
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    auto buffer = std::make_unique<ShmBuffer>();
    buffer->data = static_cast<uint32_t*>(data);
    buffer->bytes = bytes;
    buffer->width = width;
    buffer->height = height;
    buffer->stale.add(Area{0, 0, width, height});
    wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<int32_t>(bytes));
    buffer->buffer = wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    // Releases come on their own queue, which present() may read alone.
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(buffer->buffer), releaseQueue_);
    wl_buffer_add_listener(buffer->buffer, &BufferListener, buffer.get());
    return buffer;
}

ShmBuffer* WaylandScreen::freeBuffer()
{
    // Buffers of an older size go once the compositor has let them go.
    std::erase_if(buffers_, [this](const auto& buffer) {
        return !buffer->busy && (buffer->width != deviceWidth() || buffer->height != deviceHeight());
    });
    size_t current = 0;
    for (auto& buffer : buffers_) {
        if (buffer->width != deviceWidth() || buffer->height != deviceHeight()) continue;
        if (!buffer->busy) return buffer.get();
        ++current;
    }
    if (current >= BufferCount) return nullptr;
    auto buffer = makeBuffer(deviceWidth(), deviceHeight());
    if (!buffer) return nullptr;
    buffers_.push_back(std::move(buffer));
    return buffers_.back().get();
}

void WaylandScreen::takeReleases()
{
    if (lost_) return;
    if (wl_display_dispatch_queue_pending(display_, releaseQueue_) < 0) return markLost();
    wl_display_flush(display_);
    if (wl_display_prepare_read_queue(display_, releaseQueue_) != 0) {
        if (wl_display_dispatch_queue_pending(display_, releaseQueue_) < 0) markLost();
        return;
    }
    pollfd readable{wl_display_get_fd(display_), POLLIN, 0};
    if (poll(&readable, 1, 0) > 0 && (readable.revents & POLLIN)) {
        // Events of other objects read here wait on their queue for pump().
        if (wl_display_read_events(display_) < 0 && errno != EAGAIN) return markLost();
    } else {
        wl_display_cancel_read(display_);
    }
    if (wl_display_dispatch_queue_pending(display_, releaseQueue_) < 0) markLost();
}

void Parts::add(const Area& area)
{
    if (area.empty()) return;
    for (const Area& known : areas) {
        if (area.left >= known.left && area.top >= known.top && area.right <= known.right && area.bottom <= known.bottom) return;
    }
    areas.push_back(area);
    if (areas.size() <= MaxParts) return;
    Area bounds;
    for (const Area& known : areas) bounds.add(known);
    areas.assign(1, bounds);
}

void WaylandScreen::present(std::span<const ScreenRect> parts)
{
    finishWindow();
    // A size the first configure asked for comes first: the picture drawn
    // for the old one is not shown.
    if (lost_ || !configured_ || !surface_ || startResizePending_) return;
    for (const ScreenRect& part : parts) {
        // Clamp in 64 bits: x + w may not fit an int.
        const Area area{static_cast<int>(std::clamp<int64_t>(part.x, 0, deviceWidth())),
                        static_cast<int>(std::clamp<int64_t>(part.y, 0, deviceHeight())),
                        static_cast<int>(std::clamp<int64_t>(int64_t{part.x} + part.width, 0, deviceWidth())),
                        static_cast<int>(std::clamp<int64_t>(int64_t{part.y} + part.height, 0, deviceHeight()))};
        if (area.empty()) continue;
        damage_.add(area);
        for (auto& buffer : buffers_) {
            // A buffer of another size (held by the compositor across a
            // resize) is stale all over should the framebuffer get its size
            // back.
            if (buffer->width == deviceWidth() && buffer->height == deviceHeight()) {
                buffer->stale.add(area);
            } else {
                buffer->stale.clear();
                buffer->stale.add(Area{0, 0, buffer->width, buffer->height});
            }
        }
    }
    if (damage_.empty()) return;

    ShmBuffer* buffer = freeBuffer();
    if (!buffer) {
        takeReleases();
        buffer = freeBuffer();
    }
    if (!buffer || lost_) return;  // the event loop shows it once a buffer is back

    // Only what the buffer lacks is copied, part by part.
    const size_t stride = static_cast<size_t>(buffer->width);
    for (const Area& stale : buffer->stale.areas) {
        const size_t bytes = static_cast<size_t>(stale.right - stale.left) * 4;
        for (int row = stale.top; row < stale.bottom; ++row) {
            const size_t offset = stride * static_cast<size_t>(row) + static_cast<size_t>(stale.left);
            std::memcpy(buffer->data + offset, pixels() + offset, bytes);
        }
    }
    buffer->stale.clear();
    setDestination(buffer->width, buffer->height);
    wl_surface_attach(surface_, buffer->buffer, 0, 0);
    for (const Area& part : damage_.areas)
        wl_surface_damage_buffer(surface_, part.left, part.top, part.right - part.left, part.bottom - part.top);
    wl_surface_commit(surface_);
    buffer->busy = true;
    damage_.clear();
    const bool first = !shown_;
    shown_ = true;
    // The token the program was launched with, now that the window shows.
    if (first && !activationToken_.empty()) bringToFront();
    if (wl_display_flush(display_) < 0 && errno != EAGAIN) markLost();
}

void WaylandScreen::show() { present(0, 0, deviceWidth(), deviceHeight()); }

}  // namespace platform::backend::wayland
