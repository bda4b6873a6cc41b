// Painting with the test face, pixel by pixel: the first row shown, whole
// rows only, rules, hanging words, the letter-by-letter drawing of the
// Unicode mode, the highlight and the title box, and that every pass gives
// the device context back as it found it.
#include <gtest/gtest.h>

#include <string>

#include "view/title_box.h"
#include "view/view_internal.h"
#include "view_fixture.h"

namespace {

class PaintTest : public ViewFixture {
protected:
    TextView* Laid(const Lesson& lesson, int size = 12, RECT pane = RECT{0, 0, kWidth, kHeight})
    {
        TextView* view = MakeView(size, pane);
        EXPECT_EQ(TextView_SetText(view, lesson.make(), 1), 0);
        return view;
    }
};

// What a context holds, to check that a pass restores it.
struct DcState {
    HGDIOBJ font, brush, pen;
    COLORREF text, back;
    int mode;
    bool operator==(const DcState&) const = default;
};

DcState Snapshot(HDC dc)
{
    DcState s{};
    s.font = CurrentFont(dc);
    s.brush = SelectObject(dc, GetStockObject(GRAY_BRUSH));
    SelectObject(dc, s.brush);
    s.pen = SelectObject(dc, GetStockObject(WHITE_PEN));
    SelectObject(dc, s.pen);
    s.text = GetTextColor(dc);
    s.back = GetBkColor(dc);
    s.mode = GetBkMode(dc);
    return s;
}

TEST_F(PaintTest, TheBlankRowAfterAParagraphEndStartsThePaneOneLineLower)
{
    TextView* view = Laid(Lesson().record(0x81, 0, "ab").record(0x01, 0, "cd"));
    view->topRow = 1;
    EXPECT_EQ(TextView_Paint(view, 1), 0);
    EXPECT_EQ(view->rowsShown, 1);
    EXPECT_EQ(Column(0, 0, 26), "............############..");
    EXPECT_EQ(Row(12, 0, 14), "#####.#####...");
}

TEST_F(PaintTest, ATopRowPastTheTextComesBackToMaxTopRow)
{
    Lesson lesson;
    for (int i = 0; i < 40; ++i) lesson.record(0x01, 0, std::string(1, static_cast<char>('a' + i % 26)));
    TextView* view = Laid(lesson, 12, RECT{0, 0, kWidth, 125});
    ASSERT_EQ(view->totalRows, 40);
    ASSERT_EQ(view->maxTopRow, 30);
    view->topRow = 50;
    EXPECT_EQ(TextView_Paint(view, 1), 0);
    EXPECT_EQ(view->topRow, 30);
    EXPECT_EQ(view->rowsShown, 10);
    // A last row that fits only partly is not drawn.
    EXPECT_EQ(Column(2, 118, 125), "##.....");
}

TEST_F(PaintTest, OnlyWholeRowsAreDrawnButABlankRowCountsEvenWhenItDoesNotFit)
{
    TextView* view = Laid(Lesson().record(0x01, 0, "a").record(0x81, 0, "b").record(0x01, 0, "c"), 12, RECT{0, 0, kWidth, 24});
    EXPECT_EQ(TextView_Paint(view, 1), 0);
    EXPECT_EQ(view->rowsShown, 3);
    view = Laid(Lesson().record(0x01, 0, "a").record(0x01, 0, "b").record(0x01, 0, "c"), 12, RECT{0, 100, kWidth, 130});
    Clear();
    EXPECT_EQ(TextView_Paint(view, 0), 0);
    EXPECT_EQ(view->rowsShown, 2);
    EXPECT_EQ(Column(1, 98, 132), "..########################........");
}

TEST_F(PaintTest, ARuleIsOnePixelAcrossTheMiddleOfItsRow)
{
    TextView* view = Laid(Lesson().record(0x01, 0, "a").record(0x47, 20, "abc"), 10, RECT{0, 0, 100, 100});
    SetTextColor(dc_, RGB(255, 0, 0));
    EXPECT_EQ(TextView_Paint(view, 1), 0);
    EXPECT_EQ(Column(45, 8, 22), ".......#......");
    EXPECT_EQ(Row(15, 38, 62), "..####################..");
    EXPECT_EQ(GetTextColor(dc_), RGB(255, 0, 0));
}

TEST_F(PaintTest, HangingWordsStandInTheirColumnsASpaceFromTheirText)
{
    // The column of hanging part 3 is 12 wide; a headword that does not
    // fit in it with a space widens it to the word and a space, so it is
    // drawn whole and stands apart from its text.
    struct Case {
        uint8_t attribute;
        std::string text;  // stored order
        int x0;            // where the row below starts
        std::string row;   // y 4 from x0
    };
    const Case cases[] = {
        // Ordinary: "ab" in the column at the left, "cd" after it.
        {0x01, "ab cd", 0, "#####.#####.......#####.#####..."},
        // One letter wider than the column: "abc", then "de".
        {0x01, "abc de", 0, "#####.#####.#####.......#####.#####..."},
        // Reversed and right-aligned: stored "dc ba", read "ab cd", with
        // "ab" in the column at the right.
        {0x31, "dc ba", 206, "....#####.#####.......#####.#####."},
        {0x31, "ed cba", 200, "....#####.#####.......#####.#####.#####."},
        // A reversed record that is only its hanging word still shows it.
        {0x31, "ba", 224, "....#####.#####."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Clear();
        TextView* view = Laid(Lesson().record(c.attribute, 0xC0, c.text));
        EXPECT_EQ(TextView_Paint(view, 0), 0);
        EXPECT_EQ(Row(4, c.x0, c.x0 + static_cast<int>(c.row.size())), c.row);
    }
}

TEST_F(PaintTest, UnicodeModeDrawsLetterByLetterFromTheRight)
{
    TextView* view = MakeView(12);
    HGDIOBJ old = TextView_SelectStyle(view, 1);
    SetTextColor(dc_, RGB(0, 0, 0));
    SetBkMode(dc_, OPAQUE);
    // A space draws nothing in the test face, so a point over a space shows.
    struct Case {
        std::string codes;
        std::string top;     // the first row of the cells, x 84 to 100
        std::string middle;  // the row through the point dots
    };
    const Case cases[] = {
        {"a\x15 ", "....#####.......", "....#####...##.."},  // a point over the letter to its right
        {"a\x1f ", "....#####.......", "....#####.##...."},  // a holam at that letter's left edge
        {"a\x10", "....#####.#####.", "....#####.#####."},   // a two-unit code overlaid in one box
        {"a\x59", "....#####.#####.", "....###########."},   // its holam straddles the left edge
        {"ab\x15", "....#####.#####.", "....#####.#####."},  // a point with no letter to its right
    };
    const RECT box{0, 0, 100, 12};
    for (const Case& c : cases) {
        Clear();
        EXPECT_EQ(
            DrawBookTextByChar(view, reinterpret_cast<const uint8_t*>(c.codes.data()), static_cast<int>(c.codes.size()), &box),
            0);
        EXPECT_EQ(Row(0, 84, 100), c.top) << c.codes.size();
        EXPECT_EQ(Row(6, 84, 100), c.middle) << c.codes.size();
        EXPECT_EQ(GetBkMode(dc_), OPAQUE);
    }
    // ... which is centred in the whole box.
    EXPECT_EQ(Row(6, 46, 52), "...##.");
    SelectObject(dc_, old);
}

TEST_F(PaintTest, TheHighlightDrawsTheMarkedCodesBlueOnYellow)
{
    for (int mode : {MappingUnicode, MappingCodePage}) {
        UseMode(mode);
        Clear();
        // The second record's string starts at offset 10.
        TextView* view = Laid(Lesson().record(0x01, 0, "abcde").record(0x01, 0, "ghijkl"));
        ASSERT_EQ(view->lines[1].start, 10);
        view->markStart = 12;
        view->markEnd = 15;
        const DcState before = Snapshot(dc_);
        EXPECT_EQ(TextView_Paint(view, 1), 0);
        EXPECT_EQ(Snapshot(dc_), before) << mode;
        EXPECT_EQ(Row(18, 0, 36), "#####.#####.bbbbbybbbbbybbbbby#####.") << mode;
        EXPECT_EQ(Column(14, 10, 26), "#ybbbbbbbbbbbby.") << mode;
        EXPECT_EQ(Column(17, 10, 26), ".yyyyyyyyyyyyyy.") << mode;
    }
}

TEST_F(PaintTest, NoMarkNoHighlightAndMarksAcrossAHangingWord)
{
    TextView* view = Laid(Lesson().record(0x01, 0xC0, "ab cd"));
    EXPECT_EQ(TextView_Paint(view, 1), 0);
    EXPECT_FALSE(Any(RGB(255, 255, 0)));
    // From the hanging word's second code to the text's first.
    view->markStart = 3;
    view->markEnd = 6;
    EXPECT_EQ(TextView_Paint(view, 1), 0);
    EXPECT_EQ(Row(4, 0, 32), "#####.bbbbby......bbbbby#####...");
    // In a reversed record only the marked code of the hanging word: stored
    // "dc ba", with "b" at offset 5.
    view = Laid(Lesson().record(0x31, 0xC0, "dc ba"));
    view->markStart = 5;
    view->markEnd = 6;
    Clear();
    EXPECT_EQ(TextView_Paint(view, 0), 0);
    EXPECT_EQ(Row(4, 206, 240), "....#####.#####.......bbbbby#####.");
    view->topRow = 0;
    EXPECT_EQ(TextView_ScrollToOffset(view, 6), 1);
    EXPECT_EQ(TextView_PaintHighlight(nullptr), -1);
}

TEST_F(PaintTest, TitleBoxFramesTwoRowsAtTheFootOfThePane)
{
    // The titles in the body's size: rows of 16 at size 16. With no hit on
    // the page the first lines stand for it, so the box goes to the foot.
    TextView* view =
        Laid(Lesson().record(0xDC, 0, "abc").record(0xD1, 0, "de").record(0x01, 0, "fgh"), 16, RECT{0, 0, kWidth, 200});
    Clear();
    SetBkMode(dc_, TRANSPARENT);
    const DcState before = Snapshot(dc_);
    TextView_DrawTitleBox(view);
    EXPECT_EQ(Snapshot(dc_), before);
    // Widest line 24, so the box is 24 + 2 x 16 + 8 = 64 wide at x 88, and
    // 2 x 16 + 10 high with its bottom 2 above the pane's.
    EXPECT_EQ(Column(100, 154, 200), "..rr.bb" + std::string(32, 'y') + "bb.rr..");
    EXPECT_EQ(Row(169, 86, 154), "..rr.bb" + std::string(15, 'y') + "rrrrrrryrrrrrrryrrrrrrr" + std::string(16, 'y') + "bb.rr..");
    EXPECT_EQ(Row(185, 108, 132), "yyyyrrrrrrryrrrrrrryyyyy");
    EXPECT_EQ(Row(155, 80, 160), std::string(80, '.'));
}

TEST_F(PaintTest, TitleBoxWithOneLineOrNone)
{
    TextView* view = Laid(Lesson().record(0xD1, 0, "ab").record(0x01, 0, "c"), 16, RECT{0, 0, kWidth, 200});
    Clear();
    TextView_DrawTitleBox(view);
    EXPECT_EQ(Column(100, 170, 200), "..rr.bb" + std::string(16, 'y') + "bb.rr..");
    EXPECT_EQ(Row(185, 108, 132), "yyyyrrrrrrryrrrrrrryyyyy");

    view = Laid(Lesson().record(0xD0, 0, "ab").record(0xD1, 0, "c"), 16, RECT{0, 0, kWidth, 200});
    Clear();
    TextView_DrawTitleBox(view);
    EXPECT_FALSE(Any(RGB(255, 0, 0)));
    TextView_DrawTitleBox(nullptr);

    TitleLine first{}, second{};
    FindTitleRecords(view->text, &first, &second);
    EXPECT_EQ(first.codes, nullptr);
    EXPECT_EQ(second.codes, nullptr);
    const LessonText* titled = Lesson().record(0xDC, 0, "ab").record(0xD1, 0, "cde").make();
    FindTitleRecords(titled, &first, &second);
    EXPECT_EQ(first.codes, titled + 2);
    EXPECT_EQ(first.count, 2);
    EXPECT_EQ(second.codes, titled + 7);
    EXPECT_EQ(second.count, 3);
    std::free(const_cast<LessonText*>(titled));
}

TEST_F(PaintTest, DrawFrameShrinksTheBoxAndLeavesTheInsideAlone)
{
    const RECT all{0, 0, 20, 20};
    HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
    FillRect(dc_, &all, yellow);
    DeleteObject(yellow);
    RECT box{2, 2, 18, 18};
    const DcState before = Snapshot(dc_);
    DrawFrame(dc_, &box, RGB(255, 0, 0), 3);
    EXPECT_EQ(Snapshot(dc_), before);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.bottom, 15);
    EXPECT_EQ(Row(10, 0, 20), "yyrrryyyyyyyyyyrrryy");
}

TEST_F(PaintTest, PaintNeedsTextAndTable)
{
    TextView* view = MakeView();
    EXPECT_EQ(TextView_Paint(view, 1), -1);
    EXPECT_EQ(TextView_Paint(nullptr, 1), -1);
    EXPECT_FALSE(Any(RGB(0, 0, 0)));
}

}  // namespace
