// The search engine: it finds a pattern in the book from a given start and
// returns the hit. The first try is in the text the start pane shows, from
// the start position on; then every other lesson in turn (only the
// main-text lessons while the bottom pane is hidden), wrapping from the last
// lesson to the first; the whole start text last. It keeps no state between
// calls and changes nothing: the caller shows the hit, or says "Not Found!".
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "view/lesson_records.h"

struct TextView;

// The text of the "Not Found!" box that the command which searched shows.
extern const WCHAR NotFoundText[];

// Where a search starts: the lesson the start pane shows, its text (null
// when the pane has none) and the position of the first try in that text,
// and whether the bottom pane is shown (when it is not, only the main-text
// lessons are searched).
struct SearchFrom {
    int lesson;
    const LessonText* text;
    uint16_t offset;
    bool bottomShown;
};

// The panes a hit belongs in: main-text lessons are odd, commentaries even.
constexpr int HitPaneTop = 0;
constexpr int HitPaneBottom = 1;

// What a search found. The hit lies in lesson (shown in pane), at anchor
// (its highest position) and length bytes below it. text is the lesson,
// loaded and owned by the caller, when the hit lies outside the start text;
// null when it lies in the start text itself. fromLesson is the start's
// lesson, which the caller needs to tell which panes change.
struct SearchHit {
    bool found;
    int lesson;
    int pane;
    LessonText* text;
    uint16_t anchor;
    int length;
    int fromLesson;
};

// The next hit of the 0-terminated pattern (at most its first 33 bytes)
// from from; found is false when there is none or the pattern is empty.
SearchHit Search_FindNext(const char* pattern, const SearchFrom& from);

// Where the first try in view's text begins: the top line's highest
// position, or just past the highlighted hit when that is on the top line
// or the view is on its last page.
uint16_t SearchStartOffset(const TextView* view);

// Searches text downward from position start for the pattern: the rest of
// start's record from start, then every later record whole. Returns the
// anchor (the hit's highest position) and stores its length, or returns 0
// when there is none.
uint16_t SearchLessonText(const LessonText* text, uint16_t start, const char* pattern, int* length);

// A search string made of a run of a lesson's text: what the search for a
// selection looks for.
struct RunPattern {
    int length;  // bytes written, without the terminating 0
    bool cut;    // the run held more than room codes
};
// Writes the codes of text from offset from to offset to (one run of one
// record's string, reversed when the record is stored opposite to its
// reading order) into out as a 0-terminated search string of at most room
// bytes: the points left out, each letter as its bare letter (a search
// matches letters with points or dagesh by their bare letter alike, and the
// search box shows bare letters as letters), runs of spaces as one, no
// space at either end. A run longer than room keeps its first words in
// reading order (cut inside a word only when its first word alone is
// longer), and says it was cut. out needs room + 1 bytes.
RunPattern Search_PatternOfRun(const LessonText* text, int from, int to, bool reversed, char* out, int room);
