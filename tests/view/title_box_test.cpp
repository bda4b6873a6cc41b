// The title box after a search hit, drawn with the test face into a memory
// bitmap large enough for a wide pane: wherever the hit stands (the top
// row, the middle, the last row; a wide pane with margins, a narrow pane, a
// short one) the box covers no ink of the hit's line or of the line under
// it, stays inside the pane, and shows its titles at least as tall as the
// body's em. The spot chooser is checked on its own with a table of rooms.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "view/title_box_place.h"
#include "view/view_internal.h"
#include "view_fixture.h"

namespace {

constexpr int kCanvasWidth = 1000;
constexpr int kCanvasHeight = 400;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;

struct Canvas {
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * kCanvasWidth + x]; }
};

// Rectangles, right and bottom exclusive; empty when right <= left.
bool Meet(const RECT& a, const RECT& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

std::string Show(const RECT& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

class TitleBoxTest : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        // A canvas wider than the widest handheld column, so that a pane
        // can have margins beside its column.
        HBITMAP large = CreateCompatibleBitmap(dc_, kCanvasWidth, kCanvasHeight);
        ASSERT_NE(large, nullptr);
        SelectObject(dc_, large);
        DeleteObject(bitmap_);
        bitmap_ = large;
    }

    void Blank()
    {
        const RECT all{0, 0, kCanvasWidth, kCanvasHeight};
        FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }

    Canvas Grab() const
    {
        Canvas c;
        c.pixels.reserve(static_cast<size_t>(kCanvasWidth) * kCanvasHeight);
        for (int y = 0; y < kCanvasHeight; ++y)
            for (int x = 0; x < kCanvasWidth; ++x) {
                const COLORREF p = GetPixel(dc_, x, y);
                c.pixels.push_back((uint32_t{GetRValue(p)} << 16) | (uint32_t{GetGValue(p)} << 8) | GetBValue(p));
            }
        return c;
    }

    // The body's em: the character height of style 1.
    int BodyEm(TextView* view)
    {
        HFONT old = TextView_SelectStyle(view, 1);
        TEXTMETRICW tm{};
        GetTextMetricsW(dc_, &tm);
        SelectObject(dc_, old);
        return tm.tmHeight - tm.tmInternalLeading;
    }
};

// A lesson with two title lines and twenty paragraphs of 44 letters in
// words of five; each paragraph's string offset is kept.
struct TitledLesson {
    Lesson lesson;
    std::vector<int> paragraphs;
    TitledLesson()
    {
        lesson.record(0xDC, 0, "abcde fg");
        lesson.record(0xD1, 0, "hijk");
        for (int p = 0; p < 20; ++p) {
            std::string words;
            for (int i = 0; i < 44; ++i) words += i % 6 == 5 ? ' ' : static_cast<char>('a' + (p + i) % 26);
            paragraphs.push_back(lesson.nextStringOffset());
            lesson.record(0xA1, 0, words);  // right-aligned, paragraph end
        }
    }
};

// The row boxes of the lines shown, as the painter places them.
struct ShownLine {
    const LineRecord* line;
    RECT row;
};

std::vector<ShownLine> ShownLines(TextView* view)
{
    std::vector<ShownLine> shown;
    const FirstRow first = TextView_FindFirstRow(view);
    int y = first.y, rest = first.rest;
    for (const LineRecord* line = first.line; line->flags && rest >= line->height; ++line) {
        shown.push_back({line, RECT{view->x, y, view->x + view->width, y + line->height}});
        const int step = Line_EndsParagraph(line) ? 2 * line->height : line->height;
        y += step;
        rest -= step;
    }
    return shown;
}

// The bounding box of the pixels that are not white within a rectangle.
RECT InkWithin(const Canvas& c, const RECT& r)
{
    RECT ink{r.right, r.bottom, r.left, r.top};
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, kCanvasHeight); ++y)
        for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, kCanvasWidth); ++x)
            if (c.at(x, y) != kWhite) {
                ink.left = std::min<LONG>(ink.left, x);
                ink.right = std::max<LONG>(ink.right, x + 1);
                ink.top = std::min<LONG>(ink.top, y);
                ink.bottom = std::max<LONG>(ink.bottom, y + 1);
            }
    return ink;
}

// The bounding box of the pixels that differ.
RECT Changed(const Canvas& before, const Canvas& after)
{
    RECT box{kCanvasWidth, kCanvasHeight, 0, 0};
    for (int y = 0; y < kCanvasHeight; ++y)
        for (int x = 0; x < kCanvasWidth; ++x)
            if (before.at(x, y) != after.at(x, y)) {
                box.left = std::min<LONG>(box.left, x);
                box.right = std::max<LONG>(box.right, x + 1);
                box.top = std::min<LONG>(box.top, y);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

// The shortest run of red pixels down a column inside a rectangle: the
// height of the titles' letters (the test face draws a letter as a box as
// tall as its cell; letters of two lines one above the other make one run);
// 0 when there is no red.
int ShortestRed(const Canvas& c, const RECT& r)
{
    int shortest = 0;
    for (int x = r.left; x < r.right; ++x) {
        int run = 0;
        for (int y = r.top; y <= r.bottom; ++y) {
            if (y < r.bottom && c.at(x, y) == kRed) {
                ++run;
                continue;
            }
            if (run > 0 && (shortest == 0 || run < shortest)) shortest = run;
            run = 0;
        }
    }
    return shortest;
}

TEST_F(TitleBoxTest, TheBoxCoversNoInkOfTheHitsLineOrTheLineUnderIt)
{
    enum class Where { TopRow, Middle, LastRow };
    struct Case {
        const char* name;
        RECT pane;
        int size;
        int paragraph;  // the hit's paragraph
        int offset;     // the hit's first code in it: 18 is on its first line, 36 on its second
        Where where;
        TitleBoxSpot spot;
    };
    const Case cases[] = {
        {"top row of a handheld pane", {0, 0, 240, 320}, 16, 4, 18, Where::TopRow, TitleBoxSpot::PaneFoot},
        {"middle of a handheld pane", {0, 0, 240, 320}, 16, 6, 18, Where::Middle, TitleBoxSpot::AboveHit},
        {"last row (the lesson's end)", {0, 0, 240, 320}, 16, 19, 36, Where::LastRow, TitleBoxSpot::AboveHit},
        {"wide pane with margins", {0, 0, 1000, 400}, 16, 4, 18, Where::TopRow, TitleBoxSpot::RightMargin},
        {"wide pane, large text, no margin", {0, 0, 1000, 400}, 28, 4, 18, Where::TopRow, TitleBoxSpot::PaneFoot},
        {"narrow pane", {10, 20, 130, 400}, 16, 4, 18, Where::TopRow, TitleBoxSpot::PaneFoot},
        {"pane offset in the window", {300, 30, 540, 390}, 20, 8, 18, Where::Middle, TitleBoxSpot::AboveHit},
        {"pane too short for the box", {0, 0, 240, 70}, 16, 4, 18, Where::TopRow, TitleBoxSpot::Nowhere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TitledLesson titled;
        TextView* view = MakeView(c.size, c.pane);
        ASSERT_EQ(TextView_SetText(view, titled.lesson.make(), 1), 0);
        // A word in the middle of the paragraph, as a search marks it.
        const int start = titled.paragraphs[static_cast<size_t>(c.paragraph)] + c.offset;
        view->markStart = static_cast<uint16_t>(start);
        view->markEnd = static_cast<uint16_t>(start + 5);
        ASSERT_EQ(TextView_ScrollToOffset(view, view->markEnd - 1), 1);
        if (c.where == Where::Middle) view->topRow = static_cast<uint16_t>(std::max(0, view->topRow - 8));
        Blank();
        ASSERT_EQ(TextView_Paint(view, 1), 0);
        const Canvas before = Grab();

        // The hit's lines and the line under them, and their ink.
        const std::vector<ShownLine> shown = ShownLines(view);
        std::vector<size_t> kept;
        for (size_t i = 0; i < shown.size(); ++i) {
            int from = 0, to = 0;
            Line_Reach(view->text, shown[i].line, &from, &to);
            if (view->markEnd >= from && view->markStart <= to) kept.push_back(i);
        }
        ASSERT_FALSE(kept.empty()) << "the hit is not on the page";
        const size_t last = kept.back();
        switch (c.where) {
        case Where::TopRow: EXPECT_EQ(kept.front(), 0u); break;
        case Where::Middle: EXPECT_GT(kept.front(), 2u); break;
        case Where::LastRow: EXPECT_EQ(last + 1, shown.size()); break;
        }
        if (last + 1 < shown.size()) kept.push_back(last + 1);

        TextView_DrawTitleBox(view);
        const Canvas after = Grab();
        const RECT box = Changed(before, after);
        if (c.spot == TitleBoxSpot::Nowhere) {
            EXPECT_GE(box.left, box.right) << "a box was drawn at " << Show(box);
            continue;
        }
        ASSERT_LT(box.left, box.right) << "no box was drawn";
        EXPECT_TRUE(box.left >= c.pane.left && box.top >= c.pane.top && box.right <= c.pane.right && box.bottom <= c.pane.bottom)
            << "the box " << Show(box) << " leaves the pane " << Show(c.pane);
        for (size_t i : kept) {
            const RECT ink = InkWithin(before, shown[i].row);
            ASSERT_LT(ink.left, ink.right) << "line " << i << " has no ink";
            EXPECT_FALSE(Meet(box, ink)) << "the box " << Show(box) << " covers line " << i << "'s ink " << Show(ink);
        }
        const RECT hitRow = shown[kept.front()].row;
        const TextColumn column = TextView_Column(view);
        switch (c.spot) {
        case TitleBoxSpot::RightMargin: EXPECT_GE(box.left, column.x + column.width); break;
        case TitleBoxSpot::AboveHit: EXPECT_LE(box.bottom, hitRow.top); break;
        case TitleBoxSpot::PaneFoot: EXPECT_EQ(box.bottom, c.pane.bottom - 2); break;
        default: ADD_FAILURE() << "no check for this spot";
        }
        // The titles' letters, inside the frame, stand as tall as the body's.
        const RECT inner{box.left + 5, box.top + 5, box.right - 5, box.bottom - 5};
        EXPECT_GE(ShortestRed(after, inner), BodyEm(view));
    }
}

TEST_F(TitleBoxTest, ABoxInTheMarginGoesWithTheNextPaint)
{
    // The paint of a wide pane fills only the column and the lines' span,
    // the margins being paper already: the box there must be in that span.
    const TitledLesson titled;
    TextView* view = MakeView(16, RECT{0, 0, kCanvasWidth, kCanvasHeight});
    ASSERT_EQ(TextView_SetText(view, titled.lesson.make(), 1), 0);
    view->markStart = static_cast<uint16_t>(titled.paragraphs[3] + 6);
    view->markEnd = static_cast<uint16_t>(titled.paragraphs[3] + 11);
    TextView_ScrollToOffset(view, view->markEnd - 1);
    Blank();
    ASSERT_EQ(TextView_Paint(view, 1), 0);
    const Canvas painted = Grab();
    TextView_DrawTitleBox(view);
    const RECT box = Changed(painted, Grab());
    ASSERT_LT(box.left, box.right);
    const TextColumn column = TextView_Column(view);
    ASSERT_GE(box.left, column.x + column.width) << "the box is not in the margin";
    ASSERT_EQ(TextView_Paint(view, 1), 0);
    const RECT left = Changed(painted, Grab());
    EXPECT_GE(left.left, left.right) << "the paint left " << Show(left) << " of the box";
}

TEST_F(TitleBoxTest, WithRealFacesTheBoxKeepsClearOfTheKeptLinesOwnInk)
{
    // Pointed text in faces whose points and masts may reach past their
    // rows: each kept line is drawn alone to find its own ink, which the box
    // must not meet, with the hit in the middle of the page or on its last
    // row.
    Lesson lesson;
    lesson.record(0xDC, 0, "abcde fg");
    std::vector<int> paragraphs;
    for (int p = 0; p < 12; ++p) {
        std::string words;
        for (int i = 0; i < 40; ++i) {
            words += i % 6 == 5 ? ' ' : static_cast<char>('a' + (p + i) % 27);
            if (i % 6 != 5) words += static_cast<char>(0x15 + (p + i) % 11);  // a point under or over it
        }
        paragraphs.push_back(lesson.nextStringOffset());
        lesson.record(0xA1, 0, words);
    }
    const RECT pane{0, 0, 480, 400};
    int boxes = 0;
    for (const char16_t* face : {u"Frank Ruehl CLM", u"DejaVu Sans", u"Noto Sans Hebrew", u"Keter YG"})
        for (int size : {14, 24, 40})
            for (int paragraph : {6, 11}) {
                const bool middle = paragraph == 6;
                SCOPED_TRACE(std::to_string(size) + (middle ? " middle " : " last row ") +
                             std::string(face, face + std::char_traits<char16_t>::length(face)).c_str());
                const FontSpec spec = MakeFontSpec(face, size, appState.font.FontAsciiBase);
                TextView* view = TextView_Create(dc_, &pane, &spec, 100);
                ASSERT_NE(view, nullptr);
                views_.push_back(view);
                ASSERT_EQ(TextView_SetText(view, lesson.make(), 1), 0);
                // A word on the paragraph's last line, as far down as the
                // page allows in the lesson's last paragraph.
                view->markStart = static_cast<uint16_t>(paragraphs[static_cast<size_t>(paragraph)] + 60);
                view->markEnd = static_cast<uint16_t>(paragraphs[static_cast<size_t>(paragraph)] + 66);
                TextView_ScrollToOffset(view, view->markEnd - 1);
                if (middle) view->topRow = static_cast<uint16_t>(std::max(0, view->topRow - 4));
                Blank();
                ASSERT_EQ(TextView_Paint(view, 1), 0);
                const Canvas before = Grab();
                TextView_DrawTitleBox(view);
                const RECT box = Changed(before, Grab());
                if (box.left >= box.right) continue;  // no room: nothing hidden
                ++boxes;
                const std::vector<ShownLine> shown = ShownLines(view);
                std::vector<size_t> kept;
                for (size_t i = 0; i < shown.size(); ++i) {
                    int from = 0, to = 0;
                    Line_Reach(view->text, shown[i].line, &from, &to);
                    if (view->markEnd >= from && view->markStart <= to) kept.push_back(i);
                }
                ASSERT_FALSE(kept.empty());
                if (kept.back() + 1 < shown.size()) kept.push_back(kept.back() + 1);
                for (size_t i : kept) {
                    const LineRecord* line = shown[i].line;
                    Blank();
                    HFONT old = TextView_SelectStyle(view, line->flags);
                    TextView_DrawRun(view, view->text + line->start, line->length, Line_X(line), shown[i].row.top, line->width,
                                     line->height);
                    SelectObject(dc_, old);
                    const RECT ink = InkWithin(Grab(), RECT{0, 0, kCanvasWidth, kCanvasHeight});
                    EXPECT_FALSE(Meet(box, ink)) << "the box " << Show(box) << " meets line " << i << "'s ink " << Show(ink);
                }
            }
    EXPECT_GT(boxes, 0) << "no case had room for the box";
}

TEST(TitleBoxPlace, TheSpotThatHidesTheFewestLinesIsTaken)
{
    // A pane 0..1000 x 0..400 whose column is 260..740, margins of 260; a
    // box 200 x 50 with a gap of 4. Lines given run across the whole pane.
    const TextColumn centred{260, 480};
    const TextColumn whole{0, 1000};
    struct Case {
        const char* name;
        TextColumn column;
        int keepTop, keepBottom, width;
        std::vector<int> lineTops;  // lines 40 high
        TitleBoxSpot spot;
        RECT box;
    };
    const Case cases[] = {
        {"right margin, level with the hit", centred, 100, 140, 200, {}, TitleBoxSpot::RightMargin, {744, 100, 944, 150}},
        {"right margin, moved up from the foot", centred, 380, 396, 200, {}, TitleBoxSpot::RightMargin, {744, 346, 944, 396}},
        {"left margin when the right one is too narrow",
         {500, 480},
         100,
         140,
         200,
         {},
         TitleBoxSpot::LeftMargin,
         {296, 100, 496, 150}},
        {"a margin one pixel short: above the hit", centred, 100, 140, 253, {}, TitleBoxSpot::AboveHit, {373, 46, 626, 96}},
        {"hit on the top row: the foot", whole, 0, 40, 200, {}, TitleBoxSpot::PaneFoot, {400, 348, 600, 398}},
        {"wider than the column: as wide as the column", whole, 0, 40, 1200, {}, TitleBoxSpot::PaneFoot, {0, 348, 1000, 398}},
        {"no room under the kept rows nor above", whole, 53, 347, 200, {}, TitleBoxSpot::Nowhere, {0, 0, 0, 0}},
        {"just room above", whole, 54, 345, 200, {}, TitleBoxSpot::AboveHit, {400, 0, 600, 50}},
        {"just room under the kept rows", whole, 0, 294, 200, {}, TitleBoxSpot::PaneFoot, {400, 348, 600, 398}},
        {"above hides a line, the foot none", whole, 200, 240, 200, {150}, TitleBoxSpot::PaneFoot, {400, 348, 600, 398}},
        {"each hides a line: above, the first",
         whole,
         200,
         240,
         200,
         {150, 250, 350},
         TitleBoxSpot::AboveHit,
         {400, 146, 600, 196}},
        {"only under the kept rows hides none", whole, 200, 240, 200, {150, 350}, TitleBoxSpot::BelowHit, {400, 244, 600, 294}},
        {"a margin, though lines fill the column",
         centred,
         200,
         240,
         200,
         {150, 250, 350},
         TitleBoxSpot::RightMargin,
         {744, 200, 944, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RECT> lines;
        for (int top : c.lineTops) lines.push_back(RECT{c.column.x, top, c.column.x + c.column.width, top + 40});
        const TitleBoxRoom room{RECT{0, 0, 1000, 400},         c.column, c.keepTop, c.keepBottom, c.width, 50, 4, lines.data(),
                                static_cast<int>(lines.size())};
        const TitleBoxPlace place = TitleBox_Place(room);
        EXPECT_EQ(place.spot, c.spot);
        EXPECT_EQ(Show(place.box), Show(c.box));
    }
}

}  // namespace
