// The reading column of wide windows: its width and even margins at the
// usual window widths, the lines inside it, the margins in each pane's
// paper, a new text size or window width laying it out again, and Wide
// Lines turning it off in both panes and being stored.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "backend/screen.h"
#include "reader/menu_checks.h"
#include "reader/panes.h"
#include "reader_session.h"
#include "startup/runtime.h"
#include "state/app_state.h"
#include "state/pane_state.h"
#include "state/resource_ids.h"
#include "view/text_view.h"
#include "view/view_internal.h"

namespace {

class ReadingColumn : public ReaderSession {
protected:
    // Lessons of long records, so that every line runs the whole room it has.
    void UseLongLines()
    {
        std::map<int, std::vector<uint8_t>> lessons;
        for (int lesson = 1; lesson <= 36; ++lesson) lessons[lesson] = LessonOf(12, 400);
        UseBook(lessons);
    }
};

// A pane's text column as the user sees it: its width and the margins on
// either side of it.
struct Shape {
    int width;
    int left;
    int right;
    bool operator==(const Shape&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shape& s)
{
    return out << "{" << s.width << ", " << s.left << ", " << s.right << "}";
}

Shape ShapeOf(const TextView* view)
{
    const TextColumn column = TextView_Column(view);
    return Shape{column.width, column.x - view->x, view->x + view->width - (column.x + column.width)};
}

// The lines of the view that leave its column, and the widest line's width.
struct LinesFound {
    int outside;
    int widest;
};
LinesFound LinesOf(const TextView* view)
{
    const TextColumn column = TextView_Column(view);
    LinesFound found{0, 0};
    for (const LineRecord* line = view->lines; line && line->flags; ++line) {
        const int left = Line_X(line) - line->hang, right = Line_X(line) + line->width;
        if (left < column.x || right > column.x + column.width) ++found.outside;
        found.widest = std::max(found.widest, right - left);
    }
    return found;
}

// Pixels of the margins beside the view's column that are not paper; the
// pane's last pixel column is the active pane's mark and is left out.
int MarginFaults(const TextView* view, COLORREF paper)
{
    const TextColumn column = TextView_Column(view);
    HDC dc = GetDC(appState.mainWindow);
    int faults = 0;
    for (int y = view->y; y < view->y + view->height; ++y) {
        for (int x = view->x; x < column.x; ++x) faults += GetPixel(dc, x, y) != paper;
        for (int x = column.x + column.width; x < view->x + view->width - 1; ++x) faults += GetPixel(dc, x, y) != paper;
    }
    ReleaseDC(appState.mainWindow, dc);
    return faults;
}

bool WideLinesChecked()
{
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_STATE;
    GetMenuItemInfoW(CommandMenu(MenuBarGoButton), CommandWideLines, FALSE, &item);
    return (item.fState & MFS_CHECKED) != 0;
}

}  // namespace

TEST_F(ReadingColumn, AWidePaneSetsItsTextInACentredColumnWithEvenMargins)
{
    // The test face at 16: an em of 16 pixels, a measure of 36 em = 576.
    // The panes are the window less the 13-pixel scroll bar; a column takes
    // one pixel more when that makes the margins even.
    UseLongLines();
    PutDword(u"FontSize", 16);
    struct Case {
        int width, height;
        Shape shape;
    };
    const Case cases[] = {
        {240, 320, {227, 0, 0}},  // the handheld's screen: the whole pane, as ever
        {480, 640, {459, 4, 4}},  // narrower than the measure: margins of a quarter em
        {540, 720, {519, 4, 4}}, {800, 600, {577, 105, 105}}, {1280, 800, {577, 345, 345}}, {1920, 1080, {577, 665, 665}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        screenWidth_ = c.width;
        screenHeight_ = c.height;
        Shape top{}, bottom{};
        LinesFound topLines{}, bottomLines{};
        int topFaults = -1, bottomFaults = -1;
        Run({[&] {
            top = ShapeOf(appState.topView);
            bottom = ShapeOf(paneState.bottomView);
            topLines = LinesOf(appState.topView);
            bottomLines = LinesOf(paneState.bottomView);
            topFaults = MarginFaults(appState.topView, PanePaper(false));
            bottomFaults = MarginFaults(paneState.bottomView, PanePaper(true));
        }});
        EXPECT_EQ(top, c.shape);
        EXPECT_EQ(bottom, c.shape) << "the commentary stands in the same column";
        EXPECT_EQ(topLines.outside, 0);
        EXPECT_EQ(bottomLines.outside, 0);
        // The lines fill the column, not the pane: a long record's lines end
        // within a word and its space (six codes of 8 pixels) of its width.
        EXPECT_GE(topLines.widest, c.shape.width - 48);
        EXPECT_GE(bottomLines.widest, c.shape.width - 48);
        EXPECT_EQ(topFaults, 0) << "the top pane's margins are white";
        EXPECT_EQ(bottomFaults, 0) << "the commentary's margins are its light cyan";
    }
}

TEST_F(ReadingColumn, ANewTextSizeOrWindowWidthLaysTheColumnOutAgain)
{
    UseLongLines();
    PutDword(u"FontSize", 16);
    screenWidth_ = 1280;
    screenHeight_ = 800;
    std::vector<Shape> shapes;
    std::vector<int> outside;
    auto record = [&] {
        shapes.push_back(ShapeOf(appState.topView));
        outside.push_back(LinesOf(appState.topView).outside + LinesOf(paneState.bottomView).outside);
    };
    Run({record, [] { SendMessageW(Main(), WM_COMMAND, CommandTextBigger, 0); }, record,
         [] { platform::startup::RunningScreen()->resize(700, 600); }, record,
         [] { platform::startup::RunningScreen()->resize(560, 600); }, record,
         [] { platform::startup::RunningScreen()->resize(1920, 1080); }, record});
    ASSERT_EQ(shapes.size(), 5u);
    EXPECT_EQ(shapes[0], (Shape{577, 345, 345}));
    EXPECT_EQ(shapes[1], (Shape{649, 309, 309})) << "the next size, 18: 36 x 18 = 648";
    EXPECT_EQ(shapes[2], (Shape{649, 19, 19})) << "a narrower window keeps the measure";
    EXPECT_EQ(shapes[3], (Shape{537, 5, 5})) << "a window narrower than the measure takes the pane less a quarter em each side";
    EXPECT_EQ(shapes[4], (Shape{649, 629, 629}));
    EXPECT_EQ(outside, std::vector<int>(5, 0));
}

TEST_F(ReadingColumn, WideLinesGivesBothPanesTheWholeWidthKeepsTheTopLineAndIsStored)
{
    UseLongLines();
    PutDword(u"FontSize", 16);
    PutDword(u"LastPosition", 9);
    screenWidth_ = 1280;
    screenHeight_ = 800;
    // Wide Lines: the whole pane less a quarter em of 16 on each side.
    const Shape column{577, 345, 345}, whole{1259, 4, 4};
    Shape top{}, bottom{}, wideTop{}, wideBottom{};
    bool checkedBefore = true, checkedAfter = false;
    int topOffset = -1, firstAfter = -1, lastAfter = -1, wideWidest = -1;
    Run({[&] {
             checkedBefore = WideLinesChecked();
             top = ShapeOf(appState.topView);
             bottom = ShapeOf(paneState.bottomView);
             topOffset = TextView_FindFirstRow(appState.topView).line->start;
             SendMessageW(Main(), WM_COMMAND, CommandWideLines, 0);
         },
         [&] {
             checkedAfter = WideLinesChecked();
             wideTop = ShapeOf(appState.topView);
             wideBottom = ShapeOf(paneState.bottomView);
             Line_Reach(appState.topView->text, TextView_FindFirstRow(appState.topView).line, &firstAfter, &lastAfter);
             wideWidest = LinesOf(appState.topView).widest;
         }});
    EXPECT_FALSE(checkedBefore) << "off by default";
    EXPECT_EQ(top, column);
    EXPECT_EQ(bottom, column);
    EXPECT_TRUE(checkedAfter);
    EXPECT_EQ(wideTop, whole);
    EXPECT_EQ(wideBottom, whole);
    EXPECT_GT(wideWidest, column.width) << "the lines run past the column's width";
    EXPECT_GT(topOffset, 0);
    EXPECT_LE(firstAfter, topOffset) << "the line that was at the top is at the top";
    EXPECT_GE(lastAfter, topOffset);
    EXPECT_EQ(GetDword(u"WideLines"), 1u);

    // The next start takes the stored choice; turning it off is stored too.
    bool checkedAtStart = false, checkedOff = true;
    Shape atStart{}, off{}, offBottom{};
    Run({[&] {
             checkedAtStart = WideLinesChecked();
             atStart = ShapeOf(appState.topView);
             SendMessageW(Main(), WM_COMMAND, CommandWideLines, 0);
         },
         [&] {
             checkedOff = WideLinesChecked();
             off = ShapeOf(appState.topView);
             offBottom = ShapeOf(paneState.bottomView);
         }});
    EXPECT_TRUE(checkedAtStart);
    EXPECT_EQ(atStart, whole);
    EXPECT_FALSE(checkedOff);
    EXPECT_EQ(off, column);
    EXPECT_EQ(offBottom, column);
    EXPECT_EQ(GetDword(u"WideLines"), 0u);
}

TEST_F(ReadingColumn, OnAHandheldScreenWideLinesChangesNothingAndKeepsTheSelection)
{
    UseLongLines();
    Shape before{}, after{};
    int selectedBefore = 0, selectedAfter = -1;
    Run({[&] {
             before = ShapeOf(appState.topView);
             SendMessageW(Main(), WM_COMMAND, CommandSelectAll, 0);
             selectedBefore = appState.topView->selFocus - appState.topView->selAnchor;
             SendMessageW(Main(), WM_COMMAND, CommandWideLines, 0);
         },
         [&] {
             after = ShapeOf(appState.topView);
             selectedAfter = appState.topView->selFocus - appState.topView->selAnchor;
         }});
    EXPECT_EQ(before, (Shape{227, 0, 0}));
    EXPECT_EQ(after, before);
    EXPECT_NE(selectedBefore, 0);
    EXPECT_EQ(selectedAfter, selectedBefore);
}

TEST_F(ReadingColumn, TheTitleBoxIsNoWiderThanTheColumnAndAShortOneStandsInTheMargin)
{
    // A lesson whose first title (8 pixels a letter in the test face's
    // body size at 16) is far wider than the column, and one whose title
    // is short.
    auto titled = [](int letters) {
        std::vector<uint8_t> text{0xDC, 0};
        for (int i = 0; i < letters; ++i) text.push_back(static_cast<uint8_t>(i % 6 == 5 ? ' ' : 97 + i % 27));
        text.push_back(0);
        const std::vector<uint8_t> body = LessonOf(12, 400);
        text.insert(text.end(), body.begin(), body.end());
        return text;
    };
    std::map<int, std::vector<uint8_t>> lessons;
    for (int lesson = 1; lesson <= 36; ++lesson) lessons[lesson] = titled(lesson == 1 ? 300 : 10);
    UseBook(lessons);
    PutDword(u"FontSize", 16);
    screenWidth_ = 1280;
    screenHeight_ = 800;
    // The red of the box's frame in the top pane: its first and last x and
    // its first and last y.
    struct Span {
        int first, last, top, bottom;
    };
    auto redSpan = [] {
        const TextView* view = appState.topView;
        HDC dc = GetDC(appState.mainWindow);
        Span span{-1, -1, -1, -1};
        for (int y = view->y; y < view->y + view->height; ++y)
            for (int x = view->x; x < view->x + view->width; ++x)
                if (GetPixel(dc, x, y) == RGB(255, 0, 0)) {
                    if (span.first < 0 || x < span.first) span.first = x;
                    span.last = std::max(span.last, x);
                    if (span.top < 0) span.top = y;
                    span.bottom = y;
                }
        ReleaseDC(appState.mainWindow, dc);
        return span;
    };
    TextColumn column{};
    Span wide{}, narrow{};
    int paneTop = 0, paneBottom = 0, paneRight = 0;
    Run({[&] {
             column = TextView_Column(appState.topView);
             paneTop = appState.topView->y;
             paneBottom = appState.topView->y + appState.topView->height;
             paneRight = appState.topView->x + appState.topView->width;
             TextView_DrawTitleBox(appState.topView);
             wide = redSpan();
             SendMessageW(Main(), WM_COMMAND, CommandNextArticle, 0);
         },
         [&] {
             TextView_DrawTitleBox(appState.topView);
             narrow = redSpan();
         }});
    ASSERT_EQ(column.width, 577);
    // The long title: no margin holds it and the hit (the top line) leaves
    // no room above, so it stands at the foot, as wide as the column.
    EXPECT_EQ(wide.first, column.x) << "a long title's box takes the column's width, not the pane's";
    EXPECT_EQ(wide.last, column.x + column.width - 1);
    EXPECT_EQ(wide.bottom, paneBottom - 3);
    // The short one stands in the right margin beside the top lines.
    ASSERT_GE(narrow.first, 0);
    EXPECT_GT(narrow.first, column.x + column.width) << "a short one stands in the margin";
    EXPECT_LT(narrow.last, paneRight);
    EXPECT_LT(narrow.top, paneTop + 2 * 16) << "level with the top line";
}

namespace {

// The top pane's pixels, row by row, between x0 and x1.
std::vector<COLORREF> PanePixels(HWND window, const TextView* view, int x0, int x1)
{
    HDC dc = GetDC(window);
    std::vector<COLORREF> pixels;
    for (int y = view->y; y < view->y + view->height; ++y)
        for (int x = x0; x < x1; ++x) pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(window, dc);
    return pixels;
}

}  // namespace

TEST_F(ReadingColumn, APageTurnFillsTheColumnAndLeavesTheMarginsThatArePaperAlready)
{
    // A turn on a maximised window fills only the column (and the lines'
    // ink): the margins, paper since the first paint, are not filled again.
    // What the column shows is what a paint of the whole pane shows, and a
    // new column fills the whole pane again.
    UseLongLines();
    PutDword(u"FontSize", 16);
    screenWidth_ = 1280;
    screenHeight_ = 800;
    const COLORREF marker = RGB(1, 2, 3);
    bool marginKept = false, marginAfterWholeFill = false;
    std::vector<COLORREF> turned, whole;
    Run({[&] {
             // Mark a strip of the left margin, then turn the page.
             TextView* top = appState.topView;
             HDC dc = GetDC(Main());
             HBRUSH brush = CreateSolidBrush(marker);
             const RECT strip{top->x, top->y, top->x + 20, top->y + top->height};
             FillRect(dc, &strip, brush);
             DeleteObject(brush);
             ReleaseDC(Main(), dc);
             Key(VK_NEXT);
         },
         [&] {
             TextView* top = appState.topView;
             HDC dc = GetDC(Main());
             marginKept = GetPixel(dc, top->x + 5, top->y + top->height / 2) == marker;
             ReleaseDC(Main(), dc);
             const TextColumn column = TextView_Column(top);
             turned = PanePixels(Main(), top, column.x - 10, column.x + column.width + 10);
             // The same page painted with the whole pane filled.
             top->filledWidth = 0;
             RedrawPanes(RedrawEraseTop | RedrawTop);
             whole = PanePixels(Main(), top, column.x - 10, column.x + column.width + 10);
             dc = GetDC(Main());
             marginAfterWholeFill = GetPixel(dc, top->x + 5, top->y + top->height / 2) == marker;
             ReleaseDC(Main(), dc);
         }});
    EXPECT_TRUE(marginKept) << "the margin was not filled again";
    EXPECT_FALSE(turned.empty());
    EXPECT_EQ(turned, whole) << "the column as a whole paint leaves it";
    EXPECT_FALSE(marginAfterWholeFill) << "a whole fill takes the margin too";
}
