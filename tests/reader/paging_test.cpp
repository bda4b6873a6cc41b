// Paging with keys, scroll bars and taps, and which pane is active.
#include "reader/paging.h"
#include "reader/panes.h"
#include "reader_session.h"
#include "state/app_state.h"
#include "view/text_view.h"

namespace {

using Paging = ReaderSession;

TextView* Top() { return appState.topView; }
TextView* Bottom() { return paneState.bottomView; }

TEST_F(Paging, PageKeysMoveByTheModesStep)
{
    UseFullBook(80);
    struct Case {
        uint32_t mode;
        bool half;
    };
    for (const Case& c : {Case{1, false}, Case{2, true}, Case{3, false}, Case{4, true}}) {
        PutDword(u"Flags", (DefaultFlags & ~(7u << 20)) | (c.mode << 20));
        PutDword(u"LastPosition", 0);
        int shown = 0, moved = -1, back = -1;
        Run({[] { Key(VK_DOWN); },
             [&] {
                 shown = Top()->rowsShown;
                 Key(VK_NEXT);
             },
             [&] {
                 moved = Top()->topRow - 1;
                 Key(VK_PRIOR);
             },
             [&] { back = Top()->topRow; }});
        ASSERT_GT(shown, 4);
        EXPECT_EQ(moved, c.half ? shown / 2 : shown - 1) << "mode " << c.mode;
        EXPECT_EQ(back, 1) << "mode " << c.mode;
    }
}

TEST_F(Paging, HomeAndEndStopAtTheEnds)
{
    UseFullBook(80);
    int afterHome = -1, afterEnd = -1, last = -1, afterEndAgain = -1;
    Run({[] { Key(VK_HOME); },
         [&] {
             afterHome = Top()->topRow;
             Key(VK_END);
         },
         [&] {
             afterEnd = Top()->topRow;
             last = Top()->maxTopRow;
             Key(VK_END);
         },
         [&] { afterEndAgain = Top()->topRow; }});
    EXPECT_EQ(afterHome, 0);
    EXPECT_EQ(afterEnd, last);
    EXPECT_GT(last, 0);
    EXPECT_GE(afterEndAgain, last) << "End again moves no further back";
}

TEST_F(Paging, OtherKeysAreNotTaken)
{
    UseFullBook(5);
    LRESULT letter = 0, down = 1;
    Run({[&] {
        letter = OnKeyDown(Main(), 'A');
        down = OnKeyDown(Main(), VK_DOWN);
    }});
    EXPECT_EQ(letter, 1);
    EXPECT_EQ(down, 0);
}

TEST_F(Paging, TapsPageByHalves)
{
    UseFullBook(80);
    struct Case {
        uint32_t flags;
        int x, y;  // relative to the top pane's box: fractions of 100
        int direction;
    };
    const uint32_t vertical = DefaultFlags, horizontal = DefaultFlags & ~FlagTapHalvesVertical;
    for (const Case& c : {Case{vertical, 50, 80, +1}, Case{vertical, 50, 20, -1}, Case{vertical, 50, 50, +1},
                          Case{horizontal, 80, 50, +1}, Case{horizontal, 20, 50, -1}}) {
        PutDword(u"Flags", c.flags);
        PutDword(u"LastPosition", 40);
        int before = 0, after = 0, shown = 0;
        Run({[&] {
                 TextView* t = Top();
                 before = t->topRow;
                 shown = t->rowsShown;
                 const int x = t->x + t->width * c.x / 100;
                 // The middle row of pixels counts as the lower half.
                 const int y = c.y == 50 ? t->y + t->height / 2 : t->y + t->height * c.y / 100;
                 Tap(x, y);
             },
             [&] { after = Top()->topRow; }});
        EXPECT_EQ(after - before, c.direction * (shown - 1)) << c.x << "," << c.y << " flags " << std::hex << c.flags;
    }
}

TEST_F(Paging, WithoutTapPagingATapOnlyMakesThePaneActive)
{
    UseFullBook(80);
    PutDword(u"Flags", DefaultFlags & ~FlagTapPaging);
    int topBefore = 0, topAfter = 0, bottomAfter = 0;
    bool bottomActive = false;
    Run({[&] {
             topBefore = Top()->topRow;
             Tap(Bottom()->x + 10, Bottom()->y + 10);
         },
         [&] {
             bottomActive = paneState.activeView == Bottom();
             Key(VK_NEXT);
         },
         [&] {
             topAfter = Top()->topRow;
             bottomAfter = Bottom()->topRow;
         }});
    EXPECT_TRUE(bottomActive);
    EXPECT_EQ(topAfter, topBefore);
    EXPECT_GT(bottomAfter, 0) << "Page Down moved the commentary";
}

TEST_F(Paging, ScrollBarCodesAndTheActivePane)
{
    UseFullBook(80);
    struct Case {
        int code;
        int pos;
        int expected;  // new top row; -1: 20 + rowsShown - 1, -2: 20 - rowsShown + 1
    };
    const Case cases[] = {{SB_LINEUP, 0, 19}, {SB_LINEDOWN, 0, 21},  {SB_PAGEDOWN, 0, -1},
                          {SB_PAGEUP, 0, -2}, {SB_THUMBTRACK, 7, 7}, {SB_THUMBPOSITION, 9, 9},
                          {SB_TOP, 0, 0},     {SB_BOTTOM, 0, 21},    {SB_ENDSCROLL, 0, 20}};
    for (const Case& c : cases) {
        PutDword(u"LastPosition", 20);
        int row = -100, shown = 0;
        bool topActive = false;
        Run({[&] {
            shown = Top()->rowsShown;
            SendMessageW(Main(), WM_VSCROLL, MAKEWPARAM(c.code, c.pos), reinterpret_cast<LPARAM>(paneState.topScrollBar));
            row = Top()->topRow;
            topActive = paneState.activeView == Top();
        }});
        const int expected = c.expected == -1 ? 20 + shown - 1 : c.expected == -2 ? 20 - shown + 1 : c.expected;
        EXPECT_EQ(row, expected) << "code " << c.code;
        EXPECT_TRUE(topActive);
    }
}

TEST_F(Paging, TheBottomBarMakesTheBottomPaneActiveAndTheBarShowsThePosition)
{
    UseFullBook(80);
    bool bottomActive = false;
    SCROLLINFO info{};
    Run({[&] {
        SendMessageW(Main(), WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(paneState.bottomScrollBar));
        bottomActive = paneState.activeView == Bottom();
        info.cbSize = sizeof info;
        info.fMask = SIF_POS | SIF_RANGE;
        SendMessageW(paneState.bottomScrollBar, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&info));
    }});
    EXPECT_TRUE(bottomActive);
    EXPECT_EQ(info.nPos, 1);
    EXPECT_GT(info.nMax, 1);
}

TEST_F(Paging, WithoutScrollBarsInTheFlagsTheBarsShowNoPosition)
{
    UseFullBook(80);
    PutDword(u"Flags", DefaultFlags & ~FlagScrollBars);
    SCROLLINFO info{};
    int row = 0;
    Run({[&] { Key(VK_NEXT); },
         [&] {
             row = Top()->topRow;
             info.cbSize = sizeof info;
             info.fMask = SIF_POS | SIF_RANGE;
             SendMessageW(paneState.topScrollBar, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&info));
         }});
    EXPECT_GT(row, 0);
    EXPECT_EQ(info.nPos, 0);
    EXPECT_EQ(info.nMax, 0);
}

TEST_F(Paging, PageStepWithNothingShown)
{
    TextView view{};
    view.rowsShown = 0;
    EXPECT_EQ(PageStep(1, &view), -1);
    EXPECT_EQ(PageStep(2, &view), 0);
    view.rowsShown = 12;
    EXPECT_EQ(PageStep(1, &view), 11);
    EXPECT_EQ(PageStep(4, &view), 6);
    EXPECT_EQ(PageStep(3, &view), 11);
}

}  // namespace
