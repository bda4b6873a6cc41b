// The screen a backend provides: one 32-bit framebuffer, a source of input
// events, and the few services that need the outside world (title, full
// screen, the desktop clipboard, opening URLs).
//
// The window manager draws every window of the process into the framebuffer
// and tells the screen which part changed; one of three screens shows it in
// a desktop window (X11 or Wayland) or keeps it for screenshots (headless).
// Input reaches the window manager through the EventSink it registers.
// Only backend/x11 and backend/wayland speak their protocols; the start-up
// only picks which screen to make.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform::backend {

// The pointer's buttons; the pen is the left one.
enum class MouseButton { Left, Right, Middle };

// Receives the screen's input. Coordinates are the screen's logical pixels
// (after zoom, and mapped back from device pixels at a scale factor).
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void penDown(int x, int y) = 0;
    virtual void penMove(int x, int y) = 0;
    virtual void penUp(int x, int y) = 0;
    // Any button of the pointer; the left one is the pen. A sink that knows
    // only the pen ignores the others.
    virtual void buttonDown(MouseButton button, int x, int y)
    {
        if (button == MouseButton::Left) penDown(x, y);
    }
    virtual void buttonUp(MouseButton button, int x, int y)
    {
        if (button == MouseButton::Left) penUp(x, y);
    }
    // The time of the next button press, in milliseconds of the source's own
    // clock (which may wrap). Presses that come without a time are never
    // taken for a double click, which keeps scripted runs free of them.
    virtual void pressTime(uint32_t) { }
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

// What the program's clipboard holds, as the desktop sees it: Unicode text
// (UTF-8 here) and an RTF document. derivedText marks a text made from the
// document for programs that take only text.
struct ClipboardContents {
    bool hasText = false;
    bool derivedText = false;
    std::string text;
    bool hasRtf = false;
    std::string rtf;
    bool empty() const { return !hasText && !hasRtf; }
};

enum class ClipboardKind { Text, Rtf };

// How long the program waits for other programs' data on the desktop
// clipboard while its clipboard is open once, whatever it asks for in that
// time.
constexpr std::chrono::milliseconds ClipboardFetchDeadline{2000};

// Where the screen's window stands on the desktop, in the desktop's pixels:
// its rectangle out of maximised and full screen, and whether it is
// maximised.
struct ScreenPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool maximized = false;
};

// The desktop's choices for the pointer: the longest time between the
// presses of a double click, in milliseconds, and how far the pointer may
// move from a press before it drags, in logical pixels. 0 where the desktop
// says nothing: the platform's own values apply.
struct PointerSettings {
    unsigned doubleClickMs = 0;
    int dragThreshold = 0;
    bool operator==(const PointerSettings&) const = default;
};

// One picture of the screen's icon: width x height pixels, row by row, each
// 0xAARRGGBB (AA the opacity).
struct ScreenIcon {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// A part of the framebuffer, in device pixels.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class Screen {
public:
    virtual ~Screen() = default;

    // The screen's size in logical pixels: what every window and message
    // sees.
    int width() const { return width_; }
    int height() const { return height_; }
    // The framebuffer: device pixels, logical x scale() (the same at scale
    // 1), as 0x00RRGGBB, row by row, deviceWidth() pixels a row.
    int deviceWidth() const { return deviceWidth_; }
    int deviceHeight() const { return deviceHeight_; }
    uint32_t* pixels() { return framebuffer_; }
    const uint32_t* pixels() const { return framebuffer_; }
    // Device pixels per logical pixel, and what chose it (empty at 1).
    double scale() const { return scale_; }
    const std::string& scaleSource() const { return scaleSource_; }

    void setSink(EventSink* sink) { sink_ = sink; }

    // Which screen runs, for the log and the window dump: "headless",
    // "x11" or "wayland".
    virtual std::string name() const { return "headless"; }

    // Shows the given parts of the framebuffer, and only those: the rest of
    // the picture on show is as it was. Parts may overlap and may reach
    // past the framebuffer (what lies outside is ignored).
    virtual void present(std::span<const ScreenRect> parts) = 0;
    // Shows one part (x, y, width, height, in device pixels).
    void present(int x, int y, int w, int h)
    {
        const ScreenRect part{x, y, w, h};
        present(std::span(&part, 1));
    }
    // Handles pending input, delivering it to the sink. With wait true it
    // blocks until at least one event was handled. Returns false once the
    // source has ended for good (script finished, display gone).
    virtual bool pump(bool wait) = 0;
    virtual void setTitle(const std::u16string& title) = 0;
    // The icon the desktop shows for the screen's window, in every size the
    // program has (the desktop picks). A screen without a desktop ignores it.
    virtual void setIcon(const std::vector<ScreenIcon>&) { }
    virtual void setFullScreen(bool on) = 0;
    // The window's placement on the desktop; false for a screen that is the
    // whole display (headless), which has none.
    virtual bool placement(ScreenPlacement&) { return false; }
    // Places the window: the rectangle is first brought onto the monitor it
    // overlaps most (onto the first one when it overlaps none, so a monitor
    // unplugged since leaves nothing off screen), then shown maximised when
    // asked. A size given on the command line is kept. False when the
    // screen has no placement.
    virtual bool place(const ScreenPlacement&) { return false; }
    // Changes the screen size as if the user resized it; the sink hears of it.
    virtual void resize(int width, int height);
    // The smallest the window may be, in logical pixels (the main window's
    // MINMAXINFO): a desktop screen tells its desktop, so that the user
    // cannot make it smaller, and place() makes no stored rectangle
    // smaller; a size given on the command line stays as given. A screen
    // without a desktop only keeps it.
    virtual void setMinimumSize(int width, int height)
    {
        minimumWidth_ = width < 1 ? 1 : width;
        minimumHeight_ = height < 1 ? 1 : height;
    }
    int minimumWidth() const { return minimumWidth_; }
    int minimumHeight() const { return minimumHeight_; }
    // Opens a URL (UTF-8) in the desktop's browser without waiting for it
    // and without reporting a failure. A screen without a desktop (headless)
    // does nothing: the log line the shell writes is all there is.
    virtual void openUrl(const std::string&) { }

    // The desktop clipboard. A screen without one (headless) keeps the
    // program's clipboard in the process and needs none of these.
    // The program's clipboard changed; empty contents give the desktop
    // clipboard up.
    virtual void publishClipboard(const ClipboardContents&) { }
    // Another program's data of the kind (UTF-8 for text), read before the
    // deadline; false when no other program offers it in time.
    virtual bool fetchClipboard(ClipboardKind, std::string&, std::chrono::steady_clock::time_point) { return false; }
    virtual bool clipboardOffers(ClipboardKind) { return false; }
    // At exit: hands the program's clipboard to a clipboard manager.
    virtual void handOverClipboard() { }
    // The PRIMARY selection of the desktop: the program offers the text
    // (UTF-8) there, or gives it up with null. A screen without a desktop
    // needs none of it: the clipboard module keeps the text.
    virtual void publishPrimary(const std::string*) { }
    // Whether another program took PRIMARY since the program last offered
    // its text there.
    virtual bool primaryTaken() { return false; }
    // Called when another program took the desktop clipboard.
    void setClipboardLostHandler(std::function<void()> handler) { clipboardLost_ = std::move(handler); }

    // The program is closing on the desktop's request (a signal): waits for
    // other programs (another clipboard owner's data) give up at once from
    // now on.
    void endWaits() { waitsEnded_ = true; }
    bool waitsEnded() const { return waitsEnded_; }

    // The desktop's pointer settings as they are now (they follow the
    // desktop's changes). A screen without a desktop has none.
    virtual PointerSettings pointerSettings() { return {}; }
    // The dots per inch the desktop tells its programs to draw text at (on
    // X11 its settings manager's or its resources' Xft DPI), as it is now;
    // 0 when it tells none: 96 for each unit of scale() then.
    virtual double desktopDpi() { return 0; }

    // Whether the screen is the desktop's active window, the one that gets
    // the keys. A screen that is the whole display (headless) always is.
    virtual bool inFront() { return true; }
    // Asks the desktop to make the screen the active window.
    virtual void bringToFront() { }
    // The desktop's activation token for the next bringToFront(), handed
    // over by a second start (empty: none). A screen whose desktop needs
    // none ignores it.
    virtual void setActivationToken(const std::string&) { }

    // Other sources of input that the screen waits on together with its own
    // (a socket, a pipe): pump() calls ready whenever fd is readable, has hung
    // up or failed. When wakeAfterMs is given, a waiting pump() also wakes
    // after that many milliseconds (a negative answer: no limit) and calls
    // ready once the answer is 0, so a watch can keep its own time. Handlers may add and remove
    // watches, themselves included. One watch per fd; watching it again
    // replaces the handlers.
    void watch(int fd, std::function<void()> ready, std::function<int()> wakeAfterMs = {});
    void unwatch(int fd);

protected:
    // Waits (up to timeoutMs, or without limit when negative) until ownFd, a
    // watched fd or a watch's wake time is ready, and runs the handlers of the
    // watches that are due (readable, or a wake time of 0). ownEvents gets
    // ownFd's poll events (ownFd may be -1: a screen without a connection of
    // its own); handled says whether a handler ran. False when poll failed.
    bool waitForInput(int ownFd, int timeoutMs, bool& handled, short& ownEvents);

    // A new size from the desktop: logical and device sizes at once; the
    // sink hears of it.
    void resizeDevice(int width, int height, int deviceWidth, int deviceHeight);
    // Sets the scale factor; before the first allocate only.
    void setScale(double scale, std::string source);
    // The desktop changed the scale while the screen is shown: the
    // framebuffer keeps the given device size, its logical size follows the
    // new scale, and the sink hears of the new size (the windows are laid
    // out and painted again at the new scale).
    void changeScale(double scale, std::string source, int deviceWidth, int deviceHeight);
    // Gives the screen a new logical size and the framebuffer its device
    // size (logical x scale, or the given device size when it is at least
    // that: a desktop window of any size), cleared to white.
    void allocate(int width, int height, int deviceWidth = 0, int deviceHeight = 0);
    // Memory for a framebuffer of the device size that the screen shares
    // with its display, so that showing a part needs no copy; null when it
    // has none, and the framebuffer is the screen's own. Asked by every
    // allocate(); the memory must stay until the next call or the screen's
    // end.
    virtual uint32_t* sharedFramebuffer(int, int) { return nullptr; }
    EventSink* sink_ = nullptr;
    std::function<void()> clipboardLost_;

private:
    struct Watch {
        int fd = -1;
        std::function<void()> ready;
        std::function<int()> wakeAfterMs;
    };
    std::vector<Watch> watches_;
    bool waitsEnded_ = false;

    int width_ = 0;
    int height_ = 0;
    int minimumWidth_ = 1;
    int minimumHeight_ = 1;
    int deviceWidth_ = 0;
    int deviceHeight_ = 0;
    double scale_ = 1.0;
    std::string scaleSource_;
    std::vector<uint32_t> pixels_;  // the framebuffer, unless it is shared
    uint32_t* framebuffer_ = nullptr;
};

// Forwards input given in device pixels to a sink as logical pixels.
class DeviceInputSink final : public EventSink {
public:
    DeviceInputSink(EventSink*& target, const double& scale) : target_(target), scale_(scale) { }
    void penDown(int x, int y) override
    {
        if (target_) target_->penDown(x_(x), y_(y));
    }
    void penMove(int x, int y) override
    {
        if (target_) target_->penMove(x_(x), y_(y));
    }
    void penUp(int x, int y) override
    {
        if (target_) target_->penUp(x_(x), y_(y));
    }
    void buttonDown(MouseButton button, int x, int y) override
    {
        if (target_) target_->buttonDown(button, x_(x), y_(y));
    }
    void buttonUp(MouseButton button, int x, int y) override
    {
        if (target_) target_->buttonUp(button, x_(x), y_(y));
    }
    void pressTime(uint32_t time) override
    {
        if (target_) target_->pressTime(time);
    }
    void key(unsigned virtualKey, bool down) override
    {
        if (target_) target_->key(virtualKey, down);
    }
    void character(char32_t ch) override
    {
        if (target_) target_->character(ch);
    }
    void wheel(int x, int y, int delta) override
    {
        if (target_) target_->wheel(x_(x), y_(y), delta);
    }
    void resized(int width, int height) override
    {
        if (target_) target_->resized(width, height);
    }
    void closeRequested() override
    {
        if (target_) target_->closeRequested();
    }

private:
    int x_(int device) const;
    int y_(int device) const { return x_(device); }
    EventSink*& target_;
    const double& scale_;
};

struct ScreenOptions {
    int width = 0;  // 0: the backend's default
    int height = 0;
    int zoom = 1;  // X11 only: each pixel drawn zoom x zoom
    std::u16string title;
    // Device pixels per logical pixel; 0: not given, the X11 screen asks
    // the X resources (Xft.dpi), the Wayland screen follows its outputs'
    // scale, the headless screen takes 1.
    double scale = 0;
    std::string scaleSource;  // what gave scale, for the log
};

}  // namespace platform::backend
