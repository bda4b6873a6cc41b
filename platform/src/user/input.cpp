// Input from the screen: the pen goes to the window under it (which keeps
// it until the pen is lifted), or to the window that holds the capture,
// keys and characters to the focused window or else the active one, and
// while a modal loop runs only to its window or the focus inside it.
// Everything is posted, so it is handled in order by whichever message loop
// runs. A tap activates the window tapped unless it has WS_EX_NOACTIVATE
// (bars, pop-up menus, tooltips). Pointer moves without the pen down (a
// mouse hovering, where the screen reports it) reach the window under the
// pointer as WM_MOUSEMOVE without MK_LBUTTON, and the window the pointer
// left gets WM_MOUSELEAVE.
#include "backend/screen.h"
#include "gdi/gdi_internal.h"
#include "user/window_manager.h"

namespace platform::user {
namespace {

HWND g_capture = nullptr;

class InputSink : public backend::EventSink {
public:
    void penDown(int x, int y) override
    {
        leaveHover();
        penIsDown_ = true;
        if (IsWindow(g_capture)) {
            capture_ = g_capture;
            post(capture_, WM_LBUTTONDOWN, x, y);
            return;
        }
        CaptionHit hit = CaptionHit::None;
        HWND w = WindowFromScreenPoint(POINT{x, y}, &hit);
        capture_ = nullptr;
        if (!w) return;
        HWND top = w;
        while (top->parent) top = top->parent;
        if (top != GetActiveWindow() && !(top->exStyle & WS_EX_NOACTIVATE)) RaiseTopLevel(top);
        if (hit == CaptionHit::OkButton) {
            PostInternal(w, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
            return;
        }
        if (hit != CaptionHit::None) return;
        capture_ = w;
        post(w, WM_LBUTTONDOWN, x, y);
    }
    void penMove(int x, int y) override
    {
        if (penIsDown_) {
            if (HWND target = penTarget()) post(target, WM_MOUSEMOVE, x, y);
            return;
        }
        // Hovering.
        HWND w = IsWindow(g_capture) ? g_capture : WindowFromScreenPoint(POINT{x, y}, nullptr);
        if (w != hover_) leaveHover();
        hover_ = w;
        if (w) post(w, WM_MOUSEMOVE, x, y, 0);
    }
    void penUp(int x, int y) override
    {
        if (HWND target = penTarget()) post(target, WM_LBUTTONUP, x, y);
        capture_ = nullptr;
        penIsDown_ = false;
    }
    void key(unsigned virtualKey, bool down) override
    {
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
        if (w) PostInternal(w, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<short>(delta)), MAKELPARAM(x, y));
    }
    void resized(int width, int height) override { ScreenResized(width, height); }
    void closeRequested() override
    {
        if (HWND m = MainWindow()) PostInternal(m, WM_CLOSE, 0, 0);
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
    // The window that gets the pen's moves and its lifting: the capture
    // taken since the pen went down, or else the window it went down on.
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
    static void post(HWND w, UINT message, int x, int y) { post(w, message, x, y, message == WM_LBUTTONUP ? 0 : MK_LBUTTON); }
    static void post(HWND w, UINT message, int x, int y, WPARAM keys)
    {
        POINT p{x, y};
        ScreenToClient(w, &p);
        PostInternal(w, message, keys, MAKELPARAM(p.x, p.y));
    }

public:
    void reset()
    {
        capture_ = hover_ = nullptr;
        penIsDown_ = false;
        g_capture = nullptr;
    }

private:
    HWND capture_ = nullptr;
    HWND hover_ = nullptr;
    bool penIsDown_ = false;
};

InputSink g_sink;

}  // namespace

backend::EventSink* InputEventSink() { return &g_sink; }

void ResetInput() { g_sink.reset(); }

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
