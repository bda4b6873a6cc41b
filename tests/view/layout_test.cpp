// Line layout and scroll metrics with the test face, where a code at size s
// advances s / 2 pixels, so every position is exact.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "view/view_memory.h"
#include "view_fixture.h"

namespace {

class LayoutTest : public ViewFixture {
protected:
    // A view of the given pane width (x at left) and height with the test
    // face at size, laid out with lesson.
    TextView* Laid(const Lesson& lesson, int size = 12, int width = kWidth, int left = 0, int height = kHeight)
    {
        TextView* view = MakeView(size, RECT{left, 0, left + width, height});
        EXPECT_EQ(TextView_SetText(view, lesson.make(), 1), 0);
        return view;
    }
};

// The allocation that fails: exactly this many bytes.
size_t g_failSize = 0;
void* FailSize(size_t size) { return size == g_failSize ? nullptr : std::malloc(size); }

TEST_F(LayoutTest, EachAlignmentPlacesTheLine)
{
    struct Case {
        uint8_t attribute;
        int size;
        std::string text;
        int x;
    };
    const std::string tenLetters = "abcdefghij";
    const std::string letters101(101, 'a');
    // Pane 240 wide at x 7, indent 10.
    const Case cases[] = {
        {0x21, 20, tenLetters, 7 + 130},     // right: 240 - 10 - 100
        {0x41, 2, letters101, 7 + 10 + 64},  // centred: (240 - 10 - 101) / 2
        {0x01, 20, tenLetters, 7 + 10},      // left
        {0x61, 20, tenLetters, 7 + 10},      // 0x60 is left too
    };
    for (const Case& c : cases) {
        TextView* view = Laid(Lesson().record(c.attribute, 10, c.text), c.size, 240, 7);
        ASSERT_EQ(view->lineCount, 1) << DescribeLines(view);
        EXPECT_EQ(view->lines[0].x, c.x) << std::hex << int(c.attribute);
        EXPECT_EQ(view->lines[0].length, c.text.size());
        EXPECT_EQ(view->lines[0].flags, c.attribute);
    }
}

TEST_F(LayoutTest, RulesTakeTheirLengthFromTheParameter)
{
    struct Case {
        uint8_t attribute;
        uint8_t parameter;
        int width;  // -1: no line
        int x;
    };
    const Case cases[] = {
        {0x07, 0, -1, 0},    {0x07, 1, 1, 0},     {0x07, 160, 160, 0}, {0x07, 161, 4, 0},
        {0x07, 200, 192, 0}, {0x07, 255, 240, 0}, {0x27, 40, 40, 200}, {0x47, 40, 40, 100},
        {0x47, 41, 41, 99},  {0x67, 40, 40, 0},   {0x87, 40, 40, 0},
    };
    for (const Case& c : cases) {
        TextView* view = Laid(Lesson().record(0x01, 0, "ab").record(c.attribute, c.parameter, "xyz"));
        if (c.width < 0) {
            EXPECT_EQ(view->lineCount, 1) << int(c.parameter);
            continue;
        }
        ASSERT_EQ(view->lineCount, 2) << int(c.parameter);
        const LineRecord& rule = view->lines[1];
        EXPECT_EQ(rule.width, c.width) << int(c.parameter);
        EXPECT_EQ(rule.x, c.x) << int(c.parameter);
        EXPECT_EQ(rule.start, 7);  // its string
        EXPECT_EQ(rule.length, 0);
        EXPECT_EQ(rule.height, 12);
        EXPECT_EQ(rule.flags, c.attribute & 0x7F);  // the last line has no blank row
    }
}

TEST_F(LayoutTest, ParagraphEndsAddABlankRowExceptAfterTheLastLine)
{
    TextView* view = Laid(Lesson().record(0x81, 0, "ab").record(0x87, 20, "").record(0x81, 0, "cd").record(0x81, 0, "ef"));
    ASSERT_EQ(view->lineCount, 4);
    EXPECT_EQ(view->totalRows, 7);
    EXPECT_EQ(view->lines[0].flags, 0x81);
    EXPECT_EQ(view->lines[1].flags, 0x87);
    EXPECT_EQ(view->lines[3].flags, 0x01);
    EXPECT_EQ(view->lines[4].flags, 0);

    view = Laid(Lesson().record(0x81, 0, "ab"));
    EXPECT_EQ(view->totalRows, 1);
    EXPECT_EQ(view->lines[0].flags, 0x01);

    // A string whose last line ends before the spaces at its end does not
    // reach the end, so no blank row follows; spaces that fit stay on the
    // line.
    view = Laid(Lesson().record(0x81, 0, "abcdefghij  ").record(0x01, 0, "cd"), 12, 60);
    ASSERT_EQ(view->lineCount, 2);
    EXPECT_EQ(view->lines[0].flags, 0x01);
    EXPECT_EQ(view->lines[0].length, 10);
    EXPECT_EQ(view->totalRows, 2);
    view = Laid(Lesson().record(0x81, 0, "ab  ").record(0x01, 0, "cd"), 12, 60);
    EXPECT_EQ(view->lines[0].flags, 0x81);
    EXPECT_EQ(view->lines[0].length, 4);
    EXPECT_EQ(view->totalRows, 3);

    // Only the last line of a record carries bit 7.
    view = Laid(Lesson().record(0x81, 0, "abcd efgh").record(0x01, 0, "i"), 12, 30);
    ASSERT_EQ(view->lineCount, 3);
    EXPECT_EQ(view->lines[0].flags, 0x01);
    EXPECT_EQ(view->lines[1].flags, 0x81);
    EXPECT_EQ(view->totalRows, 4);
}

TEST_F(LayoutTest, LinesBreakAtSpacesAndAfterHyphensButNeverAtTheirFirstCode)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // Ten codes fit a line 60 pixels wide.
    const Case cases[] = {
        {"abcdefghijklmno", {"abcdefghij", "klmno"}},    // a long word breaks at the fit
        {"abcde-fghijklm", {"abcde-", "fghijklm"}},      // the hyphen stays on its line
        {"abc defghij klm", {"abc", "defghij", "klm"}},  // the space is dropped
        {"-abcdefghijklm", {"-abcdefghi", "jklm"}},      // position 0 is never the break
        {"abcdefghij klm", {"abcdefghij", "klm"}},       // the fit ends at a space
        {"  ab   cd  ", {"ab   cd  "}},                  // leading spaces go, trailing stay
        {"abcdefghi-klm", {"abcdefghi-", "klm"}},
    };
    for (const Case& c : cases) {
        Lesson lesson;
        const int offset = lesson.nextStringOffset();
        TextView* view = Laid(lesson.record(0x01, 0, c.text), 12, 60);
        ASSERT_EQ(view->lineCount, c.lines.size()) << c.text << "\n" << DescribeLines(view);
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const LineRecord& line = view->lines[i];
            const std::string got(reinterpret_cast<const char*>(view->text) + line.start, line.length);
            EXPECT_EQ(got, c.lines[i]) << c.text;
            EXPECT_EQ(line.width, 6 * static_cast<int>(got.size())) << c.text;
            EXPECT_EQ(line.start, offset + static_cast<int>(c.text.find(c.lines[i]))) << c.text;
        }
    }
}

TEST_F(LayoutTest, ALineTakesOneLetterAndItsPointsWhenNothingFits)
{
    // The pane is narrower than one letter.
    TextView* view = Laid(Lesson()
                              .record(0x21, 0,
                                      "a\x15\x16"
                                      "bc")
                              .record(0x01, 0x40, "de fg"),
                          12, 4);
    ASSERT_EQ(view->lineCount, 6) << DescribeLines(view);
    EXPECT_EQ(view->lines[0].length, 3);
    EXPECT_EQ(view->lines[0].width, 6);
    EXPECT_EQ(int16_t(view->lines[0].x), 4 - 6);  // right-aligned, so left of the pane
    EXPECT_EQ(view->lines[1].length, 1);
    EXPECT_EQ(view->lines[2].length, 1);
    EXPECT_EQ(view->lines[2].flags, 0x21);
    // A hanging word alone on its line: "de" in the hanging column, then
    // the rest one letter at a time.
    EXPECT_EQ(view->lines[3].length, 0);
    EXPECT_EQ(view->lines[3].hang, 6);
    EXPECT_EQ(view->lines[4].length, 1);
    EXPECT_EQ(view->lines[5].length, 1);
    EXPECT_EQ(view->lines[5].flags, 0x01);

    // An indent and a hanging column wider than the pane leave no room at
    // all on the lines after the first, measured by width table or not.
    // Read as "abc de" (reversed) or "ed cba": the hanging word alone, then
    // the rest a letter a line.
    const std::pair<uint8_t, int> records[] = {{0x31, 3}, {0x21, 4}};
    for (const auto& [attribute, lines] : records) {
        view = Laid(Lesson().record(attribute, 0xCA, "ed cba"), 12, 20);
        ASSERT_EQ(view->lineCount, lines) << DescribeLines(view);
        EXPECT_EQ(view->lines[0].length, 0);
        EXPECT_EQ(view->lines[0].hang, 12);
        for (int i = 1; i < lines; ++i) EXPECT_EQ(view->lines[i].length, 1);
    }
}

TEST_F(LayoutTest, TextThatCannotBeMeasuredStillAdvancesALetterALine)
{
    // No conversion buffer and no memory for one: the device measures
    // nothing.
    UseMode(MappingCodePage);
    TextView* view = MakeView(12);
    std::free(ConversionScratch.units);
    ConversionScratch = UnitBuffer{nullptr, 0};
    SetViewAllocFunction([](size_t) -> void* { return nullptr; });
    EXPECT_EQ(TextView_SetText(view, Lesson().record(0x01, 0, "ab\x15 c").make(), 1), 0);
    SetViewAllocFunction(nullptr);
    ASSERT_EQ(view->lineCount, 3) << DescribeLines(view);
    EXPECT_EQ(view->lines[0].length, 1);
    EXPECT_EQ(view->lines[1].length, 2);
    EXPECT_EQ(view->lines[2].length, 1);
    EXPECT_EQ(view->lines[2].width, 0);
}

TEST_F(LayoutTest, PointsAndTwoUnitCodesDoNotChangeHowMuchFits)
{
    // Six letters with a point each fill 36 of 60 pixels in every mode.
    const std::string pointed = "a\x15"
                                "b\x16"
                                "c\x17"
                                "d\x18"
                                "e\x19"
                                "f\x1a";
    for (int mode : {MappingUnicode, MappingCodePage, MappingCodePageStraight}) {
        UseMode(mode);
        TextView* view = Laid(Lesson().record(0x21, 0, pointed), 12, 60);
        ASSERT_EQ(view->lineCount, 1) << mode;
        EXPECT_EQ(view->lines[0].length, 12);
        EXPECT_EQ(view->lines[0].width, 36);
        EXPECT_EQ(view->lines[0].x, 24);
    }
    // Final kafs with a point, and a lamed with holam: one letter wide each.
    UseMode(MappingUnicode);
    TextView* view = Laid(Lesson().record(0x21, 0, "\x10\x10\x5a"), 12, 60);
    EXPECT_EQ(view->lines[0].width, 18);
    EXPECT_EQ(view->lines[0].x, 42);
}

TEST_F(LayoutTest, HangingWordsAndContinuationRecords)
{
    Lesson lesson;
    const int first = lesson.nextStringOffset();
    lesson.record(0x01, 0xC4, "a cdefg hijkl");  // hanging part 3, indent 4
    const int second = lesson.nextStringOffset();
    lesson.record(0x01, 0x46, " mn op");  // continues, indent 6
    lesson.record(0x01, 0x02, "qr");      // an ordinary record sets its own indent
    TextView* view = Laid(lesson, 12, 60);
    ASSERT_EQ(view->lineCount, 4) << DescribeLines(view);
    // The hanging column is (3 + 1) x 6 / 2 = 12 wide: "a" and a space fit.
    const LineRecord& a = view->lines[0];
    EXPECT_EQ(a.start, first);  // the hanging word
    EXPECT_EQ(a.length, 5);     // "cdefg": 60 - 4 - 12 leaves room for 7 codes
    EXPECT_EQ(a.hang, 12);
    EXPECT_EQ(a.x, 4 + 12);
    EXPECT_EQ(a.width, 30);
    EXPECT_EQ(a.flags, 0x01 & 0x7F);
    const LineRecord& b = view->lines[1];
    EXPECT_EQ(b.start, first + 8);
    EXPECT_EQ(b.hang, 0);
    EXPECT_EQ(b.x, 16);  // further lines keep the hanging column's indent
    const LineRecord& c = view->lines[2];
    EXPECT_EQ(c.start, second + 1);
    EXPECT_EQ(c.length, 5);
    EXPECT_EQ(c.hang, 0);
    EXPECT_EQ(c.x, 16 + 6 - 4);
    EXPECT_EQ(view->lines[3].x, 2);

    // Right-aligned, the hanging column lies left of the text.
    view = Laid(Lesson().record(0x21, 0xC0, "a cd"), 12, 60);
    EXPECT_EQ(view->lines[0].hang, 12);
    EXPECT_EQ(view->lines[0].x, 60 - 12 - 12);
}

// The Part's column, (h + 1) x the widest character / 2, is kept when the
// headword and one space fit in it; otherwise it becomes the headword's
// width and one space, and the record's further lines (and a continuation
// record after it) are indented by that width. In the test face a letter
// and a space are 6 pixels each.
TEST_F(LayoutTest, AHeadwordWiderThanItsColumnWidensItByASpace)
{
    struct Case {
        uint8_t attribute;
        uint8_t parameter;
        std::string text;  // stored order
        int hang;          // the first line's column
        int firstX;        // the first line's x
        int furtherX;      // the record's second line's x
    };
    // Pane 60 wide; "xxxxx" takes a line of its own after the first.
    const Case cases[] = {
        // Left-aligned, hanging part 3 (column 12), indent 2.
        {0x01, 0xC2, "a bc xxxxx", 12, 2 + 12, 2 + 12},                        // a letter and a space fit: kept
        {0x01, 0xC2, "ab cd xxxxx", 18, 2 + 18, 2 + 18},                       // the word fits, its space does not
        {0x01, 0xC2, "abc de xxxxx", 24, 2 + 24, 2 + 24},                      // one letter wider than the column
        {0x01, 0x42, "ab cd xxxxx", 18, 2 + 18, 2 + 18},                       // hanging part 1: column 6
        {0x21, 0xC2, "abc de xxxxx", 24, 60 - 2 - 24 - 12, 60 - 2 - 24 - 30},  // right-aligned
        // Reversed (read "abc de xxxxx" and "a bc xxxxx"): measured by widths.
        {0x31, 0xC2, "xxxxx ed cba", 24, 60 - 2 - 24 - 12, 60 - 2 - 24 - 30},
        {0x31, 0xC2, "xxxxx cb a", 12, 60 - 2 - 12 - 12, 60 - 2 - 12 - 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " attribute " + std::to_string(c.attribute) + " parameter " + std::to_string(c.parameter));
        TextView* view = Laid(Lesson().record(c.attribute, c.parameter, c.text), 12, 60);
        ASSERT_EQ(view->lineCount, 2) << DescribeLines(view);
        EXPECT_EQ(view->lines[0].hang, c.hang);
        EXPECT_EQ(view->lines[0].x, c.firstX);
        EXPECT_EQ(view->lines[1].hang, 0);
        EXPECT_EQ(view->lines[1].x, c.furtherX);
    }

    // A continuation record goes on at the widened indent.
    Lesson lesson;
    lesson.record(0x01, 0xC2, "abc de").record(0x01, 0x44, " fg");
    TextView* view = Laid(lesson, 12, 60);
    ASSERT_EQ(view->lineCount, 2) << DescribeLines(view);
    EXPECT_EQ(view->lines[1].x, 2 + 24 + (4 - 2));

    // A headword wider than the whole line takes the line's room and no more.
    view = Laid(Lesson().record(0x01, 0xC2, "abcdefghij k"), 12, 60);
    EXPECT_EQ(view->lines[0].hang, 58);
}

TEST_F(LayoutTest, ReversedRecordsFillLinesFromTheStringsEnd)
{
    Lesson lesson;
    const int offset = lesson.nextStringOffset();
    // Read as "abc def ghi", stored the other way round.
    lesson.record(0x31, 0, "ihg fed cba");
    TextView* view = Laid(lesson, 12, 42);
    ASSERT_EQ(view->lineCount, 2) << DescribeLines(view);
    EXPECT_EQ(view->lines[0].start, offset + 4);  // "fed cba"
    EXPECT_EQ(view->lines[0].length, 7);
    EXPECT_EQ(view->lines[0].x, 0);
    EXPECT_EQ(view->lines[1].start, offset);  // "ihg"
    EXPECT_EQ(view->lines[1].length, 3);
    EXPECT_EQ(view->lines[1].x, 42 - 18);
    EXPECT_EQ(view->lines[1].flags, 0x31);

    // With a hanging word: the line's codes come first in the stored string.
    Lesson hanging;
    const int at = hanging.nextStringOffset();
    // "abc" is wider than the column of 12: it widens to 18 and a space.
    hanging.record(0x31, 0xC0, "ed  cba");
    view = Laid(hanging, 12, 60);
    ASSERT_EQ(view->lineCount, 1);
    EXPECT_EQ(view->lines[0].start, at);
    EXPECT_EQ(view->lines[0].length, 2);
    EXPECT_EQ(view->lines[0].hang, 24);
    EXPECT_EQ(view->lines[0].x, 60 - 24 - 12);
}

TEST_F(LayoutTest, MaxTopRowIsTheLastRowThatStillFillsThePane)
{
    Lesson lesson;
    for (int i = 0; i < 8; ++i) lesson.record(0x01, 0, "ab");
    lesson.record(0x81, 0, "cd").record(0x01, 0, "ef");
    struct Case {
        int height;
        int maxTopRow;
    };
    // 11 rows: 10 lines and one blank row before the last line.
    const Case cases[] = {{50, 7}, {48, 7}, {47, 8}, {30, 9}, {12, 10}, {11, 11}, {1000, 0}};
    for (const Case& c : cases) {
        TextView* view = Laid(lesson, 12, kWidth, 0, c.height);
        EXPECT_EQ(view->totalRows, 11);
        EXPECT_EQ(view->maxTopRow, c.maxTopRow) << "height " << c.height;
        EXPECT_EQ(TextView_ComputeMaxTopRow(view), c.maxTopRow);
    }
    TextView* empty = MakeView();
    empty->maxTopRow = 9;
    EXPECT_EQ(TextView_ComputeMaxTopRow(empty), -1);
    EXPECT_EQ(empty->maxTopRow, 9);
    EXPECT_EQ(TextView_ComputeMaxTopRow(nullptr), -1);
}

TEST_F(LayoutTest, ScrollMovesByRowsAndStopsAtTheEnd)
{
    TextView* view = MakeView();
    view->totalRows = 10;
    view->maxTopRow = 3;
    struct Case {
        int from, delta, stopAtEnd;
        ScrollResult result;
        int to;
    };
    constexpr ScrollResult Moved = ScrollResult::Moved, Stayed = ScrollResult::Stayed;
    const Case cases[] = {
        {0, 5, 1, Moved, 5},   {5, 1, 1, Stayed, 5}, {5, -1, 1, Moved, 4}, {4, -20, 1, Moved, 0},
        {0, -1, 1, Stayed, 0}, {2, 20, 1, Moved, 3}, {3, 1, 1, Stayed, 3}, {3, 0, 1, Stayed, 3},
        {3, 2, 0, Moved, 5},   {3, 8, 0, Stayed, 3}, {2, 9, 0, Moved, 3},  {0, 10, 1, Moved, 10},
    };
    for (const Case& c : cases) {
        view->topRow = static_cast<uint16_t>(c.from);
        EXPECT_EQ(TextView_Scroll(view, c.delta, 0, c.stopAtEnd), c.result) << c.from << " by " << c.delta;
        EXPECT_EQ(view->topRow, c.to) << c.from << " by " << c.delta;
    }
    // Painting: no move paints nothing; a move reports what the painter
    // did, here a failure for a view without text.
    view->topRow = 2;
    EXPECT_EQ(TextView_Scroll(view, 0, 1, 1), Stayed);
    EXPECT_EQ(TextView_Scroll(view, -1, 1, 1), ScrollResult::PaintFailed);
    EXPECT_EQ(view->topRow, 1);
    EXPECT_EQ(TextView_Scroll(nullptr, 1, 0, 1), ScrollResult::NoView);
}

TEST_F(LayoutTest, ScrollToOffsetFindsTheLineAndItsRow)
{
    Lesson lesson;
    lesson.record(0x81, 0, "xyz");  // rows 0 and 1
    const int hanging = lesson.nextStringOffset();
    lesson.record(0x01, 0x40, "ab cd ef");  // row 2: "ab" hangs
    const int spaced = lesson.nextStringOffset();
    lesson.record(0x01, 0, "abcdefghij  klm");  // rows 3 and 4
    const int reversed = lesson.nextStringOffset();
    lesson.record(0x11, 0xC0, "ed  cba");  // row 5: "abc" hangs at its end
    lesson.record(0x01, 0, "z");
    TextView* view = Laid(lesson, 12, 60, 0, 12);
    ASSERT_EQ(view->totalRows, 7) << DescribeLines(view);
    ASSERT_EQ(view->maxTopRow, 6);
    struct Case {
        int offset;
        int result, row;
    };
    const Case cases[] = {
        {2, 1, 0},           {hanging, 1, 2},     {hanging + 7, 1, 2},   // the hang's line, to its end
        {hanging + 8, 1, 2}, {spaced + 10, 1, 3}, {spaced + 11, 0, -1},  // between two spaces: no line
        {spaced + 12, 1, 4}, {reversed, 1, 5},    {reversed + 6, 1, 5},  // the reversed hanging word
        {60000, 0, -1},
    };
    for (const Case& c : cases) {
        view->topRow = 99;
        EXPECT_EQ(TextView_ScrollToOffset(view, c.offset), c.result) << c.offset;
        EXPECT_EQ(view->topRow, c.row < 0 ? 99 : c.row) << c.offset;
    }
    // Never past maxTopRow.
    view->maxTopRow = 3;
    EXPECT_EQ(TextView_ScrollToOffset(view, reversed), 1);
    EXPECT_EQ(view->topRow, 3);
}

TEST_F(LayoutTest, ResizeLaysOutAgainAndRefusesBadSizes)
{
    TextView* view = Laid(Lesson().record(0x01, 0, "abcd efgh ijkl"), 12, 120);
    ASSERT_EQ(view->lineCount, 1);
    view->topRow = 0;
    EXPECT_EQ(TextView_Resize(view, 60, 0), -5);
    EXPECT_EQ(TextView_Resize(view, 0, 60), -5);
    EXPECT_EQ(TextView_Resize(view, -3, 60), -5);
    EXPECT_EQ(view->width, 120);
    EXPECT_EQ(view->lineCount, 1);
    EXPECT_EQ(TextView_Resize(view, 60, 24), 0);
    EXPECT_EQ(view->width, 60);
    EXPECT_EQ(view->height, 24);
    EXPECT_EQ(view->lineCount, 2);
    EXPECT_EQ(view->maxTopRow, 0);
    EXPECT_EQ(TextView_Resize(nullptr, 60, 24), -1);
    TextView* empty = MakeView();
    EXPECT_EQ(TextView_Resize(empty, 60, 24), 2);
}

TEST_F(LayoutTest, AWidePaneLaysEveryKindOfLineInItsReadingColumn)
{
    // Size 16: an em of 16, a measure of 36 em = 576. The pane is 1000 wide
    // at x 7, so the column is 576 wide at 7 + 212 = 219; a letter is 8.
    const std::string tenLetters = "abcdefghij";
    std::string longRecord;
    for (int i = 0; i < 20; ++i) longRecord += "abcde ";
    const Lesson lesson = Lesson()
                              .record(0x01, 10, tenLetters)  // left, indent 10
                              .record(0x41, 0, tenLetters)   // centred
                              .record(0x21, 10, tenLetters)  // right, indent 10
                              .record(0x07, 200, "")         // a rule of 80 per cent
                              .record(0x47, 40, "")          // a centred rule of 40 pixels
                              .record(0x01, 0, longRecord);  // 960 pixels: wraps
    TextView* view = MakeView(16, RECT{7, 0, 1007, 300});
    ASSERT_EQ(TextView_SetText(view, lesson.make(), 1), 0);
    const TextColumn column = TextView_Column(view);
    EXPECT_EQ(column.x, 219);
    EXPECT_EQ(column.width, 576);
    ASSERT_EQ(view->lineCount, 7) << DescribeLines(view);
    EXPECT_EQ(view->lines[0].x, 219 + 10);
    EXPECT_EQ(view->lines[1].x, 219 + (576 - 80) / 2);
    EXPECT_EQ(view->lines[2].x, 219 + 576 - 10 - 80);
    EXPECT_EQ(view->lines[3].x, 219);
    EXPECT_EQ(view->lines[3].width, 460);
    EXPECT_EQ(view->lines[4].x, 219 + (576 - 40) / 2);
    EXPECT_EQ(view->lines[5].x, 219);
    EXPECT_EQ(view->lines[5].width, 568) << "twelve words and the spaces between them";
    EXPECT_EQ(view->lines[6].x, 219);

    // Wide Lines: the whole pane less a quarter em each side, laid out again.
    EXPECT_EQ(TextView_SetWideLines(view, 1), 1);
    EXPECT_EQ(TextView_SetWideLines(view, 1), 0) << "already so";
    ASSERT_EQ(view->lineCount, 6) << DescribeLines(view);
    EXPECT_EQ(view->lines[0].x, 7 + 4 + 10);
    EXPECT_EQ(view->lines[2].x, 7 + 1000 - 4 - 10 - 80);
    EXPECT_EQ(view->lines[3].width, 793) << "80 per cent of 992";
    EXPECT_EQ(view->lines[5].width, 960);
    EXPECT_EQ(TextView_SetWideLines(nullptr, 1), -1);

    // The rule itself: the measure of the body font, never under 480, one
    // pixel wider where that evens the margins; the pane less its margins
    // (a quarter em, rounded up) when that is no wider than the measure or
    // Wide Lines is on; the whole pane on a handheld's screen or when the
    // margins would leave almost nothing.
    struct Case {
        int paneX, paneWidth, em;
        bool wide;
        TextColumn column;
    };
    // Centred (1000, 999: one pixel more evens the margins); as wide as the
    // measure (576) or a little wider (577, 584) it keeps margins of 4, and
    // 585 is centred again; a quarter of 10 or 13 rounds up; a handheld's
    // width (240, 227) keeps the whole pane, 241 does not; margins of 125
    // would leave 10 pixels, those of 50 leave 150.
    const Case cases[] = {
        {0, 1000, 16, false, {212, 576}},  {0, 999, 16, false, {211, 577}}, {5, 576, 16, false, {9, 568}},
        {0, 577, 16, false, {4, 569}},     {0, 584, 16, false, {4, 576}},   {0, 585, 16, false, {4, 577}},
        {0, 600, 10, false, {60, 480}},    {0, 480, 10, false, {3, 474}},   {0, 300, 13, false, {4, 292}},
        {10, 487, 12, false, {13, 481}},   {0, 800, 0, false, {160, 480}},  {0, 1000, 16, true, {4, 992}},
        {0, 2000, 40, false, {280, 1440}}, {0, 240, 16, false, {0, 240}},   {3, 227, 20, true, {3, 227}},
        {0, 241, 16, false, {4, 233}},     {0, 260, 500, false, {0, 260}},  {0, 250, 200, false, {50, 150}},
    };
    for (const Case& c : cases) {
        const TextColumn got = TextView_ReadingColumn(c.paneX, c.paneWidth, c.em, c.wide);
        EXPECT_EQ(got.x, c.column.x) << c.paneWidth << " at em " << c.em;
        EXPECT_EQ(got.width, c.column.width) << c.paneWidth << " at em " << c.em;
    }
}

TEST_F(LayoutTest, RefusedTextsLeaveTheViewAsItWas)
{
    TextView* view = Laid(Lesson().record(0x01, 0, "abc"));
    LessonText* kept = view->text;
    view->markStart = 1;
    view->markEnd = 3;
    // The view frees a refused text at once (the sanitizer checks it).
    EXPECT_EQ(TextView_SetText(view, Lesson().make(), 1), LayoutRefused);
    EXPECT_EQ(TextView_SetText(view, Lesson().record(0x01, 0, "").record(0x01, 0, "ab").make(), 1), LayoutRefused);
    EXPECT_EQ(view->text, kept);
    EXPECT_EQ(view->lineCount, 1);
    EXPECT_EQ(view->markStart, 0);
    EXPECT_EQ(view->markEnd, 0);
    // A rule may come first, even with an empty string; a later empty text
    // record makes no line.
    EXPECT_EQ(TextView_SetText(view, Lesson().record(0x07, 10, "").record(0x01, 0, "").record(0x01, 0, "a").make(), 1), 0);
    EXPECT_EQ(view->lineCount, 2);
    EXPECT_EQ(TextView_SetText(nullptr, nullptr, 1), -1);
}

TEST_F(LayoutTest, NoTextReleasesTheOldOneOnlyWhenAsked)
{
    TextView* view = Laid(Lesson().record(0x01, 0, "abc"));
    LessonText* kept = view->text;
    EXPECT_EQ(TextView_SetText(view, nullptr, 0), 2);
    EXPECT_EQ(view->text, kept);
    EXPECT_EQ(TextView_SetText(view, nullptr, 1), 2);
    EXPECT_EQ(view->text, nullptr);
    EXPECT_EQ(view->lineCount, 0);
    EXPECT_EQ(view->lines[0].flags, 0);
    EXPECT_EQ(TextView_Paint(view, 1), -1);
}

TEST_F(LayoutTest, OutOfMemoryKeepsTheLinesLaidOutAndTheText)
{
    Lesson lesson;
    for (int i = 0; i < 150; ++i) lesson.record(0x01, 0, "ab");
    TextView* view = MakeView(12);
    // The table starts with 101 entries; growing it to 229 fails.
    g_failSize = 229 * sizeof(LineRecord);
    SetViewAllocFunction(FailSize);
    LessonText* text = lesson.make();
    EXPECT_EQ(TextView_SetText(view, text, 1), LayoutOutOfMemory);
    EXPECT_EQ(view->text, text);
    EXPECT_EQ(view->lineCount, 100);
    EXPECT_EQ(view->totalRows, 100);
    EXPECT_EQ(view->lines[99].flags, 0x01);
    EXPECT_EQ(view->lines[100].flags, 0);
    EXPECT_EQ(view->maxTopRow, 100 - kHeight / 12);
    SetViewAllocFunction(nullptr);
    EXPECT_EQ(TextView_SetText(view, view->text, 0), 0);
    EXPECT_EQ(view->lineCount, 150);

    // The reversed copy of a record that cannot be had stops the layout there.
    g_failSize = 6;
    SetViewAllocFunction(FailSize);
    EXPECT_EQ(TextView_SetText(view, Lesson().record(0x01, 0, "ab").record(0x11, 0, "cdefg").make(), 1), LayoutOutOfMemory);
    EXPECT_EQ(view->lineCount, 1);
    EXPECT_EQ(view->totalRows, 1);
}

TEST_F(LayoutTest, AStyleZeroParagraphEndRecordNeverEndsTheTable)
{
    TextView* view = Laid(Lesson().record(0x80, 0, "ab cd").record(0x80, 0, "ef"), 12, 12);
    ASSERT_EQ(view->lineCount, 3) << DescribeLines(view);
    EXPECT_EQ(view->lines[0].flags, 0x60);
    EXPECT_EQ(view->lines[1].flags, 0x80);
    EXPECT_EQ(view->lines[2].flags, 0x60);
    EXPECT_EQ(view->totalRows, 4);
}

}  // namespace
