// The search: SearchAgain finds the stored search string (appState's
// searchString) from the place the active pane shows, on through the other
// lessons in turn and back to the one it started from, and shows the hit
// scrolled to the top of its pane and highlighted, with the lesson's title
// box. It keeps no state between calls: where to go on is worked out each
// time from the active pane's highlight and scroll position.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "view/lesson_records.h"

// The caption of the "Not Found!" box.
extern const WCHAR NotFoundText[];

// 1 when a hit was found and shown; 0 when the search string is empty or
// nothing was found ("Not Found!" is then shown, owned by window, and
// nothing on screen changes).
int SearchAgain(HWND window);

// After a hit shown under a window that has gone since (the search dialog,
// whose OK searched): repaints what that window covered now, and draws the
// title box of the active pane again over it, so the hit shows as Search
// Again shows it. A paint draws the panes without the title box.
void ShowTitleBoxAgain(HWND window);

// Makes the pane of the found lesson active and loads the other pane of its
// pair when the pair is not the one on screen when the search began.
// sameText is 1 when the hit lies in the text the active pane shows.
void SelectHitPane(HWND window, int startLesson, int sameText);

// Where the first try in the active pane's text begins.
uint16_t SearchStartOffset();

// Searches text downward from position start: the rest of start's record
// from start, then every later record whole. Returns the anchor (the hit's
// highest position) and stores its length, or returns 0 when there is none.
uint16_t SearchLessonText(const LessonText* text, uint16_t start, int* length);
