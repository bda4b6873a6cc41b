// Helpers shared by the text view's own files: the walk to the first row
// shown, the reach of a line in the text, and font bookkeeping on the dc.
#pragma once

#include <cstdint>

#include "state/colours.h"
#include "view/text_view.h"

// SelectStyle also sets the style's text colour when the attribute carries
// one of these bits.
constexpr int SelectWithColour = 0x100;
constexpr int SelectWithColourToo = 0x200;

// Lines of a table whose flags are 0 would end it; a line of a record
// whose attribute is exactly 0x80 (style 0, left, paragraph end) takes this
// instead, which has the same style and the same meaning for every walker.
constexpr uint8_t StyleZeroLeftFlags = 0x60;

inline bool Line_IsRule(const LineRecord* line) { return (line->flags & RuleMask) == RuleMask; }
inline bool Line_EndsParagraph(const LineRecord* line) { return (line->flags & ParagraphEnd) != 0; }
inline bool Line_IsReversed(const LineRecord* line) { return (line->flags & ReversedBit) != 0; }
// Lines store x in 16 bits; a line that had to be wider than its room
// starts left of the pane.
inline int Line_X(const LineRecord* line) { return static_cast<int16_t>(line->x); }

// Where the first row shown begins: the line, its y and the height left
// below it. Pulls a topRow past the text back to maxTopRow first.
struct FirstRow {
    const LineRecord* line;
    int y;
    int rest;
};
FirstRow TextView_FindFirstRow(TextView* view);

// The hanging word of a line with a hang, found in the text.
struct HangingWord {
    const uint8_t* codes;
    int count;  // its codes
    int span;   // in an ordinary record, its codes and the spaces after it
};
HangingWord Line_HangingWord(const LessonText* text, const LineRecord* line);

// The offsets a line covers, both ends included: its text, and the hanging
// word of its record's first line.
void Line_Reach(const LessonText* text, const LineRecord* line, int* first, int* last);

// The font selected into dc now, none for a bad dc; nothing changes.
HFONT CurrentFont(HDC dc);

// Deletes a font object of the cache; if it is still selected into dc, the
// system font takes its place first so that the deletion cannot fail.
void DeleteStyleFont(HDC dc, HFONT font);

// A run of a string drawn marked: the offsets from and to (end exclusive)
// in colours of their own.
struct MarkedRun {
    int from;
    int to;
    COLORREF back;
    COLORREF fore;
};

// Draws the part of a placed run (view/placed_run.h) of text, on the row at
// y, lineHeight high, the text moved down by shift (as LineRecord::shift),
// that lies in the marked run.
struct PlacedRun;
void DrawMarkedPart(TextView* view, const LessonText* text, const PlacedRun& placed, int y, int lineHeight, const MarkedRun& run,
                    int shift = 0);
// Draws the codes from to to (end exclusive) of a placed run on the row at
// y, h high, where the run places them: letter by letter in the Unicode
// mode, else as one piece centred over them.
void DrawRunPart(TextView* view, const PlacedRun& run, int from, int to, int y, int h);
// The same for a whole line, its hanging word included; the line's style is
// selected.
void DrawMarkedLine(TextView* view, const LineRecord* line, int y, const MarkedRun& run);

// The marked passes of a paint, over the rows the band reaches, each
// without a clip of its own: the search's highlight and the selection.
void PaintHighlightRows(TextView* view, const RowBand& band);
void PaintSelectionRows(TextView* view, const RowBand& band);
