// The framebuffer shared with the X server (x11_shm.h).
#include "backend/x11/x11_shm.h"

#include <X11/Xutil.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "kernel/program.h"

namespace platform::backend::x11 {
namespace {

// The longest wait() blocks for the server's completion event before it returns anyway.
constexpr auto CompletionLimit = std::chrono::seconds(2);

// Set by the temporary error handler while the server attaches a segment.
bool g_attachRefused = false;

int OnAttachError(Display*, XErrorEvent*)
{
    // Returning 0 lets Xlib carry on; create reads the flag after its second XSync.
    g_attachRefused = true;
    return 0;
}

// Whether the connection is a Unix socket: the server runs on this machine.
bool LocalConnection(Display* display)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // A failing getsockname counts as remote, so shared memory is not used.
    if (getsockname(ConnectionNumber(display), reinterpret_cast<sockaddr*>(&address), &length) != 0) return false;
    return address.ss_family == AF_UNIX;
}

}  // namespace

bool SharedFramebuffer::Offered(Display* display)
{
    const char* refused = kernel::ProgramEnvironment("NO_SHM");
    // Any non-empty value other than 0 turns sharing off; unset, empty or 0 leave it on.
    if (refused && *refused && std::strcmp(refused, "0") != 0) return false;
    if (!LocalConnection(display) || !XShmQueryExtension(display)) return false;
    // The program writes pixels as native 32-bit words, so the server must read images in the same
    // byte order.
    const int native = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    return ImageByteOrder(display) == native;
}

uint32_t* SharedFramebuffer::create(Display* display, Visual* visual, int depth, int width, int height)
{
    // Releasing with the connection up makes the server detach the old segment before a new one
    // takes its place.
    release(true);
    display_ = display;
    // ShmCompletion is an offset from the extension's event base; wait() looks for this exact
    // type.
    completionType_ = XShmGetEventBase(display) + ShmCompletion;
    image_ = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment_,
                             static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image_) return nullptr;
    // The framebuffer's rows are whole 32-bit pixels, one after the other.
    if (image_->bits_per_pixel != 32 || image_->bytes_per_line != width * 4) {
        XDestroyImage(image_);
        image_ = nullptr;
        return nullptr;
    }
    // With the row check above, size is width * 4 * height: 100 x 50 pixels need 20000 bytes.
    const size_t size = static_cast<size_t>(image_->bytes_per_line) * static_cast<size_t>(height);
    // Mode 0600 limits access to the segment to its owning user.
    segment_.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (segment_.shmid < 0) {
        XDestroyImage(image_);
        image_ = nullptr;
        return nullptr;
    }
    segment_.shmaddr = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    // shmat reports failure as (void*)-1, not null; the segment nobody attached is removed at
    // once.
    if (segment_.shmaddr == reinterpret_cast<char*>(-1)) {
        shmctl(segment_.shmid, IPC_RMID, nullptr);
        XDestroyImage(image_);
        image_ = nullptr;
        return nullptr;
    }
    image_->data = segment_.shmaddr;
    segment_.readOnly = True;  // the server only reads it

    // Errors of earlier requests go to the usual handler; only the attach's
    // own is caught here.
    XSync(display, False);
    g_attachRefused = false;
    XErrorHandler previous = XSetErrorHandler(OnAttachError);
    const Status attached = XShmAttach(display, &segment_);
    // The second sync waits for the server's answer to the attach, so a refusal reaches
    // OnAttachError before the old handler is restored.
    XSync(display, False);
    XSetErrorHandler(previous);
    // Marked for removal whether or not the attach worked: the system frees the segment once its
    // last attachment goes.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (!attached || g_attachRefused) {
        shmdt(segment_.shmaddr);
        image_->data = nullptr;
        XDestroyImage(image_);
        image_ = nullptr;
        return nullptr;
    }
    return reinterpret_cast<uint32_t*>(segment_.shmaddr);
}

void SharedFramebuffer::release(bool connected)
{
    if (!image_) return;
    // Without a connection, as in the destructor, no X request is made; only this process
    // detaches.
    if (connected) {
        wait();
        // wait() comes first so the server has finished reading before it detaches; the sync makes
        // the detach take effect before shmdt.
        XShmDetach(display_, &segment_);
        XSync(display_, False);
    }
    pending_ = false;
    shmdt(segment_.shmaddr);
    image_->data = nullptr;  // the segment is not Xlib's to free
    XDestroyImage(image_);
    image_ = nullptr;
}

void SharedFramebuffer::put(Drawable drawable, GC gc, int x, int y, int width, int height, bool last)
{
    if (!image_) return;
    // Source and destination share x and y, because the framebuffer has the window's layout.
    XShmPutImage(display_, drawable, gc, image_, x, y, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                 last ? True : False);
    // Only a last put sets pending_, so wait() returns at once when no such put was sent.
    if (last) pending_ = true;
}

void SharedFramebuffer::wait()
{
    if (!pending_) return;
    // Cleared up front: a timeout or broken connection also ends the wait, and later calls do not
    // block again for this put.
    pending_ = false;
    XFlush(display_);
    const auto deadline = std::chrono::steady_clock::now() + CompletionLimit;
    XEvent event;
    // Other events stay queued for the screen's loop.
    while (!XCheckTypedEvent(display_, completionType_, &event)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        pollfd readable{ConnectionNumber(display_), POLLIN, 0};
        // One ms is added so that a remainder cut down to whole ms does not wake early and spin;
        // EINTR only loops to recompute the time left.
        if (poll(&readable, 1, static_cast<int>(left.count()) + 1) < 0 && errno != EINTR) return;
        // A hung-up or broken connection ends the wait, since no completion can arrive.
        if (readable.revents & (POLLHUP | POLLERR | POLLNVAL)) return;
        // Reads what the socket holds into Xlib's queue, where XCheckTypedEvent can find the
        // completion.
        XEventsQueued(display_, QueuedAfterReading);
    }
}

}  // namespace platform::backend::x11
