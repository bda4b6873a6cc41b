// Where the title box stands after a search hit. The handheld drew the box
// in a small font at the foot of the pane, over whatever text stood there,
// which on a short page or a hit near the lesson's end was the hit itself
// or the line under it. On the desktop the box's text has the body's size,
// and the box is placed so that it hides nothing of the hit's line or the
// line under it: beside the column when a margin is wide enough, else above
// the hit's line, at the pane's foot or right under the line under the hit,
// whichever of these hides the fewest other lines; a pane too short for any
// of them shows no box.
#pragma once

#include "platform/platform.h"
#include "view/text_view.h"

struct TitleBoxRoom {
    RECT pane;
    TextColumn column;
    // The rows to keep clear, top included, bottom not: from the top of the
    // hit's line to the bottom of the line under it.
    int keepTop;
    int keepBottom;
    // The box's own size with its frame; width is what the titles want,
    // which may be more than the column.
    int width;
    int height;
    // The paper kept between the box and any text, and between the box and
    // the pane's edges.
    int gap;
    // The lines shown, each where its text stands (count of them at text).
    const RECT* lines;
    int lineCount;
};

enum class TitleBoxSpot {
    RightMargin,
    LeftMargin,
    AboveHit,
    PaneFoot,
    BelowHit,
    Nowhere,
};

struct TitleBoxPlace {
    TitleBoxSpot spot;
    RECT box;  // empty for Nowhere
};

// Of the spots RightMargin (where a Hebrew line starts), LeftMargin,
// AboveHit, PaneFoot and BelowHit where the whole box fits inside the pane
// without reaching into the kept rows, the one whose box meets the fewest
// lines, the first of them on a tie. In the margins the box stands level
// with the hit's line (moved up as far as the pane's foot asks); above the
// hit, at the foot and under the kept rows it is centred under the column
// and no wider than it.
TitleBoxPlace TitleBox_Place(const TitleBoxRoom& room);
