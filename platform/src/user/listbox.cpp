// The list box control ("LISTBOX"): a column of text items in the control's
// font, at most one of them selected, scrolled by its own vertical scroll bar
// when they do not fit.
//
// Items are kept in order (sorted without regard to letter case with
// LBS_SORT). The pen selects the item under it, and dragging follows the pen;
// a second tap on the selected item soon after the first is a double tap.
// The keys Up, Down, Page Up, Page Down, Home and End move the selection,
// and a typed character jumps to the next item that begins with it. With
// LBS_NOTIFY these choices of the user reach the parent as WM_COMMAND with
// LBN_SELCHANGE or LBN_DBLCLK; changes made by messages are never reported.
// The control shows whole rows from its top edge; with or without
// LBS_NOINTEGRALHEIGHT it keeps the size it was given, and a last row cut by
// the bottom edge is drawn as far as it shows. The items' text keeps a
// quarter of its font's em (at least TextMargin pixels) off the control's
// left and right sides and is cut there (the drawing clips to its box), so
// that no item touches the frame or the scroll bar, whatever the font's
// size.
#include <algorithm>

#include "gdi/gdi_internal.h"
#include "kernel/unicode.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/kernel.h"
#include "user/palette.h"
#include "user/window_manager.h"

namespace platform::user {
namespace {

// The least room between an item's text and the control's sides; a
// larger font keeps a quarter of its em, this divisor.
constexpr int TextMargin = 2;
constexpr int TextMarginEms = 4;
constexpr DWORD DoubleTapTime = 500;  // milliseconds

struct ListState : ControlState {
    std::vector<std::u16string> items;
    int selected = -1;
    int top = 0;
    int itemHeight = 0;
    bool tracking = false;
    DWORD lastTapTime = 0;
    int lastTapItem = -1;
};

int CompareNoCase(const std::u16string& a, const std::u16string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = unicode::FoldChar(a[i]), y = unicode::FoldChar(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool StartsWithNoCase(const std::u16string& item, const std::u16string& prefix)
{
    if (prefix.size() > item.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (unicode::FoldChar(item[i]) != unicode::FoldChar(prefix[i])) return false;
    return true;
}

HGDIOBJ FontOf(HWND w) { return w->font ? w->font : GetStockObject(SYSTEM_FONT); }

int ItemHeight(HWND w, ListState& s)
{
    if (s.itemHeight > 0) return s.itemHeight;
    HDC dc = GetDC(w);
    HGDIOBJ old = SelectObject(dc, FontOf(w));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(w, dc);
    s.itemHeight = std::max<int>(1, tm.tmHeight);
    return s.itemHeight;
}

// Rows that show whole in the client area (at least one).
int VisibleRows(HWND w, ListState& s)
{
    RECT c;
    GetClientRect(w, &c);
    return std::max(1, static_cast<int>(c.bottom - c.top) / ItemHeight(w, s));
}

int MaxTop(HWND w, ListState& s) { return std::max(0, static_cast<int>(s.items.size()) - VisibleRows(w, s)); }

void UpdateScrollBar(HWND w, ListState& s)
{
    if (!(w->style & WS_VSCROLL) && !HasOwnVScroll(w) && static_cast<int>(s.items.size()) <= VisibleRows(w, s)) return;
    SCROLLINFO info{sizeof info,
                    SIF_RANGE | SIF_PAGE | SIF_POS,
                    0,
                    std::max(0, static_cast<int>(s.items.size()) - 1),
                    static_cast<UINT>(VisibleRows(w, s)),
                    s.top,
                    0};
    SetScrollInfo(w, SB_VERT, &info, TRUE);
}

void SetTop(HWND w, ListState& s, int top)
{
    top = std::clamp(top, 0, MaxTop(w, s));
    if (top == s.top) return;
    s.top = top;
    UpdateScrollBar(w, s);
    InvalidateRect(w, nullptr, TRUE);
}

void ShowItem(HWND w, ListState& s, int index)
{
    if (index < 0) return;
    const int rows = VisibleRows(w, s);
    if (index < s.top) SetTop(w, s, index);
    else if (index >= s.top + rows) SetTop(w, s, index - rows + 1);
}

void Notify(HWND w, WORD code)
{
    if (!(w->style & LBS_NOTIFY)) return;
    HWND parent = GetParent(w);
    if (parent) SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(w), code), reinterpret_cast<LPARAM>(w));
}

// Selects index (-1: none), keeps it in view; true when the selection changed.
bool Select(HWND w, ListState& s, int index)
{
    if (index < -1 || index >= static_cast<int>(s.items.size())) index = -1;
    ShowItem(w, s, index);
    if (index == s.selected) return false;
    s.selected = index;
    InvalidateRect(w, nullptr, TRUE);
    return true;
}

// The user's choice: selects and tells the parent.
void Choose(HWND w, ListState& s, int index)
{
    if (Select(w, s, index) && IsWindow(w)) Notify(w, LBN_SELCHANGE);
}

int ItemAt(HWND w, ListState& s, int y)
{
    if (y < 0) return -1;
    const int index = s.top + y / ItemHeight(w, s);
    return index < static_cast<int>(s.items.size()) ? index : -1;
}

void Paint(HWND w, HDC dc, ListState& s)
{
    RECT c;
    GetClientRect(w, &c);
    gdi::FillSolid(dc, c, palette::Current().paper);
    HGDIOBJ oldFont = SelectObject(dc, FontOf(w));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = GetTextColor(dc);
    const int h = ItemHeight(w, s);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    const int em = static_cast<int>(tm.tmHeight - tm.tmInternalLeading);
    const int margin = std::max(TextMargin, (em + TextMarginEms - 1) / TextMarginEms);
    for (int i = s.top, y = 0; i < static_cast<int>(s.items.size()) && y < c.bottom; ++i, y += h) {
        RECT row{c.left, y, c.right, y + h};
        const bool selected = i == s.selected;
        if (selected) {
            gdi::FillSolid(dc, row, palette::Current().selection);
        }
        SetTextColor(dc, selected ? palette::Current().lightInk : palette::Current().ink);
        RECT text{row.left + margin, row.top, row.right - margin, row.bottom};
        DrawTextW(dc, s.items[static_cast<size_t>(i)].c_str(), static_cast<int>(s.items[static_cast<size_t>(i)].size()), &text,
                  DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    }
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

int AddItem(HWND w, ListState& s, std::u16string text, int at)
{
    int index;
    if (at >= 0) index = std::min(at, static_cast<int>(s.items.size()));
    else if (w->style & LBS_SORT)
        index = static_cast<int>(
            std::upper_bound(s.items.begin(), s.items.end(), text,
                             [](const std::u16string& a, const std::u16string& b) { return CompareNoCase(a, b) < 0; }) -
            s.items.begin());
    else index = static_cast<int>(s.items.size());
    s.items.insert(s.items.begin() + index, std::move(text));
    if (s.selected >= index) ++s.selected;
    UpdateScrollBar(w, s);
    InvalidateRect(w, nullptr, TRUE);
    return index;
}

int FindPrefix(const ListState& s, int start, const std::u16string& prefix)
{
    const int n = static_cast<int>(s.items.size());
    if (n == 0) return LB_ERR;
    if (start < -1 || start >= n) start = -1;
    for (int k = 1; k <= n; ++k) {
        const int i = (start + k) % n;
        if (StartsWithNoCase(s.items[static_cast<size_t>(i)], prefix)) return i;
    }
    return LB_ERR;
}

std::u16string TextParam(LPARAM lParam)
{
    std::u16string text;
    if (const auto* p = reinterpret_cast<LPCWSTR>(lParam))
        for (; *p; ++p) text += *p;
    return text;
}

LRESULT OnKey(HWND w, ListState& s, WPARAM key)
{
    const int n = static_cast<int>(s.items.size());
    if (n == 0) return 0;
    const int rows = VisibleRows(w, s);
    const int from = s.selected;
    int to = from;
    switch (key) {
    case VK_UP: to = from < 0 ? 0 : from - 1; break;
    case VK_DOWN: to = from + 1; break;
    case VK_PRIOR: to = from < 0 ? 0 : from - (rows - 1 > 0 ? rows - 1 : 1); break;
    case VK_NEXT: to = from + (rows - 1 > 0 ? rows - 1 : 1); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    default: return 0;
    }
    Choose(w, s, std::clamp(to, 0, n - 1));
    return 0;
}

void OnScroll(HWND w, ListState& s, WPARAM wParam)
{
    const int rows = VisibleRows(w, s);
    switch (LOWORD(wParam)) {
    case SB_LINEUP: SetTop(w, s, s.top - 1); break;
    case SB_LINEDOWN: SetTop(w, s, s.top + 1); break;
    case SB_PAGEUP: SetTop(w, s, s.top - rows); break;
    case SB_PAGEDOWN: SetTop(w, s, s.top + rows); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: SetTop(w, s, static_cast<short>(HIWORD(wParam))); break;
    case SB_TOP: SetTop(w, s, 0); break;
    case SB_BOTTOM: SetTop(w, s, MaxTop(w, s)); break;
    default: break;
    }
}

LRESULT OnPaint(HWND w, ListState& s)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    Paint(w, dc, s);
    EndPaint(w, &ps);
    return 0;
}

// A new font or size keeps the top row where it can and the scroll bar true.
LRESULT OnLayoutChange(HWND w, ListState& s, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETFONT) {
        s.itemHeight = 0;
        DefWindowProcW(w, message, wParam, lParam);
    }
    SetTop(w, s, s.top);
    UpdateScrollBar(w, s);
    return 0;
}

// The pen selects the item under it; a second tap on the selected item soon
// after the first is a double tap.
LRESULT OnPenDown(HWND w, ListState& s, LPARAM lParam)
{
    SetFocus(w);
    if (!IsWindow(w)) return 0;
    SetCapture(w);
    s.tracking = true;
    const int index = ItemAt(w, s, GET_Y_LPARAM(lParam));
    if (index < 0) return 0;
    const DWORD now = GetTickCount();
    const bool again = index == s.lastTapItem && index == s.selected && now - s.lastTapTime <= DoubleTapTime;
    s.lastTapItem = index;
    s.lastTapTime = now;
    Choose(w, s, index);
    if (again && IsWindow(w)) {
        s.lastTapItem = -1;
        Notify(w, LBN_DBLCLK);
    }
    return 0;
}

// Dragging follows the pen, one row past the edge when it leaves the control.
LRESULT OnPenMove(HWND w, ListState& s, LPARAM lParam)
{
    if (!s.tracking) return 0;
    const int y = GET_Y_LPARAM(lParam);
    RECT c;
    GetClientRect(w, &c);
    const int n = static_cast<int>(s.items.size());
    if (n == 0) return 0;
    int index = y < 0 ? s.top - 1 : (y >= c.bottom ? s.top + VisibleRows(w, s) : ItemAt(w, s, y));
    if (index < 0 && y >= 0) index = n - 1;
    Choose(w, s, std::clamp(index, 0, n - 1));
    return 0;
}

LRESULT OnPenUp(ListState& s)
{
    if (s.tracking) {
        s.tracking = false;
        ReleaseCapture();
    }
    return 0;
}

// The moving keys move the selection; the others go to the parent.
LRESULT OnKeyDown(HWND w, ListState& s, WPARAM wParam, LPARAM lParam)
{
    if (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_PRIOR || wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END)
        return OnKey(w, s, wParam);
    if (HWND parent = GetParent(w)) return SendMessageW(parent, WM_KEYDOWN, wParam, lParam);
    return 0;
}

// A typed character jumps to the next item that begins with it.
LRESULT OnChar(HWND w, ListState& s, WPARAM wParam)
{
    const char16_t c = static_cast<char16_t>(wParam);
    if (c < 0x20) return 0;
    const int index = FindPrefix(s, s.selected, std::u16string(1, c));
    if (index != LB_ERR) Choose(w, s, index);
    return 0;
}

LRESULT OnInsertString(HWND w, ListState& s, WPARAM wParam, LPARAM lParam)
{
    const int at = static_cast<int>(wParam) < 0 ? static_cast<int>(s.items.size()) : static_cast<int>(wParam);
    return AddItem(w, s, TextParam(lParam), at);
}

LRESULT OnDeleteString(HWND w, ListState& s, WPARAM wParam)
{
    const int i = static_cast<int>(wParam);
    if (i < 0 || i >= static_cast<int>(s.items.size())) return LB_ERR;
    s.items.erase(s.items.begin() + i);
    if (s.selected == i) s.selected = -1;
    else if (s.selected > i) --s.selected;
    SetTop(w, s, s.top);
    UpdateScrollBar(w, s);
    InvalidateRect(w, nullptr, TRUE);
    return static_cast<LRESULT>(s.items.size());
}

LRESULT OnResetContent(HWND w, ListState& s)
{
    s.items.clear();
    s.selected = -1;
    s.top = 0;
    UpdateScrollBar(w, s);
    InvalidateRect(w, nullptr, TRUE);
    return 0;
}

LRESULT OnSetCurSel(HWND w, ListState& s, WPARAM wParam)
{
    const int i = static_cast<int>(static_cast<intptr_t>(wParam));
    const bool valid = i >= 0 && i < static_cast<int>(s.items.size());
    Select(w, s, valid ? i : -1);
    return valid ? i : LB_ERR;
}

LRESULT OnGetTextLen(const ListState& s, WPARAM wParam)
{
    const int i = static_cast<int>(wParam);
    if (i < 0 || i >= static_cast<int>(s.items.size())) return LB_ERR;
    return static_cast<LRESULT>(s.items[static_cast<size_t>(i)].size());
}

// The buffer must hold LB_GETTEXTLEN units and the 0, as on the platform.
LRESULT OnGetText(const ListState& s, WPARAM wParam, LPARAM lParam)
{
    const int i = static_cast<int>(wParam);
    auto* buffer = reinterpret_cast<LPWSTR>(lParam);
    if (i < 0 || i >= static_cast<int>(s.items.size()) || !buffer) return LB_ERR;
    const std::u16string& text = s.items[static_cast<size_t>(i)];
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return static_cast<LRESULT>(text.size());
}

LRESULT OnSelectString(HWND w, ListState& s, WPARAM wParam, LPARAM lParam)
{
    const int i = FindPrefix(s, static_cast<int>(static_cast<intptr_t>(wParam)), TextParam(lParam));
    if (i != LB_ERR) Select(w, s, i);
    return i;
}

LRESULT OnSetTopIndex(HWND w, ListState& s, WPARAM wParam)
{
    const int i = static_cast<int>(wParam);
    if (i < 0 || i >= std::max<int>(1, static_cast<int>(s.items.size()))) return LB_ERR;
    SetTop(w, s, i);
    return 0;
}

}  // namespace

LRESULT ListBoxProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        w->control.reset();
        return DefWindowProcW(w, message, wParam, lParam);
    }
    ListState& s = ControlStateOf<ListState>(w);
    switch (message) {
    case WM_PAINT: return OnPaint(w, s);
    case WM_SETFONT:
    case WM_SIZE: return OnLayoutChange(w, s, message, wParam, lParam);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: return 0;
    case WM_LBUTTONDOWN: return OnPenDown(w, s, lParam);
    case WM_MOUSEMOVE: return OnPenMove(w, s, lParam);
    case WM_LBUTTONUP: return OnPenUp(s);
    case WM_CAPTURECHANGED: s.tracking = false; return 0;
    case WM_MOUSEWHEEL: SetTop(w, s, s.top - 3 * GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA); return 0;
    case WM_VSCROLL: OnScroll(w, s, wParam); return 0;
    case WM_KEYDOWN: return OnKeyDown(w, s, wParam, lParam);
    case WM_CHAR: return OnChar(w, s, wParam);
    case LB_ADDSTRING: return AddItem(w, s, TextParam(lParam), -1);
    case LB_INSERTSTRING: return OnInsertString(w, s, wParam, lParam);
    case LB_DELETESTRING: return OnDeleteString(w, s, wParam);
    case LB_RESETCONTENT: return OnResetContent(w, s);
    case LB_SETCURSEL: return OnSetCurSel(w, s, wParam);
    case LB_GETCURSEL: return s.selected;
    case LB_GETCOUNT: return static_cast<LRESULT>(s.items.size());
    case LB_GETTEXTLEN: return OnGetTextLen(s, wParam);
    case LB_GETTEXT: return OnGetText(s, wParam, lParam);
    case LB_FINDSTRING: return FindPrefix(s, static_cast<int>(static_cast<intptr_t>(wParam)), TextParam(lParam));
    case LB_SELECTSTRING: return OnSelectString(w, s, wParam, lParam);
    case LB_GETTOPINDEX: return s.top;
    case LB_SETTOPINDEX: return OnSetTopIndex(w, s, wParam);
    case LB_GETITEMHEIGHT: return ItemHeight(w, s);
    default: return DefWindowProcW(w, message, wParam, lParam);
    }
}

}  // namespace platform::user
