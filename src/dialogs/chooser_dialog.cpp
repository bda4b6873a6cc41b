// The section chooser dialog. It has no controls: it paints the list through
// the device context it keeps, scrolls it with its own vertical scroll bar,
// opens and closes groups on taps, and ends on a tap on a selectable row, on
// OK or on Cancel. The keys drive a highlight that opens on the current
// lesson: the movement keys move it, Enter chooses its lesson or opens or
// closes its group, Space opens or closes a group. Every resize lays the
// list out again, carrying the open state across in a snapshot and keeping
// the highlight in view. Nothing survives the dialog but the lesson it
// returns; while it is up, a request for another chooser is refused.
#include "dialogs/chooser_dialog.h"

#include <cstdlib>
#include <cstring>

#include "chooser/bookmarks.h"
#include "chooser/tree_keys.h"
#include "content/lesson_loader.h"
#include "dialogs/dialog_screen.h"
#include "state/resource_ids.h"
#include "state/shell_switches.h"
#include "state/wheel_turn.h"

ChooserState chooserState;

namespace {

constexpr int ChooserListCapacity = 100;
constexpr DWORD ChooserScreenFlags = SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN | SHIDIF_FULLSCREENNOMENUBAR;

// Scrolls the list as little as it takes to show the highlighted record.
void KeepHighlightInView()
{
    TreeList* list = chooserState.list;
    if (list && list->highlight >= 0) list->topRow = static_cast<uint16_t>(TreeList_TopRowShowing(list, list->highlight));
}

void OnSize(LPARAM lParam)
{
    ChooserState& s = chooserState;
    GetClientRect(s.dialog, &s.clientRect);
    TreeSnapshot* snapshot = TreeList_SaveState(s.list);
    s.clientRect.right -= GetSystemMetrics(SM_CXVSCROLL);
    TreeList_Resize(s.list, LOWORD(lParam), HIWORD(lParam));
    TreeList_RestoreState(s.list, snapshot);
    std::free(snapshot);
    if (s.list && s.list->maxTopRow == 0) s.list->topRow = 0;
    KeepHighlightInView();
    TreeList_Paint(s.list);
    Chooser_UpdateScrollBar();
}

int ScrollDelta(int code, int thumb)
{
    const TreeList* list = chooserState.list;
    if (!list) return 0;
    switch (code) {
    case SB_LINEUP: return -1;
    case SB_LINEDOWN: return 1;
    case SB_PAGEUP: return -list->rowsShown;
    case SB_PAGEDOWN: return list->rowsShown;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return static_cast<int16_t>(thumb) - list->topRow;
    case SB_TOP: return -list->topRow;
    case SB_BOTTOM: return 1;  // one row, as SB_LINEDOWN
    default: return 0;
    }
}

// Does what key asks of the list's highlight. False when the key is not
// one of the list's, or there is nothing to act on.
bool OnListKey(HWND dialog, int key)
{
    ChooserState& s = chooserState;
    const TreeKeyResult r = TreeList_KeyResult(s.list, key);
    switch (r.action) {
    case TreeKeyMove:
        if (TreeList_Highlight(s.list, r.row)) TreeList_Paint(s.list);
        break;
    case TreeKeyToggle:
        s.list->highlight = r.row;
        TreeList_Toggle(s.list, &s.list->rows[r.row]);
        break;
    case TreeKeyChoose:
        s.result = r.lesson;
        EndDialog(dialog, IDOK);
        return true;
    case TreeKeyIgnored: return false;
    }
    Chooser_UpdateScrollBar();
    return true;
}

}  // namespace

uint16_t ChooseSection(HINSTANCE instance, HWND owner, uint16_t lesson, const FontSpec* fontSpec)
{
    // One chooser at a time: its state is one global block, which a second
    // one would wipe under the first, losing its list and its context. A
    // request while one is up (the Index command sent by another program
    // to the disabled main window) is answered as Cancel is.
    if (chooserState.dialog) return 0;
    std::memset(&chooserState, 0, sizeof chooserState);
    chooserState.font = fontSpec;
    chooserState.result = lesson;
    chooserState.initialLesson = lesson;
    HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(ChooserDialogResource), RT_DIALOG);
    HGLOBAL data = resource ? LoadResource(instance, resource) : nullptr;
    const auto* dialogTemplate = static_cast<LPCDLGTEMPLATEW>(LockResource(data));
    if (!dialogTemplate) return 0;
    DialogBoxIndirectParamW(instance, dialogTemplate, owner, &ChooserProc, 0);
    return chooserState.result;
}

void Chooser_BuildTree()
{
    ChooserState& s = chooserState;
    int32_t error = 0;
    IndexText* index = LoadLesson(IndexLesson, &error);
    index = Bookmarks_MergeIndex(index);
    s.list = TreeList_Create(s.dc, &s.clientRect, s.font, ChooserListCapacity);
    if (s.list) TreeList_SetIndex(s.list, index);
    else std::free(index);
    TreeList_Reveal(s.list, s.initialLesson);
    // The highlight starts on the current lesson's row; it is scrolled into
    // view once the dialog has its full size.
    if (s.list) s.list->highlight = TreeList_FindLesson(s.list, s.initialLesson);
    Chooser_UpdateScrollBar();
}

void Chooser_UpdateScrollBar()
{
    const TreeList* list = chooserState.list;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_POS;
    info.nMin = 0;
    info.nMax = list ? list->maxTopRow : 0;
    info.nPage = 0;
    info.nPos = list ? list->topRow : 0;
    SetScrollInfo(chooserState.dialog, SB_VERT, &info, TRUE);
}

BOOL ChooserProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    ChooserState& s = chooserState;
    switch (message) {
    case WM_INITDIALOG:
        s.dialog = dialog;
        s.dc = GetDC(dialog);
        GetClientRect(dialog, &s.clientRect);
        s.clientRect.right -= GetSystemMetrics(SM_CXVSCROLL);
        Chooser_BuildTree();
        InitDialogScreen(dialog, ChooserScreenFlags);
        // The list opens at its top, scrolled only as far as the current
        // lesson needs at the size the dialog ends up with.
        if (s.list) s.list->topRow = 0;
        KeepHighlightInView();
        Chooser_UpdateScrollBar();
        return FALSE;
    case WM_SIZE: OnSize(lParam); return FALSE;
    case WM_PAINT:
        TreeList_Paint(s.list);
        ValidateRect(dialog, nullptr);
        return FALSE;
    case WM_ERASEBKGND:
        FillRect(reinterpret_cast<HDC>(wParam), &s.clientRect, GetSysColorBrush(COLOR_WINDOW));
        InvalidateRect(dialog, &s.clientRect, FALSE);
        return TRUE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_ACTIVE && taskBarWindow) ShowWindow(taskBarWindow, SW_HIDE);
        return FALSE;
    case WM_KEYDOWN: return OnListKey(dialog, static_cast<int>(wParam)) ? FALSE : TRUE;
    case WM_MOUSEWHEEL: {
        // The part of a notch a high-resolution wheel left over, for the
        // next turn.
        static WheelTurn turn;
        const int rows = WheelTurn_Steps(turn, 0, GET_WHEEL_DELTA_WPARAM(wParam), WheelRowsPerNotch);
        if (rows) {
            TreeList_Scroll(s.list, rows);
            Chooser_UpdateScrollBar();
        }
        return TRUE;
    }
    case WM_VSCROLL: {
        const int delta = ScrollDelta(LOWORD(wParam), HIWORD(wParam));
        if (delta) TreeList_Scroll(s.list, delta);
        DefWindowProcW(dialog, WM_VSCROLL, wParam, lParam);
        if (delta) Chooser_UpdateScrollBar();
        return TRUE;
    }
    case WM_LBUTTONDOWN: {
        const int32_t r = TreeList_HitTest(s.list, LOWORD(lParam), HIWORD(lParam));
        if (r > 0) {
            s.result = static_cast<uint16_t>(r);
            EndDialog(dialog, IDOK);
        } else if (r < 0) {
            Chooser_UpdateScrollBar();
        }
        return FALSE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            // Enter reaches the dialog as OK; it acts on the highlight when
            // there is one, and the caption's OK button keeps the lesson.
            if ((GetKeyState(VK_RETURN) & 0x8000) && OnListKey(dialog, VK_RETURN)) return TRUE;
            EndDialog(dialog, IDOK);
        } else if (LOWORD(wParam) == IDCANCEL) {
            s.result = 0;
            EndDialog(dialog, IDCANCEL);
        }
        return TRUE;
    case WM_DESTROY:
        ReleaseDC(dialog, s.dc);
        s.dc = nullptr;
        TreeList_Destroy(s.list, 1);
        s.list = nullptr;
        s.dialog = nullptr;
        return FALSE;
    default: return FALSE;
    }
}
