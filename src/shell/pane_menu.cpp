// The pane's context menu (see pane_menu.h).
//
// The menu is made afresh each time it opens, with its items enabled and
// checked for the pane and the lesson at that moment, and the chosen command
// is carried out after the menu has closed, once the window is known to be
// still there.
#include "shell/pane_menu.h"

#include "chooser/bookmarks.h"
#include "export/clipboard_export.h"
#include "export/plain_text.h"
#include "reader/paging.h"
#include "reader/reading_window.h"
#include "state/app_state.h"
#include "state/pane_state.h"
#include "state/resource_ids.h"
#include "view/selection.h"
#include "view/text_view.h"

namespace {

TextView* PaneView(int pane) { return pane == PaneBottom ? paneState.bottomView : appState.topView; }

int PaneAt(int x, int y)
{
    if (PaneHitTest(appState.topView, x, y)) return PaneTop;
    if (ReadingWindow_BottomShown() && PaneHitTest(paneState.bottomView, x, y)) return PaneBottom;
    return -1;
}

void OpenFor(HWND window, int pane, int x, int y)
{
    TextView* view = PaneView(pane);
    if (!view) return;
    ReadingWindow_SetActivePane(pane);
    const bool selected = TextView_HasSelection(view);
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    // FIXME: these items are listed here rather than taken from the command
    // table (shell/commands): their texts, order, grey and check marks are
    // the context menu's own.
    AppendMenuW(menu, MF_STRING | (selected ? 0 : MF_GRAYED), CommandCopy, u"Copy");
    AppendMenuW(menu, MF_STRING, CommandCopyLesson, u"Copy Lesson");
    AppendMenuW(menu, MF_STRING | (selected ? 0 : MF_GRAYED), CommandSearchSelection, u"Search for Selection");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | (Bookmarks_Contains() ? MF_CHECKED : 0), CommandBookmark, u"Bookmark");
    AppendMenuW(menu, MF_STRING, CommandSelectAll, u"Select All");
    POINT at{x, y};
    ClientToScreen(window, &at);
    const int command = static_cast<int>(TrackPopupMenu(menu, TPM_RETURNCMD, at.x, at.y, 0, window, nullptr));
    DestroyMenu(menu);
    if (command && IsWindow(window)) SendMessageW(window, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

}  // namespace

void PaneMenu_OpenAt(HWND window, int x, int y)
{
    const int pane = PaneAt(x, y);
    if (pane >= 0) OpenFor(window, pane, x, y);
}

void PaneMenu_OpenAtActivePane(HWND window)
{
    const TextView* view = ReadingWindow_ActiveView();
    if (!view) return;
    OpenFor(window, view == paneState.bottomView ? PaneBottom : PaneTop, view->x + view->width / 2, view->y + 4);
}
