/*
 * Builds the window's menu bar once, at creation: a command bar at the top of the main window on
 * systems before version 4.21, or the shell's menu bar at the bottom from then on. The same six
 * toolbar buttons, their tooltips and their images then go onto whichever bar was made. The bar's
 * handle, its height and which of the two it is are kept in appState, where the layout and
 * full-screen code read them.
 */
#include "shell/menu_bar.h"

#include "shell/full_screen.h"
#include "state/app_state.h"
#include "state/resource_ids.h"
#include "state/shell_switches.h"

namespace {

// The first entry is null; the other six name the buttons in the order they are added below.
const WCHAR* const Tooltips[7] = {nullptr,        u"Previous Article", u"Choose Article", u"Next Article",
                                  u"Choose Font", u"Search",           u"Search Again"};

TBBUTTON ToolbarButton(int image, int command)
{
    TBBUTTON button = {};
    button.iBitmap = image;
    button.idCommand = command;
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = TBSTYLE_BUTTON;
    // No text label: the button shows only its image.
    button.iString = -1;
    return button;
}

}  // namespace

void CreateMenuBar()
{
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExW(&version);
    if (version.dwMajorVersion >= 5 || (version.dwMajorVersion == 4 && version.dwMinorVersion >= 21))
        appState.MenuBarOnBottom = 1;

    if (!appState.MenuBarOnBottom) {
        appState.menuBar = CommandBar_Create(appState.instance, appState.mainWindow, 1);
        appState.menuBarHeight = CommandBar_Height(appState.menuBar);
        CommandBar_InsertMenubar(appState.menuBar, appState.instance, MenuResource, 0);
    } else {
        SHMENUBARINFO info = {};
        info.cbSize = SHMENUBARINFO_HANDHELD_SIZE;
        info.hwndParent = appState.mainWindow;
        info.dwFlags = SHCMBF_HIDESIPBUTTON;
        info.nToolBarId = MenuBarResource;
        info.hInstRes = appState.instance;
        if (SHCreateMenuBar(&info)) {
            appState.menuBar = info.hwndMB;
            RECT rect;
            GetWindowRect(appState.menuBar, &rect);
            appState.menuBarHeight = rect.bottom - rect.top;
        } else {
            appState.menuBar = nullptr;
            appState.menuBarHeight = 0;
        }
    }

    static const TBBUTTON buttons[6] = {ToolbarButton(0, CommandPreviousArticle), ToolbarButton(1, CommandIndex),
                                        ToolbarButton(2, CommandNextArticle),     ToolbarButton(3, CommandFont),
                                        ToolbarButton(4, CommandSearch),          ToolbarButton(5, CommandSearchAgain)};
    SendMessageW(appState.menuBar, TB_SETTOOLTIPS, 7, reinterpret_cast<LPARAM>(Tooltips));
    // Images 0 to 5 of this bitmap are the iBitmap indices the six buttons use.
    CommandBar_AddBitmap(appState.menuBar, appState.instance, ToolbarBitmapResource, 6, 16, 16);
    SendMessageW(appState.menuBar, TB_ADDBUTTONSW, 6, reinterpret_cast<LPARAM>(buttons));
    CommandBar_AddBitmap(appState.menuBar, HINST_COMMCTRL, IDB_STD_SMALL_COLOR, -6, 16, 16);
    // Added after the buttons, because the close box must be the bar's last item for
    // FullScreen_RemoveCloseBox to take it away.
    if (FullScreen) FullScreen_AddCloseBox();
    CommandBar_Show(appState.menuBar, TRUE);
}
