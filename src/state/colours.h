// The reader's colours: one table for the day and one for the night, beside
// the controls' own look, which gives the main pane its paper and ink (the
// same as every dialog's). The table holds what only the reader draws: the
// blue of titles, search hits, links and the active pane's mark; the red of
// the divider and the title box; the yellow ground of a hit and of the title
// box; the commentary pane's paper. Which table is in use follows the
// platform's look (SetSysColorScheme), so the two never disagree.
#pragma once

#include "platform/gdi.h"

struct ReaderColours {
    COLORREF titleInk;
    COLORREF ruleInk;
    COLORREF markPaper;
    COLORREF commentaryPaper;
};

extern const ReaderColours DayColours;
extern const ReaderColours NightColours;

// The table of the look chosen now.
const ReaderColours& Colours_Current();
// The main pane's paper and the body text's ink: the controls' own.
COLORREF Colours_Paper();
COLORREF Colours_Ink();
// Whether the night look is chosen.
bool Colours_Night();
// Chooses the look of the whole program (both the reader's table and the
// controls') and repaints every window.
void Colours_SetNight(bool night);
