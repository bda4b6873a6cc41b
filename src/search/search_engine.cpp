// The search engine: the first try in the start pane's text from where the
// reader is, the sweep over the other lessons (only the main-text lessons
// while the bottom pane is hidden) with the wrap from the last lesson to the
// first, and the whole start lesson last.
//
// A hit is an anchor (its highest position) and a length; positions are
// 16-bit offsets into the lesson text. The scan runs downward within a
// record and through the records in text order, which is the reading order
// of the reversed (right-to-left) records the book is made of.
#include "search/search_engine.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "content/book_facts.h"
#include "content/lesson_loader.h"
#include "search/wildcard.h"
#include "state/app_state.h"
#include "view/text_view.h"

const WCHAR NotFoundText[] = u"Not Found!";

namespace {

// The longest pattern: what the stored search string holds.
constexpr size_t PatternLongest = sizeof AppState::searchString - 1;

int PatternLength(const char* pattern) { return pattern ? static_cast<int>(strnlen(pattern, PatternLongest)) : 0; }

SearchHit Found(int lesson, LessonText* text, uint16_t anchor, int length, int fromLesson)
{
    return SearchHit{true, lesson, (lesson & 1) ? HitPaneTop : HitPaneBottom, text, anchor, length, fromLesson};
}

}  // namespace

uint16_t SearchLessonText(const LessonText* text, uint16_t start, const char* pattern, int* length)
{
    const int patternLength = PatternLength(pattern);
    if (!text || !patternLength) return 0;
    const auto* codes = reinterpret_cast<const uint8_t*>(pattern);
    const uint8_t* p = text + start;
    RecordSpan* first = BuildRecordSpans(text);
    uint16_t anchor = 0;
    for (const RecordSpan* span = first; span; span = span->next) {
        if (span->end < p) continue;
        const uint8_t* lowest = span->record + 2;
        // A start on the record's parameter byte lies just below its
        // string (the search goes on past a hit that began the string):
        // nothing of this record is left to search.
        if (p == span->record + 1) continue;
        const uint8_t* from = p >= lowest && p < span->end ? p : span->end - 1;
        int found = 0;
        const uint8_t* hit = WildcardFind(lowest, codes, patternLength, from, &found);
        if (hit) {
            anchor = static_cast<uint16_t>(hit - text);
            if (length) *length = found;
            break;
        }
    }
    FreeRecordSpans(first);
    return anchor;
}

uint16_t SearchStartOffset(const TextView* view)
{
    if (!view || !view->text || !view->lines || !view->lines[0].flags) return 0;
    // The top line: the entry reached when the rows above topRow are used up.
    const LineRecord* top = view->lines;
    for (int rows = view->topRow; top->flags && rows > 0; ++top) rows -= (top->flags & ParagraphEnd) ? 2 : 1;
    const int s = top->start, l = top->length;
    const bool marked = view->markStart || view->markEnd;
    const bool markOnTop = marked && view->markEnd >= s && view->markEnd <= s + l;
    // Nothing highlighted, or the highlight off the top line on a page that
    // is not the last: a right-to-left reader starts at the top line's
    // highest position.
    if (!markOnTop && (!marked || view->topRow < view->maxTopRow)) return static_cast<uint16_t>(s + l > 0 ? s + l - 1 : 0);
    // Go on just past the highlighted hit: above the next line's piece when
    // the hit begins the top line, else just below the hit.
    int next = view->markStart - 1;
    if (view->markStart == s && top->flags && top[1].flags) next = top[1].start + top[1].length;
    if (next >= view->markStart) {
        // Still inside the hit's record, the scan would meet the hit again.
        const uint8_t* end = view->text + view->markStart;
        while (*end) ++end;
        if (next <= end - view->text) next = view->markStart - 1;
    }
    return static_cast<uint16_t>(next < 0 ? 0 : next);
}

SearchHit Search_FindNext(const char* pattern, const SearchFrom& from)
{
    SearchHit none{};
    none.fromLesson = from.lesson;
    if (!PatternLength(pattern)) return none;
    int length = 0;
    if (from.text) {
        const uint16_t anchor = SearchLessonText(from.text, from.offset, pattern, &length);
        if (anchor) return Found(from.lesson, nullptr, anchor, length, from.lesson);
    }

    // Every other lesson once, from the one after the start round to the one
    // before it. Counting the steps ends the round even when the start
    // lesson is one the sweep passes over (an even lesson in the top pane
    // while the bottom pane is hidden).
    const int first = (from.lesson - 1) % LessonCount + 1;
    for (int step = 1; step < LessonCount; ++step) {
        const int i = (first - 1 + step) % LessonCount + 1;
        if (!from.bottomShown && (i & 1) == 0) continue;
        auto* text = reinterpret_cast<LessonText*>(LoadLesson(i, nullptr));
        if (!text) continue;
        const uint16_t anchor = SearchLessonText(text, 0, pattern, &length);
        if (anchor) return Found(i, text, anchor, length, from.lesson);
        std::free(text);
    }

    if (from.text) {
        const uint16_t anchor = SearchLessonText(from.text, 0, pattern, &length);
        if (anchor) return Found(from.lesson, nullptr, anchor, length, from.lesson);
    }
    return none;
}

namespace {

// The code page 1255 bytes of the letters alef to tav, and the book code of
// the bare alef: the bare letters follow it in that order.
constexpr uint16_t FoldedAlef = 0xE0;
constexpr uint16_t FoldedTav = 0xFA;
constexpr uint8_t BareAlefCode = 'a';

uint8_t BareLetterOf(uint8_t code)
{
    const uint16_t folded = FoldedCode(code);
    if (folded >= FoldedAlef && folded <= FoldedTav) return static_cast<uint8_t>(BareAlefCode + (folded - FoldedAlef));
    return code;
}

}  // namespace

RunPattern Search_PatternOfRun(const LessonText* text, int from, int to, bool reversed, char* out, int room)
{
    RunPattern pattern{0, false};
    if (!out || room <= 0) return pattern;
    out[0] = 0;
    if (!text || from >= to) return pattern;
    // The run's codes in reading order, points left out and spaces single.
    std::vector<uint8_t> reading;
    for (int k = 0; k < to - from; ++k) {
        const uint8_t code = text[reversed ? to - 1 - k : from + k];
        if (code == 0) break;
        if (FoldedCode(code) == 0) continue;
        if (code == SpaceCode && (reading.empty() || reading.back() == SpaceCode)) continue;
        reading.push_back(BareLetterOf(code));
    }
    while (!reading.empty() && reading.back() == SpaceCode) reading.pop_back();
    size_t kept = reading.size();
    if (kept > static_cast<size_t>(room)) {
        pattern.cut = true;
        kept = static_cast<size_t>(room);
        // Whole words when the first one fits: back to the last space kept,
        // unless the cut falls just before a space.
        if (reading[kept] != SpaceCode) {
            size_t space = kept;
            while (space > 0 && reading[space - 1] != SpaceCode) --space;
            if (space > 0) kept = space;
        }
        while (kept > 0 && reading[kept - 1] == SpaceCode) --kept;
    }
    // Stored order: a reversed record's reading runs down its string.
    for (size_t i = 0; i < kept; ++i) out[i] = static_cast<char>(reversed ? reading[kept - 1 - i] : reading[i]);
    out[kept] = 0;
    pattern.length = static_cast<int>(kept);
    return pattern;
}
