// Input from the screen: a press of any pointer button goes to the window
// under it (which keeps the pointer until every button is up), or to the
// window that holds the capture; keys and characters go to the focused
// window or else the active one, and while a modal loop runs only to its
// window or the focus inside it. Everything is posted, so it is handled in
// order by whichever message loop runs. A press activates the window pressed
// unless it has WS_EX_NOACTIVATE (bars, pop-up menus, tooltips). Pointer
// moves without a button down (a mouse hovering, where the screen reports
// it) reach the window under the pointer as WM_MOUSEMOVE without button
// bits, and the window the pointer left gets WM_MOUSELEAVE.
//
// Every pointer message carries the buttons and the Shift and Control keys
// held (MK_*). Presses of the left button in quick succession at one spot
// count as a double and a triple click; a window whose class asks for it
// (CS_DBLCLKS) hears them as WM_LBUTTONDBLCLK and WM_LBUTTONTRIPLECLK, any
// other one as plain presses. A press whose time the screen did not give
// is always a single click.
#include <cstdlib>

#include "backend/screen.h"
#include "gdi/gdi_internal.h"
#include "user/window_manager.h"

namespace platform::user {
namespace {

HWND g_capture = nullptr;
// The program's own double-click time; 0: the desktop's, else the default.
UINT g_doubleClickMs = 0;

using backend::MouseButton;

WPARAM ButtonBit(MouseButton button)
{
    switch (button) {
    case MouseButton::Left: return MK_LBUTTON;
    case MouseButton::Right: return MK_RBUTTON;
    case MouseButton::Middle: return MK_MBUTTON;
    }
    return 0;
}

UINT DownMessage(MouseButton button)
{
    switch (button) {
    case MouseButton::Left: return WM_LBUTTONDOWN;
    case MouseButton::Right: return WM_RBUTTONDOWN;
    case MouseButton::Middle: return WM_MBUTTONDOWN;
    }
    return WM_NULL;
}

UINT UpMessage(MouseButton button)
{
    switch (button) {
    case MouseButton::Left: return WM_LBUTTONUP;
    case MouseButton::Right: return WM_RBUTTONUP;
    case MouseButton::Middle: return WM_MBUTTONUP;
    }
    return WM_NULL;
}

// The last press of the left button, to tell the next one's click count.
struct LastClick {
    bool timed = false;
    uint32_t time = 0;
    int x = 0;
    int y = 0;
    HWND window = nullptr;
    int count = 0;
};

constexpr int MostClicks = 3;

class InputSink : public backend::EventSink {
public:
    void penDown(int x, int y) override { buttonDown(MouseButton::Left, x, y); }
    void penUp(int x, int y) override { buttonUp(MouseButton::Left, x, y); }
    void pressTime(uint32_t ms) override
    {
        pressTime_ = ms;
        timed_ = true;
    }

    void buttonDown(MouseButton button, int x, int y) override
    {
        const bool timed = timed_;
        timed_ = false;
        leaveHover();
        const bool first = buttons_ == 0;
        buttons_ |= ButtonBit(button);
        HWND w = nullptr;
        if (IsWindow(g_capture)) {
            w = g_capture;
        } else if (!first && IsWindow(capture_)) {
            // Another button while one is held: the window that has the
            // pointer keeps it.
            w = capture_;
        } else {
            CaptionHit hit = CaptionHit::None;
            w = WindowFromScreenPoint(POINT{x, y}, &hit);
            capture_ = nullptr;
            if (!w) return;
            HWND top = w;
            while (top->parent) top = top->parent;
            if (top != GetActiveWindow() && !(top->exStyle & WS_EX_NOACTIVATE)) RaiseTopLevel(top);
            if (hit == CaptionHit::OkButton && button == MouseButton::Left) {
                PostInternal(w, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
                return;
            }
            if (hit != CaptionHit::None) return;
        }
        capture_ = w;
        UINT message = DownMessage(button);
        if (button == MouseButton::Left) {
            const int count = countClick(w, x, y, timed);
            if (w->classStyle & CS_DBLCLKS) {
                if (count == 2) message = WM_LBUTTONDBLCLK;
                else if (count == 3) message = WM_LBUTTONTRIPLECLK;
            }
        } else {
            // Another button between two presses of the left one breaks the
            // series.
            last_ = LastClick{};
        }
        post(w, message, x, y);
    }
    void penMove(int x, int y) override
    {
        if (buttons_) {
            if (HWND target = penTarget()) post(target, WM_MOUSEMOVE, x, y);
            return;
        }
        // Hovering.
        HWND w = IsWindow(g_capture) ? g_capture : WindowFromScreenPoint(POINT{x, y}, nullptr);
        if (w != hover_) leaveHover();
        hover_ = w;
        if (w) post(w, WM_MOUSEMOVE, x, y);
    }
    void buttonUp(MouseButton button, int x, int y) override
    {
        // A lifted pen that was never down still reaches the capture, as it
        // always has; the other buttons must have been pressed.
        if (!(buttons_ & ButtonBit(button)) && button != MouseButton::Left) return;
        buttons_ &= ~ButtonBit(button);
        if (HWND target = penTarget()) post(target, UpMessage(button), x, y);
        if (!buttons_) capture_ = nullptr;
    }
    void key(unsigned virtualKey, bool down) override
    {
        if (virtualKey == VK_SHIFT) shift_ = down;
        if (virtualKey == VK_CONTROL) control_ = down;
        if (HWND w = target()) PostInternal(w, down ? WM_KEYDOWN : WM_KEYUP, virtualKey, down ? 1 : 0xC0000001);
    }
    void character(char32_t ch) override
    {
        HWND w = target();
        if (!w) return;
        if (ch > 0xFFFF) {
            const char32_t v = ch - 0x10000;
            PostInternal(w, WM_CHAR, 0xD800 + (v >> 10), 1);
            PostInternal(w, WM_CHAR, 0xDC00 + (v & 0x3FF), 1);
        } else {
            PostInternal(w, WM_CHAR, ch, 1);
        }
    }
    void wheel(int x, int y, int delta) override
    {
        HWND w = WindowFromScreenPoint(POINT{x, y}, nullptr);
        if (w) PostInternal(w, WM_MOUSEWHEEL, MAKEWPARAM(keys(), static_cast<short>(delta)), MAKELPARAM(x, y));
    }
    void resized(int width, int height) override { ScreenResized(width, height); }
    void closeRequested() override
    {
        if (HWND m = MainWindow()) PostInternal(m, WM_CLOSE, 0, 0);
    }

    void reset()
    {
        capture_ = hover_ = nullptr;
        buttons_ = 0;
        shift_ = control_ = false;
        timed_ = false;
        last_ = LastClick{};
        g_capture = nullptr;
        g_doubleClickMs = 0;
    }
    void forget(HWND window)
    {
        if (capture_ == window) capture_ = nullptr;
        if (hover_ == window) hover_ = nullptr;
        if (last_.window == window) last_ = LastClick{};
    }

private:
    // The focused window, or else the active one; while a modal loop runs,
    // always a window of the innermost one: the keyboard never reaches a
    // window under the dialog, message box or menu the user has in front.
    static HWND target()
    {
        HWND f = GetFocus();
        if (HWND modal = InnermostModalWindow()) {
            for (HWND w = f; w; w = w->parent)
                if (w == modal) return f;
            return modal;
        }
        if (f) return f;
        return GetActiveWindow();
    }
    // The window that gets the pointer's moves and the releases: the capture
    // taken since a button went down, or else the window it went down on.
    HWND penTarget() const
    {
        if (IsWindow(g_capture)) return g_capture;
        return IsWindow(capture_) ? capture_ : nullptr;
    }
    void leaveHover()
    {
        if (IsWindow(hover_)) PostInternal(hover_, WM_MOUSELEAVE, 0, 0);
        hover_ = nullptr;
    }
    // This press's place in a series of clicks: 1, 2 or 3.
    int countClick(HWND window, int x, int y, bool timed)
    {
        const int half = DoubleClickBox / 2;
        const bool follows = timed && last_.timed && last_.window == window && last_.count < MostClicks &&
                             pressTime_ - last_.time <= GetDoubleClickTime() && std::abs(x - last_.x) <= half &&
                             std::abs(y - last_.y) <= half;
        const int count = follows ? last_.count + 1 : 1;
        // The box stays where the series began.
        if (!follows) {
            last_.x = x;
            last_.y = y;
        }
        last_.timed = timed;
        last_.time = pressTime_;
        last_.window = window;
        last_.count = count;
        return count;
    }
    WPARAM keys() const { return buttons_ | (shift_ ? MK_SHIFT : 0) | (control_ ? MK_CONTROL : 0); }
    void post(HWND w, UINT message, int x, int y) const
    {
        POINT p{x, y};
        ScreenToClient(w, &p);
        PostInternal(w, message, keys(), MAKELPARAM(p.x, p.y));
    }

    HWND capture_ = nullptr;
    HWND hover_ = nullptr;
    WPARAM buttons_ = 0;
    bool shift_ = false;
    bool control_ = false;
    bool timed_ = false;
    uint32_t pressTime_ = 0;
    LastClick last_;
};

InputSink g_sink;

}  // namespace

backend::EventSink* InputEventSink() { return &g_sink; }

void ResetInput() { g_sink.reset(); }

void InputWindowDestroyed(HWND window)
{
    if (g_capture == window) g_capture = nullptr;
    g_sink.forget(window);
}

}  // namespace platform::user

using namespace platform::user;

HWND SetCapture(HWND window)
{
    HWND old = GetCapture();
    g_capture = IsWindow(window) ? window : nullptr;
    if (old && old != g_capture) SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(g_capture));
    return old;
}

BOOL ReleaseCapture()
{
    HWND old = GetCapture();
    g_capture = nullptr;
    if (old) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return IsWindow(g_capture) ? g_capture : nullptr; }

UINT GetDoubleClickTime()
{
    if (g_doubleClickMs) return g_doubleClickMs;
    platform::backend::Screen* screen = platform::gdi::CurrentScreen();
    const unsigned desktop = screen ? screen->pointerSettings().doubleClickMs : 0;
    return desktop ? desktop : DefaultDoubleClickMs;
}

BOOL SetDoubleClickTime(UINT milliseconds)
{
    g_doubleClickMs = milliseconds;
    return TRUE;
}
