// The push button control ("BUTTON"): a flat box with its text centred. The
// pen pressed on it shows it pressed; lifted over it, the parent gets
// WM_COMMAND with BN_CLICKED. Space or Return on the focused button clicks
// it too.
#include "platform/controls.h"
#include "user/window_manager.h"

namespace platform::user {
namespace {

constexpr LONG_PTR PressedFlag = 1;

void Click(HWND window)
{
    HWND parent = GetParent(window);
    if (parent)
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), BN_CLICKED),
                     reinterpret_cast<LPARAM>(window));
}

void Paint(HWND window, HDC dc)
{
    RECT r;
    GetClientRect(window, &r);
    const bool pressed = (window->userData & PressedFlag) != 0;
    const bool isDefault = (window->style & 0x0F) == BS_DEFPUSHBUTTON;
    FillRect(dc, &r, GetStockObject(pressed ? BLACK_BRUSH : WHITE_BRUSH));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    if (isDefault) Rectangle(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    HGDIOBJ oldFont = SelectObject(dc, window->font ? window->font : GetStockObject(SYSTEM_FONT));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(dc, pressed ? RGB(255, 255, 255) : RGB(0, 0, 0));
    DrawTextW(dc, window->text.c_str(), static_cast<int>(window->text.size()), &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

void SetPressed(HWND window, bool pressed)
{
    const LONG_PTR old = window->userData;
    window->userData = pressed ? (old | PressedFlag) : (old & ~PressedFlag);
    if (old != window->userData) InvalidateRect(window, nullptr, FALSE);
}

}  // namespace

LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        Paint(window, dc);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
        SetPressed(window, true);
        return 0;
    case WM_MOUSEMOVE: {
        RECT r;
        GetClientRect(window, &r);
        SetPressed(window, PtInRect(&r, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
        return 0;
    }
    case WM_LBUTTONUP: {
        const bool wasPressed = (window->userData & PressedFlag) != 0;
        SetPressed(window, false);
        RECT r;
        GetClientRect(window, &r);
        if (wasPressed && PtInRect(&r, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) Click(window);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE || wParam == VK_RETURN) {
            Click(window);
            return 0;
        }
        // Other keys go to the parent, which may act on them (Escape).
        if (HWND parent = GetParent(window)) return SendMessageW(parent, message, wParam, lParam);
        return 0;
    case WM_SETTEXT: {
        LRESULT r = DefWindowProcW(window, message, wParam, lParam);
        InvalidateRect(window, nullptr, TRUE);
        return r;
    }
    case BM_CLICK:
        Click(window);
        return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace platform::user
