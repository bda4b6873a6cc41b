// The static control ("STATIC"): a text, left-aligned, centred or
// right-aligned (SS_LEFT, SS_CENTER, SS_RIGHT) and wrapped between words, or
// with SS_BITMAP a bitmap drawn at the top left, the control sized to the
// bitmap it loads. An ampersand marks the next
// character as a mnemonic unless SS_NOPREFIX is given. A bitmap control
// loads the bitmap resource its text names ("#113", or the number alone)
// when it is made, and frees it when it goes; STM_SETIMAGE gives it another
// one, which stays the caller's. It takes no input: without SS_NOTIFY the
// pen passes through it to its parent (the window manager sees to that),
// and it never has the focus.
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/resources.h"
#include "user/palette.h"
#include "user/window_manager.h"

namespace platform::user {
namespace {

struct StaticState : ControlState {
    HBITMAP bitmap = nullptr;
    bool owned = false;  // loaded by the control itself

    ~StaticState() override { release(); }
    void release()
    {
        if (owned && bitmap) DeleteObject(bitmap);
        bitmap = nullptr;
        owned = false;
    }
};

bool IsBitmap(HWND w) { return (w->style & SS_TYPEMASK) == SS_BITMAP; }

// The resource number a bitmap control's text names; 0 when none.
WORD ResourceNumber(const std::u16string& text)
{
    size_t i = !text.empty() && text[0] == u'#' ? 1 : 0;
    if (i >= text.size()) return 0;
    unsigned value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') return 0;
        value = value * 10 + static_cast<unsigned>(text[i] - u'0');
        if (value > 0xFFFF) return 0;
    }
    return static_cast<WORD>(value);
}

void Paint(HWND w, HDC dc, StaticState& s)
{
    RECT c;
    GetClientRect(w, &c);
    FillRect(dc, &c, GetSysColorBrush(COLOR_WINDOW));
    if (IsBitmap(w)) {
        BITMAP info{};
        if (!s.bitmap || !GetObjectW(s.bitmap, sizeof info, &info)) return;
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(source, s.bitmap);
        BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
        return;
    }
    HGDIOBJ oldFont = SelectObject(dc, w->font ? w->font : GetStockObject(SYSTEM_FONT));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(dc, IsWindowEnabled(w) ? palette::Current().ink : palette::Current().greyInk);
    UINT format = DT_WORDBREAK;
    switch (w->style & SS_TYPEMASK) {
    case SS_CENTER: format |= DT_CENTER; break;
    case SS_RIGHT: format |= DT_RIGHT; break;
    default: format |= DT_LEFT; break;
    }
    if (w->style & SS_NOPREFIX) format |= DT_NOPREFIX;
    DrawTextW(dc, w->text.c_str(), static_cast<int>(w->text.size()), &c, format);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

}  // namespace

LRESULT StaticProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        if (IsBitmap(w)) {
            StaticState& s = ControlStateOf<StaticState>(w);
            if (const WORD number = ResourceNumber(w->text)) {
                s.bitmap = LoadBitmapW(w->instance, MAKEINTRESOURCEW(number));
                s.owned = s.bitmap != nullptr;
            }
            // The control takes the size of its picture.
            BITMAP info{};
            if (s.bitmap && GetObjectW(s.bitmap, sizeof info, &info))
                SetWindowPos(w, nullptr, 0, 0, info.bmWidth, info.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    case WM_DESTROY:
        w->control.reset();  // frees a bitmap the control loaded
        return DefWindowProcW(w, message, wParam, lParam);
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        Paint(w, dc, ControlStateOf<StaticState>(w));
        EndPaint(w, &ps);
        return 0;
    }
    case WM_SETTEXT: {
        const LRESULT r = DefWindowProcW(w, message, wParam, lParam);
        InvalidateRect(w, nullptr, TRUE);
        return r;
    }
    case STM_SETIMAGE: {
        if (wParam != IMAGE_BITMAP || !IsBitmap(w)) return 0;
        StaticState& s = ControlStateOf<StaticState>(w);
        HBITMAP previous = s.owned ? nullptr : s.bitmap;
        s.release();
        s.bitmap = reinterpret_cast<HBITMAP>(lParam);
        InvalidateRect(w, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETIMAGE:
        if (wParam != IMAGE_BITMAP) return 0;
        return reinterpret_cast<LRESULT>(ControlStateOf<StaticState>(w).bitmap);
    case WM_GETDLGCODE: return DLGC_STATIC;
    default: return DefWindowProcW(w, message, wParam, lParam);
    }
}

}  // namespace platform::user
