// Paging with keys, scroll bars, taps and the wheel, and which pane is
// active and how it shows.
#include <initializer_list>
#include <vector>

#include "reader/paging.h"
#include "reader/panes.h"
#include "reader/reading_window.h"
#include "reader_session.h"
#include "shell/commands.h"
#include "state/app_state.h"
#include "user/window_manager.h"
#include "view/text_view.h"

namespace {

using Paging = ReaderSession;

// The two panes as the reader holds them.
TextView* Top() { return appState.topView; }
TextView* Bottom() { return paneState.bottomView; }

// A key pressed and let go with modifiers held around it, as a keyboard
// delivers it.
void Press(unsigned key, std::initializer_list<unsigned> held = {})
{
    // Modifiers go down in order, the key is pressed and released, then the modifiers are released
    // in the same order.
    auto* input = platform::user::InputEventSink();
    for (unsigned m : held) input->key(m, true);
    input->key(key, true);
    input->key(key, false);
    for (unsigned m : held) input->key(m, false);
}

// The wheel turned by delta (WHEEL_DELTA a notch) over a point of a view.
void WheelOver(const TextView* view, int delta)
{
    // The wheel is turned at the centre of the view's box.
    platform::user::InputEventSink()->wheel(view->x + view->width / 2, view->y + view->height / 2, delta);
}

// The colour of a pixel of the screen, as drawn.
COLORREF PixelAt(int x, int y)
{
    // The colour is read through the main window's device context.
    HDC dc = GetDC(appState.mainWindow);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(appState.mainWindow, dc);
    return colour;
}

// The column of the active pane's mark: the pane's last one.
int MarkColumn(const TextView* view) { return view->x + view->width - 1; }

// The paging mode lives in bits 20..22 of the Flags value; modes 2 and 4 page by half a page, 1
// and 3 by a page less one row.
TEST_F(Paging, PageKeysMoveByTheModesStep)
{
    UseFullBook(80);
    struct Case {
        uint32_t mode;
        bool half;
    };
    for (const Case& c : {Case{1, false}, Case{2, true}, Case{3, false}, Case{4, true}}) {
        // Clears the three mode bits of the defaults and puts the case's mode there.
        PutDword(u"Flags", (DefaultFlags & ~(7u << 20)) | (c.mode << 20));
        PutDword(u"LastPosition", 0);
        int shown = 0, moved = -1, back = -1;
        // Down first moves the top row to 1, so the step is topRow - 1 and Page Up must come back
        // to 1; with 12 rows shown, mode 1 moves 11 and mode 2 moves 6.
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
    // A second End may leave the top row where it is but must not move it back from the last row.
    EXPECT_GE(afterEndAgain, last) << "End again moves no further back";
}

TEST_F(Paging, OtherKeysAreNotTaken)
{
    UseFullBook(5);
    LRESULT letter = 0, down = 1;
    Run({[&] {
        // Commands_KeyDown returns 0 for a key it takes and 1 for one it leaves alone.
        letter = Commands_KeyDown(Main(), 'A');
        down = Commands_KeyDown(Main(), VK_DOWN);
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
    // With the vertical flag the lower half pages forward and the upper half back; without it the
    // right half pages forward and the left half back.
    const uint32_t vertical = DefaultFlags, horizontal = DefaultFlags & ~FlagTapHalvesVertical;
    for (const Case& c : {Case{vertical, 50, 80, +1}, Case{vertical, 50, 20, -1}, Case{vertical, 50, 50, +1},
                          Case{horizontal, 80, 50, +1}, Case{horizontal, 20, 50, -1}}) {
        PutDword(u"Flags", c.flags);
        // Starts at row 40, so paging back has room to move.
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
        // Every tap pages a whole page less one row, forward or back: with 12 rows shown the top
        // row moves by 11 or by -11.
        EXPECT_EQ(after - before, c.direction * (shown - 1)) << c.x << "," << c.y << " flags " << std::hex << c.flags;
    }
}

// With tap paging off a tap on the commentary only makes it active, and Page Down then moves the
// commentary, not the main pane.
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
    // From row 20: a line moves one row, a page moves rowsShown - 1 rows (12 rows shown gives 31
    // or 9), thumb codes take the position given, top is 0, and end-scroll leaves the row
    // unchanged.
    const Case cases[] = {{SB_LINEUP, 0, 19}, {SB_LINEDOWN, 0, 21},  {SB_PAGEDOWN, 0, -1},
                          {SB_PAGEUP, 0, -2}, {SB_THUMBTRACK, 7, 7}, {SB_THUMBPOSITION, 9, 9},
                          {SB_TOP, 0, 0},     {SB_BOTTOM, 0, 21},    {SB_ENDSCROLL, 0, 20}};
    for (const Case& c : cases) {
        PutDword(u"LastPosition", 20);
        int row = -100, shown = 0;
        bool topActive = false;
        Run({[&] {
            shown = Top()->rowsShown;
            // The bar's handle goes in lParam; it tells the reader which pane's bar was used, and
            // that pane becomes active.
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
        // One line down on the commentary's bar makes the commentary active, and the bar's
        // position must follow to 1.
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
    // Without the scroll bar flag, paging still moves the pane, but the bar keeps range and
    // position at 0.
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

TEST_F(Paging, SpaceAndShiftSpacePageLikePageDownAndUp)
{
    UseFullBook(80);
    PutDword(u"LastPosition", 30);
    int shown = 0, afterSpace = 0, afterShiftSpace = 0;
    Run({[&] {
             shown = Top()->rowsShown;
             Press(VK_SPACE);
         },
         [&] {
             afterSpace = Top()->topRow;
             Press(VK_SPACE, {VK_SHIFT});
         },
         [&] { afterShiftSpace = Top()->topRow; }});
    ASSERT_GT(shown, 4);
    // Space pages forward like Page Down, by rowsShown - 1 rows, and Shift+Space brings the top
    // row back to 30.
    EXPECT_EQ(afterSpace, 30 + shown - 1);
    EXPECT_EQ(afterShiftSpace, 30);
}

TEST_F(Paging, TabMovesToTheOtherPaneOnlyWhileBothAreShown)
{
    UseFullBook(80);
    struct Case {
        int32_t split;
        bool shift;
        bool bottomAfterOne, bottomAfterTwo;
    };
    // A split of 12 shows the commentary, a split of 1 hides it; Tab and Shift+Tab both switch to
    // the other pane and back.
    const Case cases[] = {
        {12, false, true, false}, {12, true, true, false}, {1, false, false, false},  // no bottom pane: the top one stays active
    };
    for (const Case& c : cases) {
        PutDword(u"BottomSection", static_cast<uint32_t>(c.split));
        PutDword(u"BottomSectionLastPosition", 0);
        bool afterOne = false, afterTwo = true;
        int bottomRow = -1;
        // Both branches are built as the same initializer_list type so the conditional compiles.
        Run({[&] { Press(VK_TAB, c.shift ? std::initializer_list<unsigned>{VK_SHIFT} : std::initializer_list<unsigned>{}); },
             [&] {
                 afterOne = paneState.activeView == Bottom();
                 // Keys now act on the pane Tab made active.
                 Press(VK_DOWN);
             },
             [&] {
                 bottomRow = Bottom()->topRow;
                 Press(VK_TAB, c.shift ? std::initializer_list<unsigned>{VK_SHIFT} : std::initializer_list<unsigned>{});
             },
             [&] { afterTwo = paneState.activeView == Bottom(); }});
        EXPECT_EQ(afterOne, c.bottomAfterOne) << "split " << c.split;
        EXPECT_EQ(afterTwo, c.bottomAfterTwo) << "split " << c.split;
        // Down after the first Tab moves the commentary to row 1 only when Tab made it active.
        EXPECT_EQ(bottomRow, c.bottomAfterOne ? 1 : 0) << "split " << c.split;
    }
}

TEST_F(Paging, TheActivePaneCarriesAOnePixelMarkOnlyWhileBothPanesAreShown)
{
    UseFullBook(80);
    // The active pane's last column is drawn blue; without the mark that column shows the pane's
    // ground, white on top and the pale cyan on the commentary.
    const COLORREF blue = RGB(0, 0, 255), white = RGB(255, 255, 255), cyan = RGB(238, 255, 255);
    COLORREF topAtStart = 0, bottomAtStart = 0, topAfterTab = 0, bottomAfterTab = 0, topHidden = 0;
    COLORREF besideTopBefore = 1, besideTopAfter = 2;
    int topY = 0, bottomY = 0, column = 0;
    Run({[&] {
             column = MarkColumn(Top());
             topY = Top()->y + Top()->height / 2;
             bottomY = Bottom()->y + Bottom()->height / 2;
             topAtStart = PixelAt(column, topY);
             bottomAtStart = PixelAt(column, bottomY);
             besideTopBefore = PixelAt(column - 1, topY);
             Press(VK_TAB);
         },
         [&] {
             topAfterTab = PixelAt(column, topY);
             bottomAfterTab = PixelAt(column, bottomY);
             besideTopAfter = PixelAt(column - 1, topY);
             // Command 401 hides the commentary; with one pane shown there is no mark.
             SendMessageW(Main(), WM_COMMAND, 401, 0);  // no bottom pane
         },
         [&] { topHidden = PixelAt(column, topY); }});
    EXPECT_EQ(topAtStart, blue);
    EXPECT_EQ(bottomAtStart, cyan);
    EXPECT_EQ(topAfterTab, white);
    EXPECT_EQ(bottomAfterTab, blue);
    EXPECT_EQ(besideTopAfter, besideTopBefore) << "the mark covers one column only";
    EXPECT_EQ(topHidden, white) << "no mark with the bottom pane hidden";
}

TEST_F(Paging, TheWheelScrollsThePaneUnderThePointerByRowsAndMakesItActive)
{
    UseFullBook(80);
    struct Case {
        bool overBottom;
        std::vector<int> deltas;  // one WM_MOUSEWHEEL each
        int rows;                 // the pane's top row afterwards, from 30
    };
    // From row 30 one notch (WHEEL_DELTA) down scrolls three rows and one notch up three rows
    // back, whichever pane is under the pointer.
    const Case cases[] = {
        {false, {-WHEEL_DELTA}, 33},
        {false, {-2 * WHEEL_DELTA}, 36},
        {false, {WHEEL_DELTA}, 27},
        {true, {-WHEEL_DELTA}, 33},
        // A high-resolution wheel: four quarter notches scroll as one notch.
        {false, {-30, -30, -30, -30}, 33},
        // A turn back drops the part turned the other way.
        {false, {-30, 30, -WHEEL_DELTA}, 33},
    };
    for (const Case& c : cases) {
        PutDword(u"LastPosition", 30);
        PutDword(u"BottomSectionLastPosition", 30);
        std::vector<ReaderSession::Step> steps;
        // Each turn is its own step, so the reader handles each message before the next one
        // arrives.
        for (int delta : c.deltas) steps.push_back([&c, delta] { WheelOver(c.overBottom ? Bottom() : Top(), delta); });
        int row = -1, other = -1;
        // Starts at the opposite of the expected answer, so a step that never ran fails.
        bool bottomActive = !c.overBottom;
        steps.push_back([&] {
            row = (c.overBottom ? Bottom() : Top())->topRow;
            other = (c.overBottom ? Top() : Bottom())->topRow;
            bottomActive = paneState.activeView == Bottom();
        });
        Run(steps);
        EXPECT_EQ(row, c.rows) << "over bottom " << c.overBottom << ", first delta " << c.deltas[0];
        EXPECT_EQ(other, 30) << "the other pane stays";
        EXPECT_EQ(bottomActive, c.overBottom);
    }
}

TEST_F(Paging, TheWheelNeverTurnsAPageAsATapWould)
{
    UseFullBook(80);
    // Tap paging on: a tap at the same point would page by rowsShown - 1.
    PutDword(u"Flags", DefaultFlags | FlagTapPaging);
    PutDword(u"LastPosition", 30);
    int row = -1, shown = 0;
    Run({[&] {
             shown = Top()->rowsShown;
             WheelOver(Top(), -WHEEL_DELTA);
         },
         [&] { row = Top()->topRow; }});
    // Guards that a page step and a notch differ, so a wheel taken as a tap would be seen.
    ASSERT_NE(shown - 1, WheelRowsPerNotch);
    EXPECT_EQ(row, 30 + WheelRowsPerNotch);
}

TEST_F(Paging, TheWheelLeavesThePanesAloneWhileADialogIsOpen)
{
    UseFullBook(80);
    PutDword(u"LastPosition", 30);
    int row = -1;
    bool dialogOpen = false;
    // Command 116 opens the search dialog, centred over the reading window.
    Run({[] { PostMessageW(Main(), WM_COMMAND, 116, 0); },  // the search dialog, centred
         [&] {
             dialogOpen = platform::user::InnermostModalWindow() != nullptr;
             // Beside the dialog, over the reading window, which the dialog
             // has disabled: the pointer's input does not reach it.
             platform::user::InputEventSink()->wheel(Top()->x + 2, Top()->y + 4, -WHEEL_DELTA);
         },
         [&] {
             row = Top()->topRow;
             // Escape closes the dialog so the run can end.
             Press(VK_ESCAPE);
         }});
    EXPECT_TRUE(dialogOpen);
    EXPECT_EQ(row, 30);
}

TEST_F(Paging, PageStepWithNothingShown)
{
    // An empty view shows no rows.
    TextView view{};
    view.rowsShown = 0;
    // Mode 1 steps rowsShown - 1, which is -1 for no rows, while mode 2 halves, giving 0; with 12
    // rows modes 1 and 3 step 11 and mode 4 steps 6.
    EXPECT_EQ(PageStep(1, &view), -1);
    EXPECT_EQ(PageStep(2, &view), 0);
    view.rowsShown = 12;
    EXPECT_EQ(PageStep(1, &view), 11);
    EXPECT_EQ(PageStep(4, &view), 6);
    EXPECT_EQ(PageStep(3, &view), 11);
}

}  // namespace
