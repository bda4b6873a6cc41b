// The framebuffer shared with the X server (MIT-SHM): one System V
// shared-memory segment the size of the window that the program draws into
// and the server reads from, so that showing a part of it is one small
// request per rectangle and no copy on the program's side.
//
// It is used only where it can work: the server offers the extension, the
// connection is local (a Unix socket: a server on another machine cannot
// reach the segment), the visual's pixels are the framebuffer's own
// 0x00RRGGBB words in the program's byte order, and the program's NO_SHM
// variable (with its environment prefix) is not set to other than 0. A server that refuses to attach the segment all the same is
// caught with a temporary error handler, and the screen draws with XPutImage.
//
// The segment is marked for removal as soon as the server has attached it,
// so that it goes away with both sides even when the program dies. Each put
// asks the server to report completion; wait() blocks until it did, and the
// screen calls it before the program draws again, so pixels are never
// changed while the server still reads them.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>

namespace platform::backend::x11 {

class SharedFramebuffer {
public:
    SharedFramebuffer() = default;
    SharedFramebuffer(const SharedFramebuffer&) = delete;
    SharedFramebuffer& operator=(const SharedFramebuffer&) = delete;
    ~SharedFramebuffer() { release(false); }

    // Whether the display can share pixels with this process (see above),
    // for a visual whose pixels are 0x00RRGGBB in 32 bits.
    static bool Offered(Display* display);

    // A framebuffer of width x height pixels shared with the server, white
    // or not (the caller fills it); the one before is released. Null when
    // the server refused it.
    uint32_t* create(Display* display, Visual* visual, int depth, int width, int height);
    // Gives the segment up; with connected, the server lets go of it first.
    void release(bool connected);
    bool valid() const { return image_ != nullptr; }

    // Sends a part to the same place of the window. With last, the server
    // is asked to report when it has read the pixels of this put and every
    // one before it.
    void put(Drawable drawable, GC gc, int x, int y, int width, int height, bool last);
    // Waits (two seconds at most, or until the connection breaks) until the
    // server has read the pixels of the last put.
    void wait();

private:
    Display* display_ = nullptr;
    XShmSegmentInfo segment_{};
    XImage* image_ = nullptr;
    int completionType_ = 0;
    bool pending_ = false;
};

}  // namespace platform::backend::x11
