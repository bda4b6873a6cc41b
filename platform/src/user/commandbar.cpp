// The command bar ("CommandBar"): a button bar along the top of its
// parent's client area, with the CommandBar_* functions around it. The bar
// keeps its parent's width: whenever it paints, it first takes the width
// the parent's client area has now, so it follows the window when the
// screen changes size.
#include "user/toolbar.h"
#include "user/window_manager.h"

namespace platform::user {
namespace {

constexpr char16_t CommandBarClass[] = u"CommandBar";

// Resizes the bar to the parent's client width at ButtonBar::Height and moves it back to 0,0, but
// only when the widths differ, so most paints call no SetWindowPos. The client rect starts at 0,
// so its right edge is the width. For example, a bar 320 wide under a client area 240 wide becomes
// 240 wide. It does nothing if either rect can't be read.
void FollowParentWidth(HWND bar)
{
    RECT parent, own;
    if (!GetClientRect(GetParent(bar), &parent) || !GetWindowRect(bar, &own)) return;
    if (own.right - own.left != parent.right)
        SetWindowPos(bar, nullptr, 0, 0, parent.right, ButtonBar::Height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Each CommandBar_* function checks its handle here first and returns its failure value when this
// is null.
ButtonBar* BarOf(HWND window) { return IsWindow(window) ? ButtonBar::Of(window) : nullptr; }

}  // namespace

LRESULT CommandBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_CREATE attaches the button bar docked at the top and is not passed on. Every other message
// goes to ButtonBarProc, and a bar with a parent first follows that parent's width on WM_PAINT.
LRESULT CommandBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        ButtonBar::Attach(window, BarDock::Top);
        return 0;
    }
    if (message == WM_PAINT && window->parent) FollowParentWidth(window);
    return ButtonBarProc(window, message, wParam, lParam);
}

void RegisterCommandBarClass();
void RegisterCommandBarClass() { RegisterClassOnce(CommandBarClass, &CommandBarProc); }

}  // namespace platform::user

using namespace platform::user;

// The classes are registered first so that the "CommandBar" class exists. The bar is made without
// WS_VISIBLE, so it stays hidden until CommandBar_Show, and it returns null when the parent's
// client rect can't be read.
HWND CommandBar_Create(HINSTANCE instance, HWND parent, int id)
{
    RegisterBuiltinClasses();
    RECT client;
    if (!GetClientRect(parent, &client)) return nullptr;
    return CreateWindowExW(0, CommandBarClass, u"", WS_CHILD, 0, 0, client.right, ButtonBar::Height, parent,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), instance, nullptr);
}

BOOL CommandBar_Show(HWND bar, BOOL show)
{
    if (!BarOf(bar)) return FALSE;
    // A bar never takes the activation from its window.
    ShowWindow(bar, show ? (bar->parent ? SW_SHOW : SW_SHOWNA) : SW_HIDE);
    return TRUE;
}

BOOL CommandBar_IsVisible(HWND bar) { return BarOf(bar) && IsWindowVisible(bar); }

// The height is taken from the window rect; it is 0 for a non-bar or when the rect can't be read.
int CommandBar_Height(HWND bar)
{
    RECT r;
    if (!BarOf(bar) || !GetWindowRect(bar, &r)) return 0;
    return r.bottom - r.top;
}

void CommandBar_Destroy(HWND bar)
{
    if (BarOf(bar)) DestroyWindow(bar);
}

int CommandBar_AddBitmap(HWND bar, HINSTANCE instance, int bitmapId, int numImages, int imageWidth, int imageHeight)
{
    if (!BarOf(bar)) return -1;
    // The bitmap size is set before the images are added.
    SendMessageW(bar, TB_SETBITMAPSIZE, 0, MAKELPARAM(imageWidth, imageHeight));
    TBADDBITMAP add{instance, static_cast<UINT_PTR>(bitmapId)};
    return static_cast<int>(
        SendMessageW(bar, TB_ADDBITMAP, static_cast<WPARAM>(static_cast<intptr_t>(numImages)), reinterpret_cast<LPARAM>(&add)));
}

BOOL CommandBar_AddButtons(HWND bar, UINT count, LPCTBBUTTON buttons)
{
    if (!BarOf(bar)) return FALSE;
    return static_cast<BOOL>(SendMessageW(bar, TB_ADDBUTTONSW, count, reinterpret_cast<LPARAM>(buttons)));
}

BOOL CommandBar_InsertButton(HWND bar, int index, LPCTBBUTTON button)
{
    if (!BarOf(bar) || index < 0) return FALSE;
    return static_cast<BOOL>(SendMessageW(bar, TB_INSERTBUTTONW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(button)));
}

BOOL CommandBar_InsertMenubarEx(HWND bar, HINSTANCE instance, LPWSTR name, WORD button)
{
    ButtonBar* b = BarOf(bar);
    if (!b) return FALSE;
    // Without an instance, name is taken as a menu handle that already exists, not as a resource
    // name.
    HMENU menu = instance ? LoadMenuW(instance, name) : reinterpret_cast<HMENU>(name);
    if (!menu) return FALSE;
    return b->insertMenu(menu, button) ? TRUE : FALSE;
}

BOOL CommandBar_InsertMenubar(HWND bar, HINSTANCE instance, WORD menuId, WORD button)
{
    return CommandBar_InsertMenubarEx(bar, instance, const_cast<LPWSTR>(MAKEINTRESOURCEW(menuId)), button);
}

HMENU CommandBar_GetMenu(HWND bar, WORD button)
{
    ButtonBar* b = BarOf(bar);
    return b ? b->menuAt(button) : nullptr;
}

// The second argument is ignored; the bar is repainted without erasing.
BOOL CommandBar_DrawMenuBar(HWND bar, WORD)
{
    if (!BarOf(bar)) return FALSE;
    return InvalidateRect(bar, nullptr, FALSE);
}

// The third argument is ignored.
BOOL CommandBar_AddAdornments(HWND bar, DWORD flags, DWORD)
{
    ButtonBar* b = BarOf(bar);
    if (!b) return FALSE;
    b->addAdornments(flags);
    return TRUE;
}
