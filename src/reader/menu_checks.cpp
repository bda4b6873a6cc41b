// The menu's check marks. The check of an item is read through a menu item
// record of the handheld's size, as the menu has always been asked.
#include "reader/menu_checks.h"

#include "chooser/bookmarks.h"
#include "state/app_state.h"
#include "state/colours.h"
#include "state/pane_state.h"
#include "state/resource_ids.h"
#include "state/shell_switches.h"

namespace {

// Size of the menu item record on the handheld, which the check reads.
constexpr UINT MenuItemInfoSize = 44;

}  // namespace

// With the menu bar at the bottom, the shell menu bar is asked for the sub-menu of button.
// Otherwise button is ignored and the command bar's menu at index 0 is returned, so every command
// is looked up in that one menu.
HMENU CommandMenu(int button)
{
    if (appState.MenuBarOnBottom) return reinterpret_cast<HMENU>(SendMessageW(appState.menuBar, SHCMBM_GETSUBMENU, 0, button));
    return CommandBar_GetMenu(appState.menuBar, 0);
}

// With set, the mark follows checked and 1 or 0 is returned. Without set, the current state is
// read and flipped. If GetMenuItemInfoW fails, fState stays 0 from the zeroed record, so the item
// ends up checked.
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

int UpdateBookmarkCheck(int set)
{
    return SetMenuCheck(CommandMenu(MenuBarGoButton), set, CommandBookmark, Bookmarks_Contains());
}

// Without set, the item toggles and its new state is written back to FlagReverse. With set, the
// mark shows the flag as it is and the flag stays unchanged.
void UpdateReverseCheck(int set)
{
    const int state = SetMenuCheck(CommandMenu(MenuBarGoButton), set, CommandReverse, (appState.Flags & FlagReverse) != 0);
    if (state) appState.Flags |= FlagReverse;
    else appState.Flags &= ~FlagReverse;
}

void UpdateFullScreenCheck() { SetMenuCheck(CommandMenu(MenuBarGoButton), 1, CommandFullScreen, FullScreen != 0); }

void UpdateNightCheck() { SetMenuCheck(CommandMenu(MenuBarGoButton), 1, CommandNight, Colours_Night()); }

void UpdatePointsCheck() { SetMenuCheck(CommandMenu(MenuBarGoButton), 1, CommandPoints, !appState.pointsHidden); }
void UpdateWideLinesCheck() { SetMenuCheck(CommandMenu(MenuBarGoButton), 1, CommandWideLines, appState.WideLines != 0); }
void UpdateJustifyCheck() { SetMenuCheck(CommandMenu(MenuBarGoButton), 1, CommandJustify, appState.Justify != 0); }

void UpdateSplitCheck()
{
    CheckMenuRadioItem(CommandMenu(MenuBarBottomButton), CommandSplitFirst, CommandSplitLast,
                       CommandSplitBase + paneState.BottomSection, MF_BYCOMMAND);
}
