// Justified paragraphs with the test face, where every letter and space of
// size 12 advances 6 pixels and a letter's ink is the 5 pixels at the left
// of its box: which lines are spread to their room, how a spread is shared
// over the gaps, that the pixels of each full line reach both edges of its
// room, and that the hit test, the selection and the search's highlight
// find and mark the codes where they are drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "view/placed_run.h"
#include "view/selection.h"
#include "view/view_internal.h"
#include "view_fixture.h"

namespace {

constexpr int kPane = 120;  // 20 codes a line

// Reading order to the stored order of a right-to-left record.
std::string Stored(std::string reading)
{
    std::reverse(reading.begin(), reading.end());
    return reading;
}

// Four lines at 20 codes: "abcd efg hij klmno", "pq rstu vwx yz abc", a
// line of one word, and the short last line "fghij k".
const std::string Reading = "abcd efg hij klmno pq rstu vwx yz abc defghijklmnopqrs fghij k";

class JustifyTest : public ViewFixture {
protected:
    TextView* Laid(const Lesson& lesson, bool justify = true, int width = kPane)
    {
        TextView* view = MakeView(12, RECT{0, 0, width, kHeight});
        TextView_SetJustify(view, justify ? 1 : 0);
        EXPECT_EQ(TextView_SetText(view, lesson.make(), 1), 0);
        return view;
    }
    // The first and last pixel columns with ink on row y, or {-1, -1}.
    std::pair<int, int> Ink(int y, int x0 = 0, int x1 = kPane) const
    {
        int first = -1, last = -1;
        for (int x = x0; x < x1; ++x) {
            if (Pixel(x, y) == RGB(255, 255, 255)) continue;
            if (first < 0) first = x;
            last = x;
        }
        return {first, last};
    }
    // The words on row y, left to right: runs of inked columns, the one
    // blank column between two letters of a word bridged.
    std::vector<std::pair<int, int>> InkRuns(int y) const
    {
        std::vector<std::pair<int, int>> runs;
        for (int x = 0; x < kPane; ++x) {
            if (Pixel(x, y) == RGB(255, 255, 255)) continue;
            if (!runs.empty() && runs.back().second >= x - 2) runs.back().second = x;
            else runs.push_back({x, x});
        }
        return runs;
    }
};

TEST_F(JustifyTest, OnlyFullLinesOfRightAlignedRightToLeftRecordsAreSpread)
{
    struct Case {
        const char* what;
        uint8_t attribute;
        uint8_t parameter;
        bool justify;
        int32_t mode;
        std::vector<bool> spread;  // per line
    };
    const std::vector<bool> none(4, false);
    const Case cases[] = {
        {"a right-to-left paragraph: all but its one-word and its last line",
         0xB1,
         0,
         true,
         MappingUnicode,
         {true, true, false, false}},
        {"with an indent, the same within it", 0xB1, 9, true, MappingUnicode, {true, true, false, false}},
        {"Justify off", 0xB1, 0, false, MappingUnicode, none},
        {"the code page mapping draws a run as one piece", 0xB1, 0, true, MappingCodePage, none},
        {"centred", 0xD1, 0, true, MappingUnicode, none},
        {"left-aligned", 0x91, 0, true, MappingUnicode, none},
        {"a left-to-right record, right-aligned", 0xA1, 0, true, MappingUnicode, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseMode(c.mode);
        const bool reversed = (c.attribute & ReversedBit) != 0;
        TextView* view = Laid(Lesson().record(c.attribute, c.parameter, reversed ? Stored(Reading) : Reading), c.justify);
        ASSERT_EQ(view->lineCount, static_cast<int>(c.spread.size())) << DescribeLines(view);
        for (int i = 0; i < view->lineCount; ++i) {
            const LineRecord& line = view->lines[i];
            SCOPED_TRACE("line " + std::to_string(i));
            EXPECT_EQ(line.spread > 0, c.spread[i]);
            if (!c.spread[i]) {
                EXPECT_EQ(line.width, line.length * 6) << "the measured width";
                continue;
            }
            // Flush with the column's left edge and with the indent's on the right.
            EXPECT_EQ(line.x, 0);
            EXPECT_EQ(line.x + line.width, kPane - (c.parameter & IndentMask));
            EXPECT_EQ(line.width - line.spread, line.length * 6);
        }
    }
}

TEST_F(JustifyTest, AHangingWordKeepsItsColumnAndTheRestIsSpreadBesideIt)
{
    // Hanging part 3: a column of (3 + 1) x 6 / 2 = 12, widened to the
    // headword "xyz" and a space, 24. The record goes on in a continuation.
    Lesson lesson;
    lesson.record(0x31, 0xC0, Stored("xyz ab cd ef gh ij kl mn op"));
    lesson.record(0xB1, 0x40, Stored("qr st uv wx yz ab cd ef gh "));
    TextView* view = Laid(lesson);
    const LineRecord& first = view->lines[0];
    EXPECT_EQ(first.hang, 24);
    EXPECT_GT(first.spread, 0);
    EXPECT_EQ(first.x, 0);
    EXPECT_EQ(first.x + first.width, kPane - 24) << "the text ends where the hanging column begins";
    const PlacedRun word = Line_HangingRun(view, &first);
    EXPECT_EQ(word.x + word.width, kPane) << "the headword stands at the column's right edge";
    EXPECT_EQ(word.width, 18);
    ASSERT_EQ(view->lineCount, 4) << DescribeLines(view);
    // The last line of each record is ragged; the continuation's first line
    // is spread within the hanging indent.
    EXPECT_EQ(view->lines[1].spread, 0);
    EXPECT_EQ(view->lines[3].spread, 0);
    const LineRecord& continued = view->lines[2];
    EXPECT_GT(continued.spread, 0);
    EXPECT_EQ(continued.x, 0);
    EXPECT_EQ(continued.x + continued.width, kPane - 24) << "the continuation keeps the hanging indent";
}

TEST_F(JustifyTest, TheSpreadGoesToTheGapsFirstInReadingOrderAndNeverToTheEnds)
{
    // Stored "ab cd  ef gh " with a space at each end: three gaps (the
    // double space is one), read from the right; 7 pixels give 3, 2, 2.
    const std::string codes = " ab cd  ef gh ";
    const std::vector<uint16_t> table(WidthTableSize, 6);
    const int natural = static_cast<int>(codes.size()) * 6;
    const PlacedRun run{reinterpret_cast<const uint8_t*>(codes.data()), static_cast<int>(codes.size()), 10, natural + 7, 7};
    EXPECT_EQ(CountGaps(run.codes, run.count), 3);
    std::vector<int> boxes(codes.size());
    RunCursor cursor(table.data(), run);
    int leftmost = 0;
    while (cursor.Next()) {
        boxes[cursor.index()] = cursor.right() - cursor.left();
        leftmost = cursor.left();
    }
    EXPECT_EQ(leftmost, 10) << "the codes fill the run's box exactly";
    const std::vector<int> expected{6, 6, 6, 6 + 2, 6, 6, 6 + 2, 6, 6, 6, 6 + 3, 6, 6, 6};
    EXPECT_EQ(boxes, expected);
}

TEST_F(JustifyTest, EveryFullLineIsInkedFromEdgeToEdgeAndTheLastLineIsRagged)
{
    TextView* view = Laid(Lesson().record(0xB1, 0, Stored(Reading)));
    ASSERT_EQ(TextView_Paint(view, 1), 0);
    for (int i = 0; i < view->lineCount; ++i) {
        const auto [first, last] = Ink(i * 12 + 6);
        SCOPED_TRACE("line " + std::to_string(i));
        // A letter's ink ends a pixel short of its box: the right edge's
        // last column is 119, a right-aligned line's last ink 118.
        EXPECT_EQ(last, kPane - 2);
        if (i < 2) EXPECT_EQ(first, 0) << "flush on the left too";
        else EXPECT_GT(first, 6) << "ragged on the left";
    }
    // The words of a spread line stand apart by whole letters and the
    // spread's shares: "abcd efg hij klmno", 18 codes in 120 pixels.
    const auto words = InkRuns(6);
    ASSERT_EQ(words.size(), 4u);
    EXPECT_EQ(words[0], std::make_pair(0, 28)) << "klmno";
    EXPECT_EQ(words[3], std::make_pair(96, 118)) << "abcd";
    // 12 pixels over 3 gaps: 4 each, on top of the space's 6 and the
    // letter's blank pixel.
    EXPECT_EQ(words[1].first - words[0].second - 1, 1 + 6 + 4);
    EXPECT_EQ(words[3].first - words[2].second - 1, 1 + 6 + 4);
}

TEST_F(JustifyTest, AClickInAWordAfterAWidenedGapFindsThatWord)
{
    // "pq rstu vwx yz abc" spreads 12 pixels over 4 gaps; "abc", the last
    // word read and the leftmost, stands furthest from where it would be
    // set ragged.
    Lesson lesson;
    const int offset = lesson.nextStringOffset();
    const std::string stored = Stored(Reading);
    lesson.record(0xB1, 0, stored);
    TextView* view = Laid(lesson);
    ASSERT_EQ(TextView_Paint(view, 1), 0);
    const auto words = InkRuns(12 + 6);
    ASSERT_EQ(words.size(), 5u);
    struct Case {
        int word;  // ink run, from the left
        std::string reading;
    };
    for (const Case& c : {Case{0, "abc"}, Case{1, "yz"}, Case{2, "vwx"}, Case{4, "pq"}}) {
        SCOPED_TRACE(c.reading);
        const int middle = (words[c.word].first + words[c.word].second) / 2;
        const int caret = TextView_CaretAt(view, middle, 12 + 6);
        const SelectedRun run = TextView_WordAround(view, caret);
        EXPECT_EQ(Stored(stored.substr(run.from - offset, run.to - run.from)), c.reading);
        // Its first and last letter's ink ends are carets of the word.
        const int right = TextView_CaretAt(view, words[c.word].second, 12 + 6);
        const int left = TextView_CaretAt(view, words[c.word].first, 12 + 6);
        EXPECT_EQ(left, run.from);
        EXPECT_EQ(right, run.to);
    }
}

TEST_F(JustifyTest, TheSelectionAndTheHighlightMarkTheWordsWhereTheyAreDrawn)
{
    Lesson lesson;
    const int offset = lesson.nextStringOffset();
    const std::string stored = Stored(Reading);
    lesson.record(0xB1, 0, stored);
    TextView* view = Laid(lesson);
    ASSERT_EQ(TextView_Paint(view, 1), 0);
    const auto words = InkRuns(12 + 6);
    ASSERT_EQ(words.size(), 5u);
    // "rstu vwx", the third and fourth words from the left of the second
    // line, and the widened gap between them.
    const size_t at = stored.find("xwv utsr");
    ASSERT_NE(at, std::string::npos);
    const int from = offset + static_cast<int>(at), to = from + 8;

    struct Case {
        const char* what;
        bool selection;  // else the search's highlight
        COLORREF back;
    };
    for (const Case& c :
         {Case{"the selection", true, GetSysColor(COLOR_HIGHLIGHT)}, Case{"the highlight", false, Colours_Current().markPaper}}) {
        SCOPED_TRACE(c.what);
        Clear();
        TextView_ClearSelection(view);
        view->markStart = view->markEnd = 0;
        if (c.selection) {
            TextView_Select(view, from, to);
        } else {
            view->markStart = static_cast<uint16_t>(from);
            view->markEnd = static_cast<uint16_t>(to);
        }
        ASSERT_EQ(TextView_Paint(view, 1), 0);
        // The band reaches a pixel above the row, where no letter of it
        // covers it.
        int bandLeft = -1, bandRight = -1;
        for (int x = 0; x < kPane; ++x) {
            if (Pixel(x, 11) != c.back) continue;
            if (bandLeft < 0) bandLeft = x;
            bandRight = x;
        }
        // From the first ink of "vwx" to the end of the box of "rstu"'s
        // first letter (the rightmost), a pixel past its ink; nothing of
        // the words beside them.
        EXPECT_EQ(bandLeft, words[2].first);
        EXPECT_EQ(bandRight, words[3].second + 1);
    }
}

TEST_F(JustifyTest, TurningJustifyOnKeepsTheBreaksAndTheTopLine)
{
    Lesson lesson;
    for (int i = 0; i < 12; ++i) lesson.record(0xB1, 0, Stored(Reading));
    TextView* view = Laid(lesson, false);
    std::vector<std::pair<int, int>> ragged;
    for (int i = 0; i < view->lineCount; ++i) ragged.push_back({view->lines[i].start, view->lines[i].length});
    ASSERT_EQ(TextView_Scroll(view, 7, 0, 1), ScrollResult::Moved);
    const int top = TextView_FindFirstRow(view).line->start;

    EXPECT_EQ(TextView_SetJustify(view, 1), 1);
    EXPECT_EQ(TextView_SetJustify(view, 1), 0) << "no change, nothing laid out";
    std::vector<std::pair<int, int>> justified;
    int spread = 0;
    for (int i = 0; i < view->lineCount; ++i) {
        justified.push_back({view->lines[i].start, view->lines[i].length});
        spread += view->lines[i].spread > 0;
    }
    EXPECT_EQ(justified, ragged);
    EXPECT_EQ(spread, 24);
    EXPECT_EQ(TextView_FindFirstRow(view).line->start, top);
    EXPECT_EQ(TextView_SetJustify(view, 0), 1);
    for (int i = 0; i < view->lineCount; ++i) EXPECT_EQ(view->lines[i].spread, 0);
}

}  // namespace
