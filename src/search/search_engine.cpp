// The search engine: the first try in the active pane's text from where the
// reader is, the sweep over the other lessons (only the main-text lessons
// while the bottom pane is hidden) with the wrap from 36 to 1, the whole
// start lesson last, and showing the hit.
//
// A hit is an anchor (its highest position) and a length; positions are
// 16-bit offsets into the lesson text. The scan runs downward within a
// record and through the records in text order, which is the reading order
// of the reversed (right-to-left) records the book is made of.
#include "search/search_engine.h"

#include <cstdlib>
#include <cstring>

#include "content/book_facts.h"
#include "content/lesson_loader.h"
#include "reader/lesson_navigation.h"
#include "reader/panes.h"
#include "search/wildcard.h"
#include "shell/menu_bar.h"
#include "state/app_state.h"
#include "state/pane_state.h"
#include "view/text_view.h"

const WCHAR NotFoundText[] = u"Not Found!";

namespace {

// BottomSection below this: the bottom pane is hidden.
constexpr int32_t FirstShownSection = 10;

TextView* ActiveView() { return paneState.activeView ? paneState.activeView : appState.topView; }

bool BottomHidden() { return paneState.BottomSection < FirstShownSection; }

int SearchString(int* patternLength)
{
    *patternLength = static_cast<int>(strnlen(appState.searchString, sizeof appState.searchString - 1));
    return *patternLength;
}

void ShowHit(HWND window, TextView* view, uint16_t anchor, int length)
{
    TextView_ScrollToOffset(view, anchor);
    // The last hit's highlight goes before the pane is drawn again, so that
    // it cannot stay behind under the new one.
    view->markStart = view->markEnd = 0;
    RedrawPanes(nullptr, RedrawAll);
    view->markStart = static_cast<uint16_t>(anchor - length + 1);
    view->markEnd = static_cast<uint16_t>(anchor + 1);
    RedrawPanes(nullptr, RedrawAll & ~RedrawEraseTop);
    UpdateBookmarkCheck(window, 1);
    TextView_DrawTitleBox(view);
}

}  // namespace

void ShowTitleBoxAgain(HWND window)
{
    if (window) UpdateWindow(window);
    if (TextView* view = ActiveView()) TextView_DrawTitleBox(view);
}

uint16_t SearchLessonText(const LessonText* text, uint16_t start, int* length)
{
    int patternLength = 0;
    if (!text || !SearchString(&patternLength)) return 0;
    const auto* pattern = reinterpret_cast<const uint8_t*>(appState.searchString);
    const uint8_t* p = text + start;
    RecordSpan* first = BuildRecordSpans(text);
    uint16_t anchor = 0;
    for (const RecordSpan* span = first; span; span = span->next) {
        if (span->end < p) continue;
        const uint8_t* lowest = span->record + 2;
        // A start on the record's parameter byte lies just below its
        // string (the search goes on past a hit that began the string):
        // nothing of this record is left to search.
        if (p == span->record + 1) continue;
        const uint8_t* from = p >= lowest && p < span->end ? p : span->end - 1;
        int found = 0;
        const uint8_t* hit = WildcardFind(lowest, pattern, patternLength, from, &found);
        if (hit) {
            anchor = static_cast<uint16_t>(hit - text);
            if (length) *length = found;
            break;
        }
    }
    FreeRecordSpans(first);
    return anchor;
}

uint16_t SearchStartOffset()
{
    const TextView* view = ActiveView();
    if (!view || !view->text || !view->lines || !view->lines[0].flags) return 0;
    // The top line: the entry reached when the rows above topRow are used up.
    const LineRecord* top = view->lines;
    for (int rows = view->topRow; top->flags && rows > 0; ++top) rows -= (top->flags & ParagraphEnd) ? 2 : 1;
    const int s = top->start, l = top->length;
    const bool marked = view->markStart || view->markEnd;
    const bool markOnTop = marked && view->markEnd >= s && view->markEnd <= s + l;
    // Nothing highlighted, or the highlight off the top line on a page that
    // is not the last: a right-to-left reader starts at the top line's
    // highest position.
    if (!markOnTop && (!marked || view->topRow < view->maxTopRow)) return static_cast<uint16_t>(s + l > 0 ? s + l - 1 : 0);
    // Go on just past the highlighted hit: above the next line's piece when
    // the hit begins the top line, else just below the hit.
    int next = view->markStart - 1;
    if (view->markStart == s && top->flags && top[1].flags) next = top[1].start + top[1].length;
    if (next >= view->markStart) {
        // Still inside the hit's record, the scan would meet the hit again.
        const uint8_t* end = view->text + view->markStart;
        while (*end) ++end;
        if (next <= end - view->text) next = view->markStart - 1;
    }
    return static_cast<uint16_t>(next < 0 ? 0 : next);
}

void SelectHitPane(HWND window, int startLesson, int sameText)
{
    int lesson = appState.Lesson;
    if (sameText == 1 && paneState.activeView && paneState.activeView == paneState.bottomView) {
        lesson = appState.Lesson + 1;
        appState.Lesson = static_cast<uint16_t>(lesson);
    }
    if (lesson & 1) {
        paneState.activeView = appState.topView;
        paneState.currentScrollBar = paneState.topScrollBar;
        if (startLesson != lesson && startLesson != lesson + 1) LoadCommentary(window);
    } else {
        paneState.activeView = paneState.bottomView;
        paneState.currentScrollBar = paneState.bottomScrollBar;
        appState.Lesson = static_cast<uint16_t>(lesson - 1);
        if (startLesson != lesson - 1 && startLesson != lesson) GoToLesson(window, KeepCurrentLesson);
    }
}

int SearchAgain(HWND window)
{
    int patternLength = 0;
    if (!SearchString(&patternLength)) return 0;
    // A hidden bottom pane cannot show a hit: the search goes on from the top
    // pane, and so over the main-text lessons only, once round.
    if (BottomHidden() && paneState.activeView && paneState.activeView == paneState.bottomView) {
        paneState.activeView = appState.topView;
        paneState.currentScrollBar = paneState.topScrollBar;
    }
    TextView* view = ActiveView();
    const bool onBottom = paneState.activeView && paneState.activeView == paneState.bottomView;
    const int startLesson = appState.Lesson + (onBottom ? 1 : 0);
    int length = 0;
    uint16_t anchor = 0;

    if (view && view->text) {
        anchor = SearchLessonText(view->text, SearchStartOffset(), &length);
        if (anchor) {
            SelectHitPane(window, startLesson, 1);
            ShowHit(window, ActiveView(), anchor, length);
            return 1;
        }
    }

    // Every other lesson once, from the one after the start round to the one
    // before it. Counting the steps ends the round even when the start
    // lesson is one the sweep passes over (an even lesson in the top pane
    // while the bottom pane is hidden).
    const int first = (startLesson - 1) % LessonCount + 1;
    for (int step = 1; step < LessonCount; ++step) {
        const int i = (first - 1 + step) % LessonCount + 1;
        if (BottomHidden() && (i & 1) == 0) continue;
        auto* text = reinterpret_cast<LessonText*>(LoadLesson(i, nullptr));
        if (!text) continue;
        anchor = SearchLessonText(text, 0, &length);
        if (!anchor) {
            std::free(text);
            continue;
        }
        SetLesson(static_cast<uint32_t>(i));
        SelectHitPane(window, startLesson, 0);
        TextView* shown = ActiveView();
        if (!shown) {
            std::free(text);  // no pane to show it in
            break;
        }
        TextView_SetText(shown, text, 1);
        ShowHit(window, shown, anchor, length);
        return 1;
    }

    view = ActiveView();
    if (view && view->text) {
        anchor = SearchLessonText(view->text, 0, &length);
        if (anchor) {
            SelectHitPane(window, startLesson, 1);
            ShowHit(window, ActiveView(), anchor, length);
            return 1;
        }
    }
    MessageBoxW(window, NotFoundText, AppTitle, MB_OK);
    return 0;
}
