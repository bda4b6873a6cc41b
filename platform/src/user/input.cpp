// Input from the screen: the pen goes to the window under it (which keeps
// it until the pen is lifted), keys and characters to the focused window or
// else the active one. Everything is posted, so it is handled in order by
// whichever message loop runs.
#include "backend/screen.h"
#include "gdi/gdi_internal.h"
#include "user/window_manager.h"

namespace platform::user {
namespace {

class InputSink : public backend::EventSink {
public:
    void penDown(int x, int y) override
    {
        CaptionHit hit = CaptionHit::None;
        HWND w = WindowFromScreenPoint(POINT{x, y}, &hit);
        capture_ = nullptr;
        if (!w) return;
        HWND top = w;
        while (top->parent) top = top->parent;
        if (top != GetForegroundWindow()) SetForegroundWindow(top);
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
        if (IsWindow(capture_)) post(capture_, WM_MOUSEMOVE, x, y);
    }
    void penUp(int x, int y) override
    {
        if (IsWindow(capture_)) post(capture_, WM_LBUTTONUP, x, y);
        capture_ = nullptr;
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
    static HWND target()
    {
        if (HWND f = GetFocus()) return f;
        return GetForegroundWindow();
    }
    static void post(HWND w, UINT message, int x, int y)
    {
        POINT p{x, y};
        ScreenToClient(w, &p);
        PostInternal(w, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(p.x, p.y));
    }
    HWND capture_ = nullptr;
};

InputSink g_sink;

}  // namespace

backend::EventSink* InputEventSink() { return &g_sink; }

}  // namespace platform::user
