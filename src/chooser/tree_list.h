// The tree list: the index shown as a collapsible, right-aligned, owner-drawn
// list of rows in a box of a device context.
//
// Every record of the index becomes one or more rows: a title wider than the
// box wraps, and the rows take it from its end, so the first row holds the
// last words of the stored title (the first words read, as titles are stored
// in drawing order), each row an unbroken slice of the title. Every row ends
// at the box's right edge less the record's indent (level x 13 pixels); the
// icon stands 4 pixels right of the text; deeper levels move left. Only rows
// whose visible bit is set are drawn and counted for scrolling; a group's
// open bit picks its icon.
//
// The list owns its index (from TreeList_SetIndex on), its row table and
// its fonts; the device context is the caller's. Every operation accepts a
// null list and then does nothing (status -1, or null).
//
// Rows, visible rows, the top row and the largest top row are counted in 16
// bits, so a list holds at most 65535 rows; rows past that are left out.
// The offset of a row's text in the index is 32-bit, so an index that a long
// bookmark group makes larger than 65535 bytes still draws its own bytes.
#pragma once

#include <cstdint>

#include "chooser/index_text.h"
#include "state/app_state.h"
#include "view/text_view.h"

// One drawn line. A record whose title wraps has several consecutive rows
// with the same key.
struct TreeRow {
    uint32_t textOffset;  // offset in the index of the row's first byte
    uint16_t textLength;  // book-code bytes of the row's text
    uint16_t x;           // left edge of the text
    uint16_t textWidth;   // pixel width of the text
    uint16_t rowHeight;   // cell height of the row's style font
    uint16_t key;         // the record's key
    uint8_t flags;        // the record's attribute; open and visible change per row
};

struct TreeList {
    TreeRow* rows;  // rowCapacity + 1 rows; the row after the last is all 0
    HDC dc;         // borrowed
    IndexText* index;
    int32_t rowsShown;  // rows drawn by the last paint: the scroll page
    FontSpec font;
    StyleFont* fontCache;  // one font per style, newest first
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;
    uint16_t topRow;  // visible rows scrolled off above the first drawn row
    uint16_t visibleRows;
    uint16_t rowCount;
    uint16_t rowCapacity;
    uint16_t maxTopRow;
    int32_t highlight;  // first row of the highlighted record, or TreeNoHighlight
};

// Pairs of (key, open bit) of the visible records, ended by a key of 0. The
// caller frees it with free().
struct TreeSnapshotEntry {
    uint16_t key;
    uint16_t open;
};
typedef TreeSnapshotEntry TreeSnapshot;

// The layout's failures, as the callers receive them.
constexpr int TreeRefused = 0xFFFC;
constexpr int TreeOutOfMemory = 0xFFFE;

// The highlight field when no record is highlighted.
constexpr int32_t TreeNoHighlight = -1;

// The hit test's answer for a tap inside the box below the last row that fits.
constexpr int32_t TreeHitBelowRows = INT32_MIN;

// Rows are indented by this many pixels per level.
constexpr int TreeIndentStep = 13;
// The icons are square bitmaps of this size, this far right of the text.
constexpr int TreeIconSize = 9;
constexpr int TreeIconGap = 4;
// A style request with this bit sets the style's text colour too.
constexpr int TreeWithColour = 0x100;

// --- The object, its fonts and the layout --------------------------------

// A new list drawing on dc, or null without a dc or memory. box, when
// given, is the list's box (left, top, right, bottom); a capacity above 0
// makes room for that many rows at once.
TreeList* TreeList_Create(HDC dc, const RECT* box, const FontSpec* fontSpec, int capacity);

// Lays index out into rows and takes it; no record is highlighted. 0 done; 2 no index; TreeRefused
// when the first record is empty (attribute 0 or empty title);
// TreeOutOfMemory when memory ran out (the rows made so far stay); -1 no
// list.
int TreeList_SetIndex(TreeList* list, IndexText* index);

// Takes the new size and lays the same index out again; every row gets the
// index's stored flags back, and the highlight stays on its record. Returns
// what TreeList_SetIndex returns.
int TreeList_Resize(TreeList* list, int width, int height);

// Selects the font of the style in request's bits 0-4 (making it the first
// time) and, with TreeWithColour, sets the style's text colour, as the
// reading panes select theirs (StyleFonts_Select). Returns the font selected
// before.
HFONT TreeList_SelectStyle(TreeList* list, int request);

// The largest top row that still shows the last visible row whole; stored
// and returned, or -1 without rows or visible rows (the field then stays).
int TreeList_UpdateMaxTopRow(TreeList* list);

// The open state of the visible records, or null when there is nothing to
// save or no memory.
TreeSnapshot* TreeList_SaveState(TreeList* list);

// Makes the snapshot's records visible, with their open bit added. Returns
// 0, or -1 without index, rows or snapshot.
int TreeList_RestoreState(TreeList* list, const TreeSnapshot* snapshot);

// Makes every row of the record at row visible, walking by step (+1 or -1);
// a group made visible this way is shown closed.
void TreeList_ShowRecord(TreeList* list, TreeRow* row, int step);

// Makes the entry of lesson, the record after it and its ancestors visible.
void TreeList_Reveal(TreeList* list, uint16_t lesson);

// Opens or closes the group of row, repaints, and returns minus its number.
int TreeList_Toggle(TreeList* list, TreeRow* row);

// --- Drawing, hit testing, scrolling ---------------------------------------

// Clears the box and draws the visible rows that fit, from topRow on; the
// lines of the highlighted record in the controls' selection colours.
// Returns 0, or -1 without list, index or rows.
int TreeList_Paint(TreeList* list);

// The first row a paint at topRow walks from: the row after the topRow-th
// visible row (it may itself be hidden). The list must have rows.
int32_t TreeList_StartRow(const TreeList* list, int topRow);

// Draws the icon of row for a row whose top is at y.
void TreeList_DrawIcon(TreeList* list, const TreeRow* row, int y);

// What a tap at x, y (coordinates of dc) does: the lesson of a selectable
// row (above 0), minus the number of a group just opened or closed, 0 for
// nothing, TreeHitBelowRows below the last row that fits.
int32_t TreeList_HitTest(TreeList* list, int x, int y);

// Moves topRow by delta within 0 to maxTopRow. Returns 1 when it did not
// move, else what the paint returns; -1 without a list.
int TreeList_Scroll(TreeList* list, int delta);

// Releases the index, the rows and the fonts, and the list itself when
// releaseList is not 0.
void TreeList_Destroy(TreeList* list, int releaseList);

// Whether row i is the first line of a record (the lines of one record
// follow one another with the same key).
inline bool TreeList_StartsRecord(const TreeList* list, int32_t i)
{
    return i == 0 || list->rows[i - 1].key != list->rows[i].key;
}

// The distance from the box's right edge to the row's text.
inline int TreeList_Indent(const TreeList* list, const TreeRow* row)
{
    return list->left + list->width - row->x - row->textWidth;
}
