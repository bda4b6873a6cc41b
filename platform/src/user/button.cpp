// The button control ("BUTTON"): a push button, a flat box with its text
// centred; a radio button, a small round mark with its text beside it; or an
// check box, a small square mark, ticked when checked, with its text beside
// it; or an owner-drawn button, which its parent paints on WM_DRAWITEM. The pen
// pressed on it shows it pressed; lifted over it, the parent gets WM_COMMAND
// with BN_CLICKED. Space or Return on the focused button clicks it too.
// An automatic radio button (BS_AUTORADIOBUTTON) checks itself when clicked
// and clears the other automatic radio buttons of its group: the siblings
// from the one with WS_GROUP before it up to the next WS_GROUP. An automatic
// check box (BS_AUTOCHECKBOX) turns its check over when clicked.
// On a scaled screen the round mark is drawn at the device resolution, a
// smooth ring and disc; at scale 1 it keeps the handheld's cut square.
#include "gdi/gdi_internal.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "user/palette.h"
#include "user/window_manager.h"

namespace platform::user {
namespace {

constexpr LONG_PTR PressedFlag = 1;
constexpr LONG_PTR CheckMask = 6;  // the BST_* state, shifted left by one
constexpr int RadioMark = 9;       // the round mark's size in pixels

DWORD KindOf(HWND window) { return window->style & BS_TYPEMASK; }

bool IsRadio(HWND window)
{
    const DWORD kind = KindOf(window);
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

bool IsCheckBox(HWND window)
{
    const DWORD kind = KindOf(window);
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX;
}

// Buttons that keep a check: radio buttons and check boxes.
bool IsCheckable(HWND window) { return IsRadio(window) || IsCheckBox(window); }

LRESULT CheckOf(HWND window) { return (window->userData & CheckMask) >> 1; }

void SetCheck(HWND window, WPARAM check)
{
    const LONG_PTR old = window->userData;
    window->userData = (old & ~CheckMask) | ((static_cast<LONG_PTR>(check) & 3) << 1);
    if (old != window->userData) InvalidateRect(window, nullptr, TRUE);
}

// Checks an automatic radio button and clears the others of its group.
void CheckInGroup(HWND window)
{
    HWND parent = GetParent(window);
    if (!parent) {
        SetCheck(window, BST_CHECKED);
        return;
    }
    const std::vector<HWND> siblings = parent->children;
    // The children list is front to back, which is creation order.
    size_t at = 0;
    while (at < siblings.size() && siblings[at] != window) ++at;
    size_t first = at;
    while (first > 0 && !(siblings[first]->style & WS_GROUP)) --first;
    for (size_t i = first; i < siblings.size(); ++i) {
        HWND c = siblings[i];
        if (i > first && (c->style & WS_GROUP)) break;
        if (c != window && IsWindow(c) && EqualNoCase(c->className, u"BUTTON") && KindOf(c) == BS_AUTORADIOBUTTON)
            SetCheck(c, BST_UNCHECKED);
    }
    SetCheck(window, BST_CHECKED);
}

void Click(HWND window)
{
    if (KindOf(window) == BS_AUTORADIOBUTTON) CheckInGroup(window);
    if (KindOf(window) == BS_AUTOCHECKBOX) SetCheck(window, CheckOf(window) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    HWND parent = GetParent(window);
    if (parent) SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), BN_CLICKED), reinterpret_cast<LPARAM>(window));
}

void PaintOwnerDrawn(HWND window, HDC dc)
{
    HWND parent = GetParent(window);
    if (!parent) return;
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(window));
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = ((window->userData & PressedFlag) ? ODS_SELECTED : 0) | (GetFocus() == window ? ODS_FOCUS : 0) |
                     (IsWindowEnabled(window) ? 0 : ODS_DISABLED);
    item.hwndItem = window;
    item.hDC = dc;
    GetClientRect(window, &item.rcItem);
    HGDIOBJ oldFont = SelectObject(dc, window->font ? window->font : GetStockObject(SYSTEM_FONT));
    SendMessageW(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    SelectObject(dc, oldFont);
}

// The text beside a radio button's or check box's mark.
void PaintLabel(HWND window, HDC dc, const RECT& r)
{
    HGDIOBJ oldFont = SelectObject(dc, window->font ? window->font : GetStockObject(SYSTEM_FONT));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(dc, IsWindowEnabled(window) ? palette::Current().ink : palette::Current().greyInk);
    RECT text{r.left + RadioMark + 3, r.top, r.right, r.bottom};
    DrawTextW(dc, window->text.c_str(), static_cast<int>(window->text.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

// The round mark of a radio button whose top left is at l, t on a scaled
// screen: a ring one logical pixel wide and, when checked, a disc as wide as
// the scale-1 mark's dot, both anti-aliased at the device resolution. False
// at scale 1, where the mark keeps its pixels.
bool PaintSmoothRadioMark(HDC dc, int l, int t, COLORREF ring, bool checked)
{
    gdi::Target target;
    if (!gdi::ResolveTarget(dc, target) || target.scale == 1.0) return false;
    const double centre = RadioMark / 2.0;
    const double x = l + centre, y = t + centre;
    gdi::FillSmooth(dc, {gdi::CircleContour(x, y, centre), gdi::CircleContour(x, y, centre - 1)}, gdi::ToPixel(ring));
    if (checked) gdi::FillSmooth(dc, {gdi::CircleContour(x, y, centre - 2)}, gdi::ToPixel(GetSysColor(COLOR_WINDOWTEXT)));
    return true;
}

void PaintRadio(HWND window, HDC dc)
{
    RECT r;
    GetClientRect(window, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    const int top = r.top + (r.bottom - r.top - RadioMark) / 2;
    // A round mark: a square with its corners cut, a dot in it when checked;
    // a check box's mark is the whole square.
    const COLORREF ring = (window->userData & PressedFlag) ? palette::Current().ink : palette::Current().greyInk;
    const bool checked = CheckOf(window) == BST_CHECKED;
    if (!IsCheckBox(window) && PaintSmoothRadioMark(dc, r.left, top, ring, checked)) return PaintLabel(window, dc, r);
    HPEN pen = CreatePen(PS_SOLID, 1, ring);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    const int l = r.left, t = top, e = RadioMark - 1;
    const int cut = IsCheckBox(window) ? 0 : 2;
    const POINT corners[] = {{l + cut, t},     {l + e - cut, t}, {l + e, t + cut}, {l + e, t + e - cut}, {l + e - cut, t + e},
                             {l + cut, t + e}, {l, t + e - cut}, {l, t + cut},     {l + cut, t}};
    MoveToEx(dc, corners[0].x, corners[0].y, nullptr);
    for (const POINT& p : corners) LineTo(dc, p.x, p.y);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    if (checked) {
        RECT dot{l + 2, t + 2, l + e - 1, t + e - 1};
        FillRect(dc, &dot, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
    PaintLabel(window, dc, r);
}

void Paint(HWND window, HDC dc)
{
    if (KindOf(window) == BS_OWNERDRAW) return PaintOwnerDrawn(window, dc);
    if (IsCheckable(window)) return PaintRadio(window, dc);
    RECT r;
    GetClientRect(window, &r);
    const bool pressed = (window->userData & PressedFlag) != 0;
    const bool isDefault = KindOf(window) == BS_DEFPUSHBUTTON;
    FillRect(dc, &r, GetSysColorBrush(pressed ? COLOR_WINDOWTEXT : COLOR_WINDOW));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    HPEN pen = CreatePen(PS_SOLID, 1, palette::Current().ink);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    if (isDefault) Rectangle(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SelectObject(dc, oldBrush);
    HGDIOBJ oldFont = SelectObject(dc, window->font ? window->font : GetStockObject(SYSTEM_FONT));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(dc, pressed ? palette::Current().paper : palette::Current().ink);
    DrawTextW(dc, window->text.c_str(), static_cast<int>(window->text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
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
    case WM_LBUTTONDOWN: SetPressed(window, true); return 0;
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
    case BM_CLICK: Click(window); return 0;
    case BM_GETCHECK: return IsCheckable(window) ? CheckOf(window) : BST_UNCHECKED;
    case BM_SETCHECK:
        if (IsCheckable(window)) SetCheck(window, wParam == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED);
        return 0;
    case WM_GETDLGCODE:
        if (IsRadio(window)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (IsCheckBox(window)) return DLGC_BUTTON;
        return DefWindowProcW(window, message, wParam, lParam);
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace platform::user
