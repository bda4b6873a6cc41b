// Where the codes of a drawn run stand, for the drawing, the highlight, the
// selection and the hit test alike.
//
// A line's text and its hanging word are each a placed run: the codes, the
// box they fill and the pixels justification spread over the run's gaps.
// The codes are laid from the box's right edge leftwards, the last code
// first, each letter, space or sign as wide as its width-table advance; a
// point has no width and stands over the letter to its right (before any
// letter, over the whole box). A gap is a run of spaces with another code
// on either side of it within the run. A justified run widens the leftmost
// space of each gap by its share of the spread: spread / gaps each, and one
// pixel more for the first spread % gaps gaps in reading order, which in
// right-to-left text are the rightmost. Spaces at a run's ends are no gap
// and keep their width.
//
// RunCursor is the one place that works those positions out; everything
// that places a code on screen or finds one under the pointer walks a run
// with it, so what is drawn, marked and hit agree to the pixel.
#pragma once

#include <cstdint>

#include "view/text_view.h"

struct PlacedRun {
    const uint8_t* codes;
    int count;
    int x;       // the box's left edge, in device x
    int width;   // the box's width, the spread included
    int spread;  // pixels shared out over the gaps; 0 for a run as measured
};

// The gaps of count codes.
int CountGaps(const uint8_t* codes, int count);

// The advance of one code in a width table: 0 for a point, a code outside
// the table or a missing table.
int CodeAdvance(const uint16_t* widths, uint8_t code);

// Walks a placed run from its last code to its first. After each Next the
// cursor stands at code index(), whose box is left() to right(): a letter's
// own box (a gap's widening included), or for a point the box of the
// letter to its right.
class RunCursor {
public:
    RunCursor(const uint16_t* widths, const PlacedRun& run);
    // Moves one code leftwards; false once the first code was passed.
    bool Next();
    int index() const { return index_; }
    int left() const { return left_; }
    int right() const { return right_; }
    // Whether the code has a box of its own (it is no point).
    bool ownBox() const { return ownBox_; }

private:
    const uint16_t* widths_;
    PlacedRun run_;
    int gaps_;
    int gapsPassed_ = 0;
    bool inkPassed_ = false;  // a code other than a space lies right of the cursor
    int index_;
    int pen_;  // where the next letter's box ends
    int left_;
    int right_;
    bool ownBox_ = false;
};

// The placed runs of a laid-out text line in the view's text, with the
// line's style selected: its own codes (after the hanging word in an
// ordinary record), and its hanging word (count 0 when it has none).
PlacedRun Line_TextRun(const TextView* view, const LineRecord* line);
PlacedRun Line_HangingRun(const TextView* view, const LineRecord* line);

// The part of a run from code from to code to (end exclusive) as drawn:
// the leftmost left and rightmost right of the boxes of its codes. Empty
// (right <= left) when the part has no code with a box of its own.
struct RunSpan {
    int left;
    int right;
};
RunSpan PlacedRun_Span(const uint16_t* widths, const PlacedRun& run, int from, int to);
