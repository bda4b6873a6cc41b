// The layer's built-in control classes: buttons, scroll bars, list boxes,
// edit controls, statics, the command bar and the tooltip. They are
// registered once, before the first window is made (and by
// InitCommonControls); a class the program registered under one of these
// names first is left alone.
#include "platform/gdi.h"
#include "user/toolbar.h"
#include "user/window_manager.h"

namespace platform::user {

// The window procedures of the controls, each in its control's file.
LRESULT ScrollBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void RegisterCommandBarClass();

void RegisterBuiltinClasses()
{
    static bool done = false;
    if (done) return;
    done = true;
    RegisterClassOnce(u"BUTTON", &ButtonProc, GetSysColorBrush(COLOR_WINDOW));
    RegisterClassOnce(u"SCROLLBAR", &ScrollBarProc);
    RegisterClassOnce(u"LISTBOX", &ListBoxProc);
    RegisterClassOnce(u"EDIT", &EditProc);
    RegisterClassOnce(u"STATIC", &StaticProc);
    RegisterCommandBarClass();
    RegisterTooltipClass();
}

}  // namespace platform::user
