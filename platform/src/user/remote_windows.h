// Windows of the program that live in another process: a second start of the
// program reaches the first one's windows through these, and the window
// functions it calls (FindWindowW, GetForegroundWindow, GetParent,
// SetForegroundWindow, SendMessageW) answer with them while they are set.
#pragma once

#include <string>

#include "platform/types.h"

namespace platform::user {

class RemoteWindows {
public:
    virtual ~RemoteWindows() = default;
    // The other process's window of that class and title, or null. May end
    // the remote windows (SetRemoteWindows(nullptr)) when the other process
    // turns out to be gone.
    virtual HWND find(const std::u16string& className, const std::u16string& title) = 0;
    virtual HWND foreground() = 0;
    // Whether window is a handle these remote windows gave out.
    virtual bool owns(HWND window) const = 0;
    virtual HWND parent(HWND window) = 0;
    virtual BOOL activate(HWND window) = 0;
    virtual LRESULT send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// Sets (or, with null, ends) the remote windows; the caller keeps ownership.
void SetRemoteWindows(RemoteWindows* remote);
RemoteWindows* CurrentRemoteWindows();

}  // namespace platform::user
