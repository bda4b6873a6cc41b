// The "Choose Section" dialog in the running reader: what it returns, its
// scroll bar and keys, taps on groups, resizing, the task bar, and the
// second start that opens it.
#include <algorithm>

#include "content/lesson_loader.h"
#include "dialogs/chooser_dialog.h"
#include "platform/entry.h"
#include "platform/runtime.h"
#include "reader_session.h"
#include "shell/startup.h"
#include "startup/runtime.h"
#include "state/app_state.h"
#include "state/resource_ids.h"
#include "support/index_builder.h"

namespace {

constexpr int LongListEntries = 40;

// An open group of two entries (lessons 3 and 5), a closed group whose two
// entries (7 and 9) are hidden, then a long run of plain entries so that
// the list scrolls at any screen size used here.
Index ChooserIndex()
{
    Index index;
    index.record(Group(1), ShownOpen, 0, "aa")
        .record(Entry(3), Shown, 1, "bb")
        .record(Entry(5), Shown, 1, "cc")
        .record(Group(2), Shown, 0, "dd")
        .record(Entry(7), Hidden, 1, "ee")
        .record(Entry(9), Hidden, 1, "ff");
    for (int i = 0; i < LongListEntries; ++i) index.record(Entry(static_cast<uint16_t>(10 + i % 27)), Shown, 0, "gg");
    return index;
}

class ChooserDialog : public ReaderSession {
protected:
    void SetUp() override
    {
        ReaderSession::SetUp();
        std::map<int, std::vector<uint8_t>> lessons;
        for (int lesson = 1; lesson <= 36; ++lesson) lessons[lesson] = LessonOf(5);
        std::vector<uint8_t> index = ChooserIndex().bytes();
        index.insert(index.end(), 5, 0);
        lessons[IndexLesson] = index;
        UseBook(lessons);
    }

    static HWND Dialog() { return chooserState.dialog; }
    static TreeList* List() { return chooserState.list; }
    static SCROLLINFO Bar()
    {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_POS;
        GetScrollInfo(Dialog(), SB_VERT, &info);
        return info;
    }
    // Steps that open the chooser with the Index command.
    static Step OpenIndex()
    {
        return [] { PostMessageW(Main(), WM_COMMAND, CommandIndex, 0); };
    }
    // A tap on the middle of the text of row n, which must be the first
    // drawn row.
    static void TapFirstRow(int n = 0)
    {
        const TreeRow& row = List()->rows[n];
        POINT point{row.x + row.textWidth / 2, List()->top + row.rowHeight / 2};
        ClientToScreen(Dialog(), &point);
        Tap(point.x, point.y);
    }
    size_t Count(const std::string& line) const { return std::count(log_.begin(), log_.end(), line); }
};

TEST_F(ChooserDialog, OkReturnsTheOpeningLessonCancelZeroAndATapItsRow)
{
    struct Case {
        const char* what;
        std::function<void()> act;
        uint16_t returned;
        const char* ended;
    };
    const Case cases[] = {
        {"OK", [] { PostMessageW(Dialog(), WM_COMMAND, IDOK, 0); }, 5, "dialog \"Choose Section\" -> 1"},
        {"Escape", [] { Key(VK_ESCAPE); }, 0, "dialog \"Choose Section\" -> 2"},
        {"Cancel", [] { PostMessageW(Dialog(), WM_COMMAND, IDCANCEL, 0); }, 0, "dialog \"Choose Section\" -> 2"},
        // Enter chooses the highlighted lesson; the caption's OK keeps the
        // lesson of the opening wherever the highlight went.
        {"Enter", [] { Key(VK_RETURN); }, 5, "dialog \"Choose Section\" -> 1"},
        {"Down and Enter",
         [] {
             Key(VK_DOWN);
             Key(VK_DOWN);
             Key(VK_RETURN);
         },
         10, "dialog \"Choose Section\" -> 1"},
        {"Up and OK",
         [] {
             Key(VK_UP);
             PostMessageW(Dialog(), WM_COMMAND, IDOK, 0);
         },
         5, "dialog \"Choose Section\" -> 1"},
        {"a tap on the entry of lesson 3",
         [] {
             // Scrolled so that the entry of lesson 3 is the first drawn row.
             SendMessageW(Dialog(), WM_VSCROLL, SB_LINEDOWN, 0);
             TapFirstRow(1);
         },
         3, "dialog \"Choose Section\" -> 1"},
    };
    for (const Case& c : cases) {
        uint16_t returned = 0xFFFF;
        uint16_t lessonAfter = 0;
        Run({[&] { returned = ChooseSection(appState.instance, Main(), 5, &appState.font); }, [&] { c.act(); },
             [&] { lessonAfter = appState.Lesson; }});
        EXPECT_EQ(returned, c.returned) << c.what;
        EXPECT_EQ(Count(c.ended), 1u) << c.what;
        EXPECT_EQ(lessonAfter, 1u) << c.what << ": the caller alone moves the reader";
    }
}

TEST_F(ChooserDialog, TheIndexCommandGoesToAChosenLessonOnly)
{
    uint16_t afterOk = 0, afterTap = 0;
    Run({OpenIndex(), [] { PostMessageW(Dialog(), WM_COMMAND, IDOK, 0); }, [&] { afterOk = appState.Lesson; }, OpenIndex(),
         [] { SendMessageW(Dialog(), WM_VSCROLL, SB_LINEDOWN, 0); }, [] { TapFirstRow(1); },
         [&] { afterTap = appState.Lesson; }});
    EXPECT_EQ(afterOk, 1u);
    EXPECT_EQ(afterTap, 3u);
    EXPECT_EQ(GetDword(u"Lesson"), 3u);
}

TEST_F(ChooserDialog, ScrollBarCodesMoveTheListWithinItsRangeAndTheBarFollows)
{
    struct Case {
        const char* what;
        int startTop;  // -1: the largest top row
        WPARAM code;
        int thumb;     // for the thumb codes, as a signed 16-bit number
        int expected;  // -1: the largest top row
    };
    const Case cases[] = {
        {"line down", 3, SB_LINEDOWN, 0, 4},
        {"line up", 3, SB_LINEUP, 0, 2},
        {"line up at the top", 0, SB_LINEUP, 0, 0},
        {"bottom moves one row", 3, SB_BOTTOM, 0, 4},
        {"bottom at the largest top row", -1, SB_BOTTOM, 0, -1},
        {"top", 5, SB_TOP, 0, 0},
        {"thumb position", 0, SB_THUMBPOSITION, 7, 7},
        {"thumb track", 9, SB_THUMBTRACK, 2, 2},
        {"thumb above the range", 4, SB_THUMBTRACK, -5, 0},
        {"thumb below the range", 4, SB_THUMBPOSITION, 30000, -1},
        {"thumb past 16 bits", 4, SB_THUMBPOSITION, 0xFFFF, 0},
        {"end scroll", 4, SB_ENDSCROLL, 0, 4},
    };
    Run({OpenIndex(),
         [&] {
             ASSERT_NE(List(), nullptr);
             const int maxTop = List()->maxTopRow;
             ASSERT_GT(maxTop, 10);
             for (const Case& c : cases) {
                 const int start = c.startTop < 0 ? maxTop : c.startTop;
                 SendMessageW(Dialog(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, start), 0);
                 ASSERT_EQ(List()->topRow, start) << c.what;
                 SendMessageW(Dialog(), WM_VSCROLL, MAKEWPARAM(c.code, static_cast<uint16_t>(c.thumb)), 0);
                 const int expected = c.expected < 0 ? maxTop : c.expected;
                 EXPECT_EQ(List()->topRow, expected) << c.what;
                 const SCROLLINFO bar = Bar();
                 EXPECT_EQ(bar.nMin, 0) << c.what;
                 EXPECT_EQ(bar.nMax, maxTop) << c.what;
                 EXPECT_EQ(bar.nPos, expected) << c.what;
             }
             // A page is the rows the last paint drew.
             SendMessageW(Dialog(), WM_VSCROLL, SB_TOP, 0);
             const int page = List()->rowsShown;
             SendMessageW(Dialog(), WM_VSCROLL, SB_PAGEDOWN, 0);
             EXPECT_EQ(List()->topRow, std::min(page, maxTop));
             SendMessageW(Dialog(), WM_VSCROLL, SB_PAGEUP, 0);
             EXPECT_EQ(List()->topRow, 0);
         },
         [] { PostMessageW(Dialog(), WM_COMMAND, IDCANCEL, 0); }});
}

// The keys move a highlight that opens on the current lesson's row; the
// list scrolls as little as it takes to show it, and the bar follows. Each
// case starts on lesson 5's row (row 2) scrolled out of view above; keys
// that are not the list's leave both where they are.
TEST_F(ChooserDialog, ArrowPageHomeAndEndKeysMoveTheHighlightIntoViewOtherKeysNothing)
{
    constexpr int Page = -2;   // the row a page below row 2
    constexpr int Shown = -1;  // whatever top row shows the highlight
    struct Case {
        unsigned key;
        int highlight;
        int topRow;
    };
    // Rows 4 and 5 are hidden; the first row after them is 6.
    const Case cases[] = {{VK_DOWN, 3, 3},        {VK_UP, 1, 1},
                          {VK_PRIOR, 0, 0},       {VK_HOME, 0, 0},
                          {VK_NEXT, Page, Shown}, {VK_END, 6 + LongListEntries - 1, Shown},
                          {VK_RIGHT, 2, 5},       {'A', 2, 5}};
    for (const Case& c : cases) {
        int opened = -1, before = -1, highlight = -1, top = -1, bar = -1, shown = 0, maxTop = -1, ordinal = -1;
        Run({[] { ChooseSection(appState.instance, Main(), 5, &appState.font); },
             [&] {
                 opened = List()->highlight;
                 SendMessageW(Dialog(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 5), 0);
                 before = List()->topRow;
                 shown = List()->rowsShown;
                 Key(c.key);
             },
             [&] {
                 highlight = List()->highlight;
                 top = List()->topRow;
                 bar = Bar().nPos;
                 maxTop = List()->maxTopRow;
                 ordinal = 0;
                 for (int i = 0; i < highlight; ++i) ordinal += (List()->rows[i].flags & RowVisible) ? 1 : 0;
                 shown = List()->rowsShown;
                 PostMessageW(Dialog(), WM_COMMAND, IDCANCEL, 0);
             }});
        SCOPED_TRACE("key " + std::to_string(c.key));
        EXPECT_EQ(opened, 2) << "the highlight opens on lesson 5";
        EXPECT_EQ(before, 5);
        const int expected = c.highlight == Page ? 2 + (shown - 1) + 2 : c.highlight;
        EXPECT_EQ(highlight, expected);
        if (c.topRow != Shown) {
            EXPECT_EQ(top, c.topRow);
        }
        if (c.highlight != 2) {
            EXPECT_GE(ordinal, top) << "the moved highlight is drawn";
            EXPECT_LT(ordinal, top + shown) << "the moved highlight is drawn";
        }
        EXPECT_LE(top, maxTop);
        EXPECT_EQ(bar, top);
    }
}

// Enter, Space and taps on groups: the dialog stays, the group opens or
// closes, the highlight stays on it.
TEST_F(ChooserDialog, EnterAndSpaceOpenAndCloseTheHighlightedGroup)
{
    std::string visible;
    auto bits = [&] {
        for (int i = 0; i < 6; ++i) visible += (List()->rows[i].flags & RowVisible) ? '1' : '0';
        visible += ' ';
    };
    Run({[] { ChooseSection(appState.instance, Main(), 5, &appState.font); },
         [&] {
             bits();
             Key(VK_DOWN);  // group 2, closed
             Key(VK_RETURN);
         },
         [&] {
             bits();
             Key(VK_SPACE);
         },
         [&] {
             bits();
             Key(VK_HOME);  // group 1, open
             Key(VK_SPACE);
         },
         [&] {
             bits();
             EXPECT_EQ(List()->highlight, 0);
             EXPECT_EQ(Bar().nMax, List()->maxTopRow) << "the range follows the rows shown";
             PostMessageW(Dialog(), WM_COMMAND, IDCANCEL, 0);
         }});
    EXPECT_EQ(visible, "111100 111111 111100 100100 ");
    EXPECT_EQ(Count("dialog \"Choose Section\" -> 2"), 1u) << "only Cancel ended it";
}

TEST_F(ChooserDialog, TappingAGroupTogglesItAndUpdatesTheRange)
{
    int openRange = 0, closedRange = 0, reopenedRange = 0;
    bool stillOpen = false;
    Run({OpenIndex(),
         [&] {
             openRange = Bar().nMax;
             TapFirstRow();
         },
         [&] {
             closedRange = Bar().nMax;
             stillOpen = Dialog() != nullptr;
             TapFirstRow();
         },
         [&] {
             reopenedRange = Bar().nMax;
             PostMessageW(Dialog(), WM_COMMAND, IDCANCEL, 0);
         }});
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(closedRange, openRange - 2) << "the group's two entries are hidden";
    EXPECT_EQ(reopenedRange, openRange);
    EXPECT_EQ(Count("dialog \"Choose Section\" -> 2"), 1u);
}

TEST_F(ChooserDialog, ResizingKeepsOpenGroupsOpenAndReturnsToTheTopWhenAllFits)
{
    bool openAfterResize = false, entriesShown = false;
    int topWhenAllFits = -1, rangeWhenAllFits = -1;
    Run({OpenIndex(),
         [] {
             // Open the closed second group (its row is the fourth).
             TreeList_Toggle(List(), &List()->rows[3]);
             SendMessageW(Dialog(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 6), 0);
             MoveWindow(Dialog(), 0, 0, 200, 300, TRUE);
         },
         [&] {
             const TreeList* list = List();
             openAfterResize = (list->rows[3].flags & RowOpen) != 0;
             entriesShown = (list->rows[4].flags & RowVisible) && (list->rows[5].flags & RowVisible);
             // Tall enough for every row: the list goes back to its top.
             MoveWindow(Dialog(), 0, 0, 240, 2000, TRUE);
         },
         [&] {
             topWhenAllFits = List()->topRow;
             rangeWhenAllFits = Bar().nMax;
             PostMessageW(Dialog(), WM_COMMAND, IDCANCEL, 0);
         }});
    EXPECT_TRUE(openAfterResize);
    EXPECT_TRUE(entriesShown);
    EXPECT_EQ(topWhenAllFits, 0);
    EXPECT_EQ(rangeWhenAllFits, 0);
}

// The built-in book at Lesson 11: the group "האותיות" (stored open, hidden
// under the closed second gate) is revealed with the lesson and shown
// closed, through the relayout of the dialog's full-screen resize.
TEST_F(ChooserDialog, TheBuiltInBookShowsTheGroupOfTheCurrentLessonClosed)
{
    char error[256] = {};
    ASSERT_TRUE(Platform_InstallBookPack(EmbeddedBookPack, EmbeddedBookPackSize, error, sizeof error)) << error;
    PutDword(u"Lesson", 11);
    int entry = -1, group = -1;
    uint8_t entryFlags = 0, groupFlags = 0;
    uint16_t groupKey = 0;
    Run({OpenIndex(), [&] {
             const TreeList* list = List();
             for (int i = 0; i < list->rowCount && entry < 0; ++i)
                 if (list->rows[i].key == Entry(11)) entry = i;
             if (entry > 0) {
                 group = entry - 1;
                 entryFlags = list->rows[entry].flags;
                 groupFlags = list->rows[group].flags;
                 groupKey = list->rows[group].key;
             }
             PostMessageW(Dialog(), WM_COMMAND, IDCANCEL, 0);
         }});
    ASSERT_GT(entry, 0);
    EXPECT_NE(groupKey & KeyGroup, 0) << "the row above the lesson's is its group's";
    EXPECT_NE(entryFlags & RowVisible, 0);
    EXPECT_NE(groupFlags & RowVisible, 0) << "the lesson's group is shown";
    EXPECT_EQ(groupFlags & RowOpen, 0) << "and closed";
}

// The screen changing size (a script's size line, the desktop's window
// resized) reaches the chooser: it covers the new screen, lays the list out
// for it with its WM_SIZE, and keeps its open groups and its scroll position.
TEST_F(ChooserDialog, AScreenSizeChangeResizesItToTheNewScreenKeepingGroupsAndScroll)
{
    // Where every row fits, the list goes back to its top.
    const struct {
        int width, height, topRow;
    } sizes[] = {{300, 400, 6}, {320, 240, 6}, {240, 320, 6}, {480, 1200, 0}};
    struct Seen {
        RECT dialog{};
        int listWidth = 0, listHeight = 0;
        bool groupOpen = false, entriesShown = false;
        int topRow = -1, barPos = -1;
    };
    std::vector<Seen> seen;
    std::vector<Step> steps{OpenIndex(), [] {
                                // Open the closed second group (its row is the fourth) and scroll.
                                TreeList_Toggle(List(), &List()->rows[3]);
                                SendMessageW(Dialog(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 6), 0);
                            }};
    for (const auto& size : sizes) {
        steps.push_back([size] { platform::startup::RunningScreen()->resize(size.width, size.height); });
        steps.push_back([&seen] {
            Seen s;
            GetWindowRect(Dialog(), &s.dialog);
            s.listWidth = List()->width;
            s.listHeight = List()->height;
            s.groupOpen = (List()->rows[3].flags & RowOpen) != 0;
            s.entriesShown = (List()->rows[4].flags & RowVisible) && (List()->rows[5].flags & RowVisible);
            s.topRow = List()->topRow;
            s.barPos = Bar().nPos;
            seen.push_back(s);
        });
    }
    steps.push_back([] { PostMessageW(Dialog(), WM_COMMAND, IDCANCEL, 0); });
    Run(steps);
    ASSERT_EQ(seen.size(), std::size(sizes));
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(std::to_string(sizes[i].width) + "x" + std::to_string(sizes[i].height));
        const Seen& s = seen[i];
        EXPECT_EQ(s.dialog.left, 0);
        EXPECT_EQ(s.dialog.top, 0);
        EXPECT_EQ(s.dialog.right, sizes[i].width) << "the chooser covers the new screen";
        EXPECT_EQ(s.dialog.bottom, sizes[i].height);
        EXPECT_GT(s.listWidth, sizes[i].width / 2) << "the list was laid out for the new width";
        EXPECT_GT(s.listHeight, sizes[i].height / 2);
        EXPECT_TRUE(s.groupOpen) << "the opened group stays open";
        EXPECT_TRUE(s.entriesShown);
        EXPECT_EQ(s.topRow, sizes[i].topRow) << "the scroll position stays";
        EXPECT_EQ(s.barPos, sizes[i].topRow);
    }
    EXPECT_EQ(Count("dialog \"Choose Section\" -> 2"), 1u);
}

TEST_F(ChooserDialog, ActivatingItInFullScreenHidesTheTaskBarAgain)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = u"HHTaskBar";
    RegisterClassW(&wc);
    HWND bar = CreateWindowExW(0, u"HHTaskBar", u"", WS_POPUP | WS_VISIBLE, 0, 300, 240, 20, nullptr, nullptr, nullptr, nullptr);
    PutDword(u"FullScreen", 1, true);
    bool hiddenAtOpening = false, hiddenOnActivation = false;
    Run({OpenIndex(), [&] {
             hiddenAtOpening = !IsWindowVisible(bar);
             ShowWindow(bar, SW_SHOW);
             SendMessageW(Dialog(), WM_ACTIVATE, WA_ACTIVE, 0);
             hiddenOnActivation = !IsWindowVisible(bar);
             PostMessageW(Dialog(), WM_COMMAND, IDCANCEL, 0);
         }});
    EXPECT_TRUE(hiddenAtOpening);
    EXPECT_TRUE(hiddenOnActivation);
    DestroyWindow(bar);
    UnregisterClassW(u"HHTaskBar", nullptr);
}

TEST_F(ChooserDialog, ASecondStartWhileTheReaderIsInFrontOpensTheIndex)
{
    HWND handedOver = reinterpret_cast<HWND>(1);
    bool opened = false;
    Run({[&] { handedOver = InitInstance(SW_SHOW); },
         [&] {
             opened = Dialog() != nullptr;
             PostMessageW(Dialog(), WM_COMMAND, IDCANCEL, 0);
         }});
    EXPECT_EQ(handedOver, nullptr);
    EXPECT_TRUE(opened);
    EXPECT_EQ(Count("dialog \"Choose Section\""), 1u);
    EXPECT_EQ(GetDword(u"Lesson"), 1u);
}

// The chooser's state is one block: a request for the Index while it is up
// (another program sending the command, or a second start) leaves the open
// chooser as it is and opens no second one.
TEST_F(ChooserDialog, ARequestForTheIndexWhileItIsUpOpensNoSecondOne)
{
    struct Case {
        const char* what;
        std::function<void()> request;
    };
    const Case cases[] = {
        {"the Index command", [] { SendMessageW(Main(), WM_COMMAND, CommandIndex, 0); }},
        {"a second start", [] { InitInstance(SW_SHOW); }},
    };
    for (const Case& c : cases) {
        bool sameDialog = false, sameList = false;
        uint16_t lessonAfter = 0;
        Run({OpenIndex(),
             [&] {
                 const HWND dialog = Dialog();
                 const TreeList* list = List();
                 c.request();
                 sameDialog = Dialog() == dialog && IsWindow(dialog);
                 sameList = List() == list && list != nullptr;
                 SendMessageW(Dialog(), WM_VSCROLL, SB_LINEDOWN, 0);
             },
             [] {
                 // The first drawn row is now the entry of lesson 3.
                 TapFirstRow(1);
             },
             [&] { lessonAfter = appState.Lesson; }},
            true);
        EXPECT_TRUE(sameDialog) << c.what;
        EXPECT_TRUE(sameList) << c.what;
        EXPECT_EQ(Count("dialog \"Choose Section\""), 1u) << c.what;
        EXPECT_EQ(lessonAfter, 3u) << c.what << ": the open chooser still works";
    }
}

}  // namespace
