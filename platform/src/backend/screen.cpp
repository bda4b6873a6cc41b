/*
 * Keeps the screen's logical and device sizes, its scale and its framebuffer, and waits on extra
 * file descriptors for the backends. allocate() uses memory shared with the display when
 * sharedFramebuffer() offers some, else a vector of its own. resize(), resizeDevice() and
 * changeScale() all go through allocate() and then tell the sink the new logical size. watch()
 * keeps one Watch per fd, and waitForInput() polls them together with the screen's own fd and runs
 * the handlers that are due.
 */
#include "backend/screen.h"

#include "backend/scale_factor.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

namespace platform::backend {

void Screen::setScale(double scale, std::string source)
{
    // A non-positive scale falls back to 1, and the source is dropped at 1, so scaleSource() is
    // empty exactly then.
    scale_ = scale > 0 ? ClampScale(scale) : 1.0;
    scaleSource_ = scale_ == 1.0 ? std::string() : std::move(source);
}

void Screen::allocate(int width, int height, int deviceWidth, int deviceHeight)
{
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    width_ = width;
    height_ = height;
    // The device size is at least the logical size converted at the scale; a larger device size
    // from the desktop wins.
    deviceWidth_ = std::max(DeviceEdge(width, scale_), deviceWidth);
    deviceHeight_ = std::max(DeviceEdge(height, scale_), deviceHeight);
    const size_t count = static_cast<size_t>(deviceWidth_) * static_cast<size_t>(deviceHeight_);
    if (uint32_t* shared = sharedFramebuffer(deviceWidth_, deviceHeight_)) {
        // Swapping with an empty vector frees the own buffer's memory, not only its contents.
        std::vector<uint32_t>().swap(pixels_);
        framebuffer_ = shared;
        std::fill(shared, shared + count, 0x00FFFFFFu);
        return;
    }
    pixels_.assign(count, 0x00FFFFFFu);
    framebuffer_ = pixels_.data();
}

void Screen::changeScale(double scale, std::string source, int deviceWidth, int deviceHeight)
{
    setScale(scale, std::move(source));
    // The logical size is derived back from the device size at the new scale, at least 1 each way;
    // the device size is passed on as given.
    resizeDevice(std::max(1, LogicalPixel(deviceWidth, scale_)), std::max(1, LogicalPixel(deviceHeight, scale_)), deviceWidth,
                 deviceHeight);
}

// scale_ is a reference, so the mapping follows every later scale change.
int DeviceInputSink::x_(int device) const { return LogicalPixel(device, scale_); }

void Screen::resizeDevice(int width, int height, int deviceWidth, int deviceHeight)
{
    allocate(width, height, deviceWidth, deviceHeight);
    // The sink gets the sizes after allocate() raised them to at least 1.
    if (sink_) sink_->resized(this->width(), this->height());
}

void Screen::resize(int width, int height)
{
    allocate(width, height);
    if (sink_) sink_->resized(this->width(), this->height());
}

void Screen::watch(int fd, std::function<void()> ready, std::function<int()> wakeAfterMs)
{
    // A negative fd or an empty handler is ignored.
    if (fd < 0 || !ready) return;
    for (Watch& w : watches_) {
        if (w.fd == fd) {
            w.ready = std::move(ready);
            w.wakeAfterMs = std::move(wakeAfterMs);
            return;
        }
    }
    watches_.push_back(Watch{fd, std::move(ready), std::move(wakeAfterMs)});
}

void Screen::unwatch(int fd)
{
    std::erase_if(watches_, [fd](const Watch& w) { return w.fd == fd; });
}

bool Screen::waitForInput(int ownFd, int timeoutMs, bool& handled, short& ownEvents)
{
    handled = false;
    ownEvents = 0;
    // The watches' own wake times shorten the wait.
    int timeout = timeoutMs;
    for (const Watch& w : watches_) {
        if (!w.wakeAfterMs) continue;
        const int after = w.wakeAfterMs();
        // A negative answer sets no limit; for example, timeoutMs -1 with answers 50 and 20 waits
        // 20 ms.
        if (after >= 0) timeout = timeout < 0 ? after : std::min(timeout, after);
    }

    std::vector<pollfd> fds;
    fds.reserve(watches_.size() + 1);
    if (ownFd >= 0) fds.push_back(pollfd{ownFd, POLLIN, 0});
    const size_t firstWatch = fds.size();
    // The handlers may change the list, so they are found again by fd.
    std::vector<int> watched;
    for (const Watch& w : watches_) {
        fds.push_back(pollfd{w.fd, POLLIN, 0});
        watched.push_back(w.fd);
    }
    // With nothing to poll and no limit, poll is skipped instead of blocking forever.
    const int ready = fds.empty() && timeout < 0 ? 0 : poll(fds.data(), fds.size(), timeout);
    // On EINTR ready stays negative, so only watches whose wake time is 0 run.
    if (ready < 0 && errno != EINTR) return false;

    for (size_t i = 0; i < watched.size(); ++i) {
        const int fd = watched[i];
        auto it = std::find_if(watches_.begin(), watches_.end(), [fd](const Watch& w) { return w.fd == fd; });
        if (it == watches_.end()) continue;
        // fds holds the watches after ownFd in the order of watched, so firstWatch + i is this
        // fd's entry.
        bool due = ready > 0 && fds[firstWatch + i].revents != 0;
        if (!due && it->wakeAfterMs) due = it->wakeAfterMs() == 0;
        if (!due) continue;
        // A copy: the handler may unwatch its own fd.
        std::function<void()> handler = it->ready;
        handler();
        handled = true;
    }
    // ownEvents stays 0 after a timeout or an interrupted poll.
    if (ownFd >= 0 && ready > 0) ownEvents = fds[0].revents;
    return true;
}

}  // namespace platform::backend
