// The geometry of the two panes and their scroll bars, and the split.
#include "reader/panes.h"
#include "reader_session.h"
#include "shell/app_state.h"
#include "shell/menu_bar.h"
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

TEST_F(Panes, GeometryFollowsTheTableForGutters0And8)
{
    UseFullBook(5);
    for (int g : {0, 8}) {
        PutDword(u"SurroundingGutter", static_cast<uint32_t>(g), true);
        RECT bottom{}, topBar{}, bottomBar{};
        int topX = 0, topY = 0, topW = 0, topH = 0, bottomY = 0, bottomH = 0, menuHeight = 0;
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
        const int cw = 240, ch = 320, s = GetSystemMetrics(SM_CXVSCROLL), m = menuHeight;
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
        EXPECT_EQ(topBar.top, y0 - g - 2);
        EXPECT_EQ(topBar.bottom - topBar.top, t + g);
        EXPECT_EQ(bottomBar.top, y0 + t - 1);
        EXPECT_EQ(bottomBar.bottom - bottomBar.top, b + g + 1);
    }
}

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
    EXPECT_EQ(ValidBottomSection(25), 25) << "an odd but sound split is kept";
    EXPECT_EQ(ValidBottomSection(0), 12);
}

TEST_F(Panes, ChoosingASplitMovesTheRadioMarkAndRelaysThePanes)
{
    UseFullBook(5);
    int before = 0, after = 0, again = 0, bottomHeight = 0, bottomHeightAgain = 0;
    Run({[&] { before = RadioMarked(); },
         [&] { PostMessageW(Main(), WM_COMMAND, 413, 0); },
         [&] {
             after = RadioMarked();
             bottomHeight = paneState.bottomView->height;
             PostMessageW(Main(), WM_COMMAND, 413, 0);
         },
         [&] {
             again = RadioMarked();
             bottomHeightAgain = paneState.bottomView->height;
         }});
    EXPECT_EQ(before, 412);
    EXPECT_EQ(after, 413);
    EXPECT_EQ(again, 413);
    const int a = 320 - appState.menuBarHeight;
    EXPECT_EQ(bottomHeight, a / 3 - 1);
    EXPECT_EQ(bottomHeightAgain, bottomHeight);
    EXPECT_EQ(GetDword(u"BottomSection"), 13u);
}

TEST_F(Panes, AStoredSplitThatCannotWorkBecomesTheDefault)
{
    UseFullBook(5);
    PutDword(u"BottomSection", 20);
    int marked = 0;
    Run({[&] { marked = RadioMarked(); }});
    EXPECT_EQ(marked, 412);
    EXPECT_EQ(GetDword(u"BottomSection"), 12u);
}

TEST_F(Panes, PositionsSurviveARestartAndALargeOneShowsTheLastPage)
{
    UseFullBook(60);
    PutDword(u"Lesson", 5);
    Run({[] { Key(VK_NEXT); },
         [] { PostMessageW(Main(), WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(paneState.bottomScrollBar)); },
         [] { PostMessageW(Main(), WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(paneState.bottomScrollBar)); }});
    const uint32_t top = GetDword(u"LastPosition"), bottom = GetDword(u"BottomSectionLastPosition");
    EXPECT_GT(top, 0u);
    EXPECT_EQ(bottom, 2u);
    uint16_t topRow = 0, bottomRow = 0;
    Run({[&] {
        topRow = appState.topView->topRow;
        bottomRow = paneState.bottomView->topRow;
    }});
    EXPECT_EQ(topRow, top);
    EXPECT_EQ(bottomRow, bottom);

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
