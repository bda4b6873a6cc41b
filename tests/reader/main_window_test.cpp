// The main window: the Reverse and Bookmark checks, closing requests, the
// two kinds of menu bar and the close box (at the start in full screen and
// with full screen turned on later), the shortcuts (text size, full
// screen, bookmark) and when they act.
#include <algorithm>
#include <functional>
#include <vector>

#include "backend/headless/headless_screen.h"
#include "chooser/bookmarks.h"
#include "gdi/gdi_internal.h"
#include "state/registry_values.h"
#include "user/window_manager.h"

#include "export/clipboard_export.h"
#include "platform/runtime.h"
#include "reader/menu_checks.h"
#include "reader/panes.h"
#include "reader/reading_window.h"
#include "reader_session.h"
#include "state/app_state.h"
#include "state/pane_state.h"
#include "state/safe_alloc.h"
#include "view/text_view.h"

namespace {

using MainWindow = ReaderSession;

// Reads the state of one item in the menu that CommandMenu gives for a button; FALSE makes
// GetMenuItemInfoW find the item by its command identifier, not by its position, and only
// MFS_CHECKED is looked at.
bool Checked(int button, UINT command)
{
    MENUITEMINFOW item{};
    item.cbSize = 44;
    item.fMask = MIIM_STATE;
    GetMenuItemInfoW(CommandMenu(button), command, FALSE, &item);
    return (item.fState & MFS_CHECKED) != 0;
}

// The command is posted in the first step and read in the second, because PostMessageW only queues
// it. The flags are compared with DefaultFlags | FlagReverse, so the run must start from the
// default flags. The last Run is a fresh start whose check mark can only come from the stored
// Flags value.
TEST_F(MainWindow, ReverseTogglesItsCheckAndTheOptionAndIsShownAtTheNextStart)
{
    UseFullBook(5);
    bool checkedBefore = true, checkedAfter = false;
    uint32_t flagsAfter = 0;
    Run({[&] {
             // Read before the command is posted, so this is the state the start gives.
             checkedBefore = Checked(40001, 122);
             PostMessageW(Main(), WM_COMMAND, 122, 0);
         },
         [&] {
             checkedAfter = Checked(40001, 122);
             flagsAfter = appState.Flags;
         }});
    EXPECT_FALSE(checkedBefore);
    EXPECT_TRUE(checkedAfter);
    EXPECT_EQ(flagsAfter, DefaultFlags | FlagReverse);
    EXPECT_EQ(GetDword(u"Flags"), DefaultFlags | FlagReverse);
    bool checkedAtStart = false;
    Run({[&] { checkedAtStart = Checked(40001, 122); }});
    EXPECT_TRUE(checkedAtStart);
}

// Command 123 is posted so that the current lesson is marked; Right then moves to a lesson whose
// check must be clear, and Left comes back to the marked one, whose check must show again.
TEST_F(MainWindow, BookmarkCheckFollowsTheLesson)
{
    UseFullBook(5);
    bool onBookmarked = false, afterMove = true, back = false;
    Run({[] { PostMessageW(Main(), WM_COMMAND, 123, 0); },
         [&] {
             onBookmarked = Checked(40001, 123);
             Key(VK_RIGHT);
         },
         [&] {
             afterMove = Checked(40001, 123);
             Key(VK_LEFT);
         },
         [&] { back = Checked(40001, 123); }});
    EXPECT_TRUE(onBookmarked);
    EXPECT_FALSE(afterMove);
    EXPECT_TRUE(back);
}

// Each case sends one message with a WINDOWPOS and says whether the window must be gone right
// after it. Only WM_WINDOWPOSCHANGED with both SWP_NOACTIVATE and the 0x10000 bit closes; either
// flag alone leaves it open, while 1023 closes with no flags.
TEST_F(MainWindow, OutsideRequestsCloseTheReaderWithTheSettingsSaved)
{
    UseFullBook(5);
    struct Case {
        UINT message;
        UINT flags;
        bool closes;
    };
    for (const Case& c : {Case{1023, 0, true}, Case{WM_WINDOWPOSCHANGED, SWP_NOACTIVATE, false},
                          Case{WM_WINDOWPOSCHANGED, SWP_NOACTIVATE | 0x10000, true}, Case{WM_WINDOWPOSCHANGED, 0x10000, false}}) {
        // Reset before each case, so the 3 read afterwards comes from this case's Right key and
        // the save, not from the case before.
        PutDword(u"Lesson", 1);
        bool stillOpen = false;
        Run({[&] { Key(VK_RIGHT); },
             [&] {
                 // Only the flags differ between cases. The struct lives on this step's stack,
                 // which is enough because SendMessageW handles the message before it returns.
                 WINDOWPOS position{Main(), nullptr, 0, 0, 240, 320, c.flags};
                 SendMessageW(Main(), c.message, 0, reinterpret_cast<LPARAM>(&position));
                 // Checked straight after the synchronous send, before any later step could close
                 // the window.
                 stillOpen = IsWindow(Main()) != FALSE;
             }});
        EXPECT_EQ(stillOpen, !c.closes) << "message " << c.message << " flags " << std::hex << c.flags;
        EXPECT_EQ(GetDword(u"Lesson"), 3u) << "saved either way";
    }
}

// Allocation function that fails every request; installed through SetSafeAllocFunction to make the
// next allocation run out of memory.
void* NoMemory(size_t) { return nullptr; }

// A command that runs out of memory keeps its panes: the user is told at
// once, and the settings are saved and the run ended by the main window
// when the command is over, not under it.
TEST_F(MainWindow, RunningOutOfMemoryLeavesThePanesToTheCommandAndEndsTheRunAfterIt)
{
    UseFullBook(5);
    const TextView* held = nullptr;
    const TextView *topAfter = nullptr, *bottomAfter = nullptr;
    bool textReadable = false;
    Run({[&] { Key(VK_RIGHT); },
         [&] {
             held = appState.topView;
             // Queued before the failure so that the error box is answered with IDOK at once. IDOK
             // is 1, which is the "-> 1" looked for in the log.
             Platform_QueueMessageBoxAnswer(IDOK);
             // Only the ExportLesson call runs with the failing allocator; passing nullptr
             // afterwards puts the normal one back within the same step.
             SetSafeAllocFunction(&NoMemory);
             ExportLesson(held, 0);
             SetSafeAllocFunction(nullptr);
             topAfter = appState.topView;
             bottomAfter = paneState.bottomView;
             // The && order matters: held->text is only read once the top view is known still to
             // be the held one.
             textReadable = topAfter == held && held->text && held->text[0] != 0;
         },
         [] { ADD_FAILURE() << "the run goes on after it ran out of memory"; }},
        true);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(topAfter, held) << "the view the command holds is still there";
    EXPECT_NE(bottomAfter, nullptr);
    EXPECT_TRUE(textReadable);
    EXPECT_NE(std::find(log_.begin(), log_.end(), "messagebox \"There is not enough memory, aborting\" \"Error\" -> 1"),
              log_.end());
    EXPECT_EQ(GetDword(u"Lesson"), 3u) << "the settings were saved";
    // Read after Run has returned, so this shows the views were released after the command
    // finished, not during it.
    EXPECT_EQ(appState.topView, nullptr) << "and the views released, once the command was over";
    EXPECT_EQ(stepsRun_, 2u);
}

// The version is set through TAVREL_OS_VERSION before each start. 4.20 keeps the menu at the top;
// 4.21 and 5.0 put it at the bottom, and 3.0 does so only when MenuBarOnBottom is 1, as in the
// last case.
TEST_F(MainWindow, TheSystemVersionChoosesTheMenuBar)
{
    UseFullBook(5);
    struct Case {
        const char* version;
        uint32_t sharedSwitch;
        int onBottom;
    };
    for (const Case& c : {Case{"4.20", 0, 0}, Case{"4.21", 0, 1}, Case{"5.0", 0, 1}, Case{"3.0", 1, 1}}) {
        setenv("TAVREL_OS_VERSION", c.version, 1);
        // Written for every case, so the 1 from the last case cannot leak into an earlier one.
        PutDword(u"MenuBarOnBottom", c.sharedSwitch, true);
        int onBottom = -1, itemsGo = 0, itemsBottom = 0;
        RECT bar{}, top{};
        Run({[&] {
            onBottom = appState.MenuBarOnBottom;
            itemsGo = GetMenuItemCount(CommandMenu(40001));
            itemsBottom = GetMenuItemCount(CommandMenu(40003));
            GetWindowRect(appState.menuBar, &bar);
            // Only the top view's x and y are kept; right and bottom stay 0 and are never
            // compared.
            top = RECT{appState.topView->x, appState.topView->y, 0, 0};
        }});
        // Placed after Run, so it labels only the expectations below with the version.
        SCOPED_TRACE(c.version);
        EXPECT_EQ(onBottom, c.onBottom);
        // At the bottom the Go menu holds 23 items and the top pane starts at y 0. At the top the
        // Go menu holds just its 2 pop-ups and the pane starts right under the bar, at the bar's
        // height.
        if (c.onBottom) {
            EXPECT_EQ(itemsGo, 23) << "the Go sub-menu, Full Screen, Points, Night, Wide Lines and Justify among them";
            EXPECT_EQ(itemsBottom, 6) << "the Bottom sub-menu";
            EXPECT_EQ(bar.bottom, 320) << "at the bottom of the screen";
            EXPECT_EQ(top.top, 0);
        } else {
            EXPECT_EQ(itemsGo, 2) << "the whole menu, both pop-ups";
            EXPECT_EQ(bar.top, 0);
            EXPECT_EQ(top.top, bar.bottom - bar.top);
        }
    }
}

// A key pressed and let go with modifiers held around it.
void Press(unsigned key, const std::vector<unsigned>& held = {})
{
    // Every modifier goes down before the key and comes up after it. They are released in the same
    // order as pressed, not in reverse.
    auto* input = platform::user::InputEventSink();
    for (unsigned m : held) input->key(m, true);
    input->key(key, true);
    input->key(key, false);
    for (unsigned m : held) input->key(m, false);
}

bool ScreenIsFullScreen()
{
    // dynamic_cast gives null when the current screen is not the headless one, and then the answer
    // is false.
    auto* screen = dynamic_cast<platform::backend::HeadlessScreen*>(platform::gdi::CurrentScreen());
    return screen && screen->fullScreen();
}

// Each case starts from a stored FontSize and a cleared SteppedFontSize, and every press is
// followed by a step that reads both panes. For example, from 12, Ctrl+= gives 14 and then 16,
// Ctrl+- gives 14, and Ctrl+0 goes back to 12. A size not on the list, such as 13, steps to 14. At
// 72 and 10 the size stays where it is.
TEST_F(MainWindow, TextSizeKeysStepThroughTheChoosersSizesAndCtrlZeroGoesBack)
{
    UseFullBook(5);
    struct Press_ {
        unsigned key;
        std::vector<unsigned> held;
        int32_t size;  // both panes' size afterwards
    };
    struct Case {
        const char* name;
        int32_t stored;
        std::vector<Press_> presses;
        uint32_t storedAtExit;   // FontSize: the size chosen
        uint32_t steppedAtExit;  // SteppedFontSize: the size stepped to, 0 for none
    };
    const Case cases[] = {
        {"plus, plus, minus, back",
         12,
         {{VK_OEM_PLUS, {VK_CONTROL}, 14},
          {VK_OEM_PLUS, {VK_CONTROL}, 16},
          {VK_OEM_MINUS, {VK_CONTROL}, 14},
          {'0', {VK_CONTROL}, 12}},
         12,
         0},
        {"Ctrl+Shift+= and the keypad",
         12,
         {{VK_OEM_PLUS, {VK_CONTROL, VK_SHIFT}, 14}, {VK_ADD, {VK_CONTROL}, 16}, {VK_SUBTRACT, {VK_CONTROL}, 14}},
         12,
         14},
        {"a size the list lacks steps to its neighbour", 13, {{VK_OEM_PLUS, {VK_CONTROL}, 14}, {'0', {VK_CONTROL}, 13}}, 13, 0},
        {"at the ends the size stays", 72, {{VK_OEM_PLUS, {VK_CONTROL}, 72}, {'0', {VK_CONTROL}, 72}}, 72, 0},
        {"the smallest", 10, {{VK_OEM_MINUS, {VK_CONTROL}, 10}}, 10, 0},
        {"Ctrl+0 without a step changes nothing", 20, {{'0', {VK_CONTROL}, 20}}, 20, 0},
        {"without Ctrl the keys are no shortcut", 12, {{VK_OEM_PLUS, {}, 12}, {'0', {}, 12}}, 12, 0},
        {"the size stepped to is stored apart from the chosen one", 12, {{VK_OEM_MINUS, {VK_CONTROL}, 11}}, 12, 11},
    };
    for (const Case& c : cases) {
        PutDword(u"FontSize", static_cast<uint32_t>(c.stored));
        PutDword(u"SteppedFontSize", 0);
        std::vector<ReaderSession::Step> steps;
        std::vector<int32_t> top, bottom, expected;
        for (const Press_& p : c.presses) {
            // Captures the press by reference; this is sound because it lives in the cases array,
            // which outlasts Run.
            steps.push_back([&p] { Press(p.key, p.held); });
            // Runs as its own step after the press, so the key has been handled before the sizes
            // are read.
            steps.push_back([&] {
                top.push_back(appState.topView->font.size);
                bottom.push_back(paneState.bottomView->font.size);
            });
            expected.push_back(p.size);
        }
        // One start per case; at exit the chosen size and the size stepped to are stored apart, as
        // the last case shows: FontSize stays 12 while SteppedFontSize becomes 11.
        Run(steps);
        EXPECT_EQ(top, expected) << c.name;
        EXPECT_EQ(bottom, expected) << c.name;
        EXPECT_EQ(GetDword(u"FontSize"), c.storedAtExit) << c.name;
        EXPECT_EQ(GetDword(u"SteppedFontSize"), c.steppedAtExit) << c.name;
    }
}

// Three starts. The first steps 16 down to 14 and then to 12 and exits, storing 12 as the size
// stepped to. The second opens at 12, and Ctrl+0 goes back to the chosen 16 and clears
// SteppedFontSize to 0. The third opens at 16.
TEST_F(MainWindow, CtrlZeroGoesBackToTheChosenSizeAfterARestart)
{
    UseFullBook(5);
    PutDword(u"FontSize", 16);
    std::vector<int32_t> sizes;
    auto look = [&] { sizes.push_back(appState.topView->font.size); };
    // Two steps down, an exit; the next start shows the size stepped to, and
    // Ctrl+0 goes back to the chosen 16, which the run after keeps.
    Run({[&] {
        Press(VK_OEM_MINUS, {VK_CONTROL});
        Press(VK_OEM_MINUS, {VK_CONTROL});
    }});
    EXPECT_EQ(GetDword(u"FontSize"), 16u);
    EXPECT_EQ(GetDword(u"SteppedFontSize"), 12u);
    Run({[&] {
             look();
             Press('0', {VK_CONTROL});
         },
         look});
    EXPECT_EQ(GetDword(u"FontSize"), 16u);
    EXPECT_EQ(GetDword(u"SteppedFontSize"), 0u);
    Run({look});
    EXPECT_EQ(sizes, (std::vector<int32_t>{12, 16, 16}));
}

// Tab makes the commentary pane active, so Ctrl+= steps only the bottom pane: 12 to 14 to 16.
// After a second Tab, Ctrl+- steps only the main text: 12 to 11. The commentary's own size is
// stored as CommentarySize, and 0 there means it follows the main text.
TEST_F(MainWindow, TheCommentaryTakesItsOwnSizeFromTheKeysInItsPaneAndKeepsIt)
{
    UseFullBook(5);
    PutDword(u"FontSize", 12);
    struct Sizes {
        int32_t top, bottom;
        // The defaulted comparison lets whole vectors of Sizes be compared in EXPECT_EQ.
        bool operator==(const Sizes&) const = default;
    };
    std::vector<Sizes> seen;
    auto look = [&] { seen.push_back(Sizes{appState.topView->font.size, paneState.bottomView->font.size}); };
    // Tab makes the commentary active: its keys step it alone; back in the
    // main text they step the main text alone.
    Run({[&] {
             look();
             Press(VK_TAB, {});
             Press(VK_OEM_PLUS, {VK_CONTROL});
         },
         [&] {
             look();
             Press(VK_OEM_PLUS, {VK_CONTROL});
         },
         [&] {
             look();
             Press(VK_TAB, {});
             Press(VK_OEM_MINUS, {VK_CONTROL});
         },
         look});
    EXPECT_EQ(seen, (std::vector<Sizes>{{12, 12}, {12, 14}, {12, 16}, {11, 16}}));
    EXPECT_EQ(GetDword(u"CommentarySize"), 16u);

    // The next start has it; Ctrl+0 in the commentary lets it follow the
    // main text again.
    seen.clear();
    Run({[&] {
             look();
             Press(VK_TAB, {});
             // Pressed in the commentary pane, so it clears the commentary's own size, and the
             // pane takes the main text's 11.
             Press('0', {VK_CONTROL});
         },
         look});
    EXPECT_EQ(seen, (std::vector<Sizes>{{11, 16}, {11, 11}}));
    EXPECT_EQ(GetDword(u"CommentarySize"), 0u);
}

// Each wheel event is sent at (100, 100) with Ctrl held only around it. From 12: +WHEEL_DELTA
// gives 14, and -2*WHEEL_DELTA gives two steps down to 11. The first 60 changes nothing. The
// second 60 brings the total to a full WHEEL_DELTA, giving 12, so part turns add up before a step
// is taken.
TEST_F(MainWindow, CtrlWithTheWheelStepsTheTextSize)
{
    UseFullBook(5);
    PutDword(u"FontSize", 12);
    PutDword(u"LastPosition", 2);
    std::vector<int32_t> sizes;
    int row = -1;
    auto wheel = [](int delta) {
        auto* input = platform::user::InputEventSink();
        input->key(VK_CONTROL, true);
        input->wheel(100, 100, delta);
        input->key(VK_CONTROL, false);
    };
    Run({[&] { wheel(WHEEL_DELTA); },
         [&] {
             sizes.push_back(appState.font.size);
             wheel(-2 * WHEEL_DELTA);
         },
         [&] {
             sizes.push_back(appState.font.size);
             wheel(60);
         },
         [&] {
             sizes.push_back(appState.font.size);
             wheel(60);
         },
         [&] {
             sizes.push_back(appState.font.size);
             // With LastPosition 2, the top row still being 2 after every wheel event shows Ctrl
             // turned the wheel away from scrolling.
             row = appState.topView->topRow;
         }});
    EXPECT_EQ(sizes, (std::vector<int32_t>{14, 11, 11, 12}));
    EXPECT_EQ(row, 2) << "Ctrl with the wheel scrolls nothing";
}

TEST_F(MainWindow, F11AndTheMenuItemTurnFullScreenOnAndOffAndEscapeLeavesIt)
{
    UseFullBook(5);
    struct State {
        bool screen, checked;
        uint32_t stored;
    };
    // The stored FullScreen value is read from SharedKey with 7 as the default, so 7 means nothing
    // has been stored yet.
    auto now = [] {
        return State{ScreenIsFullScreen(), Checked(40001, 40010),
                     static_cast<uint32_t>(ReadRegDword(SharedKey, u"FullScreen", 7))};
    };
    std::vector<State> seen;
    Run({[&] {
             seen.push_back(now());
             Press(VK_F11);
         },
         [&] {
             seen.push_back(now());
             Press(VK_ESCAPE);
         },
         [&] {
             seen.push_back(now());
             Press(VK_ESCAPE);  // not in full screen: nothing
         },
         [&] {
             seen.push_back(now());
             // Sent synchronously; it has to toggle exactly as F11 does, turning full screen back
             // on here.
             SendMessageW(Main(), WM_COMMAND, 40010, 0);  // the menu item
         },
         [&] { seen.push_back(now()); }});
    ASSERT_EQ(seen.size(), 5u);
    // One array serves both the screen and the menu check, because the two must always agree.
    const bool expected[] = {false, true, false, false, true};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].screen, expected[i]) << "step " << i;
        EXPECT_EQ(seen[i].checked, expected[i]) << "step " << i;
    }
    EXPECT_EQ(seen[0].stored, 7u) << "nothing stored before the first toggle";
    EXPECT_EQ(seen[1].stored, 1u);
    EXPECT_EQ(seen[2].stored, 0u);
    EXPECT_EQ(seen[4].stored, 1u);
    // The next start opens in full screen, with the item checked.
    State atStart{};
    // A new start reads the stored 1 and opens in full screen with the item checked.
    Run({[&] { atStart = now(); }});
    EXPECT_TRUE(atStart.screen);
    EXPECT_TRUE(atStart.checked);
}

// Whether a pane shows any pixel in the selection colour.
bool PaneShowsSelection(const TextView* view)
{
    // Scans every pixel of the pane's rectangle in the main window's DC and stops at the first one
    // in COLOR_HIGHLIGHT. The DC from GetDC is handed back with ReleaseDC before returning.
    HDC dc = GetDC(appState.mainWindow);
    bool seen = false;
    for (int y = view->y; y < view->y + view->height && !seen; ++y)
        for (int x = view->x; x < view->x + view->width && !seen; ++x) seen = GetPixel(dc, x, y) == GetSysColor(COLOR_HIGHLIGHT);
    ReleaseDC(appState.mainWindow, dc);
    return seen;
}

// Full screen is turned on first so that Escape has two things to undo. The first Escape must
// clear the selection, with the pane reading -1, and only the second leaves full screen.
TEST_F(MainWindow, ASelectionLivesInOnePaneAndEscapeTakesItBeforeLeavingFullScreen)
{
    UseFullBook(5);
    struct Seen {
        int pane;
        bool topShows, bottomShows, fullScreen;
    };
    auto now = [] {
        return Seen{ReadingWindow_SelectionPane(), PaneShowsSelection(appState.topView), PaneShowsSelection(paneState.bottomView),
                    ScreenIsFullScreen()};
    };
    std::vector<Seen> seen;
    Run({[&] { Press(VK_F11); },
         [&] {
             ReadingWindow_SelectAll(PaneTop);
             seen.push_back(now());
             // Selecting in the bottom pane must take the selection away from the top one, so at
             // most one pane shows it.
             ReadingWindow_SelectAll(PaneBottom);
             seen.push_back(now());
             Press(VK_ESCAPE);
         },
         [&] {
             seen.push_back(now());
             Press(VK_ESCAPE);
         },
         [&] { seen.push_back(now()); }});
    ASSERT_EQ(seen.size(), 4u);
    const Seen expected[] = {
        {PaneTop, true, false, true},     // selected in the top pane
        {PaneBottom, false, true, true},  // the bottom pane takes it
        {-1, false, false, true},         // the first Escape takes it away
        {-1, false, false, false},        // the second leaves full screen
    };
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].pane, expected[i].pane) << "step " << i;
        EXPECT_EQ(seen[i].topShows, expected[i].topShows) << "step " << i;
        EXPECT_EQ(seen[i].bottomShows, expected[i].bottomShows) << "step " << i;
        EXPECT_EQ(seen[i].fullScreen, expected[i].fullScreen) << "step " << i;
    }
}

// For each window kind, Ctrl+Q is pressed while that window is open and then again after Escape
// has closed it. Only the second Ctrl+Q may end the run, so stepsRun_ is 4 and the empty fifth
// step never runs.
TEST_F(MainWindow, ShortcutsActOnlyWhileNoDialogOrMenuIsOpen)
{
    UseFullBook(5);
    // Ctrl+Q under the About box (F1), the Index (Ctrl+D) and the Go menu
    // reaches the open window, not the reader: each time the reader is still
    // there when the window is closed with Escape; then Ctrl+Q ends the run.
    struct Case {
        const char* name;
        // std::function lets lambdas of different types share one array.
        std::function<void()> open;
    };
    const Case cases[] = {
        {"About", [] { Press(VK_F1); }},
        {"Index", [] { Press('D', {VK_CONTROL}); }},
        {"Go menu", [] { Tap(12, 12); }},
    };
    for (const Case& c : cases) {
        bool modalOpen = false, mainAfterEscape = false;
        Run({[&] { c.open(); },
             [&] {
                 // The window opened in the step before has to be modal by now, or the first
                 // Ctrl+Q would prove nothing.
                 modalOpen = platform::user::InnermostModalWindow() != nullptr;
                 Press('Q', {VK_CONTROL});
             },
             [&] { Press(VK_ESCAPE); },
             [&] {
                 mainAfterEscape = IsWindow(Main()) && platform::user::InnermostModalWindow() == nullptr;
                 Press('Q', {VK_CONTROL});
             },
             [&] {}},
            true);
        EXPECT_TRUE(modalOpen) << c.name;
        EXPECT_TRUE(mainAfterEscape) << c.name;
        EXPECT_EQ(stepsRun_, 4u) << c.name << ": Ctrl+Q ended the run only with nothing open";
    }
}

// Ctrl+B must mark the lesson and set the same menu check that command 123 sets.
TEST_F(MainWindow, CtrlBTogglesTheBookmarkAsTheMenuDoes)
{
    UseFullBook(5);
    bool afterFirst = false, menuCheck = false;
    Run({[] { Press('B', {VK_CONTROL}); },
         [&] {
             afterFirst = Bookmarks_Contains() != 0;
             menuCheck = Checked(40001, 123);
         }});
    EXPECT_TRUE(afterFirst);
    EXPECT_TRUE(menuCheck);
}

TEST_F(MainWindow, FullScreenPutsACloseBoxOnTheCommandBarThatCloses)
{
    UseFullBook(5);
    // Stored before the run, so the reader starts in full screen with the close box already there.
    PutDword(u"FullScreen", 1, true);
    Run({[&] {
             RECT bar{};
             GetWindowRect(appState.menuBar, &bar);
             // The close box is the bar's last item, at its right end.
             Tap(bar.right - 6, (bar.top + bar.bottom) / 2);
         },
         [&] {}},
        true);
    EXPECT_EQ(stepsRun_, 1u) << "the tap on the close box ended the run";
    EXPECT_EQ(GetDword(u"Lesson"), 1u) << "settings saved";
}

// F11 and the menu's item give what a start in full screen gives: the
// close box on the command bar and the shell's task bar hidden. Leaving
// full screen takes both back.
TEST_F(MainWindow, FullScreenTurnedOnLaterAddsTheCloseBoxAndHidesTheTaskBarAndLeavingTakesThemBack)
{
    // A visible pop-up of class HHTaskBar is made at y 300, and its visibility is read to see
    // whether the reader hides it. Both the window and its class are removed at the end.
    UseFullBook(5);
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = u"HHTaskBar";
    RegisterClassW(&wc);
    HWND taskBar =
        CreateWindowExW(0, u"HHTaskBar", u"", WS_POPUP | WS_VISIBLE, 0, 300, 240, 20, nullptr, nullptr, nullptr, nullptr);
    struct Seen {
        LRESULT barItems;
        bool taskBarShown;
    };
    // TB_BUTTONCOUNT counts the command bar's buttons, so the close box shows up as one extra
    // button.
    auto now = [&] { return Seen{SendMessageW(appState.menuBar, TB_BUTTONCOUNT, 0, 0), IsWindowVisible(taskBar) != FALSE}; };
    // Where the close box is while there is one.
    auto tapBarEnd = [] {
        RECT bar{};
        GetWindowRect(appState.menuBar, &bar);
        Tap(bar.right - 6, (bar.top + bar.bottom) / 2);
    };
    std::vector<Seen> seen;
    Run({[&] {
             seen.push_back(now());
             Press(VK_F11);
         },
         [&] {
             seen.push_back(now());
             Press(VK_F11);
         },
         [&] {
             seen.push_back(now());
             // Outside full screen there is no close box here, so this tap must not end the run.
             tapBarEnd();  // nothing there any more
         },
         [&] { SendMessageW(Main(), WM_COMMAND, 40010, 0); },
         [&] {
             seen.push_back(now());
             tapBarEnd();
         },
         [&] {}},
        true);
    ASSERT_EQ(seen.size(), 4u);
    // Later counts are measured against this first, windowed count, so the test does not depend on
    // how many buttons the bar has.
    const LRESULT windowed = seen[0].barItems;
    EXPECT_TRUE(seen[0].taskBarShown);
    EXPECT_EQ(seen[1].barItems, windowed + 1) << "F11 adds the close box";
    EXPECT_FALSE(seen[1].taskBarShown) << "and hides the task bar";
    EXPECT_EQ(seen[2].barItems, windowed) << "leaving full screen takes the close box away";
    EXPECT_TRUE(seen[2].taskBarShown) << "and shows the task bar";
    EXPECT_EQ(seen[3].barItems, windowed + 1) << "the menu's item does as F11";
    EXPECT_FALSE(seen[3].taskBarShown);
    // The fifth step's tap ends the run; the empty sixth step must never run.
    EXPECT_EQ(stepsRun_, 5u) << "the tap on the close box, and only that one, ended the run";
    DestroyWindow(taskBar);
    UnregisterClassW(u"HHTaskBar", nullptr);
}

}  // namespace

namespace {

// The reader is told to close while a message box is up: the box ends
// without an answer first, then the window goes and the settings are saved.
TEST_F(MainWindow, ClosingWhileTheBookmarkQuestionIsUpEndsTheQuestionFirst)
{
    UseFullBook(5);
    const std::string question = "messagebox \"Remove Bookmark?\\n\\nCancel - Don't ask again\" \"Bookmark\" -> 0";
    // Both 1023 and WM_CLOSE are tried. Each round runs three starts: one that marks the lesson,
    // one that asks to remove the mark and is closed while the box is up, and one that checks the
    // mark is still there.
    for (UINT close : {1023u, static_cast<UINT>(WM_CLOSE)}) {
        SCOPED_TRACE("message " + std::to_string(close));
        PutDword(u"Lesson", 1);
        // This start only marks the lesson; the mark is kept for the next start.
        Run({[] { PostMessageW(Main(), WM_COMMAND, 123, 0); }});  // bookmarked
        bool boxWasUp = false;
        const int code = Run({[] { PostMessageW(Main(), WM_COMMAND, 123, 0); },
                              [&] {
                                  // The box is found by its class name while the question is still
                                  // waiting for an answer.
                                  boxWasUp = FindWindowW(u"#MessageBox", nullptr) != nullptr;
                                  PostMessageW(Main(), close, 0, 0);
                              }});
        // The run ends normally, and the "-> 0" in the log shows the box was ended without an
        // answer.
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(boxWasUp);
        EXPECT_NE(std::find(log_.begin(), log_.end(), question), log_.end());
        EXPECT_EQ(GetDword(u"Lesson"), 1u) << "the settings were saved";
        // If the question is asked again, the bookmark was not removed when the box ended
        // unanswered.
        Run({[] { PostMessageW(Main(), WM_COMMAND, 123, 0); }, [] {}});
        EXPECT_NE(std::find(log_.begin(), log_.end(),
                            "messagebox \"Remove Bookmark?\\n\\nCancel - Don't ask again\" \"Bookmark\" -> 2"),
                  log_.end())
            << "the bookmark was kept, so the next Bookmark asks again";
    }
}

// A book without lessons: the error box shown while the window is being
// made, and the end of the run under it.
TEST_F(MainWindow, TheRunEndsCleanlyUnderTheBoxOfAMissingLesson)
{
    // An empty map gives a book without lessons, so an error box comes up while the window is
    // being made. In one round input simply ends; in the other, 1023 is posted under the box.
    // Either way Run must return 0 with Lesson left at 1.
    UseBook({});
    for (bool closeUnderTheBox : {false, true}) {
        SCOPED_TRACE(closeUnderTheBox ? "closed under the box" : "input ends");
        std::vector<Step> steps;
        if (closeUnderTheBox) steps.push_back([] { PostMessageW(Main(), 1023, 0, 0); });
        EXPECT_EQ(Run(steps), 0);
        ASSERT_FALSE(log_.empty());
        // rfind with position 0 is a starts-with test; the answer after "-> " is left unchecked.
        EXPECT_EQ(log_.front().rfind("messagebox \"Resource not found\" \"Error\" -> ", 0), 0u) << log_.front();
        EXPECT_EQ(GetDword(u"Lesson"), 1u);
    }
}

}  // namespace
