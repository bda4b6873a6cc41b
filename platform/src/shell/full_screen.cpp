// Full screen and setting changes.
//
// On the handheld, hiding the task bar gives the program the whole screen.
// Here the program's window always covers the screen, so hiding the task
// bar asks the screen to go full screen (on the desktop, the program's
// window then covers the display) and showing it asks for the normal
// window back. The input panel button is a state kept with the input panel
// (input_panel.cpp); the start icon does not exist, so its flags change
// nothing.
#include "gdi/gdi_internal.h"
#include "platform/shell.h"
#include "shell/input_panel.h"
#include "user/window_manager.h"

BOOL SHFullScreen(HWND window, DWORD state)
{
    if (!IsWindow(window)) return FALSE;
    platform::shell::SetSipButton(state);
    if (!(state & (SHFS_HIDETASKBAR | SHFS_SHOWTASKBAR))) return TRUE;
    // Asking again for the state the screen is in changes nothing there.
    if (platform::backend::Screen* screen = platform::gdi::CurrentScreen())
        screen->setFullScreen((state & SHFS_HIDETASKBAR) != 0);
    return TRUE;
}

// FIXME: with an input panel, the window is to be sized to the part of the
// screen the panel leaves free; until there is one nothing changes.
BOOL SHHandleWMSettingChange(HWND window, WPARAM, LPARAM, PSHACTIVATEINFO info)
{
    if (!IsWindow(window) || !info || info->cbSize != sizeof(SHACTIVATEINFO)) return FALSE;
    return TRUE;
}
