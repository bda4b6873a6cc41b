// The reading window: the main window's two panes as one object.
//
// It owns the two views (appState.topView and paneState.bottomView, where
// the settings find their positions), the pane state and the split, and it
// is the only code that puts lessons into the panes, scrolls and marks them,
// repaints them and keeps the menu's check marks and the scroll bars in
// step. Its parts live beside this file: the panes' layout and painting
// (panes), keys, scroll bars and taps (paging), the moves between lessons
// (lesson_navigation) and the check marks (menu_checks). The verbs that
// other code calls are here.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "search/search_engine.h"
#include "state/font_settings.h"
#include "state/wheel_turn.h"

struct TextView;

// The width and height the last WM_SIZE reported.
struct ClientSize {
    int32_t width;
    int32_t height;
};

// The window the panes draw in, the device context both views draw through
// (taken when the panes are made, given back when the window goes), the
// size of the last WM_SIZE and the wheel's part turn.
struct ReadingWindow {
    HWND window;
    HDC dc;
    ClientSize lastSize;
    WheelTurn wheel;
};
extern ReadingWindow readingWindow;

// The two panes, as ReadingWindow_SetActivePane takes them.
constexpr int PaneTop = 0;
constexpr int PaneBottom = 1;

// The pane keys, taps and searches act on: the one the user last tapped or
// scrolled, or the top one.
TextView* ReadingWindow_ActiveView();
// Makes the pane active, with its scroll bar the one that follows it.
void ReadingWindow_SetActivePane(int pane);

// Whether the bottom pane has a share of the window.
bool ReadingWindow_BottomShown();
// Makes the other pane active when both are shown (Tab and Shift+Tab);
// returns the active pane.
int ReadingWindow_SwitchPane();

// The wheel's target while Ctrl is held (the panes are PaneTop and
// PaneBottom).
constexpr int WheelTextSize = -1;

// Gives the bottom pane the share code names (see ValidBottomSection), lays
// the panes out again, repaints them and moves the split's radio mark.
void ReadingWindow_ChangeSplit(int32_t code);

// Where a search from the active pane starts. A hidden bottom pane cannot
// show a hit, so while it is hidden the top pane becomes the active one.
SearchFrom ReadingWindow_SearchFrom();
// Shows a hit: the lesson in its pane (and the other pane of its pair when
// the pair changed), scrolled to the hit, highlighted, with the lesson's
// title box; window owns any error box. The hit's text is taken over.
// Returns 1, or 0 when there is no pane to show it in.
int ReadingWindow_ShowHit(HWND window, const SearchHit& hit);

// Selects in a pane from the caret anchor to the caret focus (see
// view/selection.h), takes any selection from the other pane and repaints
// what changed.
void ReadingWindow_Select(int pane, int anchor, int focus);
// Selects the whole lesson of a pane, as ReadingWindow_Select does.
void ReadingWindow_SelectAll(int pane);
// Takes the selection from both panes and repaints them; returns whether
// there was one.
bool ReadingWindow_ClearSelection();
// The pane that holds the selection, or -1.
int ReadingWindow_SelectionPane();
// Gives the desktop's primary selection up once no pane holds a selection
// (it was cleared, or went with its lesson), so that other programs no
// longer paste a passage the reader no longer shows selected.
void ReadingWindow_SelectionMayHaveEnded();
// Makes the selected letters the search string (Search_PatternOfRun: bare
// letters, points left out) and runs the search as SearchAgain does (window
// owns any message). The string is the selection's part of its first
// record, as a search matches within one record, and its first words when
// they are more than the string holds; either cut is said in a message box
// before the search. The search goes on from the selection as from a hit
// shown there, in its pane. Returns what SearchAgain returns, 0 without a
// selection.
int ReadingWindow_SearchSelection(HWND window);

// Forgets both views after freeing them; the active pane goes with them.
void ReadingWindow_ReleaseViews();

// Finds the stored search string from the active pane on and shows the
// hit: 1 when one was shown; 0 when the string is empty or nothing was
// found ("Not Found!" is then shown, owned by window, and nothing on screen
// changes).
int SearchAgain(HWND window);
// Makes the pane of the hit's lesson active and loads the other pane of its
// pair when the pair is not the one on screen when the search began (from
// startLesson); window owns an error box.
void SelectHitPane(HWND window, int startLesson, int hitLesson);

// Gives both panes AppState's font: new fonts, a new layout, a repaint of
// window (the main window). The commentary takes its own size when it has
// one.
void ApplyFontToPanes(HWND window);
// The commentary pane's font: AppState's, at paneState.commentarySize when
// that is set.
FontSpec ReadingWindow_CommentaryFont();
