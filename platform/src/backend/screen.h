// The screen a backend provides: one 32-bit framebuffer, a source of input
// events, and the few services that need the outside world (title, full
// screen). FIXME: the clipboard bridge and URL opening join this interface
// with the export and About features.
//
// The window manager draws every window of the process into the framebuffer
// and tells the screen which part changed; the screen shows it (X11) or keeps
// it for screenshots (headless). Input reaches the window manager through the
// EventSink it registers. Nothing outside backend/x11 knows about X11.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::backend {

// Receives the screen's input. Coordinates are screen pixels (after zoom).
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void penDown(int x, int y) = 0;
    virtual void penMove(int x, int y) = 0;
    virtual void penUp(int x, int y) = 0;
    // Virtual key code of the platform (VK_*), key down or up.
    virtual void key(unsigned virtualKey, bool down) = 0;
    // A typed character (UTF-32), after the key down that produced it.
    virtual void character(char32_t ch) = 0;
    // Mouse wheel at a point: positive delta away from the user (up).
    virtual void wheel(int x, int y, int delta) = 0;
    // The screen changed size; the framebuffer already has the new size.
    virtual void resized(int width, int height) = 0;
    // The user asked to close the screen (window manager close button).
    virtual void closeRequested() = 0;
};

class Screen {
public:
    virtual ~Screen() = default;

    int width() const { return width_; }
    int height() const { return height_; }
    // Pixels as 0x00RRGGBB, row by row, width() pixels a row.
    uint32_t* pixels() { return pixels_.data(); }
    const uint32_t* pixels() const { return pixels_.data(); }

    void setSink(EventSink* sink) { sink_ = sink; }

    // Shows the given part of the framebuffer (x, y, width, height).
    virtual void present(int x, int y, int w, int h) = 0;
    // Handles pending input, delivering it to the sink. With wait true it
    // blocks until at least one event was handled. Returns false once the
    // source has ended for good (script finished, display gone).
    virtual bool pump(bool wait) = 0;
    virtual void setTitle(const std::u16string& title) = 0;
    virtual void setFullScreen(bool on) = 0;
    // Changes the screen size as if the user resized it; the sink hears of it.
    virtual void resize(int width, int height);
    // Opens a URL (UTF-8) in the desktop's browser without waiting for it
    // and without reporting a failure. A screen without a desktop (headless)
    // does nothing: the log line the shell writes is all there is.
    virtual void openUrl(const std::string&) {}

protected:
    // Gives the framebuffer a new size, cleared to white.
    void allocate(int width, int height);
    EventSink* sink_ = nullptr;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> pixels_;
};

struct ScreenOptions {
    int width = 0;   // 0: the backend's default
    int height = 0;
    int zoom = 1;    // X11 only: each pixel drawn zoom x zoom
    std::u16string title;
};

}  // namespace platform::backend
