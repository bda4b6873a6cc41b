// The pop-up menu window ("#PopupMenu") and TrackPopupMenuEx.
//
// Tracking a menu makes a borderless top-level window in front of
// everything, sized to the items, gives it the pen capture and the keyboard
// focus and runs a nested message loop until the menu closes. The pen
// highlights the item under it and chooses the item it is lifted on; a pen
// put down outside the menu closes it and is not passed on. Up and Down move
// the highlight (skipping separators), Return chooses, Escape closes, and
// the mnemonic letter of an item chooses it at once (or moves among the
// items that share the letter). The window draws plain and flat: a white
// list with a one-pixel frame, the highlight in the caption's dark blue, a
// tick or a dot in the left column for check and radio marks, and shortcut
// texts right-aligned.
//
// FIXME: an item that leads to a further pop-up shows an arrow but does
// not open it; the program's menus are one level deep. A menu taller than
// the screen is cut, not scrolled.
#include <algorithm>

#include "gdi/gdi_internal.h"
#include "kernel/unicode.h"
#include "user/menu_internal.h"
#include "user/palette.h"
#include "user/window_manager.h"

namespace platform::user {
namespace {

constexpr char16_t PopupClass[] = u"#PopupMenu";
constexpr int ItemPadding = 2;  // added to the font's height
constexpr int SeparatorHeight = 5;
constexpr int MarkColumn = 18;  // the check and radio marks' column; the text starts after it
constexpr int ShortcutGap = 16;
constexpr int RightMargin = 10;
constexpr int ArrowColumn = 10;  // room for a pop-up item's arrow
constexpr int VerticalMargin = 1;
constexpr int MinimumWidth = 64;

struct PopupState {
    HMENU menu = nullptr;
    std::vector<RECT> items;  // client coordinates, one per menu item
    int selected = -1;
    bool barNavigation = false;
    bool done = false;
    // A release chooses only after a press in the menu or a drag over its
    // items: the release of the press that opened it, over an item the
    // menu happens to cover (a tall menu moved up over its bar button), is
    // no choice.
    bool pressedIn = false;
    bool draggedOver = false;
    MenuTrackResult result;
};

std::vector<HWND>& OpenPopups()
{
    static std::vector<HWND> open;
    return open;
}

PopupState* StateOf(HWND window)
{
    if (!IsWindow(window) || window->className != PopupClass) return nullptr;
    return reinterpret_cast<PopupState*>(window->userData);
}

const MenuItem* ItemAt(const PopupState& s, int index)
{
    if (!IsLiveMenu(s.menu) || index < 0 || static_cast<size_t>(index) >= s.menu->items.size()) return nullptr;
    return &s.menu->items[static_cast<size_t>(index)];
}

bool Selectable(const PopupState& s, int index)
{
    const MenuItem* item = ItemAt(s, index);
    return item && !item->separator();
}

// Works out the item rectangles and the client size.
SIZE Layout(PopupState& s)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    const int itemHeight = tm.tmHeight + ItemPadding;
    int labelWidth = 0, shortcutWidth = 0;
    bool anyPopup = false;
    for (const MenuItem& item : s.menu->items) {
        if (item.separator()) continue;
        const MenuText t = SplitMenuText(item.text);
        RECT r{0, 0, 0, 0};
        DrawTextW(dc, t.label.c_str(), static_cast<int>(t.label.size()), &r, DT_SINGLELINE | DT_CALCRECT);
        labelWidth = std::max<int>(labelWidth, r.right - r.left);
        if (!t.shortcut.empty()) {
            SIZE size{0, 0};
            GetTextExtentPoint32W(dc, t.shortcut.c_str(), static_cast<int>(t.shortcut.size()), &size);
            shortcutWidth = std::max<int>(shortcutWidth, size.cx);
        }
        anyPopup = anyPopup || item.subMenu;
    }
    SelectObject(dc, oldFont);
    DeleteDC(dc);

    int width =
        MarkColumn + labelWidth + (shortcutWidth ? ShortcutGap + shortcutWidth : 0) + RightMargin + (anyPopup ? ArrowColumn : 0);
    width = std::max(width, MinimumWidth);
    s.items.clear();
    int y = VerticalMargin;
    for (const MenuItem& item : s.menu->items) {
        const int h = item.separator() ? SeparatorHeight : itemHeight;
        s.items.push_back(RECT{0, y, width, y + h});
        y += h;
    }
    return SIZE{width, y + VerticalMargin};
}

int ItemFromPoint(const PopupState& s, POINT p)
{
    for (size_t i = 0; i < s.items.size(); ++i)
        if (PtInRect(&s.items[i], p)) return static_cast<int>(i);
    return -1;
}

void Select(HWND window, PopupState& s, int index)
{
    if (index == s.selected) return;
    s.selected = index;
    InvalidateRect(window, nullptr, FALSE);
}

void Finish(PopupState& s, MenuEnd end, UINT command = 0, POINT point = POINT{0, 0})
{
    if (s.done) return;
    s.done = true;
    s.result = MenuTrackResult{end, command, point};
}

// Chooses the item if it can be chosen; disabled items and pop-up items
// leave the menu open.
void Choose(PopupState& s, int index)
{
    const MenuItem* item = ItemAt(s, index);
    if (!item || item->separator() || !item->enabled() || item->subMenu) return;
    Finish(s, MenuEnd::Chosen, item->id);
}

// The next selectable item after (or before) from, wrapping around.
int Step(const PopupState& s, int from, int direction)
{
    const int n = static_cast<int>(s.items.size());
    if (n == 0) return -1;
    int i = from;
    if (i < 0) i = direction > 0 ? -1 : n;
    for (int k = 0; k < n; ++k) {
        i = (i + direction + n) % n;
        if (Selectable(s, i)) return i;
    }
    return -1;
}

void OnChar(HWND window, PopupState& s, char16_t ch)
{
    const char16_t wanted = unicode::FoldChar(ch);
    std::vector<int> matches;
    for (size_t i = 0; i < s.items.size(); ++i) {
        const MenuItem* item = ItemAt(s, static_cast<int>(i));
        if (item && !item->separator() && MnemonicOf(SplitMenuText(item->text).label) == wanted)
            matches.push_back(static_cast<int>(i));
    }
    if (matches.size() == 1) {
        Select(window, s, matches.front());
        Choose(s, matches.front());
    } else if (!matches.empty()) {
        auto next = std::upper_bound(matches.begin(), matches.end(), s.selected);
        Select(window, s, next == matches.end() ? matches.front() : *next);
    }
}

void DrawCheck(HDC dc, int top, int height, COLORREF color)
{
    HPEN pen = CreatePen(PS_SOLID, 2, color);
    HGDIOBJ old = SelectObject(dc, pen);
    const int cy = top + height / 2;
    MoveToEx(dc, 5, cy, nullptr);
    LineTo(dc, 8, cy + 3);
    LineTo(dc, 14, cy - 3);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void DrawRadio(HDC dc, int top, int height, COLORREF color)
{
    // A disc seven pixels across: on a scaled screen a smooth one at the
    // device resolution, at scale 1 the handheld's rows of pixels.
    static const int halfWidths[] = {1, 2, 3, 3, 3, 2, 1};
    const int cy = top + height / 2;
    gdi::Target target;
    if (gdi::ResolveTarget(dc, target) && target.scale != 1.0) {
        gdi::FillSmooth(dc, {gdi::CircleContour(9.5, cy + 0.5, 3.5)}, gdi::ToPixel(color));
        return;
    }
    HBRUSH brush = CreateSolidBrush(color);
    for (int row = 0; row < 7; ++row) {
        RECT r{9 - halfWidths[row], cy - 3 + row, 9 + halfWidths[row] + 1, cy - 2 + row};
        FillRect(dc, &r, brush);
    }
    DeleteObject(brush);
}

void DrawArrow(HDC dc, int right, int top, int height, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    const int cy = top + height / 2;
    for (int col = 0; col < 4; ++col) {
        RECT r{right - 8 + col, cy - 3 + col, right - 7 + col, cy + 4 - col};
        FillRect(dc, &r, brush);
    }
    DeleteObject(brush);
}

void Paint(HWND window, HDC dc, const PopupState& s)
{
    RECT client;
    GetClientRect(window, &client);
    gdi::FillSolid(dc, client, palette::Current().paper);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = GetTextColor(dc);
    for (size_t i = 0; i < s.items.size(); ++i) {
        const MenuItem* item = ItemAt(s, static_cast<int>(i));
        if (!item) break;
        const RECT& r = s.items[i];
        if (item->separator()) {
            RECT l{r.left + 3, (r.top + r.bottom) / 2, r.right - 3, (r.top + r.bottom) / 2 + 1};
            gdi::FillSolid(dc, l, palette::Current().edge);
            continue;
        }
        const bool selected = static_cast<int>(i) == s.selected;
        if (selected) {
            gdi::FillSolid(dc, r, palette::Current().selection);
        }
        const COLORREF ink = item->enabled() ? (selected ? palette::Current().lightInk : palette::Current().ink)
                                             : (selected ? palette::Current().greyOnSelection : palette::Current().greyInk);
        SetTextColor(dc, ink);
        if (item->checked()) {
            if (item->radio()) DrawRadio(dc, r.top, r.bottom - r.top, ink);
            else DrawCheck(dc, r.top, r.bottom - r.top, ink);
        }
        const MenuText t = SplitMenuText(item->text);
        const int textRight = r.right - RightMargin - (item->subMenu ? ArrowColumn : 0);
        RECT labelRect{r.left + MarkColumn, r.top, textRight, r.bottom};
        DrawTextW(dc, t.label.c_str(), static_cast<int>(t.label.size()), &labelRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (!t.shortcut.empty()) {
            RECT shortcutRect{r.left + MarkColumn, r.top, textRight, r.bottom};
            DrawTextW(dc, t.shortcut.c_str(), static_cast<int>(t.shortcut.size()), &shortcutRect,
                      DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        if (item->subMenu) DrawArrow(dc, r.right - 2, r.top, r.bottom - r.top, ink);
    }
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

void RegisterPopupClass() { RegisterClassOnce(PopupClass, &PopupMenuProc, GetSysColorBrush(COLOR_WINDOW)); }

// Where the menu goes: x, y is the corner or edge the flags name; the menu
// stays on the screen, turns to the other side of y when it would pass the
// bottom (or the top) edge, and keeps out of the excluded area when it can.
POINT Place(SIZE size, UINT flags, int x, int y, const RECT* exclude)
{
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    int left = x, top = y;
    if (flags & TPM_RIGHTALIGN) left = x - size.cx;
    else if (flags & TPM_CENTERALIGN) left = x - size.cx / 2;
    if (flags & TPM_BOTTOMALIGN) top = y - size.cy;
    else if (flags & TPM_VCENTERALIGN) top = y - size.cy / 2;
    if (top + size.cy > sh && y - size.cy >= 0) top = y - size.cy;
    if (top < 0 && y + size.cy <= sh) top = y;
    if (exclude) {
        RECT menu{left, top, left + size.cx, top + size.cy}, overlap;
        if (IntersectRect(&overlap, &menu, exclude)) {
            if (exclude->bottom + size.cy <= sh) top = exclude->bottom;
            else if (exclude->top - size.cy >= 0) top = exclude->top - size.cy;
        }
    }
    left = std::max(0, std::min<int>(left, sw - size.cx));
    top = std::max(0, std::min<int>(top, sh - size.cy));
    return POINT{left, top};
}

}  // namespace

LRESULT PopupMenuProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    PopupState* s = StateOf(window);
    if (!s) return DefWindowProcW(window, message, wParam, lParam);
    const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        Paint(window, dc, *s);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        RECT client;
        GetClientRect(window, &client);
        if (!PtInRect(&client, p)) {
            POINT screen = p;
            ClientToScreen(window, &screen);
            Finish(*s, MenuEnd::TapOutside, 0, screen);
            return 0;
        }
        s->pressedIn = true;
        Select(window, *s, Selectable(*s, ItemFromPoint(*s, p)) ? ItemFromPoint(*s, p) : -1);
        return 0;
    }
    case WM_MOUSEMOVE: {
        const int i = ItemFromPoint(*s, p);
        // Hovering only highlights items; the pen held down also clears
        // the highlight when it leaves them.
        if (Selectable(*s, i)) {
            // The pen held down and moved onto an item: its release chooses.
            if ((wParam & MK_LBUTTON) && i != s->selected) s->draggedOver = true;
            Select(window, *s, i);
        } else if (wParam & MK_LBUTTON) {
            Select(window, *s, -1);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        const int i = ItemFromPoint(*s, p);
        if (Selectable(*s, i) && (s->pressedIn || s->draggedOver)) Choose(*s, i);
        return 0;
    }
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_UP: Select(window, *s, Step(*s, s->selected, -1)); break;
        case VK_DOWN: Select(window, *s, Step(*s, s->selected, +1)); break;
        case VK_HOME: Select(window, *s, Step(*s, -1, +1)); break;
        case VK_END: Select(window, *s, Step(*s, -1, -1)); break;
        case VK_RETURN: Choose(*s, s->selected); break;
        case VK_ESCAPE: Finish(*s, MenuEnd::Cancelled); break;
        case VK_LEFT:
            if (s->barNavigation) Finish(*s, MenuEnd::Left);
            break;
        case VK_RIGHT:
            if (s->barNavigation) Finish(*s, MenuEnd::Right);
            break;
        default: break;
        }
        return 0;
    case WM_CHAR:
        if (wParam > u' ') OnChar(window, *s, static_cast<char16_t>(wParam));
        return 0;
    case WM_CAPTURECHANGED:
        // Someone else took the pen: the menu gives up.
        if (reinterpret_cast<HWND>(lParam) != window) Finish(*s, MenuEnd::Cancelled);
        return 0;
    case WM_CLOSE:
    case WM_DESTROY: Finish(*s, MenuEnd::Cancelled); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

MenuTrackResult TrackMenu(HMENU menu, UINT flags, int x, int y, HWND owner, const RECT* exclude, bool barNavigation)
{
    if (!IsLiveMenu(menu)) return {};
    if (!(flags & TPM_NONOTIFY) && IsWindow(owner)) SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    if (!IsLiveMenu(menu)) return {};
    RegisterPopupClass();

    PopupState state;
    state.menu = menu;
    state.barNavigation = barNavigation;
    const SIZE client = Layout(state);
    const SIZE size{client.cx + 2 * BorderWidth, client.cy + 2 * BorderWidth};
    const POINT at = Place(size, flags, x, y, exclude);
    HWND popup = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, PopupClass, u"", WS_POPUP | WS_BORDER, at.x, at.y, size.cx,
                                 size.cy, IsWindow(owner) ? owner : nullptr, nullptr, nullptr, nullptr);
    if (!popup) return {};
    popup->userData = reinterpret_cast<LONG_PTR>(&state);

    HWND previousFocus = GetFocus();
    ShowWindow(popup, SW_SHOWNA);
    SetCapture(popup);
    SetFocus(popup);
    OpenPopups().push_back(popup);
    const ModalEnd end = RunModalLoop(popup, state.done);
    std::erase(OpenPopups(), popup);
    if (end != ModalEnd::WindowGone) {
        if (GetCapture() == popup) ReleaseCapture();
        popup->userData = 0;
        DestroyWindow(popup);
    }
    if (IsWindow(previousFocus)) SetFocus(previousFocus);
    return state.result;
}

bool ForwardPenToOpenMenu(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (OpenPopups().empty()) return false;
    HWND popup = OpenPopups().back();
    if (popup == window || !StateOf(popup)) return false;
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(window, &p);
    ScreenToClient(popup, &p);
    SendMessageW(popup, message, wParam, MAKELPARAM(p.x, p.y));
    return true;
}

HMENU PopupMenuOf(HWND window)
{
    const PopupState* s = StateOf(window);
    return s ? s->menu : nullptr;
}

int PopupSelection(HWND window)
{
    const PopupState* s = StateOf(window);
    return s ? s->selected : -1;
}

RECT PopupItemRect(HWND window, int index)
{
    const PopupState* s = StateOf(window);
    if (!s || index < 0 || static_cast<size_t>(index) >= s->items.size()) return RECT{0, 0, 0, 0};
    RECT r = s->items[static_cast<size_t>(index)];
    const RECT c = ClientRectOnScreen(window);
    OffsetRect(&r, c.left, c.top);
    return r;
}

}  // namespace platform::user

using namespace platform::user;

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params)
{
    if (!IsLiveMenu(menu)) return FALSE;
    const RECT* exclude = params && params->cbSize == sizeof(TPMPARAMS) ? &params->rcExclude : nullptr;
    const MenuTrackResult result = TrackMenu(menu, flags, x, y, owner, exclude, false);
    const UINT command = result.end == MenuEnd::Chosen ? result.command : 0;
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(command);
    if (command && IsWindow(owner)) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}
