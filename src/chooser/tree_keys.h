// Driving the tree list with keys: one record is highlighted, the movement
// keys take the highlight from visible record to visible record, and Enter
// and Space act on it.
//
// The functions here compute and return; the dialog applies what they
// answer (moves the highlight, opens or closes a group, ends with a lesson)
// and repaints. The highlight is the first row of a record; when a tap
// closes a group over it, the keys act on, and the paint marks, the nearest
// visible record above it.
#pragma once

#include <cstdint>

#include "chooser/tree_list.h"

// What a key asks of the list.
enum TreeKeyAction {
    TreeKeyIgnored,  // not a key of the list, or nothing to act on
    TreeKeyMove,     // highlight row (which may be the row highlighted now)
    TreeKeyToggle,   // open or close the group (or plain line) at row
    TreeKeyChoose,   // end with lesson
};

struct TreeKeyResult {
    TreeKeyAction action;
    int32_t row;
    uint16_t lesson;
};

// The first row of the lesson's entry: the first row, in table order, with
// the lesson's number that is not a group (the row the reveal shows), or
// TreeNoHighlight when there is none.
int32_t TreeList_FindLesson(const TreeList* list, uint16_t lesson);

// The first row of the record the keys act on: the highlighted record when
// it is visible, else the nearest visible record above it; TreeNoHighlight
// when nothing is highlighted or nothing above it is visible.
int32_t TreeList_CurrentRecord(const TreeList* list);

// The last row of the visible record whose first row is row.
int32_t TreeList_RecordEnd(const TreeList* list, int32_t row);

// What key (a virtual key) does: Up and Down move to the visible record
// before or after, Page Up and Page Down by the rows the last paint showed
// less one, Home and End to the first and last visible record (without a
// highlight, every movement key but Home and End starts from the first
// record drawn); Enter chooses a selectable record's lesson and opens or
// closes any other, as a tap on it does; Space opens or closes a group.
TreeKeyResult TreeList_KeyResult(const TreeList* list, int key);

// The top row that shows every line of the record starting at row, moving
// as little as possible from the current top row (a record taller than the
// box gets its first line at the top).
int TreeList_TopRowShowing(const TreeList* list, int32_t row);

// Highlights the record starting at row and scrolls it into view; does not
// paint. Returns whether the highlight or the top row changed.
bool TreeList_Highlight(TreeList* list, int32_t row);
