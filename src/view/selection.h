// The user's selection in a text view: a stretch of the lesson in reading
// order, by whole characters.
//
// A caret is a boundary between two codes of a record's string, given as
// the offset of the code after it (the string's terminating 0 for its end).
// The selection runs from the caret it began at, the anchor, to the caret
// the pointer reaches, the focus, in reading order: record by record down
// the lesson, and inside a record along its string, forwards in an ordinary
// record and backwards in a reversed one (whose string is stored opposite
// to its reading order). So the part of one record a selection covers is
// always one run of its string.
//
// A character is a letter with the points stored before it: a point is
// drawn over the letter that follows it in the string, and no caret falls
// between them. The hit test finds carets where the letter-by-letter drawing
// and the highlight place the codes, justified gaps included: all of them
// walk a line's runs with the same cursor (view/placed_run.h).
#pragma once

#include <cstdint>

#include "view/text_view.h"

// Whether the view has a selection.
bool TextView_HasSelection(const TextView* view);

// Selects from anchor to focus, both carets, each moved off the inside of a
// character; a caret outside the text clears the selection. Paints nothing.
void TextView_Select(TextView* view, int anchor, int focus);
// Selects the whole lesson (nothing when it has no text record).
void TextView_SelectAll(TextView* view);
void TextView_ClearSelection(TextView* view);

// The caret nearest the point x, y of the pane among the rows shown: a
// point above or below them takes the first or last row shown, a point in
// the blank row after a paragraph takes the row above it, and a point
// beside a row takes its nearest end. -1 without text or rows.
int TextView_CaretAt(TextView* view, int x, int y);

// The word around a caret, the codes between the spaces on either side in
// its string, and the whole string that holds a caret; from == to when
// there is none.
struct SelectedRun;
SelectedRun TextView_WordAround(const TextView* view, int caret);
SelectedRun TextView_StringAround(const TextView* view, int caret);

// The selection made concrete: its first and last caret in reading order
// with the bounds of the strings that hold them.
struct SelectionBounds {
    bool any;
    int start;             // caret where the selection begins when read
    int startStringBegin;  // the offsets of its string's first code and of its 0
    int startStringEnd;
    bool startReversed;
    int end;  // caret where it ends
    int endStringBegin;
    int endStringEnd;
    bool endReversed;
};
SelectionBounds TextView_SelectionBounds(const TextView* view);

// The run of a string the selection covers, from the offset of the first
// code to the offset after the last; from == to when none.
struct SelectedRun {
    int from;
    int to;
};
// The run selected in the string that holds offset.
SelectedRun Selection_RunAt(const SelectionBounds& bounds, int offset);

// Draws the selected codes of the rows shown in the platform's selection
// colours. Returns -1 without view, text or table.
int TextView_PaintSelection(TextView* view);

// After the selection changed from before: paints again only the rows shown
// whose selected codes changed, each on its own (its box filled with the
// pane's paper), and returns how many; -1 without view, text or table. A
// drag's motion costs a row or two this way instead of the whole pane.
int TextView_PaintSelectionChange(TextView* view, const SelectionBounds& before, COLORREF paper);
