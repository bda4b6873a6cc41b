/*
 * Keeps the current lesson number in appState and loads that lesson into the top pane and the
 * lesson after it into the bottom pane as commentary. SetLesson only changes the number, and
 * clears LastPosition when the number really changes. GoToLesson and ShowStoredPlace load the top
 * pane's text through LoadLesson and then call LoadCommentary, which shows Lesson + 1 from its
 * first row. A caller that restores a stored bottom position therefore sets it after
 * LoadCommentary. StepLesson and the article moves go through GoToLesson, so a lesson that cannot
 * be loaded leaves the lesson number as it was.
 */
#include "reader/lesson_navigation.h"

#include <cstdlib>

#include "content/book_facts.h"
#include "content/lesson_loader.h"
#include "reader/menu_checks.h"
#include "reader/panes.h"
#include "reader/reading_window.h"
#include "state/app_state.h"
#include "view/text_view.h"

void SetLesson(uint32_t lesson)
{
    if (lesson == 0) {
        if (appState.Lesson == 0) {
            appState.Lesson = 1;
            appState.LastPosition = 0;
        }
        return;
    }
    // Only the low 16 bits are kept, so 65537, for example, becomes lesson 1.
    const uint16_t wanted = static_cast<uint16_t>(lesson);
    if (wanted == appState.Lesson) return;
    appState.Lesson = wanted;
    appState.LastPosition = 0;
}

int GoToLesson(HWND window, uint32_t lesson)
{
    const uint16_t remembered = appState.Lesson;
    if (lesson != KeepCurrentLesson) SetLesson(lesson);
    auto* text = reinterpret_cast<LessonText*>(LoadLesson(appState.Lesson, nullptr));
    if (!text) {
        appState.Lesson = remembered;
        return 1;
    }
    if (appState.topView) {
        TextView_SetText(appState.topView, text, 1);
        appState.topView->topRow = 0;
    } else {
        std::free(text);  // no pane to take it
    }
    if (lesson != KeepCurrentLesson) LoadCommentary(window);
    ReadingWindow_SelectionMayHaveEnded();
    RedrawPanes(RedrawAll);
    UpdateBookmarkCheck(1);
    return 0;
}

int ShowStoredPlace(HWND window)
{
    SetLesson(0);
    auto* text = reinterpret_cast<LessonText*>(LoadLesson(appState.Lesson, nullptr));
    if (!text) {
        MessageBoxW(window, u"Resource not found", u"Error", MB_ICONEXCLAMATION);
        return 1;
    }
    if (appState.topView) {
        TextView_SetText(appState.topView, text, 1);
        appState.topView->topRow = appState.LastPosition;
    } else {
        std::free(text);  // no pane to take it
    }
    LoadCommentary(window);
    // This comes after LoadCommentary, because LoadCommentary has just put the bottom pane back at
    // row 0.
    if (paneState.bottomView) paneState.bottomView->topRow = paneState.BottomSectionLastPosition;
    ReadingWindow_SetActivePane(PaneTop);
    UpdateScrollBars();
    RedrawPanes(RedrawAll);
    UpdateBookmarkCheck(1);
    return 0;
}

int LoadCommentary(HWND window)
{
    if (!paneState.bottomView) return 0;
    auto* text = reinterpret_cast<LessonText*>(LoadLesson(appState.Lesson + 1, nullptr));
    // When loading fails, the bottom pane keeps the text it had and TextView_SetText is not
    // called.
    if (!text) return MessageBoxW(window, u"Resource not found", u"Error", MB_ICONEXCLAMATION);
    TextView_SetText(paneState.bottomView, text, 1);
    paneState.bottomView->topRow = 0;
    ReadingWindow_SelectionMayHaveEnded();
    return 0;
}

int StepLesson(HWND window, int step)
{
    return GoToLesson(window, static_cast<uint32_t>(Book_StepLesson(appState.Lesson, step)));
}

int NextArticle(HWND window) { return StepLesson(window, ArticleStep); }

int PreviousArticle(HWND window) { return StepLesson(window, -ArticleStep); }
