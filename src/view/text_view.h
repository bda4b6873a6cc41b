// The text view: one lesson text laid out and shown in one pane.
//
// A TextView holds the pane's rectangle, the device context it draws on
// (the creator's, shared by both panes), a copy of the font settings, a
// cache of one font per style index with the advance widths of every code
// in that font, the line table the layout fills, the scroll position and
// the highlighted range. The reading window makes one per pane; the search
// sets the highlight and scrolls to hits.
//
// Rows are the unit of scrolling: a row is one laid-out line, or the blank
// row that follows a paragraph-end line. topRow, totalRows, maxTopRow and
// rowsShown count rows.
//
// Ownership: the view owns its line table, its font cache with the font
// objects, and the text handed to it by TextView_SetText. The device
// context is the creator's. Every operation that selects a font, colour or
// background mode into the context selects the previous one back before it
// returns.
//
// Results: -1 for a missing view (or text or table where one is needed), 0
// for done, 2 for no text, -5 for a bad size; the layout reports its
// failures in 16-bit form, 0xFFFE out of memory and 0xFFFC a refused text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "state/font_settings.h"
#include "view/book_code.h"
#include "view/lesson_records.h"

// What the operations return.
constexpr int ViewMissing = -1;  // no view, or no text or table where one is needed
constexpr int ViewDone = 0;
constexpr int ViewNoText = 2;
constexpr int ViewBadSize = -5;
// The layout's failures, as the callers receive them.
constexpr int LayoutOutOfMemory = 0xFFFE;
constexpr int LayoutRefused = 0xFFFC;

// One laid-out line.
struct LineRecord {
    // Offset in the text of the line's first code (for a rule: of the
    // record's string); on the first line of a record with a hanging word
    // that is not reversed, the offset of the hanging word.
    uint16_t start;
    // Codes of the line's text, the hanging word and the spaces after it
    // excluded; 0 for a rule.
    uint16_t length;
    // Device x where the line's text (or rule) begins, in 16 bits; a line
    // wider than the pane wraps below 0, and painting reads it as signed.
    uint16_t x;
    // Width of the hanging column on the first line of a record with a
    // hanging word, else 0.
    uint16_t hang;
    // Width of the line's text as drawn, or the rule's length: the measured
    // width, and on a justified line the spread too.
    uint16_t width;
    // Row height: the row of the line's font (at a rule, of the font
    // current there), TextView_RowFor.
    uint16_t height;
    // The record's attribute byte on its last line, without bit 7 on its
    // other lines. Never 0 on a line: a 0 ends the table.
    uint8_t flags;
    // Pixels a justified line adds between its words so that it fills its
    // room (view/placed_run.h says how they are shared out); 0 on every
    // other line. Part of width.
    uint16_t spread;
    // Pixels the line's text is drawn below the middle of its row (the text
    // cell is centred in a box this much lower than the row), so that its
    // ink stays inside the row; 0 where the row is the cell.
    int16_t shift;
};

// One entry of the font cache.
struct StyleFont {
    StyleFont* next;
    HFONT font;     // none after the fonts were released
    uint8_t style;  // attribute & 0x1F
    // Advance of codes 16 to 127 in this font, code c at c - 16. Not yet
    // measured while the first value is 0xFFFF or the second 0xBAAD.
    uint16_t widths[WidthTableSize];
    // The font's row (TextView_StyleRow), measured once for each layout:
    // the layout it was measured for (0: none yet), its height and the
    // shift of its text.
    uint32_t rowLayout;
    uint16_t rowHeight;
    int16_t rowShift;
};

// The marks a width table carries until it is measured.
constexpr uint16_t WidthsUnmeasuredFirst = 0xFFFF;
constexpr uint16_t WidthsUnmeasuredSecond = 0xBAAD;

struct TextView {
    LineRecord* lines;  // capacity + 1 entries; owned
    HDC dc;             // not owned
    LessonText* text;   // owned once handed over
    int32_t rowsShown;  // rows drawn by the last paint
    // Face name and size of every style font. The mapping mode is read from
    // appState, not from this copy.
    FontSpec font;
    StyleFont* fonts;  // the font cache, newest first; owned
    uint16_t* widths;  // width table of the style font selected last
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    uint16_t topRow;
    uint16_t totalRows;
    uint16_t lineCount;
    uint16_t capacity;  // the table holds capacity + 1 entries
    uint16_t maxTopRow;
    uint16_t markStart;  // highlighted range, end exclusive; both 0: none
    uint16_t markEnd;
    // The user's selection (view/selection.h): the caret it began at and the
    // caret it reaches now; equal: none.
    uint16_t selAnchor;
    uint16_t selFocus;
    // Set: the text takes the pane's whole width, however wide it is.
    uint8_t wideLines;
    // Set: right-to-left paragraphs are justified (TextView_SetJustify).
    uint8_t justify;
    // The column the layout last placed the text in, in device x: the whole
    // pane, or a centred measure of a wide one (TextView_ReadingColumn).
    int32_t columnX;
    int32_t columnWidth;
    // What the last whole paint that erased filled: the pane's box and
    // column then (width 0: nothing yet), and the span of the lines it drew.
    // A paint of the same pane and column fills only the column and the
    // lines' spans, as the margins of a wide pane stay paper.
    int32_t filledX, filledY, filledWidth, filledHeight;
    int32_t filledColumnX, filledColumnWidth;
    COLORREF filledPaper;
    int32_t inkLeft, inkRight;
    // Counts the layouts, so that each measures the rows of its fonts once
    // (the screen's scale, the mapping mode or the points may have changed
    // since the last); never 0 once a layout began.
    uint32_t layouts;
};

// --- The object and its fonts ---------------------------------------------

// A new view drawing on dc, or none without a dc or memory. rect, when
// given, sets the pane (left, top, right, bottom); fontSpec, when given, is
// copied. A capacity above 0 allocates that many line entries (and the
// terminator); without them the layout makes the table.
TextView* TextView_Create(HDC dc, const RECT* rect, const FontSpec* fontSpec, int capacity);

// Releases the text, the line table, the font objects and the cache, and
// the view itself when releaseObject is not 0. Returns -1 without a view.
int TextView_Destroy(TextView* view, int releaseObject);

// Without fontSpec: deletes every cached font object (the entries stay,
// fontless; a later selection of such a style makes a new entry); returns
// 0. With one: takes the new settings, re-creates the font of every entry,
// lays the text out again and paints the whole view; returns 1 when the
// layout did not succeed, else what the painter returns.
int TextView_SetFont(TextView* view, const FontSpec* fontSpec);

// Selects the cached font of the attribute's style into the dc, making it
// first when needed, and points the view's widths at its width table
// (measuring it the first time). With 0x100 or 0x200 in attribute, also sets
// the text colour of the look chosen now, day or night: the title ink for
// large bold styles, the body text's ink for the rest. Returns
// the font that was selected before, for the caller to select back. When
// the style's font cannot be made, the newest cached font stands in; with
// none at all the dc keeps its font and that font is returned.
HFONT TextView_SelectStyle(TextView* view, int attribute);

// The font height a style gets from a stored size: the size itself, 5/4 of
// it for large styles, 6/8 for small ones (20 and 14 when the size is 0),
// brought to between 1 and 1000 pixels with its sign kept (negative means
// the character height). Any 32-bit size is safe.
LONG StyleFontHeight(int32_t size, int style);

// Makes the font of a style into entry (derived from the view's face and
// size) and marks its width table as not yet measured.
void TextView_CreateStyleFont(TextView* view, StyleFont* entry, int style);

// A font of a style made from a face and size: the height StyleFontHeight
// gives, bold for bold styles, of the book's character set.
HFONT StyleFont_Make(const FontSpec& spec, int style);

// What StyleFonts_Select did: the font selected before (the dc's own when
// nothing was selected), the entry selected (none when no font could be
// had) and whether that entry was just made.
struct StyleChoice {
    HFONT previous;
    StyleFont* entry;
    bool fresh;
};

// The selection a font cache of style fonts shares with every owner of one
// (the text view, the index's tree list): selects into dc the font of the
// style in attribute's bits 0-4 from cache, a list newest first, making its
// entry from spec with alloc the first time (or when its font was
// released). When no font can be made, the newest entry that has one
// stands in; with none at all the dc keeps its font. With withColour it also
// sets the style's text colour: the title ink for large bold styles, the
// ink for the rest.
StyleChoice StyleFonts_Select(StyleFont** cache, HDC dc, const FontSpec& spec, int attribute, bool withColour,
                              void* (*alloc)(size_t));

// Points the view's widths at the table of the cache entry holding font
// and measures it when force is set or it is not yet measured.
void TextView_UpdateWidths(TextView* view, HFONT font, int force);

// --- Rows --------------------------------------------------------------------

// Rows are spaced for the ink of the book's text, not for the font's
// nominal height: the original layout took the cell height, which lets the
// upper points of one row (a holam, a shin dot, a lamed's mast with its
// point) touch the lower points of the row above under the descending final
// letters with many desktop faces. A row is the cell height when the ink of
// every glyph the book draws in the font fits inside the cell with a pixel
// to spare below (so the handheld's rows keep their spacing where the face
// allows it); otherwise it is as tall as that ink and RowGap pixels, and
// the text is moved down until its highest ink is inside the row. Each row
// holds its own ink, so rows of different styles never touch either.
constexpr int RowGap = 1;
struct StyleRow {
    int height;
    int shift;  // as LineRecord::shift
};
// The row of a font with the given cell height whose ink reaches from
// inkTop down to inkBottom (exclusive), both relative to the cell's top.
StyleRow TextView_RowFor(int cellHeight, int inkTop, int inkBottom);
// The row of the style font selected into the view's dc (a cell height row
// for any other font): measured from the glyphs the book's codes draw in
// the mapping mode in use, with the points when they are shown, at the
// device resolution the dc draws at; kept with the font until the next
// layout.
StyleRow TextView_StyleRow(TextView* view);

// Grows the line table by 128 entries. Returns 0, or ViewNotGrown (-2) when
// it cannot (the old table then ends at entry index).
constexpr int ViewNotGrown = -2;
int TextView_GrowLines(TextView* view, int index);

// --- Layout and scrolling --------------------------------------------------

// The reading column. A line much longer than a few dozen words is hard to
// follow back to its start, so a pane wider than the measure lays its text
// out in a column of the measure's width, centred, with the pane's paper
// on either side. The measure is ColumnMeasureEms em of the pane's body
// font (style 1; an em is its character height), which gives some sixty to
// seventy pointed letters of the desktop faces a line, and never less than
// NarrowestColumn pixels, the widest handheld screen the book's layout was
// made for. The column takes one pixel more than the measure when that
// makes both margins exactly even.
//
// Text never touches the pane's sides: a desktop extension to the original
// layout, whose lines ran from the pane's left edge to its scroll bar. The
// column keeps an inner margin of a quarter em of the body font, rounded
// up, from each side: a pane narrower than the measure and its margins, and
// every pane with Wide Lines, sets its text between the margins. Every
// glyph is drawn clipped to its own box within its line's width (a point
// to its letter's), so the margin holds the real ink of any face, not only
// its advances, and no ink falls on the pane's edge, the divider or a
// scroll bar. A pane no wider than the handheld's screen keeps the
// original picture, text from edge to edge, as does a pane that would keep
// less than NarrowestInnerWidth between its margins.
constexpr int ColumnMeasureEms = 36;
constexpr int NarrowestColumn = 480;
constexpr int HandheldScreenWidth = 240;
constexpr int MarginEms = 4;  // the margin is an em divided by this
// The largest em the margin is worked out from: sizes the font layer can
// make, whatever a stored size says.
constexpr int MaxMarginEm = 1000;
constexpr int NarrowestInnerWidth = 16;
struct TextColumn {
    int x;
    int width;
};
// The inner margin for a body font of em pixels: a quarter em, rounded up.
int TextView_InnerMargin(int em);
// The column of a pane at paneX, paneWidth wide, for a body font of em
// pixels: the whole pane when it is a handheld's; else the pane less its
// margins when wideLines is set or that is not wider than the measure;
// else the centred measure.
TextColumn TextView_ReadingColumn(int paneX, int paneWidth, int em, bool wideLines);
// The column the view's text was laid out in (the pane before any layout).
TextColumn TextView_Column(const TextView* view);
// Turns the column off (wide not 0) or on. When that moves the column, lays
// the text out again keeping the line at the top row at the top (and a hit
// shown, as TextView_LayOutAgain does) and returns 1;
// a pane no wider than the measure keeps everything and gives 0, as does
// a view without text. -1 without a view. Paints nothing.
int TextView_SetWideLines(TextView* view, int wide);

// Justified paragraphs on (justify not 0) or off. A justified line of a
// right-aligned, right-to-left record reaches from the column's left edge
// to its right edge (less the indent and the hanging column): the spaces
// between its words are widened. The last line of each record (a paragraph,
// or its part before a continuation record, which begins a line of its own)
// and a line of one word keep their measured width, and so does every line of a
// centred, left-aligned or left-to-right record, and every line in the
// code page mappings, whose runs are drawn as one piece. The line breaks
// stay where they were. Lays the text out again, keeping the line at the
// top at the top, and returns 1 when the setting changed and there was
// text; 0 otherwise, -1 without a view. Paints nothing.
int TextView_SetJustify(TextView* view, int justify);

// Lays text out for the view's width and fonts. releaseOld asks to free the
// text the view held before (callers pass 1 with a new text, 0 to lay the
// same text out again; the view never frees the text it is laying out). A
// text handed over belongs to the view from then on: it is kept, or freed
// at once when it is refused (0xFFFC). When memory runs out (0xFFFE) the
// view keeps the new text with the lines laid out so far. A new text (or
// none) clears the highlight and the selection; the same text laid out
// again keeps both, as they are offsets into it. Returns -1 without a view,
// 2 for no text (the old text and its lines are then dropped when
// releaseOld asks for it).
int TextView_SetText(TextView* view, LessonText* text, int releaseOld);

// Lays the view's own text out again (after a new size, font or column),
// keeping the highlight and the selection. A highlighted hit on the top line
// is brought to the top again, and a view on its last page stays on its
// last page, so that a search goes on from the hit as before; with
// keepTopLine the line at the top stays at the top otherwise. Returns what
// TextView_SetText returns.
int TextView_LayOutAgain(TextView* view, bool keepTopLine);

// Takes a new pane size and lays the text out again (TextView_LayOutAgain);
// -5 when width or height is 0 or less (nothing changes).
int TextView_Resize(TextView* view, int width, int height);

// The largest top row that still fills the pane; stored and returned, or -1
// when there is nothing laid out (the field then stays).
int TextView_ComputeMaxTopRow(TextView* view);

// Makes the row of the line holding offset the top row (at most
// maxTopRow). A line holds the offsets from its start to the end of its
// codes, both included, and on a record's first line its hanging word and
// the spaces after it too. Returns 1, or 0 when no line holds it.
int TextView_ScrollToOffset(TextView* view, int offset);

// What TextView_Scroll did.
enum class ScrollResult {
    NoView,       // there was no view
    Stayed,       // topRow did not move and nothing was painted
    Moved,        // topRow moved; nothing was painted (paint 0)
    Painted,      // the view was painted (paint not 0)
    PaintFailed,  // the painter found no text or line table
};

// Moves topRow by delta rows and, when paint is not 0, paints the view:
// with paint 1 only when topRow moved, with any other value always.
ScrollResult TextView_Scroll(TextView* view, int delta, int paint, int stopAtEnd);

// --- Painting ----------------------------------------------------------------

// Draws the rows that fit wholly, from topRow down, after filling the pane
// with the paper of the look chosen now when erase is not 0, then the
// highlight. Returns -1 without
// view, text or table.
int TextView_Paint(TextView* view, int erase);

// Draws the marked codes of the rows shown in the title ink on the marked
// paper of the look chosen now.
int TextView_PaintHighlight(TextView* view);

// A band of a pane's pixel rows, top included, bottom not. A paint of a band
// draws every row that reaches into it (a glyph may stand a row's height past
// its row, a marked run a pixel) and changes no pixel outside it.
struct RowBand {
    int top;
    int bottom;
};
constexpr RowBand WholePane{-0x3FFFFFFF, 0x3FFFFFFF};
inline bool RowBand_Reaches(const RowBand& band, int y, int height)
{
    return y + 2 * height > band.top && y - height < band.bottom;
}
// Paints the band of the pane again as a whole paint would leave it, on a
// ground of paper, within the pane. -1 without view, text or table.
int TextView_PaintBand(TextView* view, const RowBand& band, COLORREF paper);

// Draws the part of the run (count codes of text at codes, starting at
// device x on the row at y, lineHeight high) that is marked.
void TextView_DrawMarked(TextView* view, const LessonText* text, const uint8_t* codes, int count, int x, int y, int lineHeight);

// Draws count codes in the box x, y, w, h: letter by letter from the right
// edge in the Unicode mode, else centred with DrawBookText.
int TextView_DrawRun(TextView* view, const uint8_t* codes, int count, int x, int y, int w, int h);

// The Unicode mode's drawing: codes from the last to the first, each in
// its width-table box from the right edge of box leftwards, points centred
// over the letter to their right, two-unit codes overlaid in one box. The
// dc's background mode is transparent while it draws and is restored.
int DrawBookTextByChar(TextView* view, const uint8_t* codes, int count, const RECT* box);

// The framed box with the lesson's title lines in the body's size, where it
// hides nothing of the highlighted hit's line or the line under it (the
// first line shown when no hit is on the page): beside the column, above
// the hit, at the pane's foot or under the line under the hit
// (view/title_box_place.h); nothing when the lesson has no title record or
// the pane has no such room.
void TextView_DrawTitleBox(TextView* view);
