// The input panel: on the handheld a keyboard drawn on the screen that the
// shell raises and lowers, with a button on the menu bar to call it. On the
// desktop the physical keyboard is the input panel (on X11 it types Hebrew
// through a Hebrew layout), so nothing is drawn; what the program asks of
// the panel goes to the log as "sip ..." lines, for tests and automation.
//
// SHSipPreference and SipShowIM are logged at every call. The panel button
// is a state of the shell, hidden at start: SHFullScreen logs it only when
// a call shows or hides it, so the main window's habit of hiding it again
// at each activation stays out of the log.
#include "shell/input_panel.h"

#include "kernel/log.h"
#include "platform/shell.h"
#include "user/window_manager.h"

namespace {

bool sipButtonShown = false;

const char* PreferenceName(SIPSTATE state)
{
    switch (state) {
    case SIP_UP: return "SIP_UP";
    case SIP_DOWN: return "SIP_DOWN";
    case SIP_FORCEDOWN: return "SIP_FORCEDOWN";
    case SIP_UNCHANGED: return "SIP_UNCHANGED";
    case SIP_INPUTDIALOG: return "SIP_INPUTDIALOG";
    }
    return nullptr;
}

}  // namespace

namespace platform::shell {

void SetSipButton(DWORD state)
{
    // Both flags at once: the show wins, as it comes first in the flags' order.
    const bool show = (state & SHFS_SHOWSIPBUTTON) != 0;
    if (!show && !(state & SHFS_HIDESIPBUTTON)) return;
    if (show == sipButtonShown) return;
    sipButtonShown = show;
    Log(show ? "sip button shown" : "sip button hidden");
}

bool SipButtonShown() { return sipButtonShown; }

void ResetSipButton() { sipButtonShown = false; }

}  // namespace platform::shell

BOOL SHSipPreference(HWND window, SIPSTATE state)
{
    const char* name = PreferenceName(state);
    if (!IsWindow(window) || !name) return FALSE;
    platform::Log(std::string("sip preference ") + name);
    return TRUE;
}

BOOL SipShowIM(DWORD flags)
{
    if (flags != SIPF_OFF && flags != SIPF_ON) return FALSE;
    platform::Log(flags == SIPF_ON ? "sip show SIPF_ON" : "sip show SIPF_OFF");
    return TRUE;
}
