// The scroll bar control: the codes each part of the bar sends, the thumb
// drag, the wheel, and how a position, range and page are kept in bounds.
#include <climits>

#include "scripted_screen.h"

namespace {

using uitest::ScriptedScreen;

// A bar 13 x 113 at x 200 of a full-screen window: arrows 0-12 and 100-112,
// the track between them (87 pixels), a thumb 13 pixels long (page 0).
constexpr int BarX = 200, BarH = 113, Mid = BarX + 6;

class ScrollBars : public ScriptedScreen {
protected:
    void SetUp() override
    {
        ScriptedScreen::SetUp();
        parent_ = makeMainWindow();
        bar_ = CreateWindowExW(0, u"SCROLLBAR", u"", WS_CHILD | WS_VISIBLE | SBS_VERT, BarX, 0, 13, BarH, parent_, nullptr,
                               nullptr, nullptr);
        ASSERT_NE(bar_, nullptr);
        set(0, 10, 0, 0);
        drain();
        uitest::Seen().clear();
    }
    int set(int min, int max, UINT page, int pos, UINT mask = SIF_RANGE | SIF_PAGE | SIF_POS)
    {
        SCROLLINFO info{sizeof info, mask, min, max, page, pos, 0};
        return static_cast<int>(SendMessageW(bar_, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info)));
    }
    // The (code, position) pairs the parent got since the last call, with
    // a check that each came from the bar as WM_VSCROLL.
    std::vector<std::pair<int, int>> codes()
    {
        std::vector<std::pair<int, int>> out;
        for (const MSG& m : seen(WM_VSCROLL, parent_)) {
            EXPECT_EQ(m.lParam, reinterpret_cast<LPARAM>(bar_));
            out.emplace_back(LOWORD(m.wParam), static_cast<short>(HIWORD(m.wParam)));
        }
        uitest::Seen().clear();
        return out;
    }
    using Codes = std::vector<std::pair<int, int>>;

    HWND parent_ = nullptr;
    HWND bar_ = nullptr;
};

TEST_F(ScrollBars, EachPartOfTheBarSendsItsCodeAndEndScroll)
{
    struct Case {
        const char* what;
        int pos;
        int y;
        Codes expected;
    };
    const Case cases[] = {
        {"up arrow", 5, 6, {{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}},
        {"down arrow", 5, 106, {{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}},
        {"track above the thumb", 5, 20, {{SB_PAGEUP, 0}, {SB_ENDSCROLL, 0}}},
        {"track below the thumb", 5, 90, {{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}},
        {"below the thumb at the top", 0, 30, {{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}},
        {"the thumb at the top, tapped", 0, 19, {{SB_THUMBPOSITION, 0}, {SB_ENDSCROLL, 0}}},
        {"the thumb at the bottom, tapped", 10, 93, {{SB_THUMBPOSITION, 10}, {SB_ENDSCROLL, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set(0, 10, 0, c.pos, SIF_POS);
        tap(Mid, c.y);
        drain();
        EXPECT_EQ(codes(), c.expected);
    }
}

TEST_F(ScrollBars, DraggingTheThumbTracksThenSetsThePosition)
{
    // The thumb runs over 74 pixels for positions 0 to 10.
    input()->penDown(Mid, 19);
    input()->penMove(Mid, 19 + 37);
    drain();
    EXPECT_EQ(codes(), (Codes{{SB_THUMBTRACK, 5}}));
    SCROLLINFO info{sizeof info, SIF_POS | SIF_TRACKPOS, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(bar_, SB_CTL, &info));
    EXPECT_EQ(info.nTrackPos, 5);
    EXPECT_EQ(info.nPos, 0) << "the bar does not move its own position";
    // Far past the end, off the bar too, the position stops at the maximum.
    input()->penMove(Mid + 50, 400);
    input()->penUp(Mid + 50, 400);
    drain();
    EXPECT_EQ(codes(), (Codes{{SB_THUMBTRACK, 10}, {SB_THUMBPOSITION, 10}, {SB_ENDSCROLL, 0}}));
}

TEST_F(ScrollBars, ThumbFollowsThePenWhileDraggedAndThePositionAfterwards)
{
    auto thumbAt = [](int y) { return pixel(Mid, y) == RGB(144, 144, 144) || pixel(Mid, y) == RGB(112, 112, 112); };
    EXPECT_TRUE(thumbAt(19));
    input()->penDown(Mid, 19);
    input()->penMove(Mid, 19 + 30);
    drain();
    EXPECT_TRUE(thumbAt(49));
    EXPECT_FALSE(thumbAt(19));
    input()->penUp(Mid, 49);
    drain();
    EXPECT_TRUE(thumbAt(19)) << "back at the position the parent left unchanged";
    set(0, 10, 0, 10, SIF_POS);
    drain();
    EXPECT_TRUE(thumbAt(93));
    EXPECT_FALSE(thumbAt(19));
}

TEST_F(ScrollBars, TheWheelSendsThreeLinesANotch)
{
    input()->wheel(Mid, 50, WHEEL_DELTA);
    drain();
    EXPECT_EQ(codes(), (Codes{{SB_LINEUP, 0}, {SB_LINEUP, 0}, {SB_LINEUP, 0}, {SB_ENDSCROLL, 0}}));
    input()->wheel(Mid, 50, -WHEEL_DELTA / 2);
    drain();
    EXPECT_TRUE(codes().empty()) << "half a notch is kept for later";
    input()->wheel(Mid, 50, -WHEEL_DELTA / 2);
    drain();
    EXPECT_EQ(codes(), (Codes{{SB_LINEDOWN, 0}, {SB_LINEDOWN, 0}, {SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}));
}

TEST_F(ScrollBars, SettingTheInformationKeepsItInBounds)
{
    struct Case {
        int min, max;
        UINT page;
        int pos;
        int expectMax;
        UINT expectPage;
        int expectPos;
    };
    const Case cases[] = {
        {0, 10, 0, 4, 10, 0, 4},   {0, 10, 0, 15, 10, 0, 10},
        {0, 10, 0, -3, 10, 0, 0},  {0, 10, 4, 10, 10, 4, 7},  // the last page starts at max - page + 1
        {0, 10, 20, 5, 10, 11, 0},                            // a page larger than the range
        {5, 2, 0, 3, 5, 0, 5},                                // a maximum below the minimum
        {-5, 5, 1, -9, 5, 1, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " page " << c.page << " pos " << c.pos);
        EXPECT_EQ(set(c.min, c.max, c.page, c.pos), c.expectPos);
        SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
        ASSERT_TRUE(SendMessageW(bar_, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(&info)));
        EXPECT_EQ(info.nMin, c.min);
        EXPECT_EQ(info.nMax, c.expectMax);
        EXPECT_EQ(info.nPage, c.expectPage);
        EXPECT_EQ(info.nPos, c.expectPos);
    }
    SCROLLINFO wrongSize{12, SIF_POS, 0, 0, 0, 3, 0};
    SendMessageW(bar_, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&wrongSize));
    EXPECT_EQ(SendMessageW(bar_, SBM_GETPOS, 0, 0), -5) << "a structure of the wrong size is ignored";
}

TEST_F(ScrollBars, WithNoRoomToMoveDisableNoScrollStopsThePen)
{
    set(0, 0, 0, 0);
    tap(Mid, 6);
    drain();
    EXPECT_EQ(codes(), (Codes{{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}})) << "the arrows still report";
    tap(Mid, 50);
    drain();
    EXPECT_TRUE(codes().empty()) << "no thumb, no page areas";
    set(0, 0, 0, 0, SIF_RANGE | SIF_DISABLENOSCROLL);
    tap(Mid, 6);
    drain();
    EXPECT_TRUE(codes().empty());
    set(0, 10, 0, 0, SIF_RANGE | SIF_DISABLENOSCROLL);
    tap(Mid, 6);
    drain();
    EXPECT_EQ(codes().size(), 2u) << "room to move enables it again";
}

TEST_F(ScrollBars, AlignedStylesTakeTheSystemWidth)
{
    HWND left = CreateWindowExW(0, u"SCROLLBAR", u"", WS_CHILD | WS_VISIBLE | SBS_VERT | SBS_LEFTALIGN, 30, 40, CW_USEDEFAULT,
                                CW_USEDEFAULT, parent_, nullptr, nullptr, nullptr);
    ASSERT_NE(left, nullptr);
    RECT r;
    GetWindowRect(left, &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXVSCROLL));
    // Placed later by the parent, it answers there.
    MoveWindow(left, 100, 200, 13, 60, TRUE);
    drain();
    uitest::Seen().clear();
    tap(106, 204);
    drain();
    const auto got = seen(WM_VSCROLL, parent_);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front().lParam, reinterpret_cast<LPARAM>(left));
    EXPECT_EQ(LOWORD(got.front().wParam), SB_LINEUP);
}

}  // namespace

TEST_F(ScrollBars, ABarAsLongAsAnIntReachesPaintsWithoutOverflow)
{
    // A parent may place a bar anywhere and make it as long as it likes (a
    // stored gutter of 0x7FFFFFFF once did): the arrow at its far end lies
    // near INT_MAX, and its middle must not overflow.
    for (int length : {INT_MAX, INT_MAX - 1, INT_MAX / 2 + 7}) {
        MoveWindow(bar_, BarX, 0, 13, length, TRUE);
        InvalidateRect(bar_, nullptr, TRUE);
        drain();
        RECT r;
        GetWindowRect(bar_, &r);
        EXPECT_EQ(r.top, 0);
        // The near arrow is drawn where it always is.
        tap(Mid, 6);
        drain();
        EXPECT_EQ(codes(), (Codes{{SB_LINEUP, 0}, {SB_ENDSCROLL, 0}})) << "length " << length;
    }
}
