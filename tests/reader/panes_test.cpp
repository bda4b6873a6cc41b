// The geometry of the two panes and their scroll bars, and the split.
#include <algorithm>
#include <climits>
#include <string>

#include "reader/menu_checks.h"
#include "reader/panes.h"
#include "reader_session.h"
#include "state/app_state.h"
#include "state/pane_state.h"
#include "view/text_view.h"

namespace {

using Panes = ReaderSession;

RECT WindowRect(HWND w)
{
    RECT r{};
    GetWindowRect(w, &r);
    return r;
}

int RadioMarked()
{
    HMENU menu = CommandMenu(40003);
    for (UINT command : {401u, 414u, 413u, 412u, 423u, 434u}) {
        MENUITEMINFOW item{};
        item.cbSize = sizeof item;
        item.fMask = MIIM_STATE;
        GetMenuItemInfoW(menu, command, FALSE, &item);
        if (item.fState & MFS_CHECKED) return static_cast<int>(command);
    }
    return 0;
}

// Each gutter setting runs a separate session. Take g = 8 and a menu bar of m = 26, for example.
// Then a = 320 - 16 - 26 = 278, and the top pane gets the odd pixel if there is one: b = 139, t =
// 139. The top text is 137 high from y0 = 34. The bottom background starts at 174, and its text
// starts g/2 lower, at 178, and is 138 high.
TEST_F(Panes, GeometryFollowsTheTableForGutters0And8)
{
    UseFullBook(5);
    for (int g : {0, 8}) {
        PutDword(u"SurroundingGutter", static_cast<uint32_t>(g), true);
        RECT bottom{}, topBar{}, bottomBar{};
        int topX = 0, topY = 0, topW = 0, topH = 0, bottomY = 0, bottomH = 0, menuHeight = 0;
        // The lambda captures by reference, so the values it reads while the session runs can be
        // checked after Run returns.
        Run({[&] {
            TextView* t = appState.topView;
            topX = t->x, topY = t->y, topW = t->width, topH = t->height;
            bottomY = paneState.bottomView->y;
            bottomH = paneState.bottomView->height;
            bottom = paneState.bottomRect;
            topBar = WindowRect(paneState.topScrollBar);
            bottomBar = WindowRect(paneState.bottomScrollBar);
            menuHeight = appState.menuBarHeight;
        }});
        // The screen is 240 by 320, and s is the width of the vertical scroll bar that takes the
        // right edge of both panes.
        const int cw = 240, ch = 320, s = GetSystemMetrics(SM_CXVSCROLL), m = menuHeight;
        // a is the height left after the menu bar and a gutter above and below. b is the bottom
        // share, rounded down, and t is the rest, so t >= b. y0 is where the top text starts.
        const int a = ch - 2 * g - m, b = a / 2, t = a - b, y0 = m + g;
        SCOPED_TRACE("gutter " + std::to_string(g));
        EXPECT_EQ(topX, g);
        EXPECT_EQ(topY, y0);
        EXPECT_EQ(topW, cw - 2 * g - s);
        EXPECT_EQ(topH, t - 2);
        EXPECT_EQ(bottom.top, y0 + t + 1);
        EXPECT_EQ(bottomY, y0 + t + 1 + g / 2);
        EXPECT_EQ(bottomH, b - 1);
        EXPECT_EQ(bottom.bottom, ch - 2 * g) << "the background reaches 2g further, to the bottom";
        EXPECT_EQ(topBar.left, cw - s);
        // The top bar starts two pixels above the menu bar's lower edge, since y0 - g - 2 is
        // always m - 2, whatever the gutter.
        EXPECT_EQ(topBar.top, y0 - g - 2);
        EXPECT_EQ(topBar.bottom - topBar.top, t + g);
        // The bottom bar overlaps the pane boundary by starting two pixels above the bottom
        // background's top.
        EXPECT_EQ(bottomBar.top, y0 + t - 1);
        EXPECT_EQ(bottomBar.bottom - bottomBar.top, b + g + 1);
    }
}

TEST_F(Panes, AStoredGutterOfAnySizeIsClampedWhereItIsRead)
{
    // The shared key is any program's to write: a gutter that doubles past
    // INT_MAX stopped the sanitizer build at start and garbled the screen.
    UseFullBook(5);
    struct Case {
        uint32_t stored;
        int used;
    };
    // Stored 32 is kept and stored 33 is clamped to MaxSurroundingGutter, so that limit is 32.
    // Every stored value with the top bit set is expected to give a gutter of 0 rather than the
    // maximum.
    for (const Case& c : {Case{0x7FFFFFFFu, MaxSurroundingGutter}, Case{0x3FFFFFFFu, MaxSurroundingGutter},
                          Case{0x40000000u, MaxSurroundingGutter}, Case{0x80000000u, 0}, Case{0xFFFFFFFFu, 0},
                          Case{33, MaxSurroundingGutter}, Case{32, 32}, Case{5, 5}}) {
        SCOPED_TRACE("stored " + std::to_string(c.stored));
        PutDword(u"SurroundingGutter", c.stored, true);
        int gutter = -1, topX = 0, topW = 0, topH = 0, bottomH = 0;
        RECT topBar{}, bottomBar{};
        Run({[&] {
            gutter = appState.SurroundingGutter;
            topX = appState.topView->x;
            topW = appState.topView->width;
            topH = appState.topView->height;
            bottomH = paneState.bottomView->height;
            topBar = WindowRect(paneState.topScrollBar);
            bottomBar = WindowRect(paneState.bottomScrollBar);
            // Painting goes through every use of the gutter.
            RedrawPanes(RedrawTop | RedrawEraseTop | RedrawBottom);
        }});
        // The expected layout is the gutter-table formula, applied to the clamped value rather
        // than the stored one.
        const int g = c.used, s = GetSystemMetrics(SM_CXVSCROLL);
        EXPECT_EQ(gutter, g);
        EXPECT_EQ(topX, g);
        EXPECT_EQ(topW, 240 - 2 * g - s);
        // Even at the largest gutter, both panes keep some height.
        EXPECT_GT(topH, 0);
        EXPECT_GT(bottomH, 0);
        // Both scroll bars must stay on the 320-pixel screen and sit against its right edge.
        for (const RECT& bar : {topBar, bottomBar}) {
            EXPECT_GE(bar.top, 0);
            EXPECT_LE(bar.bottom, 320);
            EXPECT_EQ(bar.left, 240 - s);
        }
    }
}

// A two-digit code nd gives the bottom pane n/d of the height, rounded down. For example, 14 gives
// 100 * 1 / 4 = 25, 34 gives 75, and 1 (0/1) gives no bottom pane. A zero denominator (10) or a
// fraction over one (53) falls back to the half split.
TEST_F(Panes, SplitCodesDivideThePaneHeight)
{
    struct Case {
        int32_t code;
        int bottom;
    };
    for (const Case& c : {Case{13, 33}, Case{14, 25}, Case{12, 50}, Case{23, 66}, Case{34, 75}, Case{1, 0},
                          Case{10, 50} /* would divide by zero: the default */, Case{53, 50} /* more than the whole */}) {
        paneState.BottomSection = c.code;
        EXPECT_EQ(BottomPaneHeight(100), c.bottom) << "code " << c.code;
    }
    // A split outside the menu's choices, such as 2/5, is accepted, while 0 becomes the default
    // 12.
    EXPECT_EQ(ValidBottomSection(25), 25) << "an odd but sound split is kept";
    EXPECT_EQ(ValidBottomSection(0), 12);
}

TEST_F(Panes, SplitsThatLeaveTheTopPaneNoRoomAreRefused)
{
    struct Case {
        int32_t stored;
        int32_t used;
    };
    // Codes of one or two digits that leave the top pane some room are kept, such as 8/9. Whole
    // splits (11, 22 to 99), fractions over one (21), three or more digits, and negative or
    // extreme values all become 12.
    for (const Case& c : {Case{1, 1}, Case{5, 5}, Case{19, 19}, Case{89, 89}, Case{25, 25}, Case{11, 12}, Case{22, 12},
                          Case{33, 12}, Case{55, 12}, Case{99, 12}, Case{21, 12}, Case{100, 12}, Case{109, 12}, Case{1239, 12},
                          Case{-12, 12}, Case{INT32_MAX, 12}, Case{INT32_MIN, 12}}) {
        EXPECT_EQ(ValidBottomSection(c.stored), c.used) << "code " << c.stored;
        paneState.BottomSection = c.stored;
        // Whatever is stored, BottomPaneHeight must leave the top pane at least one pixel of a
        // 294-pixel pane area.
        EXPECT_LT(BottomPaneHeight(294), 294) << "code " << c.stored;
    }
}

TEST_F(Panes, ChoosingASplitMovesTheRadioMarkAndRelaysThePanes)
{
    UseFullBook(5);
    int before = 0, after = 0, again = 0, bottomHeight = 0, bottomHeightAgain = 0;
    // Each lambda is a separate step, so a posted command is handled before the next step reads
    // its effect.
    Run({[&] { before = RadioMarked(); }, [&] { PostMessageW(Main(), WM_COMMAND, 413, 0); },
         [&] {
             after = RadioMarked();
             bottomHeight = paneState.bottomView->height;
             // Choosing the already-marked split again is expected to change neither the mark nor
             // the layout.
             PostMessageW(Main(), WM_COMMAND, 413, 0);
         },
         [&] {
             again = RadioMarked();
             bottomHeightAgain = paneState.bottomView->height;
         }});
    // 412, the half split of code 12, is the mark when nothing else is chosen.
    EXPECT_EQ(before, 412);
    EXPECT_EQ(after, 413);
    EXPECT_EQ(again, 413);
    const int a = 320 - appState.menuBarHeight;
    // Code 13 gives the bottom a third, and its text is one pixel shorter than its share, as in
    // the gutter table with g = 0.
    EXPECT_EQ(bottomHeight, a / 3 - 1);
    EXPECT_EQ(bottomHeightAgain, bottomHeight);
    // The chosen split is written back to the BottomSection key.
    EXPECT_EQ(GetDword(u"BottomSection"), 13u);
}

TEST_F(Panes, AStoredSplitThatCannotWorkBecomesTheDefault)
{
    UseFullBook(5);
    // Each of these stored codes is rejected by ValidBottomSection: 20 divides by zero, and 11, 33
    // and 99 take the whole height.
    for (uint32_t stored : {20u, 11u, 33u, 99u}) {
        PutDword(u"BottomSection", stored);
        int marked = 0, topHeight = 0;
        Run({[&] {
            marked = RadioMarked();
            topHeight = appState.topView->height;
        }});
        EXPECT_EQ(marked, 412) << "code " << stored;
        // The default split's top pane height, t - 2, with b = a / 2.
        EXPECT_EQ(topHeight, (320 - appState.menuBarHeight) - (320 - appState.menuBarHeight) / 2 - 2) << "code " << stored;
        // The rejected code is replaced in storage by the default, not only in use.
        EXPECT_EQ(GetDword(u"BottomSection"), 12u) << "code " << stored;
    }
}

TEST_F(Panes, WithNoBottomPaneItsScrollBarIsHiddenUntilASplitIsChosen)
{
    UseFullBook(5);
    bool shownBefore = false, shownWithNone = true, shownAgain = false;
    RECT topBarWithNone{}, bottomBarAgain{};
    int topHeight = 0, menuHeight = 0;
    Run({[&] {
             shownBefore = IsWindowVisible(paneState.bottomScrollBar);
             // Command 401 is code 1, which gives the bottom pane no height.
             PostMessageW(Main(), WM_COMMAND, 401, 0);
         },
         [&] {
             shownWithNone = IsWindowVisible(paneState.bottomScrollBar);
             topBarWithNone = WindowRect(paneState.topScrollBar);
             topHeight = appState.topView->height;
             menuHeight = appState.menuBarHeight;
             PostMessageW(Main(), WM_COMMAND, 414, 0);
         },
         [&] {
             shownAgain = IsWindowVisible(paneState.bottomScrollBar);
             bottomBarAgain = WindowRect(paneState.bottomScrollBar);
         }});
    const int a = 320 - menuHeight, s = GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_TRUE(shownBefore);
    EXPECT_FALSE(shownWithNone);
    EXPECT_EQ(topHeight, a - 2) << "the top pane takes the whole height";
    EXPECT_EQ(topBarWithNone.top, menuHeight - 2);
    EXPECT_EQ(topBarWithNone.bottom, 320 - 2) << "the top bar reaches the bottom";
    EXPECT_TRUE(shownAgain);
    // Command 414 gives the bottom a quarter, with b = a / 4 rounded down.
    const int b = a / 4, t = a - b;
    EXPECT_EQ(bottomBarAgain.left, 240 - s);
    EXPECT_EQ(bottomBarAgain.top, menuHeight + t - 1);
    EXPECT_EQ(bottomBarAgain.bottom, menuHeight + t + b) << "it ends at the bottom of the screen";
}

TEST_F(Panes, StoredTextSizesAreBroughtIntoTheKeysRangeWhereTheyAreReadAndBothPanesShowText)
{
    UseFullBook(5);
    struct Case {
        uint32_t stored;
        int32_t read;  // 0: nothing stored, the default size
    };
    // Stored sizes are brought into 10 to 72. Values with the top bit set, and values below 10,
    // read as 10, and anything above 72 reads as 72.
    const Case cases[] = {{0xFFFFFFFFu, 10}, {0x80000000u, 10}, {8, 10},    {10, 10},         {13, 13},
                          {72, 72},          {256, 72},         {1000, 72}, {0x7FFFFFFFu, 72}};
    for (const char16_t* name : {u"FontSize", u"CommentarySize"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << std::string(name, name + std::char_traits<char16_t>::length(name)).c_str() << " "
                                            << c.stored);
            // Both keys are reset for every case, so a value from one case cannot carry into the
            // next.
            PutDword(u"FontSize", 12);
            PutDword(u"CommentarySize", 0);
            PutDword(name, c.stored);
            const bool commentary = name[0] == u'C';
            int32_t topSize = 0, bottomSize = 0;
            int topShortest = 0, bottomShortest = 0;
            // This finds the smallest line height, walking lines until a record with zero flags.
            // It gives 0 when a view has no lines.
            auto shortest = [](const TextView* view) {
                int least = INT_MAX;
                for (const LineRecord* line = view->lines; line && line->flags; ++line)
                    least = std::min<int>(least, line->height);
                return least == INT_MAX ? 0 : least;
            };
            Run({[&] {
                topSize = appState.topView->font.size;
                bottomSize = paneState.bottomView->font.size;
                topShortest = shortest(appState.topView);
                bottomShortest = shortest(paneState.bottomView);
            }});
            // With CommentarySize at 0, the bottom pane takes the main text's clamped size. When
            // CommentarySize is set, the top pane keeps FontSize 12.
            EXPECT_EQ(topSize, commentary ? 12 : c.read);
            EXPECT_EQ(bottomSize, c.read);
            // Text at least as tall as the smallest size's in both panes.
            EXPECT_GE(topShortest, 10);
            EXPECT_GE(bottomShortest, 10);
            // The main text's size is written back at exit as it is used.
            if (!commentary) {
                EXPECT_EQ(GetDword(name), static_cast<uint32_t>(c.read));
            }
        }
    }
}

TEST_F(Panes, PositionsSurviveARestartAndALargeOneShowsTheLastPage)
{
    UseFullBook(60);
    PutDword(u"Lesson", 5);
    // Page Down moves the top pane. The two line-downs go to the bottom scroll bar, so the bottom
    // position becomes 2.
    Run({[] { Key(VK_NEXT); },
         [] { PostMessageW(Main(), WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(paneState.bottomScrollBar)); },
         [] { PostMessageW(Main(), WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(paneState.bottomScrollBar)); }});
    // The positions are read after the session has ended, so they are the ones saved at exit.
    const uint32_t top = GetDword(u"LastPosition"), bottom = GetDword(u"BottomSectionLastPosition");
    EXPECT_GT(top, 0u);
    EXPECT_EQ(bottom, 2u);
    uint16_t topRow = 0, bottomRow = 0;
    // A second session is expected to restore both panes to the saved rows.
    Run({[&] {
        topRow = appState.topView->topRow;
        bottomRow = paneState.bottomView->topRow;
    }});
    EXPECT_EQ(topRow, top);
    EXPECT_EQ(bottomRow, bottom);

    // A saved row far past the end of the book is expected to come back as maxTopRow, the last
    // page.
    PutDword(u"LastPosition", 5000);
    uint16_t shownFrom = 0, last = 0;
    Run({[&] {
        last = appState.topView->maxTopRow;
        shownFrom = appState.topView->topRow;
    }});
    EXPECT_GT(last, 0);
    EXPECT_EQ(shownFrom, last) << "the painter brings a row past the end back to the last page";
}

}  // namespace
