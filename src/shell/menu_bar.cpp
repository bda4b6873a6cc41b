#include "shell/menu_bar.h"

#include "chooser/bookmarks.h"
#include "shell/startup.h"
#include "state/app_state.h"
#include "state/resource_ids.h"

namespace {

// Size of the menu item record on the handheld, which the check reads.
constexpr UINT MenuItemInfoSize = 44;

const WCHAR* const Tooltips[7] = {nullptr,        u"Previous Article", u"Choose Article", u"Next Article",
                                  u"Choose Font", u"Search",           u"Search Again"};

TBBUTTON ToolbarButton(int image, int command)
{
    TBBUTTON button = {};
    button.iBitmap = image;
    button.idCommand = command;
    button.fsState = TBSTATE_ENABLED;
    button.fsStyle = TBSTYLE_BUTTON;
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
    CommandBar_AddBitmap(appState.menuBar, appState.instance, ToolbarBitmapResource, 6, 16, 16);
    SendMessageW(appState.menuBar, TB_ADDBUTTONSW, 6, reinterpret_cast<LPARAM>(buttons));
    CommandBar_AddBitmap(appState.menuBar, HINST_COMMCTRL, IDB_STD_SMALL_COLOR, -6, 16, 16);
    if (FullScreen && !appState.MenuBarOnBottom) CommandBar_AddAdornments(appState.menuBar, 0, 0);
    CommandBar_Show(appState.menuBar, TRUE);
}

HMENU CommandMenu(int button)
{
    if (appState.MenuBarOnBottom) return reinterpret_cast<HMENU>(SendMessageW(appState.menuBar, SHCMBM_GETSUBMENU, 0, button));
    return CommandBar_GetMenu(appState.menuBar, 0);
}

int SetMenuCheck(HMENU menu, int set, UINT command, int checked)
{
    if (set) {
        CheckMenuItem(menu, command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
        return checked ? 1 : 0;
    }
    MENUITEMINFOW item = {};
    item.cbSize = MenuItemInfoSize;
    item.fMask = MIIM_STATE;
    GetMenuItemInfoW(menu, command, FALSE, &item);
    if (item.fState & MFS_CHECKED) {
        CheckMenuItem(menu, command, MF_BYCOMMAND | MF_UNCHECKED);
        return 0;
    }
    CheckMenuItem(menu, command, MF_BYCOMMAND | MF_CHECKED);
    return 1;
}

int UpdateBookmarkCheck(HWND, int set)
{
    return SetMenuCheck(CommandMenu(MenuBarGoButton), set, CommandBookmark, Bookmarks_Contains());
}

void UpdateReverseCheck(HWND, int set)
{
    const int state = SetMenuCheck(CommandMenu(MenuBarGoButton), set, CommandReverse, (appState.Flags & FlagReverse) != 0);
    if (state) appState.Flags |= FlagReverse;
    else appState.Flags &= ~FlagReverse;
}

void InitDialogScreen(HWND dialog, DWORD flags)
{
    SHINITDLGINFO info = {};
    info.dwMask = SHIDIM_FLAGS;
    info.hDlg = dialog;
    info.dwFlags = flags | (FullScreen ? 0 : SHIDIF_DONEBUTTON);
    SHInitDialog(&info);
    if (FullScreen) {
        RECT rect;
        GetWindowRect(dialog, &rect);
        MoveTopEdgeToZero(dialog, rect);
    }
}
