// Tooltips ("tooltips_class32"): a small pale yellow box with a line of
// text, shown next to a bar's button on the side away from the bar's edge
// and kept on the screen. Each bar has one tooltip window, made the first
// time it is needed and owned by the bar's top-level window; it takes no
// pen input and never becomes active.
#include <algorithm>
#include <map>

#include "gdi/gdi_internal.h"
#include "user/palette.h"
#include "user/toolbar.h"
#include "user/window_manager.h"

namespace platform::user {
namespace {

constexpr int Padding = 4;
constexpr int Gap = 2;  // between the button and the tooltip
std::map<HWND, HWND>& Tooltips()
{
    static std::map<HWND, HWND> tooltips;
    return tooltips;
}

LRESULT TooltipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT r;
    GetClientRect(window, &r);
    gdi::FillSolid(dc, r, palette::Current().tooltipPaper);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(dc, palette::Current().ink);
    DrawTextW(dc, window->text.c_str(), static_cast<int>(window->text.size()), &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
    EndPaint(window, &ps);
    return 0;
}

HWND TooltipWindow(HWND bar, bool make)
{
    auto it = Tooltips().find(bar);
    if (it != Tooltips().end() && IsWindow(it->second)) return it->second;
    if (!make) return nullptr;
    RegisterTooltipClass();
    HWND top = bar;
    while (GetParent(top) && top->parent) top = top->parent;
    HWND tip = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, TOOLTIPS_CLASSW, u"", WS_POPUP | WS_BORDER | WS_DISABLED, 0, 0,
                               1, 1, top, nullptr, nullptr, nullptr);
    Tooltips()[bar] = tip;
    return tip;
}

}  // namespace

void RegisterTooltipClass() { RegisterClassOnce(TOOLTIPS_CLASSW, &TooltipProc); }

void ShowTooltip(HWND bar, const std::u16string& text, const RECT& anchor, BarDock dock)
{
    HWND tip = TooltipWindow(bar, true);
    if (!tip) return;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, oldFont);
    DeleteDC(dc);
    const int w = size.cx + 2 * Padding + 2 * BorderWidth, h = size.cy + Padding + 2 * BorderWidth;
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    int x = std::clamp<int>(anchor.left, 0, std::max(0, sw - w));
    int y = dock == BarDock::Top ? anchor.bottom + Gap : anchor.top - Gap - h;
    if (y + h > sh) y = anchor.top - Gap - h;
    if (y < 0) y = anchor.bottom + Gap;
    SetWindowTextW(tip, text.c_str());
    SetWindowPos(tip, HWND_TOP, x, y, w, h, SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

void HideTooltip(HWND bar)
{
    if (HWND tip = TooltipWindow(bar, false)) ShowWindow(tip, SW_HIDE);
}

void DestroyTooltip(HWND bar)
{
    if (HWND tip = TooltipWindow(bar, false)) DestroyWindow(tip);
    Tooltips().erase(bar);
}

HWND ShownTooltip(HWND bar)
{
    HWND tip = TooltipWindow(bar, false);
    return tip && IsWindowVisible(tip) ? tip : nullptr;
}

}  // namespace platform::user
