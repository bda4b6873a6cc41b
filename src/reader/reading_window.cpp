// The reading window's verbs: the active pane, the split, searches shown,
// the selection, the font applied, and the views released at the end.
//
// At most one pane holds a selection: selecting in one takes it from the
// other.
//
// A hit is shown in two paints: both panes are drawn once without any
// highlight, so that the last hit's highlight cannot stay behind under the
// new one, in its pane or in the other, and once with the new highlight;
// the lesson's title box is drawn last, over the pane.
#include "reader/reading_window.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "reader/lesson_navigation.h"
#include "reader/menu_checks.h"
#include "reader/panes.h"
#include "state/app_state.h"
#include "state/pane_state.h"
#include "view/selection.h"
#include "view/text_view.h"

ReadingWindow readingWindow;

namespace {

bool BottomActive() { return paneState.activeView && paneState.activeView == paneState.bottomView; }

void ShowHitIn(TextView* view, uint16_t anchor, int length)
{
    TextView_ScrollToOffset(view, anchor);
    // Only one hit is highlighted at a time: the other pane's goes too.
    for (TextView* pane : {appState.topView, paneState.bottomView})
        if (pane) pane->markStart = pane->markEnd = 0;
    RedrawPanes(RedrawAll);
    view->markStart = static_cast<uint16_t>(anchor - length + 1);
    view->markEnd = static_cast<uint16_t>(anchor + 1);
    RedrawPanes(RedrawAll & ~RedrawEraseTop);
    UpdateBookmarkCheck(1);
    TextView_DrawTitleBox(view);
}

TextView* PaneView(int pane) { return pane == PaneBottom ? paneState.bottomView : appState.topView; }

// What Search for Selection says when it searches for less than the
// selection.
const WCHAR SearchCutToBox[] = u"The search box holds 33 letters: the search is for the first words of the selection.";
const WCHAR SearchCutToParagraph[] =
    u"A search looks within one paragraph: the search is for the part of the selection in its first paragraph.";
const WCHAR SearchCutToBoth[] = u"A search looks within one paragraph, and the search box holds 33 letters: the search is "
                                u"for the first words of the selection.";

// Whether a selection reaches past its first string with a letter: a
// selection that ends at the very edge of the next string does not.
bool SelectionGoesBeyondFirstString(const LessonText* text, const SelectionBounds& bounds)
{
    if (!bounds.any || bounds.endStringBegin == bounds.startStringBegin) return false;
    const SelectedRun last = Selection_RunAt(bounds, bounds.endStringBegin);
    if (last.from < last.to) return true;
    // Nothing of the last string: it counts only when a string lies between.
    for (const uint8_t* record = text; !Record_IsEnd(record); record = Record_Next(record)) {
        if (Record_String(record) - text != bounds.startStringBegin) continue;
        const uint8_t* next = Record_Next(record);
        return Record_IsEnd(next) || Record_String(next) - text != bounds.endStringBegin;
    }
    return true;
}

// Repaints a pane whole, its old selection erased.
void RepaintPane(int pane) { RedrawPanes(pane == PaneBottom ? RedrawBottom : RedrawEraseTop | RedrawTop); }

// Takes the selection from a pane; whether it had one.
bool ClearPaneSelection(int pane)
{
    TextView* view = PaneView(pane);
    if (!TextView_HasSelection(view)) return false;
    TextView_ClearSelection(view);
    RepaintPane(pane);
    return true;
}

// Paints again only the rows of a pane whose selection changed, on the
// pane's own paper, and the active pane's mark over them.
void RepaintSelectionChange(int pane, const SelectionBounds& before)
{
    TextView* view = PaneView(pane);
    const bool bottom = pane == PaneBottom;
    const int oldMode = bottom ? SetBkMode(view->dc, TRANSPARENT) : 0;
    const int rows = TextView_PaintSelectionChange(view, before, PanePaper(bottom));
    if (bottom) SetBkMode(view->dc, oldMode);
    if (rows > 0) PaintActiveMark();
}

}  // namespace

void ReadingWindow_Select(int pane, int anchor, int focus)
{
    TextView* view = PaneView(pane);
    if (!view) return;
    ClearPaneSelection(pane == PaneBottom ? PaneTop : PaneBottom);
    const SelectionBounds before = TextView_SelectionBounds(view);
    TextView_Select(view, anchor, focus);
    if (before.any || TextView_HasSelection(view)) RepaintSelectionChange(pane, before);
}

void ReadingWindow_SelectAll(int pane)
{
    TextView* view = PaneView(pane);
    if (!view) return;
    ClearPaneSelection(pane == PaneBottom ? PaneTop : PaneBottom);
    TextView_SelectAll(view);
    RepaintPane(pane);
}

bool ReadingWindow_ClearSelection()
{
    const bool top = ClearPaneSelection(PaneTop);
    const bool bottom = ClearPaneSelection(PaneBottom);
    if (top || bottom) ReadingWindow_SelectionMayHaveEnded();
    return top || bottom;
}

void ReadingWindow_SelectionMayHaveEnded()
{
    if (ReadingWindow_SelectionPane() < 0 && OwnsPrimarySelection()) SetPrimarySelectionText(nullptr);
}

int ReadingWindow_SelectionPane()
{
    if (TextView_HasSelection(appState.topView)) return PaneTop;
    if (TextView_HasSelection(paneState.bottomView)) return PaneBottom;
    return -1;
}

int ReadingWindow_SearchSelection(HWND window)
{
    const int pane = ReadingWindow_SelectionPane();
    if (pane < 0) return 0;
    TextView* view = PaneView(pane);
    const SelectionBounds bounds = TextView_SelectionBounds(view);
    const SelectedRun run = Selection_RunAt(bounds, bounds.startStringBegin);
    constexpr int room = static_cast<int>(sizeof appState.searchString) - 1;
    char pattern[room + 1];
    const RunPattern made = Search_PatternOfRun(view->text, run.from, run.to, bounds.startReversed, pattern, room);
    if (made.length == 0) return 0;
    std::memcpy(appState.searchString, pattern, sizeof appState.searchString);
    // What is left out of the search is said before it runs.
    const bool beyondRecord = SelectionGoesBeyondFirstString(view->text, bounds);
    if (beyondRecord || made.cut) {
        MessageBoxW(window, beyondRecord ? (made.cut ? SearchCutToBoth : SearchCutToParagraph) : SearchCutToBox, AppTitle,
                    MB_OK | MB_ICONINFORMATION);
        if (!IsWindow(window)) return 0;
    }
    // The search goes on from the selection as from a hit shown there.
    ReadingWindow_SetActivePane(pane);
    view->markStart = static_cast<uint16_t>(run.from);
    view->markEnd = static_cast<uint16_t>(run.to);
    return SearchAgain(window);
}

TextView* ReadingWindow_ActiveView() { return paneState.activeView ? paneState.activeView : appState.topView; }

void ReadingWindow_SetActivePane(int pane)
{
    const TextView* before = ReadingWindow_ActiveView();
    if (pane == PaneBottom) {
        paneState.activeView = paneState.bottomView;
        paneState.currentScrollBar = paneState.bottomScrollBar;
    } else {
        paneState.activeView = appState.topView;
        paneState.currentScrollBar = paneState.topScrollBar;
    }
    if (ReadingWindow_ActiveView() != before) PaintActiveMark();
}

bool ReadingWindow_BottomShown() { return paneState.BottomSection >= FirstShownSection && paneState.bottomView; }

int ReadingWindow_SwitchPane()
{
    const int now = BottomActive() ? PaneBottom : PaneTop;
    const int next = now == PaneTop && ReadingWindow_BottomShown() ? PaneBottom : PaneTop;
    ReadingWindow_SetActivePane(next);
    return next;
}

void ReadingWindow_ChangeSplit(int32_t code)
{
    if (code == paneState.BottomSection) return;
    paneState.BottomSection = code;
    OnSize(ReuseLastSize);
    RedrawPanes(RedrawAllAfterSplit);
    UpdateSplitCheck();
}

SearchFrom ReadingWindow_SearchFrom()
{
    const bool bottomShown = paneState.BottomSection >= FirstShownSection;
    if (!bottomShown && BottomActive()) ReadingWindow_SetActivePane(PaneTop);
    const TextView* view = ReadingWindow_ActiveView();
    SearchFrom from{};
    from.lesson = appState.Lesson + (BottomActive() ? 1 : 0);
    from.text = view ? view->text : nullptr;
    from.offset = from.text ? SearchStartOffset(view) : 0;
    from.bottomShown = bottomShown;
    return from;
}

void SelectHitPane(HWND window, int startLesson, int hitLesson)
{
    if (hitLesson & 1) {
        ReadingWindow_SetActivePane(PaneTop);
        if (startLesson != hitLesson && startLesson != hitLesson + 1) LoadCommentary(window);
    } else {
        ReadingWindow_SetActivePane(PaneBottom);
        appState.Lesson = static_cast<uint16_t>(hitLesson - 1);
        if (startLesson != hitLesson - 1 && startLesson != hitLesson) GoToLesson(window, KeepCurrentLesson);
    }
}

int ReadingWindow_ShowHit(HWND window, const SearchHit& hit)
{
    // A hit in the start text keeps the lesson's position; a lesson newly
    // loaded starts at its top.
    if (hit.text) SetLesson(static_cast<uint32_t>(hit.lesson));
    else appState.Lesson = static_cast<uint16_t>(hit.lesson);
    SelectHitPane(window, hit.fromLesson, hit.lesson);
    TextView* view = ReadingWindow_ActiveView();
    if (hit.text) {
        if (!view) {
            std::free(hit.text);  // no pane to show it in
            return 0;
        }
        TextView_SetText(view, hit.text, 1);
        ReadingWindow_SelectionMayHaveEnded();
    }
    ShowHitIn(view, hit.anchor, hit.length);
    return 1;
}

int SearchAgain(HWND window)
{
    if (!appState.searchString[0]) return 0;
    const SearchHit hit = Search_FindNext(appState.searchString, ReadingWindow_SearchFrom());
    if (hit.found && ReadingWindow_ShowHit(window, hit)) return 1;
    MessageBoxW(window, NotFoundText, AppTitle, MB_OK);
    return 0;
}

FontSpec ReadingWindow_CommentaryFont()
{
    FontSpec font = appState.font;
    if (paneState.commentarySize) font.size = paneState.commentarySize;
    return font;
}

void ApplyFontToPanes(HWND window)
{
    TextView_SetFont(appState.topView, &appState.font);
    const FontSpec commentary = ReadingWindow_CommentaryFont();
    TextView_SetFont(paneState.bottomView, &commentary);
    UpdateScrollBars();
    InvalidateRect(window, nullptr, FALSE);
}

void ReadingWindow_ReleaseViews()
{
    if (appState.topView) {
        TextView_Destroy(appState.topView, 1);
        appState.topView = nullptr;
    }
    if (paneState.bottomView) {
        TextView_Destroy(paneState.bottomView, 1);
        paneState.bottomView = nullptr;
    }
    paneState.activeView = nullptr;
}
