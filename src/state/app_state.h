// The one global block of application state and the option word.
//
// AppState is zeroed as a whole at start-up; LoadSettings fills it from the
// registry and SaveSettings writes it back at the end of the run.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "state/font_settings.h"

struct TextView;

struct AppState {
    HINSTANCE instance;
    FontSpec font;
    uint16_t LastPosition;
    uint32_t Flags;
    uint16_t Lesson;
    char searchString[34];
    TextView* topView;
    int32_t MenuBarOnBottom;
    int32_t menuBarHeight;
    int32_t SurroundingGutter;  // 0 to MaxSurroundingGutter, whatever is stored
    HWND menuBar;
    HWND mainWindow;
    HBITMAP closedGroupIcon;
    HBITMAP openGroupIcon;
    HBITMAP entryIcon;
    uint16_t bookmarkCount;
    uint16_t* bookmarks;
    uint16_t bookmarkFlags;
    // The text size before the first Ctrl+plus or Ctrl+minus step since the
    // last size chosen in the font chooser, kept while sizeStepped is set
    // (across restarts too: stored as FontSize, the size stepped to as
    // SteppedFontSize). Ctrl+0 goes back to it.
    int32_t sizeBeforeSteps;
    int32_t sizeStepped;
    // Set while font.size is the size chosen from the desktop for a start
    // without a stored FontSize (shell/desktop_text_size.h): it is never
    // written as FontSize by itself, and the font chooser's OK clears it.
    int32_t sizeFromDesktop;
    // Set while the vowel points and cantillation marks are not drawn (the
    // "Points" item unchecked; the stored value Points is 0).
    int32_t pointsHidden;
    // "Wide Lines": the panes' text across their whole width instead of in
    // a reading column on wide windows. Stored as "WideLines" (0 or 1) when
    // the menu item changes it.
    int32_t WideLines;
    // "Justify": right-to-left paragraphs set flush on both sides. Stored as
    // "Justify" (0 or 1) at exit and when the menu item changes it; absent,
    // on for a first start and off for a user with stored settings, whose
    // pages then stay as they were.
    int32_t Justify;
};

extern AppState appState;

// The widest gutter around the panes, in pixels. The stored value may be
// anything a 32-bit value holds; the panes use it as 2 * g and add it to
// coordinates, so it is brought into 0 to this where it is read.
constexpr int32_t MaxSurroundingGutter = 32;

// The option word: its default and the bits that are read.
constexpr uint32_t DefaultFlags = 0xD1140040u;
constexpr uint32_t FlagScrollBars = 0xC0u;
constexpr uint32_t FlagReverse = 0x800u;
constexpr uint32_t FlagTapHalvesVertical = 0x10000000u;
constexpr uint32_t FlagTapPaging = 0x80000000u;
inline uint32_t KeyPageMode(uint32_t flags) { return (flags >> 20) & 7; }
inline uint32_t TapPageMode(uint32_t flags) { return (flags >> 24) & 7; }

// The program's title (ProgramTitle, which the platform shows too): the
// main window's class name and text.
extern const WCHAR* const AppTitle;
