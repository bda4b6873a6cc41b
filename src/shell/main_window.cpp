#include "shell/main_window.h"

#include "shell/app_state.h"
#include "shell/settings.h"

// Message that other programs send to close the reader.
constexpr UINT CloseReaderMessage = 1023;

void RegisterMainClass(HINSTANCE instance, LPCWSTR className)
{
    WNDCLASSW windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = &MainWndProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(101));
    windowClass.hbrBackground = GetStockObject(WHITE_BRUSH);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
}

// FIXME: the menu bar, the panes, painting, keys, taps, scroll bars and the
// commands join this procedure with the reading window.
LRESULT MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        appState.mainWindow = window;
        return 0;
    case WM_DESTROY:
        SaveSettings();
        return 0;
    case WM_WINDOWPOSCHANGED: {
        // The shell closes the reader by repositioning it with SWP_NOACTIVATE
        // and one of the high flag bits set.
        const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (position && (position->flags & 0xFFFF0000u) && (position->flags & SWP_NOACTIVATE)) DestroyWindow(window);
        return 0;
    }
    case CloseReaderMessage:
        DestroyWindow(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}
