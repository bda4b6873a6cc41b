// The main window's placement on the desktop. The main window always fills
// the screen, so its place is the screen's: these calls ask the screen's
// backend for the desktop window's rectangle and maximised state and hand
// them back to it. Any other window (a dialog, a message box) lives inside
// the screen and has no placement of its own. The main window's minimum
// size (WM_GETMINMAXINFO) goes to the screen when the window is made.
#include "backend/screen.h"
#include "gdi/gdi_internal.h"
#include "platform/user.h"
#include "user/window_manager.h"

namespace {

using platform::backend::Screen;
using platform::backend::ScreenPlacement;

// The main window, or the one that was main while it is being destroyed
// (settings are saved from WM_DESTROY, when the window still stands).
bool FillsScreen(HWND window)
{
    using namespace platform::user;
    if (!IsLive(window) || window->parent || window->owner || (window->style & WS_POPUP)) return false;
    return window == MainWindow() || window->destroying;
}

}  // namespace

void platform::user::AnnounceMinimumSize(HWND window)
{
    Screen* screen = platform::gdi::CurrentScreen();
    if (!screen || !FillsScreen(window)) return;
    MINMAXINFO info{};
    info.ptMinTrackSize = POINT{1, 1};
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    screen->setMinimumSize(info.ptMinTrackSize.x, info.ptMinTrackSize.y);
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement)
{
    if (!placement || placement->length != sizeof(WINDOWPLACEMENT) || !FillsScreen(window)) return FALSE;
    Screen* screen = platform::gdi::CurrentScreen();
    ScreenPlacement place;
    if (!screen || !screen->placement(place)) return FALSE;
    placement->flags = 0;
    placement->showCmd = place.maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    placement->ptMinPosition = POINT{-1, -1};
    placement->ptMaxPosition = POINT{-1, -1};
    placement->rcNormalPosition = RECT{place.x, place.y, place.x + place.width, place.y + place.height};
    return TRUE;
}

BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement)
{
    if (!placement || placement->length != sizeof(WINDOWPLACEMENT) || !FillsScreen(window)) return FALSE;
    const RECT& r = placement->rcNormalPosition;
    // The width and height are computed in 64 bits: a stored rectangle may
    // hold anything.
    const long long width = static_cast<long long>(r.right) - r.left;
    const long long height = static_cast<long long>(r.bottom) - r.top;
    if (width <= 0 || height <= 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return FALSE;
    Screen* screen = platform::gdi::CurrentScreen();
    if (!screen) return FALSE;
    ScreenPlacement place;
    place.x = r.left;
    place.y = r.top;
    place.width = static_cast<int>(width);
    place.height = static_cast<int>(height);
    place.maximized = placement->showCmd == SW_SHOWMAXIMIZED;
    return screen->place(place) ? TRUE : FALSE;
}
