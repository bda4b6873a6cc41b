// Selecting with the pen in the panes: a drag selects and turns no page, a
// press that stays within the drag distance is still a tap, a tap while
// there is a selection only takes it away, Shift with a
// press extends the selection, a drag past the pane's foot scrolls it, the
// middle button does nothing, and no press leaves the capture behind.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backend/screen.h"
#include "dialogs/keyboard.h"
#include "export/clipboard_export.h"
#include "export/selection_export.h"
#include "platform/runtime.h"
#include "reader/panes.h"
#include "reader/reading_window.h"
#include "reader/selecting.h"
#include "reader_session.h"
#include "relayouts.h"
#include "state/app_state.h"
#include "state/pane_state.h"
#include "state/resource_ids.h"
#include "user/window_manager.h"
#include "view/book_code.h"
#include "view/selection.h"
#include "view/text_view.h"
#include "view/view_internal.h"

namespace {

using Selecting = ReaderSession;

// Read on every call rather than cached, so each step sees the top pane's view as it stands at
// that moment.
TextView* Top() { return appState.topView; }
platform::backend::EventSink* Input() { return platform::user::InputEventSink(); }

// A point of the top pane, in per cent of its width and height.
POINT InTop(int xPercent, int yPercent)
{
    // Integer percentages of the pane's own rectangle, truncated: for a pane at x 0 and 240 pixels
    // wide, 50 per cent gives x 120 and 3 per cent gives x 7.
    return POINT{Top()->x + Top()->width * xPercent / 100, Top()->y + Top()->height * yPercent / 100};
}

// What a pen gesture left behind.
struct After {
    // The top pane's first shown row, as Top()->topRow gives it; the tests compare it before and
    // after a gesture to tell whether a page turned.
    int row;
    int pane;  // the pane with the selection, or -1
    // True while some window holds the mouse capture.
    bool captured;
    // What Selecting_Pressed() reports; every test that checks it expects it false once the pen is
    // up.
    bool pressed;
};
// The clipboard's Unicode text, empty when it holds none.
std::u16string ClipboardText()
{
    // ReadClipboard reports a length in bytes; halving it gives the count of UTF-16 units, so a
    // trailing odd byte is dropped. The buffer is freed even when it is null, which std::free
    // allows.
    size_t length = 0;
    uint8_t* data = ReadClipboard(&length, 0);
    std::u16string text;
    if (data) text.assign(reinterpret_cast<const char16_t*>(data), length / 2);
    std::free(data);
    return text;
}

// A full keystroke: down and then up, so no key is left held for the next step.
void PressKey(unsigned key)
{
    Input()->key(key, true);
    Input()->key(key, false);
}

// A snapshot of the state the assertions read, taken in a later step than the one that sent the
// input.
After Now() { return After{Top()->topRow, ReadingWindow_SelectionPane(), GetCapture() != nullptr, Selecting_Pressed()}; }

TEST_F(Selecting, APressTurnsThePageUnlessItBecomesADrag)
{
    UseFullBook(80);
    // The system's drag distance. A move of exactly this much each way still counts as a tap; one
    // pixel more makes it a drag.
    const int drag = GetSystemMetrics(SM_CXDRAG);
    struct Case {
        const char* what;
        int dx, dy;  // the pen's move before it is let go
        bool turns, selects;
    };
    // Each case moves the pen once between press and release. The fourth case crosses the drag
    // distance and so turns no page, but it ends where it began and selects nothing.
    const Case cases[] = {
        {"no move: a tap", 0, 0, true, false},
        {"a move within the drag distance: still a tap", drag, -drag, true, false},
        {"across: a drag", -(drag + 1), 0, false, true},
        {"down within the row: a drag that ends where it began", 0, drag + 1, false, false},
        {"far across and down", -60, 30, false, true},
    };
    for (const Case& c : cases) {
        // Each case writes the starting position back to 0 before it runs, so every case starts
        // from the same place.
        PutDword(u"LastPosition", 0);
        int before = -1;
        After after{};
        // The pen events go in one step and the snapshot is taken in the next, after the window
        // has handled them.
        Run({[&] {
                 before = Top()->topRow;
                 const POINT p = InTop(50, 70);  // the lower half: a tap pages forward
                 Input()->penDown(p.x, p.y);
                 Input()->penMove(p.x + c.dx, p.y + c.dy);
                 Input()->penUp(p.x + c.dx, p.y + c.dy);
             },
             [&] { after = Now(); }});
        EXPECT_EQ(after.pane, c.selects ? PaneTop : -1) << c.what;
        // A tap in the lower half pages forward, so the first row shown must move down the book. A
        // drag must leave it where it was.
        if (c.turns) EXPECT_GT(after.row, before) << c.what;
        else EXPECT_EQ(after.row, before) << c.what;
        // Neither a tap nor a drag may leave the capture held or the press flag set once the pen
        // is up.
        EXPECT_FALSE(after.captured) << c.what;
        EXPECT_FALSE(after.pressed) << c.what;
    }
}

// A tap while there is a selection, in the tapped pane or the other one,
// only takes the selection away; the next tap turns the page as taps do.
TEST_F(Selecting, ATapThatTakesTheSelectionAwayTurnsNoPage)
{
    UseFullBook(80);
    // The selection is made in each pane in turn, while the tap always lands in the top pane.
    for (const int selected : {PaneTop, PaneBottom}) {
        SCOPED_TRACE(selected == PaneTop ? "selected in the tapped pane" : "selected in the other pane");
        PutDword(u"LastPosition", 0);
        int before = -1;
        After cleared{}, turned{};
        auto tap = [] {
            const POINT p = InTop(50, 70);  // the lower half: a tap pages forward
            Input()->penDown(p.x, p.y);
            Input()->penUp(p.x, p.y);
        };
        Run({[&] {
                 // The selection is made in the same step as the tap, so the tap meets it.
                 ReadingWindow_SelectAll(selected);
                 before = Top()->topRow;
                 tap();
             },
             [&] {
                 cleared = Now();
                 // A second tap, in the step after the first has been handled, now meets no
                 // selection.
                 tap();
             },
             [&] { turned = Now(); }});
        EXPECT_EQ(cleared.pane, -1) << "the selection is taken away";
        EXPECT_EQ(cleared.row, before) << "and no page turned";
        EXPECT_FALSE(cleared.captured);
        // Both taps land at the same point, so a page turn on the second tap shows that the first
        // one only cleared the selection.
        EXPECT_GT(turned.row, before) << "the next tap turns the page";
    }
}

TEST_F(Selecting, TheDragSelectsFromThePressToThePenAndShiftExtendsIt)
{
    UseFullBook(80);
    // The two readings of focus start unequal, at -1 and -2, so a step that never ran cannot make
    // them match by chance.
    int anchor = -1, focus = -1, extendedAnchor = -1, extendedFocus = -1, expectedFocus = -2, row = -1, rowAfter = -2;
    Run({[&] {
             // The drag runs from right to left and from the 10 per cent row down to the 20 per
             // cent row, so the selection spans more than one position.
             const POINT from = InTop(80, 10), to = InTop(20, 20);
             Input()->penDown(from.x, from.y);
             Input()->penMove(to.x, to.y);
             Input()->penUp(to.x, to.y);
         },
         [&] {
             anchor = Top()->selAnchor;
             focus = Top()->selFocus;
             row = Top()->topRow;
             const POINT p = InTop(50, 40);
             // The caret position under the Shift-press point is worked out before the press, so
             // it is the target the extended focus must reach.
             expectedFocus = TextView_CaretAt(Top(), p.x, p.y);
             // Shift is held down across both the press and the release, and let go only after
             // them.
             Input()->key(VK_SHIFT, true);
             Input()->penDown(p.x, p.y);
             Input()->penUp(p.x, p.y);
             Input()->key(VK_SHIFT, false);
         },
         [&] {
             extendedAnchor = Top()->selAnchor;
             extendedFocus = Top()->selFocus;
             rowAfter = Top()->topRow;
         }});
    EXPECT_NE(anchor, focus);
    EXPECT_EQ(extendedAnchor, anchor) << "Shift keeps where the selection began";
    EXPECT_EQ(extendedFocus, expectedFocus);
    // The Shift-press point lies on a different row from the drag's end, so the focus must really
    // have moved.
    EXPECT_NE(extendedFocus, focus);
    EXPECT_EQ(rowAfter, row) << "Shift with a press turns no page";
}

TEST_F(Selecting, DraggingBelowThePaneScrollsItAndTheMiddleButtonDoesNothing)
{
    UseFullBook(80);
    // The view starts at position 0, which makes the expected row count after three scrolling
    // moves exactly 3.
    PutDword(u"LastPosition", 0);
    After dragged{}, middled{};
    Run({[&] {
             const POINT p = InTop(50, 50);
             Input()->penDown(p.x, p.y);
             // Three moves to 10 pixels below the pane's foot. The test expects each move to
             // scroll the pane by one row.
             for (int i = 0; i < 3; ++i) Input()->penMove(p.x, Top()->y + Top()->height + 10);
         },
         [&] {
             // The pen is still down at this point, so the capture is expected to be held.
             dragged = Now();
             const POINT p = InTop(50, 50);
             Input()->penUp(p.x, Top()->y + Top()->height + 10);
             // The row and the selection are reset directly, so the middle-button results are
             // compared against 0 and -1 and not against what the drag left.
             Top()->topRow = 0;
             // With the selection cleared, the pane reading -1 afterwards shows that the middle
             // press selected nothing.
             ReadingWindow_ClearSelection();
             Input()->buttonDown(platform::backend::MouseButton::Middle, p.x, p.y);
             Input()->buttonUp(platform::backend::MouseButton::Middle, p.x, p.y);
         },
         [&] { middled = Now(); }});
    EXPECT_EQ(dragged.row, 3) << "a row a move";
    EXPECT_EQ(dragged.pane, PaneTop);
    EXPECT_TRUE(dragged.captured) << "the press holds the pen while it lasts";
    EXPECT_EQ(middled.row, 0);
    EXPECT_EQ(middled.pane, -1);
    EXPECT_FALSE(middled.captured);
}

TEST_F(Selecting, CopyTakesTheDraggedSelectionAndTheDesktopIsOfferedIt)
{
    UseFullBook(80);
    // A code page mode, where Copy gives Unicode text.
    PutDword(u"FontAsciiBase", 224);
    std::u16string copied, selected, lesson;
    bool offeredAfterDrag = false;
    Run({[&] {
             // With nothing selected, Copy takes the lesson. That text is kept only to show that a
             // dragged selection copies less than the whole.
             SendMessageW(Main(), WM_COMMAND, CommandCopy, 0);
             lesson = ClipboardText();
             const POINT from = InTop(80, 10), to = InTop(20, 20);
             Input()->penDown(from.x, from.y);
             Input()->penMove(to.x, to.y);
             Input()->penUp(to.x, to.y);
         },
         [&] {
             // Read after the drag has been handled: the drag alone must make the program the
             // owner of the primary selection.
             offeredAfterDrag = OwnsPrimarySelection();
             int result = -1;
             // The reference text comes straight from the selection exporter with the current
             // flags. The status written to result is not checked. The returned buffer is released
             // with std::free.
             WCHAR* text = Export_RenderSelection(Top(), ReversingRunsWith(appState.Flags), &result);
             if (text) selected = text;
             std::free(text);
             SendMessageW(Main(), WM_COMMAND, CommandCopy, 0);
             copied = ClipboardText();
         }});
    EXPECT_TRUE(offeredAfterDrag);
    ASSERT_FALSE(selected.empty());
    EXPECT_LT(selected.size(), lesson.size());
    // Copy with a selection must give exactly what the exporter renders for it.
    EXPECT_EQ(copied, selected);
}

TEST_F(Selecting, ASelectionHoldsThroughEveryNewLayoutAndTheDesktopsOfferEndsWithIt)
{
    UseFullBook(80);
    PutDword(u"FontAsciiBase", 224);
    auto drag = [] {
        const POINT from = InTop(80, 10), to = InTop(20, 30);
        Input()->penDown(from.x, from.y);
        Input()->penMove(to.x, to.y);
        Input()->penUp(to.x, to.y);
    };
    auto copy = [] {
        SendMessageW(Main(), WM_COMMAND, CommandCopy, 0);
        return ClipboardText();
    };
    for (const Relayout& relayout : Relayouts) {
        PutDword(u"LastPosition", 0);
        // Each relayout changes settings, so they are put back before the next relayout is tried.
        PutBackRelayoutSettings();
        SelectedRun before{}, after{};
        std::u16string copied, copiedAfter;
        // The offers start true and are expected false, and the pane starts at -2 and is expected
        // -1, so a step that did not run fails the test.
        bool offeredAfter = false, offeredWithNewLesson = true, offeredAfterEscape = true;
        int paneWithNewLesson = -2;
        // The drag is its own step; the selection it leaves is read in the next one.
        Run({drag,
             [&] {
                 before = SelectedRun{Top()->selAnchor, Top()->selFocus};
                 copied = copy();
                 // The relayout is the last act of this step, so the following step sees its
                 // result.
                 relayout.run();
             },
             [&] {
                 after = SelectedRun{Top()->selAnchor, Top()->selFocus};
                 copiedAfter = copy();
                 offeredAfter = OwnsPrimarySelection();
                 PressKey(VK_RIGHT);  // the next article: the selection's lesson goes
             },
             [&] {
                 paneWithNewLesson = ReadingWindow_SelectionPane();
                 offeredWithNewLesson = OwnsPrimarySelection();
                 // A fresh drag in the new lesson, so that the Escape in the next step has a
                 // selection to end.
                 drag();
             },
             [&] { PressKey(VK_ESCAPE); }, [&] { offeredAfterEscape = OwnsPrimarySelection(); }});
        // An empty selection would make the equality checks below pass vacuously, so this stops
        // the case here.
        ASSERT_LT(before.from, before.to) << relayout.what;
        EXPECT_EQ(after.from, before.from) << relayout.what;
        EXPECT_EQ(after.to, before.to) << relayout.what;
        // The failure message reports the lengths of the two copies rather than their text.
        EXPECT_TRUE(copiedAfter == copied) << relayout.what << ": Copy took " << copiedAfter.size() << " units, not "
                                           << copied.size();
        EXPECT_TRUE(offeredAfter) << relayout.what;
        EXPECT_EQ(paneWithNewLesson, -1) << relayout.what;
        EXPECT_FALSE(offeredWithNewLesson) << relayout.what;
        EXPECT_FALSE(offeredAfterEscape) << relayout.what;
    }
}

TEST_F(Selecting, CtrlASelectsTheActivePanesWholeLesson)
{
    UseFullBook(80);
    PutDword(u"FontAsciiBase", 224);
    int topPane = -2, bottomPane = -2;
    bool wholeTop = false, offered = false;
    std::u16string lesson, copied;
    // Ctrl is held across a full press and release of A.
    auto ctrlA = [] {
        Input()->key(VK_CONTROL, true);
        Input()->key('A', true);
        Input()->key('A', false);
        Input()->key(VK_CONTROL, false);
    };
    Run({[&] { ctrlA(); },
         [&] {
             topPane = ReadingWindow_SelectionPane();
             offered = OwnsPrimarySelection();
             // From the first string's reading start to the last's reading end.
             TextView probe = *Top();
             TextView_SelectAll(&probe);
             wholeTop = probe.selAnchor == Top()->selAnchor && probe.selFocus == Top()->selFocus;
             SendMessageW(Main(), WM_COMMAND, CommandCopy, 0);
             copied = ClipboardText();
             // Once the selection is cleared, Copy takes the whole lesson; that text is what the
             // copied selection is compared against.
             ReadingWindow_ClearSelection();
             SendMessageW(Main(), WM_COMMAND, CommandCopy, 0);
             lesson = ClipboardText();
             // Tab is expected to make the bottom pane the active one, since the next Ctrl-A must
             // select there.
             Input()->key(VK_TAB, true);
             Input()->key(VK_TAB, false);
         },
         [&] { ctrlA(); }, [&] { bottomPane = ReadingWindow_SelectionPane(); }});
    EXPECT_EQ(topPane, PaneTop);
    EXPECT_TRUE(wholeTop);
    EXPECT_TRUE(offered);
    // The whole lesson's text but for the last line's end.
    ASSERT_GT(copied.size(), 2u);
    // The copied selection must be a prefix of the lesson's text.
    EXPECT_EQ(lesson.substr(0, copied.size()), copied);
    // After that prefix the lesson may hold only carriage returns, line feeds and spaces, or
    // nothing at all.
    EXPECT_EQ(lesson.find_first_not_of(u"\r\n ", copied.size()), std::u16string::npos);
    EXPECT_EQ(bottomPane, PaneBottom);
}

TEST_F(Selecting, TheContextMenuSearchesForTheSelectionAndOpensFromTheKeys)
{
    UseFullBook(80);
    std::string selectedLetters, searched;
    int markStart = 0, markEnd = 0, selectionStart = 0;
    bool menuOnRightClick = false, menuOnShiftF10 = false, menuOnMenuKey = false;
    const TextView* markedView = nullptr;
    Run({[&] {
             // A drag along the first row selects some of its letters.
             const POINT from = InTop(90, 2), to = InTop(60, 2);
             Input()->penDown(from.x, from.y);
             Input()->penMove(to.x, to.y);
             Input()->penUp(to.x, to.y);
         },
         [&] {
             const SelectionBounds bounds = TextView_SelectionBounds(Top());
             // Only the selection's first run is read, starting at its start.
             const SelectedRun run = Selection_RunAt(bounds, bounds.start);
             selectionStart = run.from;
             for (int i = run.from; i < run.to; ++i)
                 if (!IsMarkCode(Top()->text[i])) selectedLetters += static_cast<char>(Top()->text[i]);
             // The search string has no space at either end.
             selectedLetters.erase(0, selectedLetters.find_first_not_of(' '));
             // If the text is all spaces, find_last_not_of returns npos and npos + 1 wraps to 0,
             // which empties the string; the ASSERT below then catches it.
             selectedLetters.erase(selectedLetters.find_last_not_of(' ') + 1);
             const POINT p = InTop(50, 50);
             // A right click anywhere in the pane, with the selection still in place.
             Input()->buttonDown(platform::backend::MouseButton::Right, p.x, p.y);
             Input()->buttonUp(platform::backend::MouseButton::Right, p.x, p.y);
         },
         [&] {
             // A modal window being open is taken as the sign that the context menu is up.
             menuOnRightClick = platform::user::InnermostModalWindow() != nullptr;
             // Copy, Copy Lesson, Search for Selection.
             PressKey(VK_DOWN);
             PressKey(VK_DOWN);
             PressKey(VK_DOWN);
             PressKey(VK_RETURN);
         },
         [&] {
             searched = appState.searchString;
             markedView = ReadingWindow_ActiveView();
             // The active view's mark shows the hit the search found.
             markStart = markedView->markStart;
             markEnd = markedView->markEnd;
             // Shift is held around F10 only.
             Input()->key(VK_SHIFT, true);
             PressKey(VK_F10);
             Input()->key(VK_SHIFT, false);
         },
         [&] {
             menuOnShiftF10 = platform::user::InnermostModalWindow() != nullptr;
             // The menu is closed before the next key, so that the menu key is not handled by a
             // menu that is already open.
             PressKey(VK_ESCAPE);
         },
         [&] { PressKey(VK_APPS); },
         [&] {
             menuOnMenuKey = platform::user::InnermostModalWindow() != nullptr;
             PressKey(VK_ESCAPE);
         }});
    ASSERT_FALSE(selectedLetters.empty());
    EXPECT_TRUE(menuOnRightClick);
    EXPECT_EQ(searched, selectedLetters);
    EXPECT_GT(markEnd, markStart) << "a hit is shown";
    // The hit must differ from where the selection itself starts.
    EXPECT_NE(markStart, selectionStart) << "the next hit, not the selection itself";
    EXPECT_TRUE(menuOnShiftF10);
    EXPECT_TRUE(menuOnMenuKey);
}

TEST_F(Selecting, SearchForSelectionTakesBareLettersAndSaysWhatItLeavesOut)
{
    // Lesson 1 begins with a short record of marked letters and points
    // ('E' a bet with dagesh, 16 a kaf with a mark, 21 and 31 points) and a
    // record of 60 codes, longer than the search box.
    std::vector<uint8_t> first = {0x21, 0, 'E', 21, 'y', 'd', 31, 16, 'a', 0};
    const std::vector<uint8_t> rest = LessonOf(30, 60);
    first.insert(first.end(), rest.begin(), rest.end());
    std::map<int, std::vector<uint8_t>> lessons;
    // Lessons 1 to 36 are built; only lesson 1 gets the prepared records, and every other lesson
    // gets LessonOf(30).
    for (int lesson = 1; lesson <= 36; ++lesson) lessons[lesson] = lesson == 1 ? first : LessonOf(30);
    UseBook(lessons);
    // The prefixes of the log lines for the two message boxes. Matching a prefix tells which
    // message was shown without fixing the whole text.
    const std::string toBox = "messagebox \"The search box holds 33 letters";
    const std::string toParagraph = "messagebox \"A search looks within one paragraph: ";
    struct Case {
        const char* what;
        int from, to;  // offsets in lesson 1
        std::string searched;
        std::string said;  // the start of the message box's log line, or none
    };
    // The long record's string is 12 to 71: "abcde ghijk mnopq ..." from its
    // reading start; 33 codes end inside the sixth word.
    const Case cases[] = {
        {"marked letters become their bare letters", 2, 9, "bydka", ""},
        {"a long run: its first words", 12, 72, "abcde ghijk mnopq stuvw yz{ab", toBox},
        {"two records: the first record's part", 4, 20, "ydka", toParagraph},
    };
    for (const Case& c : cases) {
        PutDword(u"LastPosition", 0);
        // The log is emptied for each case, so the search below finds only this case's message
        // box.
        log_.clear();
        std::string searched;
        bool hebrew = false;
        Run({[&] {
                 ReadingWindow_Select(PaneTop, c.from, c.to);
                 // The answer is queued before the command, so any message box the command raises
                 // is answered with IDOK.
                 Platform_QueueMessageBoxAnswer(IDOK);
                 SendMessageW(Main(), WM_COMMAND, CommandSearchSelection, 0);
             },
             [&] {
                 searched = appState.searchString;
                 // The search box opens with the string as letters.
                 WCHAR box[34] = {};
                 SearchStringToText(box, 34);
                 // The check passes only when the box is not empty and every unit is a space or
                 // lies in U+05D0 to U+05EA, Unicode's block of Hebrew letters from alef to tav.
                 hebrew = box[0] != 0;
                 for (const WCHAR* u = box; *u; ++u)
                     if (*u != u' ' && (*u < 0x05D0 || *u > 0x05EA)) hebrew = false;
             }});
        EXPECT_EQ(searched, c.searched) << c.what;
        EXPECT_TRUE(hebrew) << c.what;
        const auto said =
            std::find_if(log_.begin(), log_.end(), [](const std::string& l) { return l.rfind("messagebox", 0) == 0; });
        if (c.said.empty()) {
            // Cases with no expected message must log no message box at all.
            EXPECT_EQ(said, log_.end()) << c.what;
        } else {
            ASSERT_NE(said, log_.end()) << c.what;
            EXPECT_EQ(said->rfind(c.said, 0), 0u) << c.what << ": " << *said;
        }
    }
}

TEST_F(Selecting, ADoubleClickSelectsAWordATripleClickItsRecordAndTheFirstClicksPageTurnIsTakenBack)
{
    UseFullBook(80);
    PutDword(u"LastPosition", 0);
    int rowBefore = -1, rowAfterDouble = -2;
    SelectedRun word{}, record{}, afterDouble{}, afterTriple{};
    // Each click carries an explicit press time, so how close together the clicks are is set by
    // the test and not by the clock.
    auto click = [](uint32_t time, POINT p) {
        Input()->pressTime(time);
        Input()->penDown(p.x, p.y);
        Input()->penUp(p.x, p.y);
    };
    Run({[&] {
             rowBefore = Top()->topRow;
             // A lower-half point, so a single click there would turn the page.
             const POINT p = InTop(50, 70);
             const int caret = TextView_CaretAt(Top(), p.x, p.y);
             word = TextView_WordAround(Top(), caret);
             record = TextView_StringAround(Top(), caret);
             // Two clicks 100 time units apart at the same point make a double click.
             click(1000, p);
             click(1100, p);
         },
         [&] {
             // The row is read after the double click, to show that the page turn made by its
             // first click was undone.
             rowAfterDouble = Top()->topRow;
             afterDouble = Selection_RunAt(TextView_SelectionBounds(Top()), word.from);
             // A third click another 100 units later, at the same point.
             click(1200, InTop(50, 70));
         },
         [&] { afterTriple = Selection_RunAt(TextView_SelectionBounds(Top()), record.from); }});
    ASSERT_LT(word.from, word.to);
    // The record around the caret must be longer than the word, or the triple click would not be
    // told apart from the double click.
    EXPECT_LT(word.to - word.from, record.to - record.from);
    EXPECT_EQ(rowAfterDouble, rowBefore) << "the first click's page turn taken back";
    EXPECT_EQ(afterDouble.from, word.from);
    EXPECT_EQ(afterDouble.to, word.to);
    EXPECT_EQ(afterTriple.from, record.from);
    EXPECT_EQ(afterTriple.to, record.to);
}

}  // namespace

namespace {

// The main window's client area, pixel by pixel.
std::vector<COLORREF> WindowPixels(HWND window)
{
    // Every pixel of the client area, row by row from the top, read one at a time with GetPixel.
    // The DC is released before returning.
    RECT client{};
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    std::vector<COLORREF> pixels;
    for (int y = client.top; y < client.bottom; ++y)
        for (int x = client.left; x < client.right; ++x) pixels.push_back(GetPixel(dc, x, y));
    ReleaseDC(window, dc);
    return pixels;
}

size_t Differing(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b)
{
    // Captures of different sizes count as wholly different. For example, sizes 100 and 120 give
    // 220.
    if (a.size() != b.size()) return a.size() + b.size();
    size_t count = 0;
    // Each comparison adds 0 or 1 to the count.
    for (size_t i = 0; i < a.size(); ++i) count += a[i] != b[i];
    return count;
}

}  // namespace

TEST_F(Selecting, EachMotionOfADragLeavesThePaneAsAWholePaintWould)
{
    // A drag paints again only the rows whose selection changed; after every
    // motion, growing, shrinking, crossing the press point and ending on a
    // hanging word's row, the window must look as a whole paint makes it.
    // On a wide window the text stands in a column, and the path runs
    // through its margins too (10, 20 and 80, 95 per cent lie outside it).
    UseFullBook(80);
    struct Point {
        int x, y;  // per cent of the pane
    };
    // Each point is the pen's next position in per cent of the pane. The press itself is at 80,10,
    // so the path both grows and shrinks the selection and crosses back over the press point.
    const Point path[] = {{20, 20}, {20, 45}, {60, 45}, {60, 15}, {95, 3}, {10, 90}, {50, 50}};
    struct Screen {
        int width, height;
    };
    for (const Screen screen : {Screen{240, 320}, Screen{1280, 800}}) {
        // The fixture's screen size is set before Run, so the window is laid out at each size in
        // turn.
        screenWidth_ = screen.width;
        screenHeight_ = screen.height;
        for (int pane : {PaneTop, PaneBottom}) {
            std::vector<std::string> faults;
            int changes = 0;
            bool columned = false;
            std::vector<Step> steps;
            // The view is looked up again on each call, so points follow the pane as it is laid
            // out at the time.
            auto at = [pane](Point p) {
                const TextView* view = pane == PaneBottom ? paneState.bottomView : Top();
                return POINT{view->x + view->width * p.x / 100, view->y + view->height * p.y / 100};
            };
            steps.push_back([&] {
                const TextView* view = pane == PaneBottom ? paneState.bottomView : Top();
                // A column narrower than the pane means the text stands between margins.
                columned = TextView_Column(view).width < view->width;
                const POINT p = at(Point{80, 10});
                Input()->penDown(p.x, p.y);
            });
            // Starts at 0, so the first motion only counts as a change if it leaves a selection
            // whose packed value is not 0.
            uint32_t lastSelection = 0;
            for (const Point& p : path) {
                steps.push_back([&, p] {
                    const POINT q = at(p);
                    Input()->penMove(q.x, q.y);
                });
                steps.push_back([&, p] {
                    const TextView* view = pane == PaneBottom ? paneState.bottomView : Top();
                    // The anchor goes in the high 16 bits and the focus in the low 16, so a change
                    // to either one changes the packed value.
                    const uint32_t selection = view->selAnchor << 16 | view->selFocus;
                    if (selection != lastSelection) ++changes;
                    lastSelection = selection;
                    // The screen after the drag's own partial repaint is captured first, then a
                    // full repaint is forced and the screen captured again; any pixel that differs
                    // is a fault.
                    const std::vector<COLORREF> drawn = WindowPixels(Main());
                    RedrawPanes(RedrawAll);
                    const size_t differing = Differing(drawn, WindowPixels(Main()));
                    if (differing)
                        faults.push_back(std::to_string(p.x) + "," + std::to_string(p.y) + ": " + std::to_string(differing));
                });
            }
            Run(steps);
            SCOPED_TRACE(std::to_string(screen.width) + " x " + std::to_string(screen.height) + ", pane " + std::to_string(pane));
            // Only the 1280-pixel screen is expected to have margins beside the column.
            EXPECT_EQ(columned, screen.width > 480);
            // Every motion in the path must change the selection, or the repaint after it would
            // check nothing.
            EXPECT_EQ(changes, static_cast<int>(std::size(path)));
            EXPECT_TRUE(faults.empty()) << "pixels unlike a whole paint after the motion to " << ::testing::PrintToString(faults);
        }
    }
}

TEST_F(Selecting, InAWideWindowsMarginsTheNearestLineTakesTheDragTheClicksAndTheTaps)
{
    // The test face at 12 gives a measure of 480 pixels; the 1267-pixel pane
    // keeps margins of 393 on either side of its column.
    UseFullBook(80);
    PutDword(u"LastPosition", 0);
    screenWidth_ = 1280;
    screenHeight_ = 800;
    // The middle of a row of the top pane, and its line.
    auto rowY = [](int row) {
        const FirstRow first = TextView_FindFirstRow(Top());
        return first.y + row * first.line->height + first.line->height / 2;
    };
    // Rows are counted as consecutive line records from the first one shown.
    auto rowLine = [](int row) { return TextView_FindFirstRow(Top()).line + row; };
    int margin = -1;
    SelectedRun dragged{}, wanted{}, word{}, clicked{};
    int rowBefore = -1, rowAfterClicks = -2, rowAfterTap = -2;
    Run({[&] {
             margin = TextView_Column(Top()).x - Top()->x;
             const LineRecord* line = rowLine(3);
             wanted = SelectedRun{line->start, line->start + line->length};
             const int y = rowY(3);
             // Both ends of the drag lie 20 pixels inside the pane's sides, which is well within
             // the 393-pixel margins.
             Input()->penDown(Top()->x + Top()->width - 20, y);
             Input()->penMove(Top()->x + 20, y);
             Input()->penUp(Top()->x + 20, y);
         },
         [&] {
             dragged = Selection_RunAt(TextView_SelectionBounds(Top()), wanted.from);
             ReadingWindow_ClearSelection();
             rowBefore = Top()->topRow;
             word = TextView_WordAround(Top(), rowLine(5)->start);
             // A double click 5 pixels inside the pane's left side, in its margin.
             for (uint32_t time : {1000u, 1100u}) {
                 Input()->pressTime(time);
                 Input()->penDown(Top()->x + 5, rowY(5));
                 Input()->penUp(Top()->x + 5, rowY(5));
             }
         },
         [&] {
             rowAfterClicks = Top()->topRow;
             clicked = Selection_RunAt(TextView_SelectionBounds(Top()), word.from);
             ReadingWindow_ClearSelection();
             const POINT p = InTop(3, 70);
             // A press time far from the earlier clicks at 1000 and 1100, so this press is taken
             // as a fresh tap and not as a further click.
             Input()->pressTime(9000);
             Input()->penDown(p.x, p.y);
             Input()->penUp(p.x, p.y);
         },
         [&] { rowAfterTap = Top()->topRow; }});
    EXPECT_EQ(margin, 393) << "the points lie in the margins";
    ASSERT_LT(wanted.from, wanted.to);
    EXPECT_EQ(dragged.from, wanted.from) << "a drag across a row through both margins selects the row whole";
    EXPECT_EQ(dragged.to, wanted.to);
    ASSERT_LT(word.from, word.to);
    EXPECT_EQ(clicked.from, word.from) << "a double click beside a row takes the word at its near end";
    EXPECT_EQ(clicked.to, word.to);
    EXPECT_EQ(rowAfterClicks, rowBefore);
    EXPECT_GT(rowAfterTap, rowBefore) << "a tap in the margin's lower half turns the page as in the column";
}

TEST_F(Selecting, ANarrowPanesTextKeepsAQuarterEmOffItsSidesAndTheClicksFollowIt)
{
    // A 400-pixel window: the 387-pixel top pane is narrower than the
    // measure, so its text stands between margins of a quarter em (3 pixels
    // for the test face at 12). A row's last letter is drawn 3 pixels in
    // from the pane's left side and is where a double click finds it; a
    // drag from beside the row's right end to beside its left end selects
    // the row whole.
    UseFullBook(80);
    PutDword(u"LastPosition", 0);
    screenWidth_ = 400;
    screenHeight_ = 600;
    // The n-th line shown and the middle of its row (a paragraph's end
    // leaves a blank row after its last line).
    auto rowLine = [](int n) { return TextView_FindFirstRow(Top()).line + n; };
    // Rows are summed line by line, and a line that ends a paragraph counts twice its height
    // because of the blank row that follows it.
    auto rowY = [](int n) {
        const FirstRow first = TextView_FindFirstRow(Top());
        int y = first.y;
        for (const LineRecord* line = first.line; line < first.line + n; ++line)
            y += Line_EndsParagraph(line) ? 2 * line->height : line->height;
        return y + first.line[n].height / 2;
    };
    TextColumn column{}, pane{};
    int leftmost = 0, rightmost = 0, lastLetterX = 0;
    SelectedRun wanted{}, dragged{}, word{}, clicked{};
    Run({[&] {
             column = TextView_Column(Top());
             pane = TextColumn{Top()->x, Top()->width};
             // Sentinels for the loops: any real line position replaces them.
             leftmost = 1 << 30;
             rightmost = -1;
             // The lines run until a record whose flags are zero.
             for (const LineRecord* line = Top()->lines; line->flags; ++line) {
                 // A line's left edge counts its hang, so hanging text that reached into the
                 // margin would show here.
                 leftmost = std::min(leftmost, Line_X(line) - line->hang);
                 rightmost = std::max(rightmost, Line_X(line) + line->width);
             }
             const LineRecord* line = rowLine(3);
             wanted = SelectedRun{line->start, line->start + line->length};
             // The drag runs from the pane's last pixel column to one pixel inside its left side,
             // so both ends lie in the 3-pixel margins.
             Input()->penDown(Top()->x + Top()->width - 1, rowY(3));
             Input()->penMove(Top()->x + 1, rowY(3));
             Input()->penUp(Top()->x + 1, rowY(3));
         },
         [&] {
             dragged = Selection_RunAt(TextView_SelectionBounds(Top()), wanted.from);
             ReadingWindow_ClearSelection();
             // The text is stored as it is drawn: the row's leftmost letter
             // is its first code.
             const LineRecord* line = rowLine(5);
             word = TextView_WordAround(Top(), line->start);
             lastLetterX = Line_X(line);
             for (uint32_t time : {1000u, 1100u}) {
                 Input()->pressTime(time);
                 // One pixel to the right of where the row's leftmost letter is drawn, so the
                 // click falls on that letter.
                 Input()->penDown(lastLetterX + 1, rowY(5));
                 Input()->penUp(lastLetterX + 1, rowY(5));
             }
         },
         [&] { clicked = Selection_RunAt(TextView_SelectionBounds(Top()), word.from); }});
    // For the 400-pixel window the pane is 387 pixels wide, and a quarter em off each side gives a
    // column at x + 3 that is 381 pixels wide.
    EXPECT_EQ(pane.width, 387);
    EXPECT_EQ(column.x, pane.x + 3);
    EXPECT_EQ(column.width, pane.width - 6);
    EXPECT_GE(leftmost, column.x) << "no line reaches into the left margin";
    EXPECT_EQ(rightmost, column.x + column.width) << "right-aligned lines end at the column's side, not the pane's";
    ASSERT_LT(wanted.from, wanted.to);
    EXPECT_EQ(dragged.from, wanted.from) << "a drag between the margins' outer pixels selects the row whole";
    EXPECT_EQ(dragged.to, wanted.to);
    EXPECT_GE(lastLetterX, column.x);
    ASSERT_LT(word.from, word.to);
    EXPECT_EQ(clicked.from, word.from) << "a double click on the leftmost letter takes its word";
    EXPECT_EQ(clicked.to, word.to);
}
