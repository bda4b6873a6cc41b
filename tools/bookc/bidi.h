// Reading order to stored (visual) order for right-to-left records.
//
// A right-to-left record is stored as it is seen on one endless line, from
// left to right: the Hebrew runs reversed, runs of digits and Latin-1 letters
// kept in their reading order, and brackets in right-to-left runs mirrored
// so that they still open towards the text they enclose. The reader fills
// lines from the stored string's end and shows each line's piece in stored
// order, which gives right-to-left lines read from the top.
//
// The levels come from the Unicode bidirectional algorithm (FriBidi) with a
// right-to-left paragraph direction, run on clusters: each cluster counts as
// the one character BidiChar gives for its letter or sign, so a letter with
// its points moves as one piece and its points stay in front of it.
#pragma once

#include <vector>

#include "book_code.h"

namespace bookc {

// Reorders clusters given in reading order into stored order. Throws
// SourceError at a bracket that would have to be mirrored into a sign the
// book code cannot hold.
std::vector<Cluster> ToStoredOrder(std::vector<Cluster> clusters);

// The reading order that most likely produced stored clusters: the inverse
// of ToStoredOrder for ordinary text. The caller confirms it by reordering
// the result again.
std::vector<Cluster> GuessReadingOrder(std::vector<Cluster> clusters);

}  // namespace bookc
