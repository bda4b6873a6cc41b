// The program's entry and its end. WinMain reads the shell switches, hands
// over to a running reader or creates the main window, runs the message loop
// and gives the task bar back at the end.
#include "shell/startup.h"

#include <cstring>

#include "dialogs/dialog_screen.h"
#include "dialogs/font_dialog.h"
#include "platform/entry.h"
#include "platform/runtime.h"
#include "reader/lesson_navigation.h"
#include "reader/reading_window.h"
#include "shell/books.h"
#include "shell/full_screen.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "shell/window_placement.h"
#include "state/app_state.h"
#include "state/resource_ids.h"
#include "state/settings_table.h"

namespace {

// What a start that made no window ends with: 0, or
// HandOverRefusedExitCode when the running reader did not take the book.
constexpr int HandOverRefusedExitCode = 2;
int startExitCode = 0;

// A shortcut key becomes the main window's command, whichever of its
// windows has the keyboard. Dialogs, message boxes and menus run loops of
// their own that translate nothing, so their keys stay theirs; a key meant
// for any other window, or one arriving while the main window is disabled
// under one of them, is left alone too.
bool TranslateShortcut(HACCEL accelerators, MSG& message)
{
    HWND main = appState.mainWindow;
    if (!accelerators || !main || !IsWindow(main) || !IsWindowEnabled(main)) return false;
    HWND root = message.hwnd;
    while (root && GetParent(root)) root = GetParent(root);
    if (root != main) return false;
    return TranslateAcceleratorW(main, accelerators, &message) != 0;
}

}  // namespace

HWND InitInstance(int showCommand)
{
    startExitCode = 0;
    // The running reader's window, by its class: its text names its book.
    HWND existing = FindWindowW(AppTitle, nullptr);
    if (existing) {
        HWND root = nullptr;
        for (HWND w = GetForegroundWindow(); w; w = GetParent(w)) root = w;
        // A start with a book hands the book over; a start without one opens
        // the Index when the reader is in front already.
        if (Platform_BookPackFile()) {
            if (!Books_HandOver(existing)) {
                startExitCode = HandOverRefusedExitCode;
                return nullptr;
            }
            SetForegroundWindow(existing);
            return nullptr;
        }
        if (existing == GetForegroundWindow()) SendMessageW(existing, WM_COMMAND, CommandIndex, 0);
        if (existing != root) SetForegroundWindow(existing);
        return nullptr;
    }
    InitCommonControls();
    if (taskBarWindow) ShowWindow(taskBarWindow, SW_HIDE);
    LoadSettings();
    // Settings that could not be read for want of memory end the run: the
    // quit message is posted now, and the loop stops at it.
    Settings_SaveIfOutOfMemory();
    SetLesson(0);
    RegisterMainClass(appState.instance, AppTitle);
    HWND window = CreateWindowExW(WS_EX_WINDOWEDGE, AppTitle, AppTitle, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, nullptr, nullptr, appState.instance, nullptr);
    if (!window) return nullptr;
    // Where the user left the window last time; full screen, when stored,
    // covers it and gives it back when it ends.
    WindowPlacement_Restore(window);
    if (FullScreen) {
        RECT rect;
        GetWindowRect(window, &rect);
        SHFullScreen(window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
        MoveTopEdgeToZero(window, rect);
    }
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    // A first start (no face name stored) asks for a font; whatever the
    // answer, both panes then take AppState's font.
    if (!appState.font.faceName[0]) {
        // The size taken from the desktop is offered selected; OK stores it.
        if (FontDialog_Open(window, &appState.font, appState.sizeFromDesktop != 0) == IDOK) appState.sizeFromDesktop = 0;
        // The window may have been closed under the dialog.
        if (!IsWindow(window)) return nullptr;
        ApplyFontToPanes(window);
    }
    return window;
}

// The command line holds at most the handheld's start-up word, which the
// reader accepts and does nothing with.
int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand)
{
    std::memset(&appState, 0, sizeof appState);
    appState.instance = instance;

    IgnoreActivate = Setting_Read(SettingId::IgnoreActivate);
    FullScreen = Setting_Read(SettingId::FullScreen);
    AllowSipInHebrewSearch = Setting_Read(SettingId::AllowSipInHebrewSearch);
    taskBarWindow = nullptr;
    taskBarWasVisible = false;
    if (FullScreen) FullScreen_FindTaskBar();
    appState.MenuBarOnBottom = Setting_Read(SettingId::MenuBarOnBottom);
    // A metric of the shared key: clamped as it is read, as everything after
    // adds and doubles it.
    appState.SurroundingGutter = Setting_Read(SettingId::SurroundingGutter);

    if (!InitInstance(showCommand)) return startExitCode;

    HACCEL accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(AcceleratorTableResource));
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (!TranslateShortcut(accelerators, message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    FullScreen_GiveBackTaskBar();
    return static_cast<int>(message.wParam);
}
