// The two colour tables. The night values were chosen against the night
// paper (30, 32, 36) and ink (226, 226, 222) of the controls: body text on
// either pane 11.7 to 1 or more, titles 7.2 to 1 or more, a hit's letters on
// its ground 5.1 to 1 and the title box's letters 4.6 to 1 (the WCAG
// formula; tests/reader checks every pair).
#include "state/colours.h"

#include "platform/user.h"

const ReaderColours DayColours{
    .titleInk = RGB(0, 0, 255),
    .ruleInk = RGB(255, 0, 0),
    .markPaper = RGB(255, 255, 0),
    .commentaryPaper = RGB(238, 255, 255),
};

const ReaderColours NightColours{
    .titleInk = RGB(138, 180, 248),
    .ruleInk = RGB(248, 140, 130),
    .markPaper = RGB(76, 60, 0),
    .commentaryPaper = RGB(24, 40, 44),
};

bool Colours_Night() { return GetSysColorScheme() == SYSCOLOR_SCHEME_NIGHT; }

const ReaderColours& Colours_Current() { return Colours_Night() ? NightColours : DayColours; }

COLORREF Colours_Paper() { return GetSysColor(COLOR_WINDOW); }

COLORREF Colours_Ink() { return GetSysColor(COLOR_WINDOWTEXT); }

void Colours_SetNight(bool night) { SetSysColorScheme(night ? SYSCOLOR_SCHEME_NIGHT : SYSCOLOR_SCHEME_DAY); }
